/*
 * Stores the temporary folder chosen from the environment and hands out copies of it, while the
 * current folder is asked of the platform at each call.
 */
#include "data/files/SystemFolders.h"

#include "platform/files/FileSystem.h"

#include <cstdlib>

namespace {

std::string s_tempDirectory;

}  // namespace

void File_InitTempDirectory() {
    const char* value = std::getenv("TMPDIR");
    s_tempDirectory = value && value[0] == '/' ? value : "/tmp";
    if (s_tempDirectory.back() != '/') s_tempDirectory += '/';
}

std::string File_GetTempDirectory() { return s_tempDirectory; }

std::string File_GetCurrentDirectory() { return platform::FileSystem_CurrentDirectory(); }
