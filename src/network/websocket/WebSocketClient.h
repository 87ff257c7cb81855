#pragma once

#include "network/websocket/WebSocketUrl.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// A client WebSocket connection, polled by its socket on the main thread.
class WebSocketClient {
public:
    virtual ~WebSocketClient() = default;
    // 0 connecting, 1 open, 2 failed.
    virtual int GetState() = 0;
    // Waits at most milliseconds (negative: without limit) for the connection to open or fail;
    // answers the state as GetState does.
    virtual int WaitForOpen(int milliseconds) = 0;
    // Queues one message; false when the connection is not open (or closed).
    virtual bool Send(const uint8_t* bytes, size_t length, bool text) = 0;
    // The next whole message, valid until the next call; false when none is ready.
    virtual bool Receive(const uint8_t** bytes, size_t* length, bool* text) = 0;
    // The server closed the connection (or it was lost).
    virtual bool IsClosed() = 0;
};

// Starts connecting to the URL on a thread of the client's own; it does not wait. The sub-protocol
// may be null.
std::unique_ptr<WebSocketClient> WebSocket_CreateClient(int32_t socketId, const WebSocketURL& url,
                                                        const char* subProtocol);
