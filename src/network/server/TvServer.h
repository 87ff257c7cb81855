#pragma once

#include "network/server/ClientSet.h"
#include "network/server/ServerLink.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class tvSocket;

// A listening endpoint. A stream server (TCP, or WebSocket on TCP) accepts clients, gives each a
// table id, greets framed clients and checks their login, upgrades WebSocket clients, reads every
// client each pass and reports connects, disconnects and data as networking events. A datagram
// server is one bound handle whose datagrams are delivered under the server's id. In link mode (the
// debugger link) a stream server's clients go to the link instead. Every call runs under the socket
// lock.
class tvServer {
public:
    static constexpr int32_t kDefaultMaxClients = 1014;
    // The most an opening WebSocket request may take up to the blank line that ends its headers.
    static constexpr size_t kUpgradeRequestLimit = 16384;

    explicit tvServer(bool raw);
    ~tvServer();
    tvServer(const tvServer&) = delete;
    tvServer& operator=(const tvServer&) = delete;

    // 0, or negative when the kind is not served or the port cannot be bound or listened on. With a
    // link, the server runs in link mode and listens where the link says.
    int Init(int32_t kind, int32_t port, int32_t maxClients, tvServerLink* link = nullptr);
    void SetId(int32_t id);
    // One pass: accepts, reads every ready client, drops clients that never logged in or upgraded
    // within the connect time-out.
    void Process();
    // What a client's message means in its state.
    void HandleClientData(tvSocket* client, const uint8_t* bytes, size_t length, const int32_t* messageType);
    // Answers the opening request of a WebSocket client, gathered until its headers end.
    void UpgradeWebSocket(tvSocket* client, const uint8_t* bytes, size_t length);
    // Takes the record out of the client set; the count drops when it was there.
    bool RemoveClient(tvSocket* record);
    void Destroy();

    tvSocket* Listener() const { return listening_.get(); }
    ClientSet& Clients() { return clients_; }
    int32_t Id() const { return id_; }
    int32_t ClientCount() const { return clientCount_; }
    bool IsWebSocket() const;

private:
    void ProcessStream();
    void ProcessDatagrams();
    // The record of the accepted client, or null when none was taken.
    tvSocket* AcceptClient(int64_t now);
    // A full link-mode server makes room: the oldest client still to log in goes.
    bool EvictWaitingClient();
    void Refuse(tvSocket* client);
    // Before a pass reads: clients that are to go, or waited too long to log in or upgrade, go.
    void ServiceClients(int64_t now);
    // The peer has gone (or broke the protocol): logged, freed, and reported when it had connected.
    void Disconnect(tvSocket* client);
    // A client that failed its login or upgrade: freed without an event.
    void Discard(tvSocket* client);
    void ForgetLinkClient(tvSocket* client);
    void Announce(tvSocket* client);
    void SendGreeting(tvSocket* client);
    void TakeLogin(tvSocket* client, const uint8_t* bytes, size_t length);
    void FailUpgrade(tvSocket* client, const char* reason);

    std::unique_ptr<tvSocket> listening_;
    tvServerLink* link_ = nullptr;
    ClientSet clients_;
    ClientSet scratch_;
    std::vector<uint8_t> receiveBuffer_;
    int32_t id_ = -1;
    bool raw_;
    int32_t kind_ = 0;
    int32_t maxClients_ = kDefaultMaxClients;
    int32_t clientCount_ = 0;
};
