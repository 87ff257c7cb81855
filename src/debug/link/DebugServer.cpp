#include "debug/link/DebugServer.h"

#include "debug/link/DebugLink.h"
#include "network/SocketHandshake.h"
#include "network/framing/EnginePacket.h"
#include "network/sockets/SocketErrors.h"
#include "network/sockets/TvSocket.h"
#include "platform/net/Socket.h"
#include "runtime/diagnostics/Console.h"

#include <cerrno>

namespace {

// Connections held at once, the debugger's and those still to log in.
constexpr int32_t kClientLimit = 8;
constexpr char kLoginFailed[] = "ERROR: login failed\n";

// Sends what waits as far as the connection takes it now; false when the connection failed.
bool Flush(DebugClient* client) {
    if (client->failed) return false;
    std::vector<uint8_t>& outgoing = client->outgoing;
    if (client->outgoingSent == outgoing.size()) return true;
    // The connection's handle does not wait: what it cannot take now waits for the next pass.
    int64_t sent = client->socket->Send(outgoing.data() + client->outgoingSent, outgoing.size() - client->outgoingSent);
    if (sent < 0 && (Socket_LastError() == EAGAIN || Socket_LastError() == EWOULDBLOCK)) sent = 0;
    if (sent < 0) {
        client->failed = true;
        return false;
    }
    client->outgoingSent += size_t(sent);
    if (client->outgoingSent == outgoing.size()) {
        outgoing.clear();
        client->outgoingSent = 0;
    } else if (client->outgoingSent > outgoing.size() / 2) {
        // What went is dropped once it is the larger part, so that a queue is copied rarely.
        outgoing.erase(outgoing.begin(), outgoing.begin() + ptrdiff_t(client->outgoingSent));
        client->outgoingSent = 0;
    }
    return true;
}

// Queues the bytes behind what waits and sends what the connection takes; false when the
// connection failed or the peer left more than the bound waiting.
bool Queue(DebugClient* client, const void* bytes, size_t size) {
    if (client->failed) return false;
    if (client->outgoing.size() - client->outgoingSent > client->queueLimit) {
        g_DebugConsole->Output("Debugger connection dropped: more than %zu bytes wait for it to read\n",
                               client->queueLimit);
        client->failed = true;
        return false;
    }
    const auto* at = static_cast<const uint8_t*>(bytes);
    client->outgoing.insert(client->outgoing.end(), at, at + size);
    return Flush(client);
}

}  // namespace

bool DebugClient_SendReply(DebugClient* client) { return Queue(client, client->reply.data(), client->reply.size()); }

std::unique_ptr<DebugServer> DebugServer::Listen(const char* address, uint16_t port, const DebugLoginWords& words) {
    uint32_t ip = 0;
    if (!platform::Net_ParseDotted(address, &ip)) return nullptr;
    std::unique_ptr<DebugServer> link(new DebugServer(ip, words));
    link->server_ = std::make_unique<tvServer>(false);
    if (link->server_->Init(eSocketType_tcp, port, kClientLimit, link.get()) != 0) return nullptr;
    return link;
}

DebugServer::~DebugServer() {
    // The server's records go first: every client pointer below names one of them.
    server_.reset();
}

bool DebugServer::LocalAddress(std::string* address, uint16_t* port) const {
    platform::NetAddress bound;
    if (!server_->Listener() || !server_->Listener()->LocalAddress(&bound)) return false;
    *address = platform::Net_AddressText(bound.ip);
    *port = bound.port;
    return true;
}

void DebugServer::Process() { server_->Process(); }

DebugClient* DebugServer::Find(tvSocket* client) {
    const auto found = clients_.find(client);
    return found == clients_.end() ? nullptr : found->second.get();
}

bool DebugServer::Accepted(tvSocket* client) {
    platform::Net_SetBlocking(client->handle, false);
    auto state = std::make_unique<DebugClient>();
    state->socket = client;
    state->queueLimit = limits_.replyQueue;
    DebugClient* made = state.get();
    clients_[client] = std::move(state);
    return Queue(made, kSocketGreeting, kSocketGreetingSize);
}

bool DebugServer::Service(tvSocket* client, int64_t now) {
    DebugClient* state = Find(client);
    if (!state || !Flush(state)) return false;
    if (!state->loggedIn && now - client->acceptedAt > limits_.loginWait) {
        g_DebugConsole->Output("Debugger connection dropped: no login in time\n");
        return false;
    }
    return true;
}

bool DebugServer::LogIn(tvSocket* client, const uint8_t* bytes, size_t length) {
    DebugClient* state = Find(client);
    if (!state) return false;
    const bool valid = length >= kSocketConfirmationSize && Packet_GetWord(bytes) == words_.login[0] &&
                       Packet_GetWord(bytes + 4) == words_.login[1] && Packet_GetWord(bytes + 8) == kSocketLoginSize;
    if (!valid) {
        g_DebugConsole->Output("%s", kLoginFailed);
        Queue(state, kLoginFailed, sizeof kLoginFailed - 1);
        return false;
    }
    const uint32_t confirmation[3] = {words_.confirmation[0], words_.confirmation[1], kSocketConfirmationSize};
    if (!Queue(state, confirmation, sizeof confirmation)) return false;
    state->loggedIn = true;
    // One debugger at a time: the earlier one goes before this one counts as connected.
    if (debugger_) {
        debugger_->Drop();
        Debug_ClearBreakpoints();
        Debug_SetPaused(false);
        Debug_SetConnected(false);
    }
    debugger_ = client;
    DebuggerDestroyIPSocket();
    Debug_SetConnected(true);
    return true;
}

bool DebugServer::Packet(tvSocket* client, const uint8_t* bytes, size_t length) {
    DebugClient* state = Find(client);
    if (!state || client != debugger_) return false;
    if (length < kEnginePacketHeader || Packet_GetWord(bytes) != kDebugPacketMagic || Packet_GetWord(bytes + 4) != kDebugPacketMark) {
        g_DebugConsole->Output("Debugger connection dropped: bytes that are no debugger packet\n");
        return false;
    }
    if (length < kDebugPacketHeader || length > kDebugPacketLimit) {
        g_DebugConsole->Output("Debugger connection dropped: packet size %zu outside %u..%u\n", length, kDebugPacketHeader,
                               kDebugPacketLimit);
        return false;
    }
    state->reply.clear();
    return ProcessDebugPacket(state, bytes, length);
}

void DebugServer::Closed(tvSocket* client) {
    clients_.erase(client);
    if (client != debugger_) return;
    debugger_ = nullptr;
    Debug_ClearBreakpoints();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}
