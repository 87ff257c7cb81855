/*
 * Turns the RUNNER_DEBUGGER_ environment variables into link settings and starts the link from
 * them. The token is the switch: Debug_SetUp goes no further when Debug_ReadSettings finds it
 * absent or malformed. Having no variables set is the silent case, while unusable settings are
 * reported on the release console.
 */
#include "debug/link/DebugLink.h"

#include "runtime/diagnostics/Console.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSettingNames[] = {"RUNNER_DEBUGGER_BIND", "RUNNER_DEBUGGER_PING", "RUNNER_DEBUGGER_WAIT",
                                         "RUNNER_DEBUGGER_RELAY"};

// An empty variable counts as unset.
const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool IsOn(const char* name) {
    const char* value = Setting(name);
    return value && std::strcmp(value, "1") == 0;
}

// 32 hexadecimal digits, four words of eight digits each: the two login words, then the two
// confirmation words.
bool ParseToken(const char* text, uint32_t (&words)[4]) {
    // The exact length keeps the fixed indexes below, 0 to 31, inside the text.
    if (!text || std::strlen(text) != 32) return false;
    for (int w = 0; w < 4; ++w) {
        uint32_t word = 0;
        for (int d = 0; d < 8; ++d) {
            const char c = text[w * 8 + d];
            uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = uint32_t(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = uint32_t(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = uint32_t(c - 'A' + 10);
            } else {
                return false;
            }
            // The first digit ends up highest: "1F" gives 1, then 1 * 16 + 15 = 31. Eight digits
            // fill the 32 bits exactly.
            word = word << 4 | digit;
        }
        words[w] = word;
    }
    return true;
}

// "host:port" with a port of 1 to 65535.
bool ParsePing(const char* text, std::string* host, uint16_t* port) {
    // The last colon splits the text, so a host may itself contain colons.
    const char* colon = std::strrchr(text, ':');
    if (!colon || colon == text) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(colon + 1, &end, 10);
    // Refuses "host:" (no digits), "host:80x" (text after the number) and "host:70000" (out of
    // range). The outputs are written only after this test.
    if (end == colon + 1 || *end != '\0' || value == 0 || value > 65535) return false;
    host->assign(text, size_t(colon - text));
    *port = uint16_t(value);
    return true;
}

}  // namespace

bool Debug_ReadSettings(uint16_t port, DebugLinkSettings* settings) {
    const char* token = Setting("RUNNER_DEBUGGER_TOKEN");
    if (!token) {
        for (const char* name : kSettingNames) {
            if (Setting(name)) {
                g_ReleaseConsole->Output("%s is set without RUNNER_DEBUGGER_TOKEN: the debugger link stays off\n", name);
                break;
            }
        }
        return false;
    }
    uint32_t words[4];
    if (!ParseToken(token, words)) {
        g_ReleaseConsole->Output("RUNNER_DEBUGGER_TOKEN is not 32 hexadecimal digits: the debugger link stays off\n");
        return false;
    }
    settings->login[0] = words[0];
    settings->login[1] = words[1];
    settings->confirmation[0] = words[2];
    settings->confirmation[1] = words[3];
    settings->port = port;
    if (const char* bind = Setting("RUNNER_DEBUGGER_BIND")) settings->address = bind;
    if (const char* ping = Setting("RUNNER_DEBUGGER_PING")) {
        // A bad ping refuses the whole link. The login words and port are already stored by then,
        // so the settings are not to be used after false.
        if (!ParsePing(ping, &settings->pingHost, &settings->pingPort)) {
            g_ReleaseConsole->Output("RUNNER_DEBUGGER_PING is not host:port: the debugger link stays off\n");
            return false;
        }
    }
    settings->waitForDebugger = IsOn("RUNNER_DEBUGGER_WAIT");
    settings->relay = IsOn("RUNNER_DEBUGGER_RELAY");
    return true;
}

void Debug_SetUp(uint32_t port) {
    DebugLinkSettings settings;
    if (!Debug_ReadSettings(uint16_t(port), &settings)) return;
    // The full value is tested, because the narrowed one would hide the error: 70000 becomes 4464.
    // Testing after the read keeps the message away when no link is wanted.
    if (port > 65535) {
        g_ReleaseConsole->Output("The game's debugger port %u is no port: the debugger link stays off\n", port);
        return;
    }
    Debug_Start(settings);
}
