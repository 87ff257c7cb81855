/*
 * Runs WebSocketClient against scripted servers, over plain TCP and TLS, from the opening request
 * to the close. The client does its work on a thread of its own: WaitForOpen waits for the
 * outcome, Send passes messages to it and Receive is polled for one whole message at a time.
 * WaitForOpen returns 0 while the opening is still under way, 1 once it is open and 2 when it
 * failed. Most scripts finish with a read, which keeps the connection up until the client has
 * reacted.
 */
#include "network/sockets/NetworkTestSupport.h"
#include "network/websocket/WebSocketClient.h"
#include "support/LoopbackSockets.h"

#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Appears in the expected log lines as "Socket(5)", so the two must change together.
constexpr int32_t kSocketId = 5;

// A client of the target on the loopback port, over TLS when secure.
std::unique_ptr<WebSocketClient> ClientOf(bool secure, uint16_t port, const std::string& target = "") {
    // The port goes into the URL itself, so ParseURL is given 0 as its separate port.
    const std::string url = std::string(secure ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port) + target;
    return WebSocket_CreateClient(kSocketId, WebSocket_ParseURL(url.c_str(), 0), nullptr);
}

struct Received {
    std::string bytes;
    bool text = false;
};

// Polls the client as its socket does, until a message comes or the client is closed; fails the
// test when neither happens within a generous bound.
bool NextMessage(WebSocketClient* client, Received* out) {
    // Uses real time on purpose: on the fixture's clock, 60 seconds would be over after 1200
    // reads.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < bound) {
        const uint8_t* bytes = nullptr;
        size_t length = 0;
        bool text = false;
        if (client->Receive(&bytes, &length, &text)) {
            // The bytes are copied because Receive only lends a pointer, which the test does not
            // free.
            out->bytes.assign(reinterpret_cast<const char*>(bytes), length);
            out->text = text;
            return true;
        }
        // The closed state is looked at only when Receive had nothing to give.
        if (client->IsClosed()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "no message and no close";
    return false;
}

// Reads and drops whatever still arrives. NextMessage also returns false when its bound runs out,
// so the closed state is checked separately at the end.
void WaitClosed(WebSocketClient* client) {
    Received ignored;
    while (NextMessage(client, &ignored)) {
    }
    EXPECT_TRUE(client->IsClosed());
}

class WebSocketClientTest : public NetworkTest, public ::testing::WithParamInterface<TestHttpServer::Tls> {
protected:
    std::unique_ptr<WebSocketClient> Open(TestHttpServer& server, const std::string& target) {
        // Any mode other than None is reached through wss, so one test body serves both
        // transports.
        return ClientOf(GetParam() != TestHttpServer::Tls::None, server.Port(), target);
    }
};

TEST_P(WebSocketClientTest, FragmentedMessageIsHandedOutWholeOnce) {
    TestHttpServer server(GetParam());
    std::string message(10000, '\0');
    for (size_t i = 0; i < message.size(); ++i) message[i] = char(i * 7);
    server.AnswerWebSocket("/fragments", [&](TestWebSocketPeer& peer) {
        // The 10000 bytes go out as frames of 4096, 4096 and 1808. Only the first carries the
        // binary opcode, the others are continuations, and only the last, at 8192, is marked
        // final.
        for (size_t at = 0; at < message.size(); at += 4096)
            peer.SendFrame(at == 0 ? 0x2 : 0x0, message.substr(at, 4096), at + 4096 >= message.size());
        // A second message shows that the first is handed out once: a repeat would turn up in its
        // place.
        peer.SendFrame(0x1, "after");
        std::string ignored;
        uint8_t opcode;
        peer.ReadMessage(&ignored, &opcode);
    });
    auto client = Open(server, "/fragments");
    // A wait of -1 has no limit, so only an outcome, good or bad, ends it.
    ASSERT_EQ(client->WaitForOpen(-1), 1);
    EXPECT_TRUE(lines.Has("Socket(5): WebSocket connection established\n"));
    Received first, second;
    ASSERT_TRUE(NextMessage(client.get(), &first));
    EXPECT_EQ(first.bytes, message);
    EXPECT_FALSE(first.text);
    ASSERT_TRUE(NextMessage(client.get(), &second));
    EXPECT_EQ(second.bytes, "after");
    EXPECT_TRUE(second.text);
    const auto head = server.WaitForRequests(1)[0].head;
    EXPECT_NE(head.find("Sec-WebSocket-Version: 13\r\n"), std::string::npos);
}

TEST_P(WebSocketClientTest, SendsGoOutInOrderWithTheirTypes) {
    TestHttpServer server(GetParam());
    server.AnswerWebSocket("/echo", [](TestWebSocketPeer& peer) {
        std::string payload;
        uint8_t opcode = 0;
        while (peer.ReadMessage(&payload, &opcode)) peer.SendFrame(opcode, payload);
    });
    auto client = Open(server, "/echo");
    ASSERT_EQ(client->WaitForOpen(-1), 1);
    // 70000 bytes is past the 65535 that a 16-bit length can hold, so this message needs the
    // 64-bit form. It sits between two short texts to show that its size upsets neither order nor
    // type.
    const std::vector<Received> sent = {{"one", true}, {std::string(70000, 'b'), false}, {"three", true}};
    // All three are sent before anything is read, so the echoes have to queue up in order.
    for (const Received& message : sent)
        ASSERT_TRUE(client->Send(reinterpret_cast<const uint8_t*>(message.bytes.data()), message.bytes.size(), message.text));
    for (const Received& message : sent) {
        Received echoed;
        ASSERT_TRUE(NextMessage(client.get(), &echoed));
        EXPECT_EQ(echoed.bytes, message.bytes);
        EXPECT_EQ(echoed.text, message.text);
    }
}

TEST_P(WebSocketClientTest, RefusalLogsItsBodyAndWakesAWaiter) {
    TestHttpServer server(GetParam());
    server.Answer("/refused", TestHttpServer::Response(403, "not for you\ngo away"));
    auto client = Open(server, "/refused");
    // A refusal has to end the unlimited wait with 2, otherwise the test would hang here.
    EXPECT_EQ(client->WaitForOpen(-1), 2);
    EXPECT_EQ(client->GetState(), 2);
    EXPECT_TRUE(lines.Has("Socket(5): Bad HTTP response code from server (403)\n"));
    // Each line of the response body is logged by itself with the socket's prefix.
    EXPECT_TRUE(lines.Has("Socket(5): not for you\nSocket(5): go away\n"));
    const uint8_t byte = 1;
    EXPECT_FALSE(client->Send(&byte, 1, false));
}

TEST_P(WebSocketClientTest, PingIsAnsweredAndCloseEndsTheConnection) {
    TestHttpServer server(GetParam());
    // Carries the pong from the server's script to the test thread, where get() waits for it.
    std::promise<std::string> pong;
    server.AnswerWebSocket("/ping", [&](TestWebSocketPeer& peer) {
        peer.SendFrame(0x9, "are you there");
        TestWebSocketPeer::Frame frame;
        // The answer must be opcode 0xA and repeat the ping's payload; anything else arrives as
        // "no pong".
        pong.set_value(peer.ReadFrame(&frame) && frame.opcode == 0xA ? frame.payload : "no pong");
        peer.SendFrame(0x8, "");
        peer.ReadFrame(&frame);
    });
    auto client = Open(server, "/ping");
    ASSERT_EQ(client->WaitForOpen(-1), 1);
    EXPECT_EQ(pong.get_future().get(), "are you there");
    WaitClosed(client.get());
    EXPECT_TRUE(lines.Has("Socket(5) - Lost connection to 127.0.0.1\n"));
    const uint8_t byte = 1;
    // Sending after the close is refused and logged rather than queued.
    EXPECT_FALSE(client->Send(&byte, 1, false));
    EXPECT_TRUE(lines.Has("Attempted to send packet on closed WebSocket\n"));
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, WebSocketClientTest,
                         ::testing::Values(TestHttpServer::Tls::None, TestHttpServer::Tls::Authority),
                         [](const auto& info) { return info.param == TestHttpServer::Tls::None ? "Plain" : "Tls"; });

TEST_F(NetworkTest, SecureClientRefusesSelfSignedCertificate) {
    TestHttpServer server(TestHttpServer::Tls::SelfSigned);
    server.AnswerWebSocket("/", [](TestWebSocketPeer&) {});
    auto client = ClientOf(true, server.Port());
    // The server is reachable and would upgrade, so the certificate alone, which the trusted test
    // authority did not sign, has to cause the failure.
    EXPECT_EQ(client->WaitForOpen(-1), 2);
    EXPECT_TRUE(lines.Has("Socket(5): WebSocket connection failed\n"));
}

// Peers that lie or misbehave: each ends that connection with its line, and nothing else.
TEST_F(NetworkTest, BadWebSocketPeersEndTheirConnection) {
    // The cap is shared by all tests; NetworkTest::TearDown sets it back to 16 MiB.
    WebSocket_MessageCap() = 4096;
    // 0x82 is a final binary frame and 0x7F announces a 64-bit length, here 0x80 followed by seven
    // zero bytes, or 2^63. RFC 6455 requires that top bit to be clear. The explicit size of 10
    // keeps the zero bytes in the string.
    const std::string hugeLength = std::string("\x82\x7F\x80\x00\x00\x00\x00\x00\x00\x00", 10);
    const struct {
        const char* name;
        TestWebSocketScript script;
        const char* line;
    } cases[] = {
        {"message past the cap, in fragments",
         [](TestWebSocketPeer& peer) {
             // Each fragment fits under the cap of 4096 but together they make 6000, so the limit
             // has to apply to the joined message.
             peer.SendFrame(0x2, std::string(3000, 'a'), false);
             peer.SendFrame(0x0, std::string(3000, 'a'), true);
             TestWebSocketPeer::Frame frame;
             peer.ReadFrame(&frame);
         },
         "Socket(5): WebSocket message larger than 4096 bytes - closing connection\n"},
        {"frame declaring 2^63 bytes",
         [&](TestWebSocketPeer& peer) {
             peer.SendRaw(hugeLength);
             TestWebSocketPeer::Frame frame;
             peer.ReadFrame(&frame);
         },
         "Socket(5) - Lost connection to 127.0.0.1\n"},
        {"server that masks",
         [](TestWebSocketPeer& peer) {
             // 0x81 is the mask bit with a length of 1, followed by a four-byte key and one
             // payload byte. RFC 6455 forbids servers to mask, so the client must drop the
             // connection.
             peer.SendRaw(std::string("\x82\x81\x01\x02\x03\x04\x05", 7));
             TestWebSocketPeer::Frame frame;
             peer.ReadFrame(&frame);
         },
         "Socket(5) - Lost connection to 127.0.0.1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        server.AnswerWebSocket("/", c.script);
        auto client = ClientOf(false, server.Port());
        // The opening itself succeeds in every case, so the loss that follows comes from the
        // frames.
        ASSERT_EQ(client->WaitForOpen(-1), 1);
        WaitClosed(client.get());
        EXPECT_TRUE(lines.Has(c.line)) << lines.Text();
    }
}

TEST_F(NetworkTest, OpeningAnswerWithoutEndOfHeadersFails) {
    TestHttpServer server;
    // The status line is right, but no blank line ever ends the headers, so the 101 alone must not
    // open the connection.
    server.Answer("/", "HTTP/1.1 101 Switching Protocols\r\nX-Filler: " + std::string(20000, 'a'));
    auto client = ClientOf(false, server.Port());
    EXPECT_EQ(client->WaitForOpen(-1), 2);
    EXPECT_TRUE(lines.Has("Socket(5): Bad response (error code 0)\n"));
}

TEST_F(NetworkTest, DestroyingAClientMidHandshakeReturnsAtOnce) {
    // A listener that never answers: the client's TLS handshake waits for ever until it is destroyed.
    const int listener = Loopback_Bind(4);
    ASSERT_GE(listener, 0);
    auto client = ClientOf(true, Loopback_Port(listener));
    // Zero shows that the handshake is still pending, so the client is destroyed in the middle of
    // it.
    EXPECT_EQ(client->WaitForOpen(20), 0);
    // The client goes before the listener is closed, so its destructor has to end the handshake
    // without any help from the peer.
    client.reset();
    close(listener);
    EXPECT_FALSE(lines.Has("WebSocket connection established"));
}

}  // namespace
