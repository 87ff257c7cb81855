#pragma once

#include <cstddef>
#include <cstdint>

// Reliable datagrams: a framed send on a socket with reliable datagrams on is wrapped in a header
// {CRC-32 of the rest, kind, sequence} and kept until the receiver acknowledges it, and resent
// every few seconds until then. Receivers drop bad checksums and duplicates and acknowledge what
// they got about once a second; acknowledgements are sequenced and acknowledged in turn. All of it
// runs under the socket lock.

enum eRelyKind : uint32_t {
    eRelyKind_plain = 0,
    eRelyKind_data = 1,
    eRelyKind_ack = 2,
};

inline constexpr size_t kRelyPlainHeader = 8;
inline constexpr size_t kRelyHeader = 12;
// Sequence numbers a peer remembers; acknowledgements go out at once when one less are pending.
inline constexpr uint32_t kRelyRingSize = 255;

// The most peers and unacknowledged packets kept, so that datagrams from ever new ports or peers
// that never acknowledge cannot grow memory without end. Tests lower them.
extern size_t g_rely_peer_cap;
extern size_t g_rely_pending_cap;

// The reliable path of a framed send: -1..-3 as the send failed, -4 when it sent no more than the
// header, else the payload bytes sent.
int64_t Rely_Send(int32_t socketId, const char* address, int32_t port, const uint8_t* data, size_t size);
// Checks one received datagram; the payload to deliver, or null (dropped, a duplicate or an
// acknowledgement). *payloadLength is what follows the payload's start.
const uint8_t* Rely_Unpack(int32_t socketId, const uint8_t* bytes, size_t length, const char* address, int32_t port,
                           size_t* payloadLength);
// Whether the sequence is new from that peer; remembers it.
bool RelyPeer_MarkReceived(int32_t socketId, const char* address, int32_t port, uint32_t sequence);
// Sends bytes as one raw datagram from the socket: Network_SendUDP's result.
int64_t Network_ResendUDP(int32_t socketId, const char* address, int32_t port, const uint8_t* packet, size_t length);
// Once a frame: acknowledgements due, then at most one resend of a packet left unacknowledged.
void Rely_Update();
// Forgets every peer and pending packet and restarts the sequence (shutdown, tests).
void Rely_Reset();
// What is kept, for tests and their caps.
size_t Rely_PeerCount();
size_t Rely_PendingCount();
