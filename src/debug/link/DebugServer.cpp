#include "debug/link/DebugServer.h"

#include "debug/link/DebugLink.h"
#include "network/SocketHandshake.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/Mutex.h"

#include <cstring>
#include <mutex>

namespace {

// How much one read takes; a connection reads until nothing is waiting.
constexpr size_t kReadChunk = 65536;
// Connections held at once, the debugger's and those still to log in.
constexpr size_t kClientLimit = 8;

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

}  // namespace

Mutex* SocketMutex() {
    static Mutex mutex;
    static std::once_flag made;
    std::call_once(made, [] { Mutex_Create(&mutex, "SocketMutex"); });
    return &mutex;
}

bool DebugClient_SendReply(DebugClient* client) {
    return platform::Net_Send(client->socket, client->reply.data(), client->reply.size()) == int64_t(client->reply.size());
}

std::unique_ptr<DebugServer> DebugServer::Listen(const char* address, uint16_t port, const DebugLoginWords& words) {
    platform::NetSocket listener = platform::Net_Listen(address, port);
    if (!listener.Valid()) return nullptr;
    return std::unique_ptr<DebugServer>(new DebugServer(std::move(listener), words));
}

bool DebugServer::LocalAddress(std::string* address, uint16_t* port) const {
    return platform::Net_LocalAddress(listener_, address, port);
}

void DebugServer::Process() {
    MutexLock lock(SocketMutex());
    for (platform::NetSocket accepted = platform::Net_Accept(listener_); accepted.Valid();
         accepted = platform::Net_Accept(listener_)) {
        // Connections that have not logged in are few; more are turned away at once.
        if (clients_.size() >= kClientLimit) continue;
        auto client = std::make_unique<DebugClient>();
        client->socket = std::move(accepted);
        if (platform::Net_Send(client->socket, kSocketGreeting, kSocketGreetingSize) == kSocketGreetingSize)
            clients_.push_back(std::move(client));
    }
    for (size_t i = 0; i < clients_.size();) {
        DebugClient* client = clients_[i].get();
        const bool wasLoggedIn = client->loggedIn;
        bool keep = Receive(client);
        if (keep && !client->loggedIn) keep = TakeLogin(client);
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
        static constexpr char kFailed[] = "ERROR: login failed\n";
        g_DebugConsole->Output("%s", kFailed);
        platform::Net_Send(client->socket, kFailed, sizeof kFailed - 1);
        return false;
    }
    const uint32_t confirmation[3] = {words_.confirmation[0], words_.confirmation[1], kSocketConfirmationSize};
    if (platform::Net_Send(client->socket, confirmation, sizeof confirmation) != int64_t(sizeof confirmation)) return false;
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

void DebugServer::Close(size_t index) {
    const bool wasDebugger = clients_[index]->loggedIn;
    clients_.erase(clients_.begin() + ptrdiff_t(index));
    if (!wasDebugger) return;
    Debug_ClearBreakpoints();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}
