/*
 * Reads an address from left to right, each part starting where the one before it ended. An
 * unknown scheme, an empty host or a bad port goes to Invalid, which throws, so a caller gets a
 * complete result or none.
 */
#include "network/websocket/WebSocketUrl.h"

#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Invalid(const std::string& url) { throw std::runtime_error("Invalid WebSocket URL '" + url + "'"); }

}  // namespace

WebSocketURL WebSocket_ParseURL(const char* url, int32_t defaultSecure) {
    const std::string text = url ? url : "";
    WebSocketURL out;
    out.secure = defaultSecure;
    size_t hostStart = 0;
    const size_t colon = text.size() >= 3 ? text.find("://") : std::string::npos;
    if (colon != std::string::npos && text.find(':') == colon) {
        const std::string scheme = text.substr(0, colon);
        if (scheme == "ws")
            out.secure = 0;
        else if (scheme == "wss")
            out.secure = 1;
        else
            Invalid(text);
        hostStart = colon + 1;
        while (hostStart < text.size() && text[hostStart] == '/') ++hostStart;
    }
    size_t hostEnd = text.find_first_of(":/", hostStart);
    if (hostEnd == std::string::npos) hostEnd = text.size();
    if (hostEnd == hostStart) Invalid(text);
    out.host = text.substr(hostStart, hostEnd - hostStart);
    size_t at = hostEnd;
    if (at < text.size() && text[at] == ':') {
        ++at;
        uint32_t port = 0;
        const size_t digitsStart = at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            port = port * 10 + uint32_t(text[at] - '0');
            // Tested after each digit, so port reaches 655359 at most and cannot wrap, however
            // many digits follow.
            if (port > 65535) Invalid(text);
        }
        if (at == digitsStart) Invalid(text);
        out.port = uint16_t(port);
    } else {
        out.port = out.secure ? 443 : 80;
    }
    if (at < text.size()) {
        if (text[at] != '/') Invalid(text);
        out.path.assign(text, at, std::string::npos);
    }
    return out;
}
