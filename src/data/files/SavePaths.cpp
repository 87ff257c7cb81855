#include "data/files/SavePaths.h"

#include "platform/files/UserFolders.h"

namespace {
std::string s_savePrefix;
std::string s_gameDirectory;
bool s_sandboxDisabled = false;
}  // namespace

const std::string& SavePaths_GetSavePrefix() { return s_savePrefix; }
void SavePaths_SetSavePrefix(std::string_view prefix) { s_savePrefix = prefix; }

const std::string& SavePaths_GetGameDirectory() { return s_gameDirectory; }
void SavePaths_SetGameDirectory(std::string_view folder) { s_gameDirectory = folder; }

bool SavePaths_IsSandboxDisabled() { return s_sandboxDisabled; }
void SavePaths_SetSandboxDisabled(bool disabled) { s_sandboxDisabled = disabled; }

std::string SavePaths_UserSavePrefix(std::string_view gameName, SaveBase base) {
    if (gameName.empty()) return std::string();
    std::string folder = base == SaveBase::Config ? platform::UserFolders_ConfigHome() : platform::UserFolders_DataHome();
    if (folder.empty()) return folder;
    // The name comes from the data file and must stay one folder inside the base folder:
    // separators and control bytes become '_', and so do the dots of "." and "..".
    const bool onlyDots = gameName == "." || gameName == "..";
    for (const char c : gameName) {
        const bool unsafe = c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || (onlyDots && c == '.');
        folder += unsafe ? '_' : c;
    }
    folder += '/';
    return folder;
}
