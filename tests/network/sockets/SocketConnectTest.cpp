/*
 * Takes tvSocket::Connect through name lookup, plain TCP, the engine login and secure WebSockets,
 * both blocking and not. g_network_async_connect picks the mode: a blocking Connect returns the
 * outcome itself, while the other returns 0 and posts the outcome as an event after enough
 * UpdateConnection calls. In the login the server greets, the client sends its login words and the
 * server confirms. Time-outs run on the fixture's stepped clock, so the number of clock reads
 * decides them, not the time that really passes.
 */
#include "network/SocketHandshake.h"
#include "network/sockets/NetworkEvents.h"
#include "network/sockets/NetworkTestSupport.h"
#include "network/sockets/SocketErrors.h"
#include "network/sockets/TvSocket.h"
#include "support/LoopbackSockets.h"
#include "support/TestEngineServer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Behaviour = TestEngineServer::Behaviour;
// The expected log lines spell this id out as "Socket(3)", so changing it means changing them too.
constexpr int32_t kId = 3;
// Twenty reads of the stepped clock: for the cases that end in a time-out.
constexpr int32_t kShortTimeout = 1000;
// At 50 ms a read, these ten minutes last 12000 clock reads, which leaves slow peers room to
// answer.
constexpr int32_t kLongTimeout = NetworkTest::kLongConnectTimeout;
constexpr auto Words = &TestEngineServer::Words;

class SocketConnectTest : public NetworkTest {
protected:
    // The record is never put in the socket table; the returned pointer owns it, and the id serves
    // the log lines and events.
    std::unique_ptr<tvSocket> MakeSocket(int32_t kind) {
        auto socket = std::make_unique<tvSocket>(kind);
        socket->id = kId;
        return socket;
    }

    // Runs the per-frame step until the connect result is posted; the stepped clock bounds it.
    std::map<std::string, std::string> UpdateUntilResult(tvSocket* socket) {
        // The bound is a backstop of 100000 pauses of 1 ms, for a connection that never reports
        // anything.
        for (int frame = 0; frame < 100000; ++frame) {
            socket->UpdateConnection();
            const auto events = PostedEvents();
            if (!events.empty()) {
                // Events are only looked at here, not removed. A caller that runs this twice in
                // one test must discard the first result, or the old event is returned at once.
                EXPECT_EQ(events.size(), 1u);
                return events[0];
            }
            // The stepped clock moves only when read, so without a real pause the time-out could
            // run out before the peer's thread got to answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "no connect result";
        // The empty map makes the caller's at() throw, which ends the test as a failure.
        return {};
    }
};

TEST_F(SocketConnectTest, BlockingConnectRunsTheLogin) {
    TestEngineServer server(Behaviour::Complete);
    auto socket = MakeSocket(eSocketType_tcp);
    ASSERT_EQ(socket->Connect("127.0.0.1", server.Port(), true), 0) << lines.Text();
    // The login is 16 bytes: three little-endian words and four zero bytes.
    EXPECT_EQ(server.Login(), Words(kSocketLoginWords[0], kSocketLoginWords[1], kSocketLoginSize) + std::string(4, '\0'));
    EXPECT_TRUE(lines.Has("Socket(3): Handshake step 1 completed.\n"));
    EXPECT_TRUE(lines.Has("Socket(3): Handshake completed.\n"));
    EXPECT_TRUE(lines.Has("Socket(3): Synchronous connection completed\n"));
    EXPECT_EQ(socket->address, "127.0.0.1");
    socket->FetchPeerAddress();
    EXPECT_EQ(socket->otherPort, server.Port());

    // The server holds the connection and reads nothing: sends give up after the write time-out,
    // which a connected handle has from the start.
    const std::string block(1 << 16, 'x');
    int64_t sent = 0;
    // The loop offers at most 4096 blocks of 64 KiB, 256 MiB in all, far more than the socket
    // buffers normally hold. It stops at the first send that fails.
    for (int i = 0; i < 4096 && sent >= 0; ++i) sent = socket->Send(block.data(), block.size());
    EXPECT_LT(sent, 0);
    // A send that runs into its time-out on a blocking handle reports EWOULDBLOCK, the same code
    // as a full non-blocking one.
    EXPECT_EQ(Socket_LastError(), EWOULDBLOCK);
}

TEST_F(SocketConnectTest, AsyncConnectPostsTheResultAfterTheLogin) {
    TestEngineServer server(Behaviour::Complete);
    g_network_async_connect = true;
    auto socket = MakeSocket(eSocketType_tcp);
    // Zero means only that the attempt has started. The fixture's resolver fails every name, so
    // "localhost" has to be answered without it.
    ASSERT_EQ(socket->Connect("localhost", server.Port(), true), 0);
    EXPECT_TRUE(lines.Has("ConnectWrap with g_network_async_connect setting handshake state to 1 3\n"));
    // Connect itself posts nothing; the event must come from the per-frame step.
    EXPECT_TRUE(PostedEvents().empty());
    const auto result = UpdateUntilResult(socket.get());
    EXPECT_EQ(result.at("type"), "4");
    EXPECT_EQ(result.at("succeeded"), "1");
    EXPECT_EQ(result.at("socket"), "3");
    // The event reports the resolved address, not the name given to Connect.
    EXPECT_EQ(result.at("ip"), "127.0.0.1");
    EXPECT_EQ(result.at("port"), std::to_string(server.Port()));
    EXPECT_TRUE(lines.Has("Socket(3): Handshake completed.\n"));
}

TEST_F(SocketConnectTest, FailedLookupsAndRefusalsAreLogged) {
    auto socket = MakeSocket(eSocketType_tcp);
    EXPECT_EQ(socket->Connect("nowhere.invalid", 80, true), -1);
    EXPECT_TRUE(lines.Has("Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"));
    EXPECT_EQ(Socket_ResolveToText("nowhere.invalid"), "");
    EXPECT_EQ(Socket_ResolveToText("localhost"), "127.0.0.1");

    // A port nobody listens on: bound, then let go.
    const int probe = Loopback_Bind();
    ASSERT_GE(probe, 0);
    const uint16_t freePort = Loopback_Port(probe);
    close(probe);
    EXPECT_EQ(socket->Connect("127.0.0.1", freePort, true), -1);
    EXPECT_TRUE(lines.Has("Error (WSAECONNREFUSED): Connection refused.\n")) << lines.Text();
    // A failed connect leaves no descriptor behind in the record, and the same record was reused
    // here after its failed lookup.
    EXPECT_EQ(socket->handle, -1);
}

// Engine servers that fail the login: each fails that connection with its line, blocking and not.
// Only the silent server waits for the time-out, so only it gets the short one: the others must
// fail by what they send, however slowly it comes.
TEST_F(SocketConnectTest, BadEngineServersFailTheConnection) {
    // WrongConfirmation sends the words 1, 2 and 12, which its expected text repeats. That text
    // spans two lines, so it also checks that they are logged one directly after the other.
    const struct {
        Behaviour behaviour;
        int32_t timeout;
        const char* line;
    } cases[] = {
        {Behaviour::NeverGreet, kShortTimeout, "Socket(3): Handshake step 1 timed out"},
        {Behaviour::CloseMidGreeting, kLongTimeout, "Socket(3): Handshake step 1 failed (format mismatch).\n"},
        {Behaviour::WrongGreeting, kLongTimeout, "Socket(3): Handshake step 1 failed (format mismatch).\n"},
        {Behaviour::WrongConfirmation, kLongTimeout,
         "ProcessOVSHandshakeData2 failed SIG1 1 SIG2 2 Size 12\nSocket(3): Handshake step 2 failed (format mismatch).\n"},
    };
    for (const auto& c : cases) {
        for (bool async : {false, true}) {
            SCOPED_TRACE(std::string(c.line) + (async ? " async" : " blocking"));
            TestEngineServer server(c.behaviour);
            // Both settings are put in place before Connect, since the attempt runs under them.
            g_network_connect_timeout = c.timeout;
            g_network_async_connect = async;
            auto socket = MakeSocket(eSocketType_tcp);
            const int result = socket->Connect("127.0.0.1", server.Port(), true);
            if (async) {
                ASSERT_EQ(result, 0);
                EXPECT_EQ(UpdateUntilResult(socket.get()).at("succeeded"), "0");
                // Drops this result so that the next non-blocking case finds only its own event.
                Async_DiscardRequests();
            } else {
                EXPECT_EQ(result, -1);
            }
            EXPECT_TRUE(lines.Has(c.line)) << lines.Text();
            EXPECT_EQ(socket->handle, -1);
        }
    }
}

TEST_F(SocketConnectTest, SecureKindUpgradesAnInsecureUrl) {
    auto socket = MakeSocket(eSocketType_wss);
    // Nothing listens on 443 here: the connect fails, but the record shows what it tried.
    EXPECT_EQ(socket->Connect("ws://127.0.0.1/", 0, false), -1);
    EXPECT_TRUE(lines.Has("Socket type is eSocketType_wss, but URL (ws://127.0.0.1/) is insecure - upgrading to wss://\n"));
    ASSERT_TRUE(socket->url);
    EXPECT_EQ(socket->url->secure, 1);
    EXPECT_EQ(socket->url->port, 443);
    // A failed opening must not leave a WebSocket client attached to the record.
    EXPECT_FALSE(socket->client);
}

// The login over a secure WebSocket: each handshake message is one binary message.
TEST_F(SocketConnectTest, SecureWebSocketRunsTheLoginToTheTestServer) {
    // The certificate comes from the test authority, which NetworkTest::SetUp makes trusted
    // through the CA file variable.
    TestHttpServer server(TestHttpServer::Tls::Authority);
    std::mutex mutex;
    std::vector<std::string> logins;
    server.AnswerWebSocket("/engine", [&](TestWebSocketPeer& peer) {
        peer.SendFrame(0x2, std::string(kSocketGreeting, kSocketGreetingSize));
        std::string payload;
        uint8_t opcode = 0;
        const bool read = peer.ReadMessage(&payload, &opcode) && opcode == 0x2;
        {
            // The script runs on the server's side while the test thread reads the list, so both
            // take the mutex.
            std::lock_guard lock(mutex);
            logins.push_back(read ? payload : "");
        }
        peer.SendFrame(0x2, Words(kSocketConfirmationWords[0], kSocketConfirmationWords[1], kSocketConfirmationSize));
        // Keeps the script, and with it the connection, alive until the client sends something or
        // goes away.
        peer.ReadMessage(&payload, &opcode);
    });
    // Blocking goes first and posts no event, so the second pass finds its own result alone
    // without discarding anything.
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "blocking");
        g_network_async_connect = async;
        auto socket = MakeSocket(eSocketType_wss);
        if (async) {
            // The insecure URL is upgraded for this kind as well, but the port given here is used
            // in place of 443.
            ASSERT_EQ(socket->Connect("ws://127.0.0.1/engine", server.Port(), true), 0);
            EXPECT_EQ(UpdateUntilResult(socket.get()).at("succeeded"), "1");
        } else {
            ASSERT_EQ(socket->Connect("ws://127.0.0.1/engine", server.Port(), true), 0) << lines.Text();
        }
        std::lock_guard lock(mutex);
        ASSERT_FALSE(logins.empty());
        EXPECT_EQ(logins.back(), Words(kSocketLoginWords[0], kSocketLoginWords[1], kSocketLoginSize) + std::string(4, '\0'));
        EXPECT_TRUE(lines.Has("Socket(3): Handshake completed.\n"));
        EXPECT_TRUE(lines.Has("Socket(3): WebSocket connection established\n"));
    }
}

// Nothing ever accepts on the listener. The kernel still completes the TCP connection from the
// listen queue, so the attempt gets as far as the TLS handshake and then hears nothing until 20
// clock reads have used up the time-out.
TEST_F(SocketConnectTest, StalledTlsPeerTimesOutTheOpening) {
    g_network_connect_timeout = kShortTimeout;
    const int listener = Loopback_Bind(4);
    ASSERT_GE(listener, 0);
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "blocking");
        g_network_async_connect = async;
        auto socket = MakeSocket(eSocketType_wss);
        const int result = socket->Connect("wss://127.0.0.1/", Loopback_Port(listener), false);
        if (async) {
            ASSERT_EQ(result, 0);
            EXPECT_EQ(UpdateUntilResult(socket.get()).at("succeeded"), "0");
            EXPECT_TRUE(lines.Has("Socket(3): WebSocket connection timed out"));
            Async_DiscardRequests();
        } else {
            EXPECT_EQ(result, -1);
        }
        // Both modes must let go of the client once the opening has timed out.
        EXPECT_FALSE(socket->client);
    }
    close(listener);
}

}  // namespace
