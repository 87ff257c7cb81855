/*
 * Adds numbering, checksums, acknowledgements and resending to UDP packets. A sent packet stays in
 * the pending list until the other end acknowledges its number, while numbers received from a peer
 * are collected in that peer's ring and acknowledged in batches. Rely_Unpack takes in what
 * arrives, and Rely_Update must be called regularly, since it sends the due acknowledgements and
 * repeats overdue packets. All of this shares one state without a lock, so calls must not overlap.
 */
#include "network/reliable/ReliableUdp.h"

#include "network/Network.h"
#include "network/framing/EnginePacket.h"
#include "runtime/containers/CRC32.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/Timing.h"

#include <array>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

// At this many peers new endpoints are refused while known ones go on; peers are kept until
// Rely_Reset.
size_t g_rely_peer_cap = 4096;
// At this many pending packets the one sent longest ago is given up to make room.
size_t g_rely_pending_cap = 65536;

namespace {

constexpr int64_t kResendInterval = 3000000;       // microseconds
constexpr int64_t kAcknowledgeInterval = 1000000;  // microseconds

// A remote endpoint that sent data or acknowledgements to one of our sockets, with the sequence
// numbers last received from it; the run from `acknowledged` to `write` is still to acknowledge.
struct RelyPeer {
    std::string address;
    int32_t port = 0;
    int32_t socketId = -1;
    // Filled with zeros at first, so a packet numbered 0 would count as already received; our own
    // numbering starts at 1.
    std::array<uint32_t, kRelyRingSize> received{};
    uint32_t acknowledged = 0;
    uint32_t write = 0;
    int64_t lastAcknowledgement = 0;

    // Adding the ring size keeps the difference from falling below zero: with size N, write 2 and
    // acknowledged N-1 give 3. Equal positions mean none, so at most N-1 can be outstanding.
    uint32_t PendingCount() const { return (write + kRelyRingSize - acknowledged) % kRelyRingSize; }
    void SendAcks();
};

// A packet sent and not yet acknowledged, whole with its header.
struct RelyPending {
    uint32_t sequence = 0;
    std::vector<uint8_t> packet;
    std::string address;
    int32_t port = 0;
    int32_t socketId = -1;
    int64_t sent = 0;
};

using PeerKey = std::tuple<std::string, int32_t, int32_t>;

// The indexes point into the two containers: peers are held by pointer and so stay put when the
// vector grows, and list iterators survive changes to other records. Every pending record must be
// in both list and index.
struct RelyState {
    uint32_t nextSequence = 1;
    std::vector<std::unique_ptr<RelyPeer>> peers;  // in order of creation
    std::map<PeerKey, RelyPeer*> peerIndex;
    std::list<RelyPending> pending;  // oldest send first
    std::unordered_map<uint32_t, std::list<RelyPending>::iterator> pendingIndex;
};

RelyState& State() {
    static RelyState state;
    return state;
}

// The index entry goes first, because its key is read from the record that the second line
// destroys. The iterator is invalid afterwards.
void RelyPending_Free(std::list<RelyPending>::iterator record) {
    State().pendingIndex.erase(record->sequence);
    State().pending.erase(record);
}

void Rely_QueuePending(int32_t socketId, const char* address, int32_t port, std::vector<uint8_t> packet,
                       uint32_t sequence) {
    RelyState& state = State();
    // The test for an empty list matters with a cap of 0, where there is no front to drop; the new
    // packet is still queued.
    if (state.pending.size() >= g_rely_pending_cap && !state.pending.empty()) {
        g_DebugConsole->Output("RELY: too many unacknowledged packets, dropping packet %u\n", state.pending.front().sequence);
        RelyPending_Free(state.pending.begin());
    }
    state.pending.push_back({sequence, std::move(packet), address, port, socketId, Timing_Now()});
    state.pendingIndex[sequence] = std::prev(state.pending.end());
}

// A packet of that kind and sequence around the body, its checksum written.
std::vector<uint8_t> MakePacket(eRelyKind kind, uint32_t sequence, const uint8_t* body, size_t size) {
    std::vector<uint8_t> packet(kRelyHeader + size);
    Packet_PutWord(packet.data() + 4, kind);
    Packet_PutWord(packet.data() + 8, sequence);
    if (size > 0) std::copy(body, body + size, packet.begin() + kRelyHeader);
    // The checksum covers everything after its own four bytes, so it has to be written last.
    Packet_PutWord(packet.data(), CRC32_Calculate(packet.data() + 4, int64_t(packet.size() - 4)));
    return packet;
}

void RelyPeer::SendAcks() {
    const uint32_t count = PendingCount();
    if (count == 0) return;
    std::vector<uint8_t> list(size_t(count) * 4);
    for (uint32_t i = 0; i < count; ++i)
        Packet_PutWord(list.data() + 4 * i, received[(acknowledged + i) % kRelyRingSize]);
    // The acknowledgement is numbered and queued like data, so it is repeated if it gets lost.
    const uint32_t sequence = State().nextSequence++;
    std::vector<uint8_t> packet = MakePacket(eRelyKind_ack, sequence, list.data(), list.size());
    Network_ResendUDP(socketId, address.c_str(), port, packet.data(), packet.size());
    Rely_QueuePending(socketId, address.c_str(), port, std::move(packet), sequence);
    // Only the position moves; the numbers stay in the ring to recognise repeats.
    acknowledged = write;
    lastAcknowledgement = Timing_Now();
}

// The peer, made when new; null when the cap keeps it out.
RelyPeer* FindPeer(int32_t socketId, const char* address, int32_t port) {
    RelyState& state = State();
    PeerKey key{address, port, socketId};
    if (auto found = state.peerIndex.find(key); found != state.peerIndex.end()) return found->second;
    if (state.peers.size() >= g_rely_peer_cap) {
        g_DebugConsole->Output("RELY: too many peers, dropping packet from %s:%d\n", address, port);
        return nullptr;
    }
    auto peer = std::make_unique<RelyPeer>();
    peer->address = address;
    peer->port = port;
    peer->socketId = socketId;
    peer->lastAcknowledgement = Timing_Now();
    // Taken before the move below empties the owning pointer.
    RelyPeer* made = peer.get();
    state.peers.push_back(std::move(peer));
    state.peerIndex.emplace(std::move(key), made);
    return made;
}

}  // namespace

// True only for a number not in the peer's ring. A repeat is not listed for acknowledgement again,
// since the packet that acknowledges it is itself resent while pending. A number is forgotten once
// the ring has wrapped over it.
bool RelyPeer_MarkReceived(int32_t socketId, const char* address, int32_t port, uint32_t sequence) {
    RelyPeer* peer = FindPeer(socketId, address, port);
    if (!peer) return false;
    for (uint32_t seen : peer->received)
        if (seen == sequence) {
            g_DebugConsole->Output("Already received packet %d from %s:%d\n", int(sequence), address, port);
            return false;
        }
    peer->received[peer->write] = sequence;
    peer->write = (peer->write + 1) % kRelyRingSize;
    // The ring cannot tell more apart: what it holds is acknowledged at once.
    if (peer->PendingCount() >= kRelyRingSize - 1) peer->SendAcks();
    return true;
}

int64_t Network_ResendUDP(int32_t socketId, const char* address, int32_t port, const uint8_t* packet, size_t length) {
    return Network_SendUDP(socketId, address, port, packet, int32_t(length), false);
}

// The packet is queued even when the first send fails, so Rely_Update can try again. The result
// counts payload only: header size plus 10 gives 10, and a count no larger than the header gives
// -4.
int64_t Rely_Send(int32_t socketId, const char* address, int32_t port, const uint8_t* data, size_t size) {
    const uint32_t sequence = State().nextSequence++;
    std::vector<uint8_t> packet = MakePacket(eRelyKind_data, sequence, data, size);
    const int64_t sent = Network_ResendUDP(socketId, address, port, packet.data(), packet.size());
    Rely_QueuePending(socketId, address, port, std::move(packet), sequence);
    if (sent < 0) return sent;
    return sent <= int64_t(kRelyHeader) ? -4 : sent - int64_t(kRelyHeader);
}

// Returns a pointer into the caller's bytes, not a copy, or null when there is nothing to deliver:
// a bad packet, a repeat, a refused peer or an acknowledgement. The payload length is set only
// with a non-null result.
const uint8_t* Rely_Unpack(int32_t socketId, const uint8_t* bytes, size_t length, const char* address, int32_t port,
                           size_t* payloadLength) {
    const auto malformed = [&](const char* why) {
        g_DebugConsole->Output("RELY: malformed packet from %s:%d (%s).  discarding!\n", address, port, why);
        return nullptr;
    };
    // Has to come first: the checksum subtracts 4 from an unsigned length.
    if (length < kRelyPlainHeader) return malformed("too short");
    if (CRC32_Calculate(bytes + 4, int64_t(length - 4)) != Packet_GetWord(bytes)) {
        g_DebugConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
        return nullptr;
    }
    const uint32_t kind = Packet_GetWord(bytes + 4) & 0xFFu;
    // Plain packets carry no sequence number, so they are neither checked for repeats nor
    // acknowledged.
    if (kind == eRelyKind_plain) {
        *payloadLength = length - kRelyPlainHeader;
        return bytes + kRelyPlainHeader;
    }
    if (kind != eRelyKind_data && kind != eRelyKind_ack) return malformed("unknown type");
    if (length < kRelyHeader) return malformed("too short");
    // Reached only after the checksum matched, so a damaged packet is not marked and its sender
    // will repeat it. Acknowledgements are marked too, and so get acknowledged in turn.
    if (!RelyPeer_MarkReceived(socketId, address, port, Packet_GetWord(bytes + 8))) return nullptr;
    if (kind == eRelyKind_data) {
        *payloadLength = length - kRelyHeader;
        return bytes + kRelyHeader;
    }
    // Sequence numbers are process-wide, so an acknowledgement names our packets whoever sent it.
    RelyState& state = State();
    // A tail shorter than four bytes is ignored, and numbers no longer pending are passed over.
    for (size_t at = kRelyHeader; at + 4 <= length; at += 4)
        if (auto found = state.pendingIndex.find(Packet_GetWord(bytes + at)); found != state.pendingIndex.end())
            RelyPending_Free(found->second);
    return nullptr;
}

void Rely_Update() {
    RelyState& state = State();
    const int64_t now = Timing_Now();
    // The time moves only when something was sent, so after a quiet second a new packet is
    // acknowledged at the next update.
    for (const std::unique_ptr<RelyPeer>& peer : state.peers)
        if (now - peer->lastAcknowledgement > kAcknowledgeInterval) peer->SendAcks();
    // The front was sent longest ago, so if it is not due the loop can stop. At most one packet is
    // resent successfully per call; those whose send fails are dropped on the way to it.
    while (!state.pending.empty() && now - state.pending.front().sent > kResendInterval) {
        const auto oldest = state.pending.begin();
        if (Network_ResendUDP(oldest->socketId, oldest->address.c_str(), oldest->port, oldest->packet.data(),
                              oldest->packet.size()) < 0) {
            RelyPending_Free(oldest);
            continue;
        }
        oldest->sent = now;
        // Relinks the record at the end without copying it, which keeps the list in order of
        // sending and its iterator in pendingIndex valid.
        state.pending.splice(state.pending.end(), state.pending, oldest);
        break;
    }
}

// Forgets all peers and pending packets, and numbering starts again at 1.
void Rely_Reset() { State() = RelyState{}; }

size_t Rely_PeerCount() { return State().peers.size(); }
size_t Rely_PendingCount() { return State().pending.size(); }
