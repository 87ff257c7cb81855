/*
 * Turns a client's HTTP request into a WebSocket connection. UpgradeWebSocket gathers the request
 * over as many reads as it takes, finds its end with HeadersEnd, checks it with ReadHeaders and
 * answers with the value from AcceptValue. Bytes that came after the headers move to frameCarry,
 * where the frame reader picks them up. The client then is connected at once on a raw server, or
 * else goes on to the greeting and login.
 */
#include "data/encodings/Base64.h"
#include "data/encodings/SHA1.h"
#include "network/SocketHandshake.h"
#include "network/server/TvServer.h"
#include "network/sockets/TvSocket.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The GUID that RFC 6455 appends to the client's key before hashing it.
constexpr char kWebSocketGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// The most of a refused request that goes to the console.
constexpr size_t kRequestDumpLimit = 256;

// The length of the request's headers up to and with the blank line that ends them, or 0 while
// that line has not arrived.
size_t HeadersEnd(std::string_view request) {
    // Both line ending styles are accepted and the earlier end wins. For "GET / HTTP/1.1\r\n\r\n"
    // the search gives 14 and the result is 18. A missing ending stays npos, the largest value, so
    // that min passes it over; adding to it would wrap to a small number.
    const size_t crlf = request.find("\r\n\r\n");
    const size_t lf = request.find("\n\n");
    const size_t end = std::min(crlf == std::string_view::npos ? crlf : crlf + 4, lf == std::string_view::npos ? lf : lf + 2);
    return end == std::string_view::npos ? 0 : end;
}

// Printable bytes are shown as they are and the others in hex, each after a space: "G\r" becomes "
// G 0d". This keeps control bytes from the client out of the console.
void LogRequest(std::string_view request) {
    std::string line = "Request data:";
    const size_t shown = std::min(request.size(), kRequestDumpLimit);
    for (size_t i = 0; i < shown; ++i) {
        const uint8_t byte = uint8_t(request[i]);
        char text[8];
        std::snprintf(text, sizeof text, byte >= 32 && byte < 128 ? " %c" : " %02x", byte);
        line += text;
    }
    g_DebugConsole->Output("%s\n", line.c_str());
}

struct UpgradeHeaders {
    bool upgrade = false;
    bool connection = false;
    bool key = false;
    std::string keyText;
};

// Reads the request's header lines (ending at a line feed, a carriage return, or both); null when
// they are complete, else the failure text.
const char* ReadHeaders(std::string_view request, UpgradeHeaders* headers) {
    // The views made here point into the request, so it must not change during the loop.
    for (size_t start = 0; start < request.size();) {
        size_t end = request.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = request.size();
        const std::string_view line = request.substr(start, end - start);
        // With no line ending left, end equals the size, the comparison sees an empty piece, and
        // start becomes size + 1, which ends the loop.
        start = end + (request.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        const size_t colon = line.find(':');
        // The request line normally has no colon and is passed over here, as is the blank line at
        // the end.
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon);
        // The value starts after the colon and its one space.
        const std::string_view value = line.substr(std::min(colon + 2, line.size()));
        if (name == "Upgrade") {
            if (value.substr(0, 9) != "websocket") return "'Upgrade' is not 'websocket'";
            headers->upgrade = true;
        } else if (name == "Connection") {
            // The value may list several options, such as "keep-alive, Upgrade", so it is searched
            // and not compared whole.
            if (value.find("Upgrade") == std::string_view::npos) return "'Connection' does not contain 'Upgrade'";
            headers->connection = true;
        } else if (name == "Sec-WebSocket-Key") {
            headers->key = true;
            headers->keyText = std::string(value);
        }
    }
    if (!headers->key) return "'Sec-WebSocket-Key' was not sent";
    if (!headers->connection) return "'Connection' was not sent";
    if (!headers->upgrade) return "'Upgrade' was not sent";
    return nullptr;
}

// The reply that proves the request was understood: the SHA-1 of the key and the GUID, in Base64.
std::string AcceptValue(const std::string& key) {
    SHA1Context sha;
    sha.Reset();
    const std::string keyed = key + kWebSocketGuid;
    sha.Input(reinterpret_cast<const uint8_t*>(keyed.data()), keyed.size());
    sha.Result();
    uint8_t digest[20];
    // The hash is held as 32-bit words and goes out highest byte first. Byte 5 is in word 1,
    // shifted by 24 - 8 = 16, so it is that word's second byte.
    for (int i = 0; i < 20; ++i) digest[i] = uint8_t(sha.hash[i / 4] >> (24 - 8 * (i % 4)));
    // 20 bytes make 28 Base64 characters, which leaves room for the terminating zero.
    char text[32];
    Base64_Encode(digest, sizeof digest, text, sizeof text);
    return text;
}

}  // namespace

void tvServer::FailUpgrade(tvSocket* client, const char* reason) {
    g_DebugConsole->Output("Socket(%d): WS handshake failed (%s).\n", client->id, reason);
    client->Drop();
}

void tvServer::UpgradeWebSocket(tvSocket* client, const uint8_t* bytes, size_t length) {
    std::string& request = client->upgradeRequest;
    request.append(reinterpret_cast<const char*>(bytes), length);
    // As few as one or two bytes may have come so far, so just that much of "GET" is compared:
    // "GE" passes and waits for more.
    if (request.compare(0, std::min<size_t>(request.size(), 3), "GET", std::min<size_t>(request.size(), 3)) != 0) {
        // The request lives in the client's record and is logged after the drop, so Drop must
        // leave the record in place.
        FailUpgrade(client, "first packet isn't a HTTP request");
        LogRequest(request);
        return;
    }
    const size_t headersEnd = HeadersEnd(request);
    if (headersEnd == 0) {
        if (request.size() > kUpgradeRequestLimit) FailUpgrade(client, "no end of the request's headers within 16384 bytes");
        return;
    }
    // The last piece may bring the end of the headers and still take them past the limit. Bytes
    // after the headers do not count towards it.
    if (headersEnd > kUpgradeRequestLimit) {
        FailUpgrade(client, "no end of the request's headers within 16384 bytes");
        return;
    }
    UpgradeHeaders headers;
    if (const char* failure = ReadHeaders(std::string_view(request).substr(0, headersEnd), &headers)) {
        FailUpgrade(client, failure);
        return;
    }
    // What followed the headers is the start of the first frames.
    client->frameCarry.assign(request.begin() + ptrdiff_t(headersEnd), request.end());
    // The key was copied into headers and the rest into frameCarry, so the text can go.
    request.clear();
    request.shrink_to_fit();
    const std::string response = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Accept: " + AcceptValue(headers.keyText) + "\r\n\r\n";
    // The response must leave before the greeting, which is already sent as a WebSocket frame.
    client->Send(response.data(), response.size());
    g_DebugConsole->Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->id);
    if (raw_) {
        client->state = eSocketState_connected;
        Announce(client);
    } else {
        client->state = eSocketState_awaitingLogin;
        SendGreeting(client);
    }
}
