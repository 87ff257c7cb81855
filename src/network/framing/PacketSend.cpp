/*
 * Builds outgoing messages and hands them to the socket, to a UDP address or to the WebSocket
 * client. Built packets go into sendBuffer, which the next one overwrites, so the data passed in
 * must not point into it. The results differ: a UDP send reports the bytes with any header, a
 * WebSocket send only the size of the caller's payload.
 */
#include "network/framing/EnginePacket.h"
#include "network/framing/HexDump.h"
#include "network/sockets/TvSocket.h"
#include "network/websocket/WebSocketFrame.h"

#include <cstring>

namespace {

// The payload behind an engine header (when asked) in the bytes given.
void Frame(std::vector<uint8_t>* out, const void* data, size_t size, bool withHeader) {
    const size_t header = withHeader ? kEnginePacketHeader : 0;
    out->resize(header + size);
    if (withHeader) Packet_PutHeader(out->data(), uint32_t(size));
    if (size > 0) std::memcpy(out->data() + header, data, size);
}

}  // namespace

int64_t tvSocket::SendPacket(const void* data, size_t size) {
    Network_DebugDump("WRI : ", static_cast<const uint8_t*>(data), size);
    Frame(&sendBuffer, data, size, true);
    return Send(sendBuffer.data(), sendBuffer.size());
}

int64_t tvSocket::SendUDP(const char* toAddress, int32_t toPort, const void* data, size_t size, bool framed) {
    Frame(&sendBuffer, data, size, framed);
    const int result = SendTo(toAddress, toPort, sendBuffer.data(), sendBuffer.size());
    return result < 0 ? result : int64_t(sendBuffer.size());
}

int64_t tvSocket::SendWebSocket(const void* data, size_t size, bool withHeader, bool isText) {
    if (!server && !client) return -1;
    // Kept apart from sendBuffer, which receives the finished frame while these bytes are still
    // being read.
    std::vector<uint8_t> message;
    if (withHeader) Frame(&message, data, size, true);
    const uint8_t* bytes = withHeader ? message.data() : static_cast<const uint8_t*>(data);
    const size_t length = withHeader ? message.size() : size;
    if (!server) return client->Send(bytes, length, isText) ? int64_t(size) : -1;
    size_t frameSize = 0;
    // Without an output buffer this call only yields the frame's size, which the resize needs
    // before the real write.
    WebSocket_WriteFrame(nullptr, &frameSize, bytes, length, false, isText);
    sendBuffer.resize(frameSize);
    if (!WebSocket_WriteFrame(sendBuffer.data(), &frameSize, bytes, length, false, isText)) return -1;
    return Send(sendBuffer.data(), frameSize) == int64_t(frameSize) ? int64_t(size) : -1;
}
