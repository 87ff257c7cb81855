#pragma once

#include <string>
#include <vector>

namespace platform {

// The system's font folders: "fonts" under the user data folder, then under each entry of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share), in that order. Each ends with '/'.
std::vector<std::string> SystemFonts_Folders();

// The path of a font file named `fileName` in the system's font folders, searched through their
// sub-folders and ignoring letter case; the empty text when there is none. Only a bare file name
// is looked for: a name with a separator, "..", or nothing in it finds nothing.
std::string SystemFonts_Find(const char* fileName);

}  // namespace platform
