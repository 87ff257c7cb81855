#include "debug/link/DebugServer.h"

#include "debug/link/DebugLink.h"
#include "network/SocketHandshake.h"
#include "network/sockets/SocketLock.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/Mutex.h"
#include "runtime/threads/Timing.h"

#include <cstring>

namespace {

// How much one read takes; a connection reads until nothing is waiting.
constexpr size_t kReadChunk = 65536;
// Connections held at once, the debugger's and those still to log in.
constexpr size_t kClientLimit = 8;
constexpr char kLoginFailed[] = "ERROR: login failed\n";

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

// Sends what waits as far as the connection takes it now; false when the connection failed.
bool Flush(DebugClient* client) {
    if (client->failed) return false;
    std::vector<uint8_t>& outgoing = client->outgoing;
    if (client->outgoingSent == outgoing.size()) return true;
    const int64_t sent = platform::Net_SendAvailable(client->socket, outgoing.data() + client->outgoingSent,
                                                     outgoing.size() - client->outgoingSent);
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
    platform::NetSocket listener = platform::Net_Listen(address, port);
    if (!listener.Valid()) return nullptr;
    return std::unique_ptr<DebugServer>(new DebugServer(std::move(listener), words));
}

bool DebugServer::LocalAddress(std::string* address, uint16_t* port) const {
    return platform::Net_LocalAddress(listener_, address, port);
}

void DebugServer::Process() {
    MutexLock lock(Socket_Mutex());
    const int64_t now = Timing_Now();
    for (platform::NetSocket accepted = platform::Net_Accept(listener_); accepted.Valid();
         accepted = platform::Net_Accept(listener_)) {
        // Connections that do not log in cannot hold the table: the oldest of them goes.
        if (clients_.size() >= kClientLimit) Evict();
        auto client = std::make_unique<DebugClient>();
        client->socket = std::move(accepted);
        client->acceptedAt = now;
        client->queueLimit = limits_.replyQueue;
        if (Queue(client.get(), kSocketGreeting, kSocketGreetingSize)) clients_.push_back(std::move(client));
    }
    for (size_t i = 0; i < clients_.size();) {
        DebugClient* client = clients_[i].get();
        const bool wasLoggedIn = client->loggedIn;
        bool keep = Flush(client) && Receive(client);
        if (keep && !client->loggedIn) keep = TakeLogin(client);
        if (keep && !client->loggedIn && now - client->acceptedAt > limits_.loginWait) {
            g_DebugConsole->Output("Debugger connection dropped: no login in time\n");
            keep = false;
        }
        if (keep && client->loggedIn && !wasLoggedIn) {
            // One debugger at a time: the earlier one goes before this one counts as connected.
            for (size_t j = 0; j < clients_.size(); ++j) {
                if (j != i && clients_[j]->loggedIn) {
                    Close(j);
                    if (j < i) --i;
                    break;
                }
            }
            client = clients_[i].get();
            DebuggerDestroyIPSocket();
            Debug_SetConnected(true);
        }
        if (keep && client->loggedIn) keep = TakePackets(client);
        if (keep) {
            ++i;
        } else {
            Close(i);
        }
    }
}

bool DebugServer::Receive(DebugClient* client) {
    uint8_t chunk[kReadChunk];
    for (;;) {
        const int64_t got = platform::Net_Receive(client->socket, chunk, sizeof chunk);
        if (got == platform::kNetWouldBlock) return true;
        if (got <= 0) return false;
        client->received.insert(client->received.end(), chunk, chunk + got);
        // Nothing waiting to be handled may pass one whole packet of the largest size.
        if (client->received.size() > kDebugPacketLimit + kReadChunk) return true;
    }
}

bool DebugServer::TakeLogin(DebugClient* client) {
    if (client->received.size() < kSocketLoginSize) return true;
    const bool valid = WordAt(client->received, 0) == words_.login[0] && WordAt(client->received, 4) == words_.login[1] &&
                       WordAt(client->received, 8) == kSocketLoginSize;
    client->received.erase(client->received.begin(), client->received.begin() + kSocketLoginSize);
    if (!valid) {
        g_DebugConsole->Output("%s", kLoginFailed);
        Queue(client, kLoginFailed, sizeof kLoginFailed - 1);
        return false;
    }
    const uint32_t confirmation[3] = {words_.confirmation[0], words_.confirmation[1], kSocketConfirmationSize};
    if (!Queue(client, confirmation, sizeof confirmation)) return false;
    client->loggedIn = true;
    return true;
}

bool DebugServer::TakePackets(DebugClient* client) {
    std::vector<uint8_t>& received = client->received;
    size_t at = 0;
    bool keep = true;
    while (keep && received.size() - at >= 12) {
        const uint32_t magic = WordAt(received, at), mark = WordAt(received, at + 4), size = WordAt(received, at + 8);
        if (magic != kDebugPacketMagic || mark != kDebugPacketMark) {
            g_DebugConsole->Output("Debugger connection dropped: bytes that are no debugger packet\n");
            return false;
        }
        if (size < kDebugPacketHeader || size > kDebugPacketLimit) {
            g_DebugConsole->Output("Debugger connection dropped: packet size %u outside %u..%u\n", size,
                                   kDebugPacketHeader, kDebugPacketLimit);
            return false;
        }
        if (received.size() - at < size) break;
        client->reply.clear();
        keep = ProcessDebugPacket(client, received.data() + at, size);
        at += size;
    }
    received.erase(received.begin(), received.begin() + ptrdiff_t(at));
    return keep;
}

void DebugServer::Evict() {
    for (size_t i = 0; i < clients_.size(); ++i) {
        if (!clients_[i]->loggedIn) {
            Close(i);
            return;
        }
    }
}

void DebugServer::Close(size_t index) {
    const bool wasDebugger = clients_[index]->loggedIn;
    clients_.erase(clients_.begin() + ptrdiff_t(index));
    if (!wasDebugger) return;
    Debug_ClearBreakpoints();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}
