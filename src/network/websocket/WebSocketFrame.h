#pragma once

#include <cstddef>
#include <cstdint>

// The largest WebSocket message the runner takes from a peer; a larger one closes the connection.
// One setting for clients and the connections servers accept.
size_t& WebSocket_MessageCap();

// RFC 6455 opcodes the runner reads and writes.
enum WebSocketOpcode : uint8_t {
    kWsContinuation = 0x0,
    kWsText = 0x1,
    kWsBinary = 0x2,
    kWsClose = 0x8,
    kWsPing = 0x9,
    kWsPong = 0xA,
};

// Bytes of the header of a frame with that payload length: 2, 4 or 10, plus 4 when masked.
size_t WebSocket_HeaderSize(uint64_t length, bool masked);

// Writes one final frame of a text or binary message. False, with the size needed in *size, when
// the output is too small; else the frame is written and *size is its size. A masked frame takes
// its key from the system's random source (false, size 0, when that fails).
bool WebSocket_WriteFrame(uint8_t* out, size_t* size, const uint8_t* payload, size_t length, bool masked, bool text);
// The same for any opcode (control frames included).
bool WebSocket_WriteOpcodeFrame(uint8_t* out, size_t* size, const uint8_t* payload, size_t length, bool masked,
                                uint8_t opcode);

// A frame's header as read from a peer.
struct WebSocketFrameHeader {
    bool final = false;
    uint8_t opcode = 0;
    bool masked = false;
    uint8_t mask[4] = {};
    uint64_t length = 0;   // the payload length the peer declares
    size_t headerSize = 0;
};
// Reads a header from the bytes: 1 read, 0 more bytes needed, -1 malformed (reserved bits, an
// unknown opcode, a control frame that is fragmented or longer than 125 bytes, a length with its
// top bit set).
int WebSocket_ReadFrameHeader(const uint8_t* bytes, size_t available, WebSocketFrameHeader* header);
