#pragma once

#include <string>

namespace platform {

// The full path of the running executable, links resolved; the empty text when the system does
// not tell it.
std::string ExecutablePath_Get();

}  // namespace platform
