// Handing a command over to the Python package: its folder on PYTHONPATH,
// then exec of the interpreter it was built for.
#include "commands/package_handover.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "records/command_errors.h"

namespace fragtraj {

std::vector<std::string> argumentsAfter(const std::vector<std::string>& typed, const std::string& name) {
  const auto command = std::find(typed.begin(), typed.end(), name);
  return {command == typed.end() ? typed.end() : command + 1, typed.end()};
}

#ifdef FRAGTRAJ_PYTHON

namespace {

// Runs the command of the module named first: after it, its name, the
// number of arguments typed, those arguments, then the arguments to parse.
constexpr const char* handOver =
    "import importlib, sys\n"
    "module, name, typed = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
    "try:\n"
    "    run = importlib.import_module('fragtraj.' + module).run\n"
    "except ImportError as error:\n"
    "    print(f'{name}: the fragtraj Python package cannot be loaded ({error})', file=sys.stderr)\n"
    "    sys.exit(2)\n"
    "sys.exit(run(sys.argv[4 + typed:], name, sys.argv[4:4 + typed]))\n";

// The folders that may hold the package, by where this program is: a build
// tree's python/ beside it, the wheel's package that carries it in its bin/,
// and an install prefix's library folders.
std::vector<std::filesystem::path> packageRoots(const std::string& module) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path bin = self.parent_path();
  const std::filesystem::path lib = bin.parent_path() / "lib";
  const std::string python = "python" FRAGTRAJ_PYTHON_SHORT;
  std::vector<std::filesystem::path> roots;
  for (const std::filesystem::path& root :
       {bin / "python", bin.parent_path().parent_path(), lib / python / "site-packages",
        lib / python / "dist-packages", lib / "python3" / "dist-packages"}) {
    if (std::filesystem::exists(root / "fragtraj" / (module + ".py"), error)) roots.push_back(root);
  }
  return roots;
}

// PYTHONPATH with the package's folders first, what the user set after them.
void findPackage(const std::string& module) {
  std::string path;
  for (const std::filesystem::path& root : packageRoots(module)) path += root.string() + ":";
  if (const char* given = std::getenv("PYTHONPATH"); given != nullptr && *given != '\0') path += given;
  if (!path.empty() && path.back() == ':') path.pop_back();
  if (!path.empty()) ::setenv("PYTHONPATH", path.c_str(), 1);
}

}  // namespace

void handOverToPackage(const std::string& module, const std::string& name, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& typed) {
  findPackage(module);
  std::vector<std::string> all{FRAGTRAJ_PYTHON, "-c", handOver, module, name, std::to_string(typed.size())};
  all.insert(all.end(), typed.begin(), typed.end());
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(argv.front(), argv.data());
  throw InputError(systemFailure("run", FRAGTRAJ_PYTHON, errno));
}

#else

void handOverToPackage(const std::string&, const std::string&, const std::vector<std::string>&,
                       const std::vector<std::string>&) {
  throw InputError("this build has no Python package to draw with (it needs python3-dev, "
                   "python3-numpy, python3-matplotlib and pybind11-dev)");
}

#endif

}  // namespace fragtraj
