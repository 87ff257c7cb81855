#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One plain file of a folder: not a folder, link, device or pipe.
struct DirectoryFile {
    std::string name;
    bool writable;  // its owner may write it: a file marked read-only is left alone by callers that move files
};

// An entry of a folder with its FileSystem_Attributes bits.
struct DirectoryEntry {
    std::string name;
    uint32_t attributes;
};

// Every entry directly inside the folder but "." and "..", in no particular order; entries that
// cannot be examined (a broken link) are left out. Empty when the folder cannot be read.
std::vector<DirectoryEntry> DirectoryListing_Entries(const char* folder);

// The plain files directly inside the folder, in no particular order; empty when it cannot be read.
std::vector<DirectoryFile> DirectoryListing_PlainFiles(const char* folder);

}  // namespace platform
