#include "platform/files/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// The password entry's buffer grows on ERANGE up to this; no real entry comes near it.
constexpr size_t kMaxPasswordBuffer = 1 << 20;

std::string PasswordDatabaseHome() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 4096);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < kMaxPasswordBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !found->pw_dir || found->pw_dir[0] != '/') return std::string();
        return found->pw_dir;
    }
}

// A relative XDG folder is invalid and must be ignored: it would put files wherever the game
// happens to be started from.
std::string XdgFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    std::string folder;
    if (value && value[0] == '/') {
        folder = value;
    } else {
        folder = UserFolders_Home();
        if (folder.empty()) return folder;
        if (folder.back() != '/') folder += '/';
        folder += underHome;
    }
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string UserFolders_Home() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    return PasswordDatabaseHome();
}

std::string UserFolders_DataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string UserFolders_ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace platform
