// A case file in a fresh temporary folder, removed with the fixture.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fragtraj::testing {

// Makes a new folder under the system's temporary one, writes the bytes given to a file in it
// unchanged and deletes the folder in the destructor, so path() is good for as long as the object
// lives.
class CaseFile {
 public:
  explicit CaseFile(const std::string& bytes, const std::string& name = "cases.txt") {
    std::string folder = (std::filesystem::temp_directory_path() / "fragtraj-cases-XXXXXX").string();
    // mkdtemp writes the folder's name over the X's, so it needs the string's own buffer.
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    folder_ = folder;
    path_ = (folder_ / name).string();
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~CaseFile() { std::filesystem::remove_all(folder_); }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

}  // namespace fragtraj::testing
