#pragma once

#include <cstdint>
#include <string>

// A parsed "ws://" or "wss://" address.
struct WebSocketURL {
    int32_t secure = 0;  // 0 for ws, 1 for wss
    std::string host;
    uint16_t port = 0;
    std::string path = "/";
};

// Parses the URL; a text without a scheme takes defaultSecure. Throws std::runtime_error with
// "Invalid WebSocket URL '<url>'" when it does not parse.
WebSocketURL WebSocket_ParseURL(const char* url, int32_t defaultSecure);
