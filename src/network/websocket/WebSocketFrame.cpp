/*
 * Builds and reads WebSocket frame headers without keeping connection state, so clients and
 * servers can share it. The writer sizes the frame, puts header, key and payload into the caller's
 * buffer and masks the payload there; the reader checks a header and leaves payload and unmasking
 * to its caller.
 */
#include "network/websocket/WebSocketFrame.h"

#include "platform/net/Socket.h"

#include <cstring>

// Returns a reference, so assigning to the result changes the limit for the whole process; it
// starts at 16777216 bytes.
size_t& WebSocket_MessageCap() {
    static size_t cap = size_t(16) << 20;
    return cap;
}

size_t WebSocket_HeaderSize(uint64_t length, bool masked) {
    // The shortest form is chosen: 125 gives 2, 126 and 65535 give 4, 65536 gives 10.
    const size_t base = length <= 125 ? 2 : length < 65536 ? 4 : 10;
    return base + (masked ? 4 : 0);
}

bool WebSocket_WriteOpcodeFrame(uint8_t* out, size_t* size, const uint8_t* payload, size_t length, bool masked,
                                uint8_t opcode) {
    const size_t header = WebSocket_HeaderSize(length, masked);
    const size_t needed = header + length;
    if (!out || *size < needed) {
        *size = needed;
        return false;
    }
    uint8_t* at = out;
    *at++ = uint8_t(0x80 | opcode);
    const uint8_t maskBit = masked ? 0x80 : 0;
    if (length <= 125) {
        *at++ = uint8_t(maskBit | length);
    } else if (length < 65536) {
        *at++ = uint8_t(maskBit | 126);
        *at++ = uint8_t(length >> 8);
        *at++ = uint8_t(length);
    } else {
        *at++ = uint8_t(maskBit | 127);
        // High byte first: 65536 is written as 00 00 00 00 00 01 00 00.
        for (int shift = 56; shift >= 0; shift -= 8) *at++ = uint8_t(uint64_t(length) >> shift);
    }
    uint8_t key[4] = {};
    // RFC 6455 wants keys a peer cannot predict: the system's random source, never a clock.
    if (masked && !platform::Net_RandomBytes(key, sizeof key)) {
        *size = 0;
        return false;
    }
    if (masked) {
        std::memcpy(at, key, 4);
        at += 4;
    }
    // An empty payload may come with a null pointer, which memcpy must not be given.
    if (length > 0) std::memcpy(at, payload, length);
    if (masked)
        for (size_t i = 0; i < length; ++i) at[i] ^= key[i & 3];
    *size = needed;
    return true;
}

bool WebSocket_WriteFrame(uint8_t* out, size_t* size, const uint8_t* payload, size_t length, bool masked, bool text) {
    return WebSocket_WriteOpcodeFrame(out, size, payload, length, masked, text ? kWsText : kWsBinary);
}

int WebSocket_ReadFrameHeader(const uint8_t* bytes, size_t available, WebSocketFrameHeader* header) {
    if (available < 2) return 0;
    const uint8_t first = bytes[0];
    const uint8_t second = bytes[1];
    // The reserved bits have meaning only under a negotiated extension.
    if (first & 0x70) return -1;
    header->final = (first & 0x80) != 0;
    header->opcode = first & 0x0F;
    header->masked = (second & 0x80) != 0;
    const bool control = header->opcode >= 0x8;
    switch (header->opcode) {
        case kWsContinuation: case kWsText: case kWsBinary: case kWsClose: case kWsPing: case kWsPong: break;
        default: return -1;
    }
    const uint8_t code = second & 0x7F;
    size_t at = 2;
    if (code == 126) {
        // On 0 the header may be partly filled; its fields count only after 1.
        if (available < 4) return 0;
        header->length = (uint64_t(bytes[2]) << 8) | bytes[3];
        at = 4;
    } else if (code == 127) {
        if (available < 10) return 0;
        uint64_t length = 0;
        for (size_t i = 2; i < 10; ++i) length = (length << 8) | bytes[i];
        if (length >> 63) return -1;
        header->length = length;
        at = 10;
    } else {
        header->length = code;
    }
    // Tested before the mask is needed, so a bad control frame is refused without waiting for more
    // bytes.
    if (control && (!header->final || header->length > 125)) return -1;
    if (header->masked) {
        if (available < at + 4) return 0;
        std::memcpy(header->mask, bytes + at, 4);
        at += 4;
    }
    header->headerSize = at;
    return 1;
}
