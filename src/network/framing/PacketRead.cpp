/*
 * Takes in what has arrived on a tvSocket, cuts it into messages and hands each one on. ReadStream
 * serves connections and ReadDatagrams serves packets, both reading through receiveBuffer, while
 * UnpackOVS finds the messages in the bytes. With an owning server a stream message goes to
 * HandleClientData; otherwise DeliverMessage copies it into a new buffer and posts an event.
 * Handling a message may set dropWanted, so the server and plain stream loops test it before they
 * unpack the next one.
 */
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "network/framing/HexDump.h"
#include "network/reliable/ReliableUdp.h"
#include "network/server/TvServer.h"
#include "network/sockets/NetworkEvents.h"
#include "network/sockets/TvSocket.h"
#include "network/websocket/WebSocketFrame.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cstring>

namespace {

// What a stream's receive buffer grows by beyond what waits, and a datagram buffer's step.
constexpr size_t kStreamGrowth = 16384;
constexpr size_t kDatagramGrowth = 32768;

// The most a stream's receive buffer holds: one whole message of the largest size with its header,
// so that a peer that sends without end cannot make it grow further; the rest waits for the next
// pass.
size_t StreamReadLimit() { return WebSocket_MessageCap() + kStreamGrowth; }

}  // namespace

// Returns false when nothing was read, and in the receiveBuffer paths also once dropWanted is set.
// A WebSocket without an owner reads whole messages from its client object and does not touch
// receiveBuffer.
bool tvSocket::ReadStream(tvServer* owner) {
    const uint8_t* message = nullptr;
    size_t length = 0;
    // Captures by reference, so each call passes on whatever message and length the latest
    // unpacking left there.
    const auto handOn = [&](const int32_t* messageType) {
        if (owner)
            owner->HandleClientData(this, message, length, messageType);
        else
            DeliverMessage(length, message, messageType);
    };
    if (IsWebSocket() && !owner) {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        bool isText = false;
        if (!client || !client->Receive(&bytes, &size, &isText)) return false;
        do {
            const uint8_t* cursor = bytes;
            const uint8_t* end = bytes + size;
            const int32_t messageType = isText ? 2 : 1;
            if (UnpackOVS(&cursor, &end, &message, &length)) {
                handOn(&messageType);
            } else {
                // A message is whole by itself: nothing of a refused one is kept for the next.
                carry.clear();
                g_DebugConsole->Output("Got a WebSocket message, but UnpackOVS() didn't like it, dropping!\n");
            }
        } while (client && client->Receive(&bytes, &size, &isText));
        return true;
    }
    const int firstAvailable = BytesAvailable();
    if (firstAvailable <= 0 || receiveBuffer.empty()) return false;
    size_t got = 0;
    for (size_t waiting = size_t(firstAvailable);;) {
        // Grows to what is held, plus what waits, plus a reserve, within the limit. With 1000
        // bytes of buffer, nothing read yet and 5000 waiting, it becomes 21384 if the limit
        // allows.
        if (waiting > receiveBuffer.size() - got && receiveBuffer.size() < StreamReadLimit())
            receiveBuffer.resize(std::min(got + waiting + kStreamGrowth, StreamReadLimit()));
        const size_t room = receiveBuffer.size() - got;
        // No room is left only when the buffer has reached its limit.
        if (room == 0) break;
        const int64_t read = Read(receiveBuffer.data() + got, std::min(size_t(firstAvailable), room), 0);
        // An error or end of stream stops the reading, but bytes already taken in this pass are
        // still processed below.
        if (read <= 0) break;
        got += size_t(read);
        // A read that took the full first amount ends the pass. After a shorter one, say 1200 of
        // 3000, the socket is asked again for what waits.
        if (read == firstAvailable) break;
        const int more = BytesAvailable();
        if (more <= 0) break;
        waiting = size_t(more);
    }
    if (got == 0) return false;
    uint8_t* cursor = receiveBuffer.data();
    uint8_t* end = cursor + got;
    if (owner && IsWebSocket()) {
        // Until the upgrade is done the client sends no WebSocket frames, so the bytes go to the
        // server raw and without a message type.
        if (state == eSocketState_awaitingUpgrade) {
            message = cursor;
            length = got;
            handOn(nullptr);
            return !dropWanted;
        }
        const uint8_t* payload = nullptr;
        size_t payloadLength = 0;
        bool isText = false;
        // Two layers are unpacked: each WebSocket frame, then each engine message in its payload.
        // Two frames holding two messages each lead to four calls of handOn.
        while (!dropWanted && UnpackWebSocketFrame(&cursor, &end, &payload, &payloadLength, &isText)) {
            const int32_t messageType = isText ? 2 : 1;
            const uint8_t* inner = payload;
            const uint8_t* innerEnd = payload + payloadLength;
            while (!dropWanted && UnpackOVS(&inner, &innerEnd, &message, &length)) handOn(&messageType);
        }
        return !dropWanted;
    }
    const uint8_t* at = cursor;
    const uint8_t* stop = end;
    while (!dropWanted && UnpackOVS(&at, &stop, &message, &length)) handOn(nullptr);
    return !dropWanted;
}

// A negative handle is answered at once, without asking the platform.
bool tvSocket::DatagramWaiting() const { return handle >= 0 && platform::Net_WaitHandle(handle, false, 0) > 0; }

void tvSocket::ReadDatagrams() {
    while (DatagramWaiting()) {
        // A negative count is raised to 0, since as a size_t it would become enormous and the
        // growing loop below would run on.
        const size_t waiting = size_t(std::max(BytesAvailable(), 0));
        while (waiting > receiveBuffer.size()) receiveBuffer.resize(receiveBuffer.size() + kDatagramGrowth);
        // The buffer grows in whole steps: from empty, 40000 waiting bytes make it 65536. It is
        // still empty here only if no bytes were reported, and then there is nowhere to receive
        // into.
        if (receiveBuffer.empty()) return;
        const int64_t got = ReceiveFrom(receiveBuffer.data(), receiveBuffer.size(), 0, &address, &port);
        if (got <= 0) return;
        const uint8_t* cursor = receiveBuffer.data();
        const uint8_t* end = cursor + got;
        const uint8_t* message = nullptr;
        size_t length = 0;
        // On a reliable socket a null from Rely_Unpack means there is nothing to deliver, and it
        // is passed over without a console line.
        if (reliable) {
            message = Rely_Unpack(id, cursor, size_t(got), address.c_str(), port, &length);
            if (message) DeliverMessage(length, message, nullptr);
        } else if (UnpackOVS(&cursor, &end, &message, &length))
            DeliverMessage(length, message, nullptr);
        else
            g_DebugConsole->Output("Got a UDP packet, but UnpackOVS() didn't like it, dropping!\n");
    }
}

// A null data pointer stands for the start of receiveBuffer. The message type is 1 for binary and
// 2 for text on a WebSocket, and null elsewhere.
void tvSocket::DeliverMessage(size_t length, const uint8_t* data, const int32_t* messageType) {
    if (!data) data = receiveBuffer.data();
    Network_DebugDump("RCV : ", data, length);
    const int32_t buffer = Buffer_Create(int(length), 0, 1);
    IBuffer* made = Buffer_Get(buffer);
    if (!made) return;
    // The event needs its own copy, because the next read overwrites receiveBuffer.
    if (length > 0) std::memcpy(made->data, data, length);
    made->usedSize = int32_t(length);
    // The event carries the buffer's index and nothing here deletes the buffer, so it outlives
    // this call.
    Network_PostDataEvent(id, buffer, int32_t(length), address.c_str(), port, messageType);
}
