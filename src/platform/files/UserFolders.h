#pragma once

#include <string>

namespace platform {

// The per-user folder for application data: $XDG_DATA_HOME when it holds an absolute path, else
// ~/.local/share under $HOME. Ends with '/'; the empty text when neither is known.
std::string UserFolders_DataHome();

}  // namespace platform
