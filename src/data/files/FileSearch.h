#pragma once

#include <cstdint>
#include <string>
#include <vector>

// File operations on script names that go beyond whole-file access: attributes, renaming and
// searching by pattern.

// The attribute bits that scripts test: 1 read-only, 2 hidden, 4 system, 16 folder, 32 archive.
inline constexpr uint32_t FILE_ATTRIBUTE_MASK = 0x37;

// The attributes of the name in the save area, else on the game's side, masked with
// FILE_ATTRIBUTE_MASK; 0 when neither can be read.
uint32_t File_GetAttributes(const char* name);

// Gives the file at the old path the new path; never replaces a file that has the new name.
bool File_Rename(const char* oldPath, const char* newPath);

// The names found by one search, without folders, each once; never "." or "..".
struct FileFindList {
    int32_t current = 0;
    std::vector<std::string> names;

    void Add(const std::string& name);
};

// Lists the save-area pattern, then the game-side pattern (resolved paths whose last step may
// hold the wildcards '*' and '?'). A folder is taken only when the mask has bit 16; anything else
// when the mask has no bit but 16, or shares a bit with the entry's attributes.
void FileFind_Collect(const std::string& savePattern, const std::string& bundlePattern, uint32_t mask,
                      FileFindList* list);

// Matches a name against a pattern of '*' (any run) and '?' (any one byte); a pattern that ends
// in ".*" also matches the names without any '.' that the part before it matches.
bool FileFind_Matches(const std::string& pattern, const std::string& name);
