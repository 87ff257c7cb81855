#pragma once

#include "network/websocket/WebSocketClient.h"
#include "network/websocket/WebSocketUrl.h"
#include "platform/net/Socket.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
