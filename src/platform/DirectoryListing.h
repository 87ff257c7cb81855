#pragma once

#include <string>
#include <vector>

namespace platform {

// One plain file of a folder: not a folder, link, device or pipe.
struct DirectoryFile {
    std::string name;
    bool writable;  // its owner may write it: a file marked read-only is left alone by callers that move files
};

// The plain files directly inside the folder, in no particular order; empty when it cannot be read.
std::vector<DirectoryFile> DirectoryListing_PlainFiles(const char* folder);

}  // namespace platform
