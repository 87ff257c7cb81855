#pragma once

#include <cstddef>
#include <cstdint>

class tvSocket;

// A server in link mode (the debugger link) hands its clients to the link instead of the scripts:
// the link greets them, checks their login, takes their packets and keeps what waits for them, and
// says when one is to go. Such clients take no table id, and no networking event is posted for
// them. Every call runs under the socket lock, inside the server's pass.
class tvServerLink {
public:
    virtual ~tvServerLink() = default;
    // Where the server listens (IPv4, network byte order).
    virtual uint32_t BindAddress() const = 0;
    // A new client, already in the server's set: false when it is to go at once.
    virtual bool Accepted(tvSocket* client) = 0;
    // The client's 16 login bytes: false when refused.
    virtual bool LogIn(tvSocket* client, const uint8_t* bytes, size_t length) = 0;
    // One message of a logged-in client: false when the client is to go.
    virtual bool Packet(tvSocket* client, const uint8_t* bytes, size_t length) = 0;
    // At the start of every pass: false when the client is to go (a failed send, too much waiting
    // for it, no login in time). Time in microseconds.
    virtual bool Service(tvSocket* client, int64_t now) = 0;
    // The client has gone, by either side; the record is destroyed after this.
    virtual void Closed(tvSocket* client) = 0;
};
