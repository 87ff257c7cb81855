#pragma once

#include "network/websocket/WebSocketClient.h"
#include "network/websocket/WebSocketUrl.h"
#include "platform/net/Socket.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class tvServer;

// Socket kinds, the type argument of the network builtins.
enum eSocketType : int32_t {
    eSocketType_tcp = 0,
    eSocketType_udp = 1,
    eSocketType_bluetooth = 2,
    eSocketType_ws = 6,
    eSocketType_wss = 7,
};

// States of a socket record.
enum eSocketState : int32_t {
    eSocketState_new = 0,
    eSocketState_awaitingLogin = 1,
    eSocketState_connected = 2,
    eSocketState_closed = 3,
    eSocketState_awaitingUpgrade = 4,
};

// One network endpoint: a TCP or UDP handle, or a WebSocket client, with the state of its connect
// and login. Every operation runs under the socket lock, which the callers hold.
class tvSocket {
public:
    explicit tvSocket(int32_t kind);
    // A client a server accepted: takes the handle and, when asked, a 4096-byte receive buffer.
    tvSocket(int handle, int32_t kind, bool smallBuffer);
    ~tvSocket();
    tvSocket(const tvSocket&) = delete;
    tvSocket& operator=(const tvSocket&) = delete;

    void AllocReceiveBuffer(size_t size);
    void FreeBuffers();

    bool IsWebSocket() const { return kind == eSocketType_ws || kind == eSocketType_wss; }
    // Kinds 0, 3, 6 and 7 carry a stream of bytes; the others datagrams.
    bool IsStream() const { return kind == eSocketType_tcp || kind == 3 || IsWebSocket(); }
    void CreateHandle();
    int Open();
    int Bind(const platform::NetAddress& address);
    int Listen(int backlog);
    int Accept();
    void Close();
    int SetTimeouts(uint32_t readMs, uint32_t writeMs);
    int SetLinger();
    int BytesAvailable() const;
    int PollConnect();
    int64_t Read(void* buffer, size_t size, int flags);
    int64_t Send(const void* data, size_t size);
    int64_t ReceiveFrom(void* buffer, size_t size, int flags, std::string* fromAddress, int32_t* fromPort);
    int SendTo(const char* address, int32_t port, const void* data, size_t size);
    int Broadcast(int32_t port, const void* data, size_t size);

    int ConnectWrap(const char* address, int32_t port);
    int Connect(const char* address, int32_t port, bool handshake);
    void UpdateConnection();
    int ProcessOVSHandshake();
    int ReadExact(uint8_t* buffer, size_t n);
    void StartWebSocket();
    void FetchPeerAddress();
    // The address and port the handle is bound to; false when it has none.
    bool LocalAddress(platform::NetAddress* bound) const;

    // The data path: readers that cut received bytes into whole messages and hand them on, and
    // the senders. A stream read returns false when nothing could be read (for a server's client:
    // the peer has gone) or the record is to be dropped.
    bool ReadStream(tvServer* owner);
    void ReadDatagrams();
    bool UnpackOVS(const uint8_t** cursor, const uint8_t** end, const uint8_t** message, size_t* length);
    void DeliverMessage(size_t length, const uint8_t* data, const int32_t* messageType);
    int64_t SendPacket(const void* data, size_t size);
    int64_t SendUDP(const char* toAddress, int32_t toPort, const void* data, size_t size, bool framed);
    int64_t SendWebSocket(const void* data, size_t size, bool withHeader, bool text);
    // For the clients of a WebSocket server: one whole message off the received frames.
    bool UnpackWebSocketFrame(uint8_t** cursor, uint8_t** end, const uint8_t** payload, size_t* length, bool* text);
    // Whether a datagram waits, without waiting.
    bool DatagramWaiting() const;
    // The peer broke the protocol or passed a limit: the record is to be dropped, and nothing more
    // of what it sent is read.
    void Drop() { dropWanted = true; }

    int handle = -1;
    int broadcastHandle = -1;
    int32_t kind;
    int32_t ioFlags = 0;
    platform::NetAddress peer;
    int32_t state = eSocketState_new;
    bool debuggerLink = false;
    bool connecting = false;
    bool openingWebSocket = false;
    bool handshakeWanted = false;
    bool handshakeEnabled = false;
    bool handshaking = false;
    bool raw = false;
    // Framed datagrams are sent and read the reliable way.
    bool reliable = false;
    int32_t handshakeStep = 0;
    int64_t stepStart = 0;     // microseconds
    int64_t connectStart = 0;  // microseconds
    std::vector<uint8_t> receiveBuffer;
    int32_t id = -1;
    std::string address;  // the peer, dotted
    int32_t port = 0;
    uint32_t otherPort = 0;
    uint32_t readTimeout = 120;
    uint32_t writeTimeout = 120;
    std::string subProtocol;
    std::unique_ptr<WebSocketURL> url;
    std::unique_ptr<WebSocketClient> client;

    // The server that accepted this client (null for every other record), and when (microseconds).
    tvServer* server = nullptr;
    int64_t acceptedAt = 0;
    bool dropWanted = false;
    // Bytes of an incomplete engine packet, kept for the next read; the carry joined with new
    // bytes while they are cut into messages; the header and payload of the last framed send.
    std::vector<uint8_t> carry;
    std::vector<uint8_t> unpacking;
    std::vector<uint8_t> sendBuffer;
    // Server side of a WebSocket: bytes of an incomplete frame, the frame carry joined with new
    // bytes, the fragments of a message gathered so far, the kind of the message (text or binary),
    // and the opening request gathered until its headers end.
    std::vector<uint8_t> frameCarry;
    std::vector<uint8_t> frameUnpacking;
    std::vector<uint8_t> assembly;
    size_t assemblyLength = 0;
    bool text = false;
    std::string upgradeRequest;

private:
    bool Late(int64_t since, int64_t now) const;
    // The connection is open: the login starts when one was asked for, else the result is posted.
    void Opened();
    // A handshake step whose message has not come whole (read as ReadExact answers, not 2): 1 to
    // keep waiting, 0 with the step's line when the read failed or the step has waited too long.
    int AwaitStep(int read, int step, int64_t now) const;
    void FailConnection(bool closeHandle);
    void UseConnectedHandle();
    int SendDatagram(int fd, const platform::NetAddress& to, const void* data, size_t size);
};
