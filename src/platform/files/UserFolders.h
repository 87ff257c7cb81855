#pragma once

#include <string>

namespace platform {

// The per-user folder for application data: $XDG_DATA_HOME when it holds an absolute path, else
// ~/.local/share. Ends with '/'; the empty text when neither is known.
std::string UserFolders_DataHome();

// The per-user folder for configuration: $XDG_CONFIG_HOME when it holds an absolute path, else
// ~/.config. Ends with '/'; the empty text when neither is known.
std::string UserFolders_ConfigHome();

// The user's home folder for both: $HOME when it holds an absolute path, else the user's entry in
// the password database, as given there; the empty text when neither gives one.
std::string UserFolders_Home();

}  // namespace platform
