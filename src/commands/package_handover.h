// The commands whose work is the Python package's (the report, the pictures:
// matplotlib draws them): this process is replaced by the interpreter the
// package's install names, running the package's command once the package
// is found and is this program's version.
#pragma once

#include <string>
#include <vector>

namespace fragtraj {

// Runs fragtraj.MODULE's run(ARGUMENTS, NAME, TYPED) in place of this
// process: ARGUMENTS to parse, TYPED the arguments after the command's name
// as the user typed them (a report's provenance records them). Returns only
// by throwing an InputError: no interpreter to run. A package that is
// missing or of another version is said by the interpreter, status 2.
[[noreturn]] void handOverToPackage(const std::string& module, const std::string& name,
                                    const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& typed);

// The arguments after the command NAME in the command line TYPED.
std::vector<std::string> argumentsAfter(const std::vector<std::string>& typed, const std::string& name);

}  // namespace fragtraj
