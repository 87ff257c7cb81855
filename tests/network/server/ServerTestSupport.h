#pragma once

#include "network/server/TvServer.h"
#include "network/sockets/NetworkTestSupport.h"
#include "network/sockets/SocketTable.h"
#include "network/sockets/TvSocket.h"
#include "network/websocket/WebSocketFrame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace servertest {

// How long one wait for the peer's bytes may take: only a broken run waits this long.
constexpr int kWaitMs = 5000;

// A plain TCP or UDP client on the loopback address, as a peer the runner does not control.
class LoopbackClient {
public:
    explicit LoopbackClient(bool datagram = false) : fd_(::socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0)) {}
    ~LoopbackClient() { Close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool Connect(uint16_t port) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Reads until n bytes came, the peer closed, or nothing came for the wait.
    std::string Read(size_t n) {
        std::string got;
        char chunk[4096];
        while (got.size() < n) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, kWaitMs) <= 0) break;
            const ssize_t read = ::recv(fd_, chunk, std::min(sizeof chunk, n - got.size()), 0);
            if (read <= 0) break;
            got.append(chunk, size_t(read));
        }
        return got;
    }
    // Whether the peer closed the connection (after any bytes it sent first).
    bool Closed() {
        char chunk[4096];
        for (;;) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, kWaitMs) <= 0) return false;
            const ssize_t read = ::recv(fd_, chunk, sizeof chunk, 0);
            if (read <= 0) return true;
        }
    }
    uint16_t LocalPort() const {
        sockaddr_in at{};
        socklen_t length = sizeof at;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
        return ntohs(at.sin_port);
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int Descriptor() const { return fd_; }

private:
    int fd_;
};

// The three words of a login or confirmation.
inline std::string Words(uint32_t first, uint32_t second, uint32_t third) {
    std::string bytes(12, '\0');
    const uint32_t words[3] = {first, second, third};
    for (int w = 0; w < 3; ++w)
        for (int i = 0; i < 4; ++i) bytes[size_t(w * 4 + i)] = char(words[w] >> (8 * i));
    return bytes;
}

// An engine packet around the payload.
inline std::string Packet(const std::string& payload) { return Words(0xDEADC0DEu, 12, uint32_t(payload.size())) + payload; }

// The opening request of RFC 6455's example and the answer its key must get.
inline constexpr char kSampleRequest[] =
    "GET /chat HTTP/1.1\r\nHost: server.example.com\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: http://example.com\r\n"
    "Sec-WebSocket-Protocol: chat, superchat\r\nSec-WebSocket-Version: 13\r\n\r\n";
inline constexpr char kSampleResponse[] =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

// One frame as a client sends it (masked unless asked otherwise).
inline std::string Frame(uint8_t opcode, const std::string& payload, bool final = true, bool masked = true) {
    size_t size = WebSocket_HeaderSize(payload.size(), masked) + payload.size();
    std::string out(size, '\0');
    WebSocket_WriteOpcodeFrame(reinterpret_cast<uint8_t*>(out.data()), &size, reinterpret_cast<const uint8_t*>(payload.data()),
                               payload.size(), masked, opcode);
    if (!final) out[0] = char(out[0] & 0x7F);
    return out;
}

// Every server test: servers listen on the loopback address only, and every table entry is free
// again afterwards.
class ServerTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        setenv("RUNNER_SERVER_BIND", "127.0.0.1", 1);
    }
    void TearDown() override {
        for (int32_t id : made_) FreeSocket(id);
        for (int32_t id = 0; id < kSocketTableSize; ++id) EXPECT_FALSE(Socket_Entry(id)->inUse) << "id " << id << " left in use";
        unsetenv("RUNNER_SERVER_BIND");
        NetworkTest::TearDown();
    }

    // A server in the table, as the server builtins make it.
    tvServer* MakeServer(int32_t kind, bool raw, int32_t maxClients = tvServer::kDefaultMaxClients) {
        const int32_t id = Socket_AllocateSlot();
        auto* server = new tvServer(raw);
        Socket_Entry(id)->server = server;
        made_.push_back(id);
        EXPECT_EQ(server->Init(kind, 0, maxClients), 0) << lines.Text();
        server->SetId(id);
        return server;
    }
    static uint16_t Port(tvServer* server) { return uint16_t(server->Listener()->port); }

    // Runs passes of the server, each after waiting for its handles, until the condition holds.
    static bool ProcessUntil(tvServer* server, const std::function<bool()>& done) {
        for (int pass = 0; pass < 200; ++pass) {
            if (done()) return true;
            std::vector<pollfd> handles;
            for (tvSocket* record : server->Clients().Slots())
                if (record) handles.push_back({record->handle, POLLIN, 0});
            ::poll(handles.data(), nfds_t(handles.size()), 20);
            server->Process();
        }
        return done();
    }
    bool ProcessUntilEvents(tvServer* server, size_t count) {
        return ProcessUntil(server, [&] { return PostedEvents().size() >= count; });
    }
    // A client of a framed TCP server that has read the greeting and logged in.
    std::unique_ptr<LoopbackClient> LogIn(tvServer* server) {
        auto client = std::make_unique<LoopbackClient>();
        EXPECT_TRUE(client->Connect(Port(server)));
        const int32_t before = server->ClientCount();
        EXPECT_TRUE(ProcessUntil(server, [&] { return server->ClientCount() > before; }));
        EXPECT_EQ(client->Read(kSocketGreetingSize), std::string(kSocketGreeting, kSocketGreetingSize));
        const size_t events = PostedEvents().size();
        client->Send(Words(kSocketLoginWords[0], kSocketLoginWords[1], kSocketLoginSize) + std::string(4, '\0'));
        EXPECT_TRUE(ProcessUntilEvents(server, events + 1));
        EXPECT_EQ(client->Read(12), Words(kSocketConfirmationWords[0], kSocketConfirmationWords[1], kSocketConfirmationSize));
        return client;
    }

    // A client of a raw WebSocket server past its upgrade, announced.
    std::unique_ptr<LoopbackClient> Upgraded(tvServer* server) {
        auto client = std::make_unique<LoopbackClient>();
        EXPECT_TRUE(client->Connect(Port(server)));
        const size_t before = PostedEvents().size();
        client->Send(kSampleRequest);
        EXPECT_TRUE(ProcessUntilEvents(server, before + 1));
        EXPECT_EQ(client->Read(sizeof kSampleResponse - 1), kSampleResponse);
        return client;
    }

    std::vector<int32_t> made_;
};

}  // namespace servertest
