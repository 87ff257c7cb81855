/*
 * Folds path texts into one absolute form and compares them with folders, first as text and then
 * by real location. AppendSteps does the folding for both: SandboxPath_Full starts it from the
 * root, RealLocation from a path the file system has resolved.
 */
#include "data/files/SandboxPath.h"

#include "platform/files/FileSystem.h"

#include <algorithm>

namespace {

// Needs out to begin with '/', so that the search for the last separator finds one.
void AppendSteps(std::string& out, std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view step = text.substr(start, end - start);
        if (step == "..") {
            size_t cut = out.rfind('/');
            // ".." turns "/a/b" into "/a" and "/a" into "/"; at the root the text stays "/".
            out.resize(cut == 0 ? 1 : cut);
        } else if (!step.empty() && step != ".") {
            if (out.back() != '/') out += '/';
            out += step;
        }
        start = end + 1;
    }
}

// The real location of a folded path: its deepest existing ancestor resolved by the file
// system, followed by the steps below it that do not exist yet (and so cannot be links).
bool RealLocation(const std::string& path, std::string* out) {
    // The length of the prefix known to exist. For "/save/new/file" with only "/save" present it
    // stops at 5, and "/new/file" is appended to the real path.
    size_t existing = 1;  // the root always exists
    while (existing < path.size()) {
        size_t next = path.find('/', existing + 1);
        if (next == std::string::npos) next = path.size();
        if (!platform::FileSystem_EntryExists(path.substr(0, next).c_str())) break;
        existing = next;
    }
    if (!platform::FileSystem_RealPath(path.substr(0, existing).c_str(), out)) return false;
    AppendSteps(*out, std::string_view(path).substr(existing));
    return true;
}

}  // namespace

std::string SandboxPath_Full(std::string_view name, std::string_view currentDirectory) {
    std::string full = "/";
    bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
    if (!absolute) AppendSteps(full, currentDirectory);
    AppendSteps(full, name);
    return full;
}

bool SandboxPath_IsInside(std::string_view path, std::string_view folder) {
    // The root already ends in its separator, so the general test would wrongly look for another
    // one at index 1.
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string_view SandboxPath_After(std::string_view path, std::string_view folder) {
    size_t skip = folder.size();
    if (skip < path.size() && path[skip] == '/') ++skip;
    return path.substr(std::min(skip, path.size()));
}

bool SandboxPath_StaysInside(const std::string& path, const std::string& root) {
    std::string realPath, realRoot;
    // Both sides are resolved because the root itself may be reached through a link.
    return RealLocation(root, &realRoot) && RealLocation(path, &realPath) &&
           SandboxPath_IsInside(realPath, realRoot);
}
