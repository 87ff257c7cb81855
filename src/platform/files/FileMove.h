#pragma once

namespace platform {

// Gives the file a new name, possibly in another folder of the same file system. Never replaces
// anything already at the new name: false then, and the file stays where it was.
bool FileMove_NoReplace(const char* from, const char* to);

}  // namespace platform
