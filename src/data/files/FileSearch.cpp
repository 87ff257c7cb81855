/*
 * Answers attribute queries, renames files and gathers the names that match a wildcard pattern. A
 * search runs the same collection over the save pattern and then the bundle pattern, filtering
 * each folder's entries by name first and by attributes second. Both passes fill one list, which
 * drops repeats, so a file present on both sides appears once, at its save-area place.
 */
#include "data/files/FileSearch.h"

#include "data/files/LoadSave.h"
#include "platform/files/DirectoryListing.h"
#include "platform/files/FileMove.h"
#include "platform/files/FileSystem.h"

#include <algorithm>

namespace {

// The wildcard match proper, with backtracking to the last '*'.
bool MatchesPlain(const std::string& pattern, const std::string& name) {
    // After a mismatch the last '*' takes one byte more and matching resumes behind it. For "a*c"
    // and "abcc" the star first takes nothing, then "b", then "bc", and the last "c" matches.
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void Collect(const std::string& pattern, uint32_t mask, FileFindList* list) {
    if (pattern.empty()) return;
    const size_t slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash == 0 ? 1 : slash);
    const std::string wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    const bool takesFolders = mask & platform::FILE_ATTRIBUTE_DIRECTORY;
    const bool takesEveryFile = (mask & ~uint32_t(platform::FILE_ATTRIBUTE_DIRECTORY)) == 0;
    for (const platform::DirectoryEntry& entry : platform::DirectoryListing_Entries(folder.c_str())) {
        if (!FileFind_Matches(wildcard, entry.name)) continue;
        const uint32_t attributes = entry.attributes & FILE_ATTRIBUTE_MASK;
        const bool taken = attributes & platform::FILE_ATTRIBUTE_DIRECTORY
                               ? takesFolders
                               : takesEveryFile || (attributes & mask) != 0;
        if (taken) list->Add(entry.name);
    }
}

}  // namespace

// A save-area entry whose masked attributes are 0 still ends the search, so 0 does not prove that
// the name is missing. An empty path means that the name was not resolved.
uint32_t File_GetAttributes(const char* name) {
    char path[1024];
    uint32_t attributes = 0;
    LoadSave_ResolveSavePath(path, sizeof path, name);
    if (*path && platform::FileSystem_Attributes(path, &attributes)) return attributes & FILE_ATTRIBUTE_MASK;
    LoadSave_ResolveBundlePath(path, sizeof path, name);
    if (*path && platform::FileSystem_Attributes(path, &attributes)) return attributes & FILE_ATTRIBUTE_MASK;
    return 0;
}

// The paths are used as given, so names must be resolved before the call.
bool File_Rename(const char* oldPath, const char* newPath) {
    return oldPath && newPath && *oldPath && *newPath && platform::FileMove_NoReplace(oldPath, newPath);
}

void FileFindList::Add(const std::string& name) {
    if (name == "." || name == ".." || std::find(names.begin(), names.end(), name) != names.end()) return;
    names.push_back(name);
}

void FileFind_Collect(const std::string& savePattern, const std::string& bundlePattern, uint32_t mask,
                      FileFindList* list) {
    Collect(savePattern, mask, list);
    Collect(bundlePattern, mask, list);
}

// "save.*" also matches "save", because the name has no dot and the pattern without its last two
// bytes matches it.
bool FileFind_Matches(const std::string& pattern, const std::string& name) {
    if (MatchesPlain(pattern, name)) return true;
    return pattern.ends_with(".*") && name.find('.') == std::string::npos &&
           MatchesPlain(pattern.substr(0, pattern.size() - 2), name);
}
