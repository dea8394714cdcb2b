// Handing a command over to the Python package: the interpreter and the
// package's folder named by the file the package's install lays down (or
// python3 on PATH), the package's version checked, then exec.
#include "commands/package_handover.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "records/command_errors.h"

namespace fragtraj {

std::vector<std::string> argumentsAfter(const std::vector<std::string>& typed, const std::string& name) {
  const auto command = std::find(typed.begin(), typed.end(), name);
  return {command == typed.end() ? typed.end() : command + 1, typed.end()};
}

namespace {

namespace fs = std::filesystem;

// Laid down by the package's build and install beside the program (a build
// tree, a wheel) or in the install's share folder: "interpreter=PATH" and
// "package=FOLDER" (the folder that holds fragtraj/, relative to the file's).
constexpr const char* packageFileName = "python-package.txt";

// The start of every line that says what is missing.
constexpr const char* needed = "the Python package fragtraj " FRAGTRAJ_VERSION " is needed: ";

// Runs the command of the module named first, once the package the
// interpreter finds (PACKAGE_ROOT first) is the program's version. After the
// module: the command's name, the version, the root, the number of
// arguments typed, those arguments, then the arguments to parse.
constexpr const char* handOver = R"(import importlib, importlib.util, os, runpy, sys
module, name, wanted, root, typed = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
if sys.path and sys.path[0] == '':
    del sys.path[0]  # -c puts the current folder first: a fragtraj there is not the package
shown = lambda text: ''.join(c if c.isprintable() else '?' for c in str(text))
def refuse(what):
    print(f'{name}: {shown(what)}', file=sys.stderr)
    sys.exit(2)
needed = f'the Python package fragtraj {wanted} is needed: '
try:
    found = importlib.util.find_spec('fragtraj')
except (ImportError, ValueError):
    found = None
if found is None or not found.submodule_search_locations:
    refuse(needed + f'not found by {sys.executable} ' + (f'(in {root} or on its path)' if root else '(on its path)'))
folder = list(found.submodule_search_locations)[0]
try:
    version = runpy.run_path(os.path.join(folder, '_build_info.py')).get('fragtraj_version')
except Exception:
    version = None
if version != wanted:
    refuse(needed + (f'{folder} is version {version}' if version else f'{folder} names no version'))
try:
    run = importlib.import_module('fragtraj.' + module).run
except ImportError as error:
    refuse(f'the fragtraj Python package cannot be loaded ({error})')
sys.exit(run(sys.argv[6 + typed:], name, sys.argv[6:6 + typed]))
)";

struct PackagePlace {
  fs::path file;            // the package file that named it; empty: none was found
  std::string interpreter;  // a path, or python3 on PATH
  std::string root;         // the folder that holds fragtraj/, or empty: the interpreter's own path
};

// The package file beside the program, else in its install's share folder.
std::optional<fs::path> packageFile() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const fs::path bin = program.parent_path();
  for (const fs::path& file : {bin / packageFileName, bin / ".." / FRAGTRAJ_DATA_DIR / packageFileName}) {
    if (fs::is_regular_file(file, error)) return file.lexically_normal();
  }
  return std::nullopt;
}

// The value of LINE when it is "KEY=value".
std::optional<std::string> valueOf(const std::string& line, std::string_view key) {
  if (!line.starts_with(key) || line.size() == key.size() || line[key.size()] != '=') return std::nullopt;
  return line.substr(key.size() + 1);
}

PackagePlace readPackageFile(const fs::path& file) {
  PackagePlace place{file, {}, {}};
  std::ifstream in(file);
  if (!in) throw InputError(std::string(needed) + systemFailure("read", file.string(), errno));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const auto interpreter = valueOf(line, "interpreter")) place.interpreter = *interpreter;
    if (const auto root = valueOf(line, "package")) place.root = (file.parent_path() / *root).lexically_normal();
  }
  if (place.interpreter.empty()) {
    throw InputError(std::string(needed) + printableText(file.string()) + " names no interpreter");
  }
  return place;
}

PackagePlace findPackage() {
  if (const auto file = packageFile()) return readPackageFile(*file);
  return {{}, "python3", {}};
}

// PYTHONPATH with the package's folder first, what the user set after it.
void putFirstOnPythonPath(const std::string& root) {
  if (root.empty()) return;
  std::string path = root;
  if (const char* given = std::getenv("PYTHONPATH"); given != nullptr && *given != '\0') {
    path += ':';
    path += given;
  }
  ::setenv("PYTHONPATH", path.c_str(), 1);
}

// Why the interpreter could not be started, after exec failed with ERRNO_VALUE.
std::string notStarted(const PackagePlace& place, int errnoValue) {
  if (place.file.empty()) {
    return std::string(needed) + "not found (no " + packageFileName +
           " beside the program or in its share folder, and no python3 on PATH)";
  }
  return std::string(needed) + systemFailure("run", place.interpreter, errnoValue) + " (named in " +
         printableText(place.file.string()) + ")";
}

}  // namespace

void handOverToPackage(const std::string& module, const std::string& name, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& typed) {
  const PackagePlace place = findPackage();
  putFirstOnPythonPath(place.root);
  std::vector<std::string> all{place.interpreter, "-c", handOver, module, name, FRAGTRAJ_VERSION, place.root,
                               std::to_string(typed.size())};
  all.insert(all.end(), typed.begin(), typed.end());
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  if (place.file.empty()) {
    ::execvp(argv.front(), argv.data());
  } else {
    ::execv(argv.front(), argv.data());
  }
  throw InputError(notStarted(place, errno));
}

}  // namespace fragtraj
