/*
 * Cuts the bytes received from a WebSocket client into messages. Each call yields at most one
 * message and moves the cursor past it, so the caller repeats the call with the same cursor and
 * end until it returns false. An unfinished frame is kept in frameCarry for the next read, and the
 * fragments of an unfinished message in assembly. Close, ping and pong frames are dealt with here
 * and do not reach the caller.
 */
#include "network/sockets/TvSocket.h"
#include "network/websocket/WebSocketFrame.h"
#include "runtime/diagnostics/Console.h"

#include <cstring>

namespace {

bool KnownOpcode(uint8_t opcode) {
    switch (opcode) {
        case kWsContinuation: case kWsText: case kWsBinary: case kWsClose: case kWsPing: case kWsPong: return true;
        default: return false;
    }
}

}  // namespace

bool tvSocket::UnpackWebSocketFrame(uint8_t** cursor, uint8_t** end, const uint8_t** payload, size_t* length, bool* isText) {
    if (!frameCarry.empty()) {
        std::vector<uint8_t> joined;
        joined.reserve(frameCarry.size() + size_t(*end - *cursor));
        joined.assign(frameCarry.begin(), frameCarry.end());
        joined.insert(joined.end(), *cursor, *end);
        // The joined bytes must outlive this call, since the cursor and a returned payload point
        // into them. The carry is now empty, so repeated calls for the same bytes leave this
        // buffer alone.
        frameUnpacking.swap(joined);
        frameCarry.clear();
        *cursor = frameUnpacking.data();
        *end = frameUnpacking.data() + frameUnpacking.size();
    }
    // Moving the cursor to the end leaves nothing for a further call to unpack after the failure.
    const auto fail = [&](const char* why) {
        g_DebugConsole->Output("Socket(%d): %s - closing connection\n", id, why);
        Drop();
        *cursor = *end;
        return false;
    };
    while (*cursor < *end) {
        uint8_t* at = *cursor;
        const size_t available = size_t(*end - at);
        WebSocketFrameHeader header;
        const int read = WebSocket_ReadFrameHeader(at, available, &header);
        if (read < 0 && !KnownOpcode(at[0] & 0x0F)) {
            g_DebugConsole->Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", id, at[0] & 0x0F,
                                   at[0], int(available));
            Drop();
            *cursor = *end;
            return false;
        }
        if (read < 0) return fail("malformed WebSocket frame (reserved bits, or a control frame fragmented or over 125 bytes)");
        // The header itself is incomplete; the cursor stays at its first byte and the loop's end
        // carries it over.
        if (read == 0) break;
        // RFC 6455 5.1: every frame a client sends is masked.
        if (!header.masked) return fail("unmasked WebSocket frame from a client");
        const bool data = header.opcode < kWsClose;
        // A continuation adds to what is assembled, so the limit applies to the whole message.
        // With a cap of 100 and 60 bytes held, a fragment of 50 fails, as 50 > 40. Subtracting
        // avoids the overflow that adding a huge length could cause.
        const size_t held = data && header.opcode == kWsContinuation ? assemblyLength : 0;
        if (header.length > WebSocket_MessageCap() || header.length > WebSocket_MessageCap() - held)
            return fail("WebSocket message larger than the limit");
        if (available - header.headerSize < header.length) break;
        uint8_t* body = at + header.headerSize;
        const size_t size = size_t(header.length);
        // Unmasking changes the bytes in place, so it has to wait until the whole body is here; a
        // carried frame would otherwise be unmasked twice. Byte 5 uses mask[1].
        for (size_t i = 0; i < size; ++i) body[i] ^= header.mask[i & 3];
        *cursor = body + size;
        if (header.opcode == kWsClose) {
            // The code is two bytes, high byte first: 0x03 0xE8 is 1000.
            if (size >= 2)
                g_DebugConsole->Output("Socket(%d): Connection closed, error code %d.\n", id, (body[0] << 8) | body[1]);
            else
                g_DebugConsole->Output("Socket(%d): Connection closed, no error.\n", id);
            // The peer is done: nothing after its close frame counts, and the connection goes.
            Drop();
            *cursor = *end;
            return false;
        }
        if (header.opcode == kWsPing) {
            // A control frame's body is at most 125 bytes, behind a header of two. The pong
            // returns the ping's body.
            uint8_t pong[2 + 125];
            size_t pongSize = sizeof pong;
            if (WebSocket_WriteOpcodeFrame(pong, &pongSize, body, size, false, kWsPong)) Send(pong, pongSize);
            continue;
        }
        if (header.opcode == kWsPong) continue;
        // Continuation frames carry no type of their own, so the member keeps that of the
        // message's first frame.
        if (header.opcode == kWsText) text = true;
        if (header.opcode == kWsBinary) text = false;
        if (header.final && header.opcode != kWsContinuation) {
            *payload = body;
            *length = size;
            *isText = text;
            return true;
        }
        // The first fragment starts again at 0 and continuations append: fragments of 3 and 4
        // bytes go to offsets 0 and 3 and make a length of 7.
        const size_t from = header.opcode == kWsContinuation ? assemblyLength : 0;
        assembly.resize(from + size);
        if (size > 0) std::memcpy(assembly.data() + from, body, size);
        assemblyLength = from + size;
        if (!header.final) continue;
        *payload = assembly.data();
        *length = assemblyLength;
        *isText = text;
        // Just the length is reset, because the payload returned still points into assembly.
        assemblyLength = 0;
        return true;
    }
    frameCarry.assign(*cursor, *end);
    *cursor = *end;
    return false;
}
