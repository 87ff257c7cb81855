#pragma once

#include "runtime/containers/LittleEndian.h"

#include <cstddef>
#include <cstdint>

// The engine's packet framing: every message of a framed socket (on TCP, UDP and inside WebSocket
// messages) is preceded by three little-endian words: the tag, the header size (12) and the
// payload length.
inline constexpr uint32_t kEnginePacketTag = 0xDEADC0DEu;
inline constexpr uint32_t kEnginePacketHeader = 12;

inline uint32_t Packet_GetWord(const uint8_t* at) { return LittleEndian_U32(at); }

inline void Packet_PutWord(uint8_t* at, uint32_t word) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(word >> (8 * i));
}

// Writes the header of a packet of that payload length.
inline void Packet_PutHeader(uint8_t* at, uint32_t payloadLength) {
    Packet_PutWord(at, kEnginePacketTag);
    Packet_PutWord(at + 4, kEnginePacketHeader);
    Packet_PutWord(at + 8, payloadLength);
}

// Whether the bytes begin with an engine header whose whole payload they hold; the declared length
// comes from a peer, so the sum is taken in 64 bits.
inline bool Packet_HoldsWhole(const uint8_t* bytes, size_t size) {
    return size >= kEnginePacketHeader && Packet_GetWord(bytes) == kEnginePacketTag &&
           Packet_GetWord(bytes + 4) == kEnginePacketHeader &&
           uint64_t(Packet_GetWord(bytes + 8)) + kEnginePacketHeader <= size;
}
