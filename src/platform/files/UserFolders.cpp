#include "platform/files/UserFolders.h"

#include <cstdlib>

namespace platform {

std::string UserFolders_DataHome() {
    // A relative XDG_DATA_HOME is invalid and must be ignored: it would put saves wherever the
    // game happens to be started from.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string folder;
    if (dataHome && dataHome[0] == '/') {
        folder = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return std::string();
        folder = home;
        if (folder.back() != '/') folder += '/';
        folder += ".local/share";
    }
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace platform
