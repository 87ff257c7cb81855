/*
 * Locates font files by name across the system's data folders. SystemFonts_Find walks the roots
 * from SystemFonts_Folders in order and hands each to FindIn, which searches it recursively, so a
 * match under an earlier root wins over the same name later. The roots are rebuilt from the
 * environment on each call and nothing is cached.
 */
#include "platform/files/SystemFonts.h"

#include "platform/files/DirectoryListing.h"
#include "platform/files/FileSystem.h"
#include "platform/files/UserFolders.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Font folders are shallow; the limit only stops a folder link that points back up from looping.
constexpr int kMaxDepth = 12;

// Only ASCII letters fold; bytes of accented or other UTF-8 letters must match exactly.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const char* b) {
    const size_t length = std::strlen(b);
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// `folder` must end with '/', since names are appended directly. A folder's own files are tried
// before its sub-folders, and `found` is written only on a match.
bool FindIn(const std::string& folder, const char* fileName, int depth, std::string* found) {
    const std::vector<DirectoryEntry> entries = DirectoryListing_Entries(folder.c_str());
    for (const DirectoryEntry& entry : entries) {
        if (!(entry.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM)) &&
            SameIgnoringCase(entry.name, fileName)) {
            *found = folder + entry.name;
            return true;
        }
    }
    if (depth >= kMaxDepth) return false;
    for (const DirectoryEntry& entry : entries) {
        if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && FindIn(folder + entry.name + '/', fileName, depth + 1, found))
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> SystemFonts_Folders() {
    std::vector<std::string> folders;
    const std::string home = UserFolders_DataHome();
    if (!home.empty()) folders.push_back(home + "fonts/");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    // The `<=` gives an empty last entry one pass, and `end + 1` then ends the loop. "/a:b:/c/"
    // yields "/a/fonts/" and "/c/fonts/".
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(start, end - start);
        // Relative entries are invalid by the folder rules and are skipped.
        if (!entry.empty() && entry[0] == '/') {
            if (entry.back() != '/') entry += '/';
            folders.push_back(entry + "fonts/");
        }
        start = end + 1;
    }
    return folders;
}

std::string SystemFonts_Find(const char* fileName) {
    // The null test must come first, as the later ones read the text.
    if (!fileName || !fileName[0] || std::strchr(fileName, '/') || std::strstr(fileName, "..")) return std::string();
    std::string found;
    for (const std::string& folder : SystemFonts_Folders()) {
        if (FindIn(folder, fileName, 0, &found)) return found;
    }
    return std::string();
}

}  // namespace platform
