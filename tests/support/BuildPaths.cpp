/*
 * Finds the build folder by climbing from the running executable, then reads the source folder out
 * of that build's CMake cache. Each search runs once, on first use, and aborts the process when it
 * finds nothing. The public functions join a relative path to one of these folders.
 */
#include "support/BuildPaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

const fs::path& BuildFolder() {
    static const fs::path folder = [] {
        std::error_code error;
        // The root is its own parent, so it ends the climb untested; an unreadable link gives an
        // empty path, which does the same at once.
        for (fs::path at = fs::read_symlink("/proc/self/exe", error).parent_path(); at != at.parent_path();
             at = at.parent_path()) {
            if (fs::exists(at / "CMakeCache.txt", error)) return at;
        }
        Fail("The test program lies in no build folder (no CMakeCache.txt above it)");
    }();
    return folder;
}

const fs::path& SourceFolder() {
    static const fs::path folder = [] {
        std::ifstream cache(BuildFolder() / "CMakeCache.txt");
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::string line; std::getline(cache, line);) {
            if (line.starts_with(key)) return fs::path(line.substr(key.size()));
        }
        Fail("The build folder's CMakeCache.txt names no source folder");
    }();
    return folder;
}

// Each path is kept once, for the rest of the process, so that callers may hold its text.
const char* Keep(const fs::path& folder, const char* relative) {
    static std::mutex lock;
    static std::set<std::string> kept;
    const std::string path = *relative ? (folder / relative).string() : folder.string();
    std::lock_guard guard(lock);
    // Later insertions don't move a set's nodes, so pointers handed out earlier stay valid.
    return kept.insert(path).first->c_str();
}

}  // namespace

const char* BuildPath(const char* relative) { return Keep(BuildFolder(), relative); }
const char* SourcePath(const char* relative) { return Keep(SourceFolder(), relative); }
