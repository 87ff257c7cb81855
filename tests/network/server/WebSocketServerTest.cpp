/*
 * Drives a WebSocket-kind tvServer over loopback, from the HTTP upgrade through data frames to the
 * close. The raw tests write bytes by hand through LoopbackClient, then pump the server until a
 * record's state, a logged line or a posted event shows that a step is done. The last test pairs a
 * framed server with the runner's own tvSocket client instead. Posted events stay queued for the
 * whole test, so the tests wait for a total count and index into a growing list.
 */
#include "network/SocketHandshake.h"
#include "network/server/ServerTestSupport.h"
#include "network/websocket/WebSocketFrame.h"

#include <chrono>
#include <memory>
#include <thread>

namespace servertest {
namespace {

class WebSocketServerTest : public ServerTest {};

TEST_F(WebSocketServerTest, TheSampleRequestGetsItsAcceptValueWholeOrInPieces) {
    tvServer* server = MakeServer(eSocketType_ws, true);
    // The 40-byte cut ends just after "Host: server.example", and the last cut holds back only the
    // final line feed, so the server must not answer before the blank line is complete.
    const std::string request = kSampleRequest;
    // Each client stays connected, so that no disconnect is taken for the next one's event.
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    // Where the request is cut: not at all, inside a header, inside the blank line at its end.
    for (size_t cut : {request.size(), size_t(40), request.size() - 1}) {
        SCOPED_TRACE(cut);
        clients.push_back(std::make_unique<LoopbackClient>());
        LoopbackClient& client = *clients.back();
        ASSERT_TRUE(client.Connect(Port(server)));
        // Events of earlier clients are still in the queue, so the wait below is for one more than
        // this count.
        const size_t before = PostedEvents().size();
        client.Send(request.substr(0, cut));
        if (cut < request.size()) {
            // Waits until the server has stored exactly the first piece. Without this, both sends
            // could arrive in one read and the split would go untested.
            ASSERT_TRUE(ProcessUntil(server, [&] {
                for (tvSocket* record : server->Clients().Slots())
                    if (record && record->upgradeRequest.size() == cut) return true;
                return false;
            }));
            client.Send(request.substr(cut));
        }
        ASSERT_TRUE(ProcessUntilEvents(server, before + 1));
        EXPECT_EQ(client.Read(sizeof kSampleResponse - 1), kSampleResponse);
        EXPECT_EQ(PostedEvents().back().at("type"), "1");
    }
    EXPECT_TRUE(lines.Has("WebSocket handshake completed, switching to WS protocol.\n"));
}

TEST_F(WebSocketServerTest, RequestsThatCannotUpgradeCloseWithTheirReason) {
    // The third request lacks the key as well, yet is expected to fail on its Connection value, so
    // that check has to come before the one for the key.
    const struct {
        const char* request;
        const char* reason;
    } cases[] = {
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nconnection: Upgrade\r\nSec-WebSocket-Key: a2V5\r\n\r\n", "'Connection' was not sent"},
        {"GET / HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade\r\nSec-WebSocket-Key: a2V5\r\n\r\n", "'Upgrade' is not 'websocket'"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: keep-alive\r\n\r\n", "'Connection' does not contain 'Upgrade'"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", "'Sec-WebSocket-Key' was not sent"},
        {"GET / HTTP/1.1\r\nConnection: Upgrade\r\nSec-WebSocket-Key: a2V5\r\n\r\n", "'Upgrade' was not sent"},
        {"POST / HTTP/1.1\r\n\r\n", "first packet isn't a HTTP request"},
    };
    tvServer* server = MakeServer(eSocketType_ws, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        LoopbackClient client;
        ASSERT_TRUE(client.Connect(Port(server)));
        client.Send(c.request);
        // The reasons all differ, so a line recorded for an earlier request cannot end this wait.
        ASSERT_TRUE(ProcessUntil(server, [&] { return lines.Has(std::string("WS handshake failed (") + c.reason + ").\n"); }));
        EXPECT_TRUE(client.Closed());
        EXPECT_EQ(server->ClientCount(), 0);
    }
    // The dump puts a space after each character, so the space between "POST" and "/" shows up as
    // three.
    EXPECT_TRUE(lines.Has("Request data: P O S T   / "));
    // A refused upgrade is invisible to the game: it posts neither a connect nor a disconnect
    // event.
    EXPECT_TRUE(PostedEvents().empty());
}

TEST_F(WebSocketServerTest, FragmentsArriveOnceAndPingsAreAnsweredInPassing) {
    tvServer* server = MakeServer(eSocketType_ws, true);
    auto client = Upgraded(server);
    // Only the first fragment names the type; the continuations add "men" and "ted". One event
    // comes out, at index 1 because the upgrade posted index 0, and text is reported as
    // message_type 2.
    client->Send(Frame(kWsText, "frag", false) + Frame(kWsContinuation, "men", false) + Frame(kWsContinuation, "ted"));
    ASSERT_TRUE(ProcessUntilEvents(server, 2));
    auto events = PostedEvents();
    EXPECT_EQ(events[1].at("bytes"), "fragmented");
    EXPECT_EQ(events[1].at("message_type"), "2");

    // Both frames go out in one send. The ping posts no event, so the count rises by one, for the
    // binary message alone.
    client->Send(Frame(kWsPing, "abc") + Frame(kWsBinary, "after the ping"));
    ASSERT_TRUE(ProcessUntilEvents(server, 3));
    // The pong is 0x8A (final, opcode 10), an unmasked length of 3 and the ping's payload. The
    // literal is split because "abc" would otherwise be read as more hex digits of \x03.
    EXPECT_EQ(client->Read(5), "\x8A\x03" "abc");
    events = PostedEvents();
    EXPECT_EQ(events[2].at("bytes"), "after the ping");
    EXPECT_EQ(events[2].at("message_type"), "1");

    // A frame split over two reads is read once whole.
    const std::string split = Frame(kWsBinary, std::string(300, 'w'));
    // A masked frame of 300 bytes has an 8-byte header: 2 fixed, 2 of extended length and 4 of
    // mask key. Five bytes therefore end inside the key, before any payload.
    client->Send(split.substr(0, 5));
    // As with the cut upgrade request, the rest is sent only once the server is known to be
    // holding the first part.
    ASSERT_TRUE(ProcessUntil(server, [&] {
        for (tvSocket* record : server->Clients().Slots())
            if (record && record->frameCarry.size() == 5) return true;
        return false;
    }));
    client->Send(split.substr(5));
    ASSERT_TRUE(ProcessUntilEvents(server, 4));
    EXPECT_EQ(PostedEvents()[3].at("bytes"), std::string(300, 'w'));

    // The close payload is the status code in network byte order: 0x03E8 is 1000, the number in
    // the expected line.
    client->Send(Frame(kWsClose, "\x03\xE8"));
    ASSERT_TRUE(ProcessUntilEvents(server, 5));
    EXPECT_EQ(PostedEvents()[4].at("type"), "2");
    EXPECT_TRUE(lines.Has("Connection closed, error code 1000.\n"));
    EXPECT_TRUE(client->Closed());
}

// The runner's own WebSocket client logs in to its own framed WebSocket server, and framed
// messages go both ways.
TEST_F(WebSocketServerTest, TheRunnersClientAndServerTalkFramedMessages) {
    tvServer* server = MakeServer(eSocketType_ws, false);
    const int32_t socketId = Socket_AllocateSlot();
    // Listing the id has TearDown free the slot before it checks that no table entry is still in
    // use.
    made_.push_back(socketId);
    auto* socket = new tvSocket(eSocketType_ws);
    socket->id = socketId;
    Socket_Entry(socketId)->socket = socket;
    const std::string url = "ws://127.0.0.1:" + std::to_string(Port(server)) + "/";
    // The blocking Connect must finish both upgrade and login without a ProcessUntil here, and the
    // server's connect event is already queued when it returns.
    ASSERT_EQ(socket->Connect(url.c_str(), 0, true), 0) << lines.Text();
    auto events = PostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "1");
    // The event carries the id of the server's end of the connection; looking it up gives the
    // record from which the test sends back to the client.
    const int32_t clientId = std::stoi(events[0].at("socket"));
    tvSocket* accepted = Socket_Entry(clientId)->socket;
    ASSERT_NE(accepted, nullptr);

    // The third argument adds the engine header, which the returned count leaves out. The fourth
    // picks text: false arrives as message_type 1, true as 2.
    EXPECT_EQ(socket->SendWebSocket("to the server", 13, true, false), 13);
    ASSERT_TRUE(ProcessUntilEvents(server, 2));
    events = PostedEvents();
    EXPECT_EQ(events[1].at("id"), std::to_string(clientId));
    EXPECT_EQ(events[1].at("bytes"), "to the server");
    EXPECT_EQ(events[1].at("message_type"), "1");

    EXPECT_EQ(accepted->SendWebSocket("to the client", 13, true, true), 13);
    // The client's thread queues what arrives; the reader takes it when it is there.
    const auto readOnce = [&] {
        bool read = false;
        // Up to 5000 tries with a real pause of 1 ms each, so the wait does not depend on the
        // fixture's stepped clock.
        for (int pass = 0; pass < kWaitMs && !read; ++pass) {
            read = socket->ReadStream(nullptr);
            if (!read) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return read;
    };
    ASSERT_TRUE(readOnce());
    events = PostedEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].at("id"), std::to_string(socketId));
    EXPECT_EQ(events[2].at("bytes"), "to the client");
    EXPECT_EQ(events[2].at("message_type"), "2");

    // A message without the engine header is refused whole, and the next is read as before.
    EXPECT_EQ(accepted->SendWebSocket("bare", 4, false, false), 4);
    // ReadStream reports the refused message as read although it posts no event, which is why the
    // total below is 4 and not 5.
    ASSERT_TRUE(readOnce());
    EXPECT_TRUE(lines.Has("Got a WebSocket message, but UnpackOVS() didn't like it, dropping!\n"));
    EXPECT_EQ(accepted->SendWebSocket("framed", 6, true, false), 6);
    ASSERT_TRUE(readOnce());
    events = PostedEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].at("bytes"), "framed");
}

}  // namespace
}  // namespace servertest
