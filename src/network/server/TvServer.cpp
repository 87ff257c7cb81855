/*
 * Runs a listening socket and the clients it accepts. Init opens, binds and listens, and Process
 * then does one pass without waiting for data. A stream pass first removes dropped and late
 * clients, then polls a copy of the client set and accepts or reads where something is ready. A
 * datagram pass empties the listening socket, which stands for all senders. Clients leave by
 * Discard or Disconnect, which in link mode both end in ForgetLinkClient.
 */
#include "network/server/TvServer.h"

#include "network/sockets/NetworkEvents.h"
#include "network/sockets/NetworkSettings.h"
#include "network/sockets/SocketErrors.h"
#include "network/sockets/SocketLock.h"
#include "network/sockets/SocketTable.h"
#include "network/sockets/TvSocket.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/Mutex.h"
#include "runtime/threads/Timing.h"

#include <algorithm>
#include <string>

namespace {

constexpr size_t kDatagramBuffer = 65536;
constexpr size_t kDatagramGrowth = 32768;
constexpr int kBacklog = 5;
constexpr char kRefusal[] = "OV:BYE";

bool IsStreamKind(int32_t kind) { return kind == 0 || kind == 3 || kind == 6 || kind == 7; }

}  // namespace

tvServer::tvServer(bool raw) : receiveBuffer_(kDatagramBuffer), raw_(raw) {
    if (!g_winsock_started) Winsock_Init();
}

tvServer::~tvServer() { Destroy(); }

bool tvServer::IsWebSocket() const { return kind_ == eSocketType_ws || kind_ == eSocketType_wss; }

// Returns 0, or a nonzero code on failure. The new socket reaches listening_ after every step has
// succeeded, so a failure from opening onwards leaves it empty and Process does nothing.
int tvServer::Init(int32_t kind, int32_t port, int32_t maxClients, tvServerLink* link) {
    maxClients_ = maxClients;
    kind_ = kind;
    link_ = link;
    if (kind >= 8 || kind == eSocketType_bluetooth) return -1;
    listening_.reset();
    auto socket = std::make_unique<tvSocket>(kind);
    socket->debuggerLink = link != nullptr;
    socket->Open();
    if (socket->handle < 0) {
        g_DebugConsole->Output("Error: Can't open main server socket\n");
        return -1;
    }
    uint32_t ip = 0;
    if (link)
        ip = link->BindAddress();
    else if (!Network_ServerBindAddress(&ip))
        return -1;
    if (const int bound = socket->Bind({ip, uint16_t(port)}); bound != 0) {
        g_DebugConsole->Output("cannot bind port \n");
        return bound;
    }
    if (IsStreamKind(kind)) {
        if (const int listened = socket->Listen(kBacklog); listened != 0) {
            g_DebugConsole->Output("cannot listen on selected port\n");
            return listened;
        }
    }
    // A port of 0 asks the system for one: the server goes by the port it got.
    platform::NetAddress bound;
    socket->port = port == 0 && socket->LocalAddress(&bound) ? bound.port : port;
    socket->id = id_;
    listening_ = std::move(socket);
    clients_.Clear();
    scratch_.Clear();
    // The set was just cleared, so the listening socket takes the first slot and is visited before
    // the clients in each pass.
    clients_.Add(listening_.get());
    return 0;
}

void tvServer::SetId(int32_t id) {
    id_ = id;
    if (listening_) listening_->id = id;
}

void tvServer::Process() {
    if (!listening_) return;
    if (IsStreamKind(kind_))
        ProcessStream();
    else
        ProcessDatagrams();
}

void tvServer::ProcessStream() {
    // The lock is held for the whole pass, which changes both the socket table and the client set.
    MutexLock lock(Socket_Mutex());
    const int64_t now = Timing_Now();
    // Dropped clients go before the copy is made, so their handles are not polled.
    ServiceClients(now);
    scratch_ = clients_;
    if (!scratch_.TestReadable()) {
        Socket_TakeErrno();
        Socket_LogLastError();
        return;
    }
    // The client accepted in this pass may have the handle of one that went in it (a full link's
    // eviction): the readiness found before is not its own.
    tvSocket* fresh = nullptr;
    // The walk goes over the live set, not the copy: a client removed during the pass leaves a
    // null slot and is skipped, though the copy still lists its handle.
    for (tvSocket*& slot : clients_.Slots()) {
        tvSocket* client = slot;
        if (!client || client == fresh || !scratch_.IsReadable(client->handle)) continue;
        if (client == listening_.get()) {
            fresh = AcceptClient(now);
            continue;
        }
        const bool alive = client->ReadStream(this);
        if (alive) continue;
        // A client dropped before it was connected had no connect event, so it goes quietly.
        // Otherwise Disconnect logs the end and posts an event if one is due.
        if (client->dropWanted && client->state != eSocketState_connected)
            Discard(client);
        else
            Disconnect(client);
    }
}

// Returns the new record, or null when nobody was accepted. The state set at the end decides what
// the first bytes are taken for: login, upgrade request or plain data.
tvSocket* tvServer::AcceptClient(int64_t now) {
    const int handle = listening_->Accept();
    // Nothing was waiting after all (the peer gave up): no record, no id.
    if (handle < 0) return nullptr;
    auto client = std::make_unique<tvSocket>(handle, kind_, true);
    client->server = this;
    client->raw = raw_;
    client->debuggerLink = link_ != nullptr;
    // A link's clients take no table id: the server owns them.
    const bool room = clientCount_ < maxClients_ || (link_ && EvictWaitingClient());
    // An id is allocated once there is room, so a refused client uses none up.
    const int32_t id = !room || link_ ? -1 : Socket_AllocateSlot();
    if (!room || (!link_ && id < 0)) {
        Refuse(client.get());
        return nullptr;
    }
    if (!link_) {
        SocketTableEntry* entry = Socket_Entry(id);
        entry->serverOwned = true;
        entry->socket = client.get();
    }
    // Until here an early return destroys the record. From now on the table entry or, in link
    // mode, the server's slots hold it, and it must be taken out by Discard or Disconnect.
    tvSocket* accepted = client.release();
    ++clientCount_;
    clients_.Add(accepted);
    accepted->FetchPeerAddress();
    g_DebugConsole->Output("Client(%d) Connected: %s\n", id, accepted->address.c_str());
    accepted->port = listening_->port;
    accepted->id = id;
    // Both the login time limit and the choice of whom to evict go by this time.
    accepted->acceptedAt = now;
    if (link_) {
        accepted->state = eSocketState_awaitingLogin;
        // The record is still returned to ProcessStream after this, so it is marked and goes at
        // the start of the next pass.
        if (!link_->Accepted(accepted)) accepted->Drop();
    } else if (IsWebSocket()) {
        accepted->state = eSocketState_awaitingUpgrade;
    } else if (raw_) {
        accepted->state = eSocketState_connected;
        Announce(accepted);
    } else {
        accepted->state = eSocketState_awaitingLogin;
        SendGreeting(accepted);
    }
    return accepted;
}

void tvServer::Refuse(tvSocket* client) {
    client->FetchPeerAddress();
    g_DebugConsole->Output("Client Refused: %s\n", client->address.c_str());
    // sizeof counts the terminating zero, so 7 - 1 = 6 characters are sent.
    if (client->Send(kRefusal, sizeof kRefusal - 1) != int64_t(sizeof kRefusal - 1)) g_DebugConsole->Output("send error\n");
    client->Close();
}

// Makes room by discarding the client that has waited longest for its login; of equals, the one in
// the lower slot. Connected clients are spared, so a server full of them gives false.
bool tvServer::EvictWaitingClient() {
    tvSocket* oldest = nullptr;
    for (tvSocket* client : clients_.Slots())
        if (client && client != listening_.get() && client->state == eSocketState_awaitingLogin &&
            (!oldest || client->acceptedAt < oldest->acceptedAt))
            oldest = client;
    if (!oldest) return false;
    Discard(oldest);
    return true;
}

void tvServer::ServiceClients(int64_t now) {
    // The setting is in milliseconds and the clock in microseconds: 5000 becomes 5,000,000.
    const int64_t limit = int64_t(g_network_connect_timeout) * 1000;
    for (tvSocket* client : clients_.Slots()) {
        if (!client || client == listening_.get()) continue;
        if (!client->dropWanted && link_ && !link_->Service(client, now)) client->Drop();
        const bool waiting = client->state == eSocketState_awaitingLogin || client->state == eSocketState_awaitingUpgrade;
        // In link mode Service judges the login time instead.
        if (!client->dropWanted && !link_ && waiting && now - client->acceptedAt > limit) {
            g_DebugConsole->Output("Client(%d) Dropped: %s did not log in within %d ms\n", client->id,
                                   client->address.c_str(), int(g_network_connect_timeout));
            client->Drop();
        }
        // This also catches clients dropped since the last pass, for instance by a failed greeting
        // or a refused login.
        if (!client->dropWanted) continue;
        if (waiting)
            Discard(client);
        else
            Disconnect(client);
    }
}

void tvServer::Disconnect(tvSocket* client) {
    g_DebugConsole->Output("Client(%d) Disconnected: %s\n", client->id, client->address.c_str());
    if (link_) return ForgetLinkClient(client);
    // What the event needs is copied out first, as the record must not be used once FreeSocket has
    // run.
    const bool announced = client->state == eSocketState_connected;
    const int32_t port = client->port;
    const int32_t otherPort = int32_t(client->otherPort);
    const std::string address = client->address.substr(0, 64);
    // Removal comes before Close because the set finds the poll entry by the record's handle.
    RemoveClient(client);
    client->Close();
    client->state = eSocketState_closed;
    const int32_t id = FreeSocket(client);
    if (announced) Network_PostConnectEvent(id_, id, port, otherPort, address.c_str(), false);
}

void tvServer::Discard(tvSocket* client) {
    if (link_) return ForgetLinkClient(client);
    RemoveClient(client);
    FreeSocket(client);
}

// The link hears of it while the record still exists, so it can look up what it keeps for this
// client; the record is deleted last.
void tvServer::ForgetLinkClient(tvSocket* client) {
    RemoveClient(client);
    link_->Closed(client);
    delete client;
}

bool tvServer::RemoveClient(tvSocket* record) {
    if (!clients_.Remove(record)) return false;
    // The count falls only for a record that was in the set, so removing one twice does not upset
    // the limit.
    --clientCount_;
    return true;
}

void tvServer::Destroy() {
    // A link's clients are the server's own; they go without a word to the link, which goes too.
    if (link_)
        for (tvSocket* client : clients_.Slots())
            if (client && client != listening_.get()) delete client;
    // The listening socket is in the slots too, and the loop above tells it apart by this pointer.
    // Resetting it earlier would have the loop delete it a second time.
    listening_.reset();
    clients_.Clear();
    scratch_.Clear();
    receiveBuffer_.clear();
    receiveBuffer_.shrink_to_fit();
}

void tvServer::ProcessDatagrams() {
    scratch_ = clients_;
    if (!scratch_.TestReadable()) return;
    for (tvSocket* record : clients_.Slots()) {
        if (!record || !scratch_.IsReadable(record->handle)) continue;
        while (record->DatagramWaiting()) {
            // A negative answer counts as 0. The buffer grows in steps until the datagram fits:
            // for 100,000 bytes it goes from 65,536 to 98,304 and then 131,072, and it keeps that
            // size.
            const size_t waiting = size_t(std::max(record->BytesAvailable(), 0));
            while (waiting > receiveBuffer_.size()) receiveBuffer_.resize(receiveBuffer_.size() + kDatagramGrowth);
            std::string from;
            int32_t fromPort = 0;
            const int64_t got = record->ReceiveFrom(receiveBuffer_.data(), receiveBuffer_.size(), 0, &from, &fromPort);
            if (got <= 0) break;
            // One record serves all senders, so it takes on each datagram's address and port
            // before delivery.
            record->address = from;
            record->port = fromPort;
            record->otherPort = uint32_t(fromPort);
            HandleClientData(record, receiveBuffer_.data(), size_t(got), nullptr);
        }
    }
}
