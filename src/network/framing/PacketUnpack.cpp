#include "network/SocketHandshake.h"
#include "network/framing/EnginePacket.h"
#include "network/sockets/TvSocket.h"
#include "network/websocket/WebSocketFrame.h"
#include "runtime/diagnostics/Console.h"

bool tvSocket::UnpackOVS(const uint8_t** cursor, const uint8_t** end, const uint8_t** message, size_t* length) {
    if (!carry.empty()) {
        // The kept bytes come first: join them with the new ones and go on in the joined copy.
        std::vector<uint8_t> joined;
        joined.reserve(carry.size() + size_t(*end - *cursor));
        joined.assign(carry.begin(), carry.end());
        joined.insert(joined.end(), *cursor, *end);
        unpacking.swap(joined);
        carry.clear();
        *cursor = unpacking.data();
        *end = unpacking.data() + unpacking.size();
    }
    const uint8_t* at = *cursor;
    const size_t n = size_t(*end - at);
    const bool stream = IsStream();
    const auto take = [&](const uint8_t* start, size_t size, size_t consumed) {
        *message = start;
        *length = size;
        *cursor = at + consumed;
        return true;
    };
    const auto keep = [&] {
        carry.assign(at, at + n);
        *cursor = *end;
        return false;
    };
    if (server && state == eSocketState_awaitingLogin) return n < kSocketLoginSize ? keep() : take(at, kSocketLoginSize, kSocketLoginSize);
    if (stream && raw) return n > 0 ? take(at, n, n) : false;
    if (n >= kEnginePacketHeader) {
        const uint32_t tag = Packet_GetWord(at), mark = Packet_GetWord(at + 4), declared = Packet_GetWord(at + 8);
        const bool engine = tag == kEnginePacketTag && mark == kEnginePacketHeader;
        // A debugger packet's length counts its header: anything shorter cannot be one.
        const bool debug = tag == kDebugPacketMagic && mark == kDebugPacketMark && declared >= kEnginePacketHeader;
        if (engine || debug) {
            // The length comes from the peer: checked before anything is added to it.
            if (declared > WebSocket_MessageCap()) {
                g_DebugConsole->Output("Socket(%d): packet of %u bytes is larger than the %zu allowed - %s\n", id, declared,
                                       WebSocket_MessageCap(), stream ? "closing connection" : "dropping it");
                if (stream) Drop();
                *cursor = *end;
                return false;
            }
            const uint64_t whole = engine ? uint64_t(declared) + kEnginePacketHeader : declared;
            if (n >= whole) return engine ? take(at + kEnginePacketHeader, declared, size_t(whole)) : take(at, declared, declared);
        } else if (stream && debuggerLink) {
            // The debugger link speaks nothing else: a peer that does is not a debugger.
            g_DebugConsole->Output("Debugger connection dropped: bytes that are no debugger packet\n");
            Drop();
            *cursor = *end;
            return false;
        } else if (stream) {
            g_DebugConsole->Output(
                "WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n", id);
            *cursor = *end;
            return false;
        }
    }
    return stream ? keep() : take(at, n, n);
}
