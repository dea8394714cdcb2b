// Parts that bring large libraries of their own (SDL for the window, PROJ
// for maps) are modules loaded when first needed, so the calculator and the
// commands that use neither never load those libraries.
#pragma once

#include <string>

namespace fragtraj {

// Loads FILE_NAME from beside the executable (the build, a wheel) or from
// the library folder next to its bin folder (an install), kept loaded for
// the life of the process. Null when neither loads, with the first place's
// reason (the build's own) in ERROR. The path it was loaded from goes to
// LOADED_FROM when given.
void* loadModule(const std::string& fileName, std::string& error, std::string* loadedFrom = nullptr);

}  // namespace fragtraj
