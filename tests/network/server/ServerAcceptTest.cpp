/*
 * Checks how a server takes on, announces and drops its clients, using real connections over
 * loopback. A test acts as the client, lets the server process until a condition holds, and then
 * compares the posted events, the console lines, the client count and the socket table. In the
 * events, type 1 is a new client, 2 a client that left and 3 received data, and the socket field
 * is the client's id in the shared socket table. Events add up over a test, so the expected totals
 * include those of earlier logins.
 */
#include "network/SocketHandshake.h"
#include "network/server/ServerTestSupport.h"
#include "network/sockets/NetworkSettings.h"

#include <memory>
#include <vector>

namespace servertest {
namespace {

// Returns an int so that the result compares with the tests' int counters without mixing signed
// and unsigned.
int Count(const std::string& text, const std::string& part) {
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

TEST_F(ServerTest, TheTableHandsOutTheLowestFreeId) {
    std::vector<int32_t> ids;
    // Takes the whole table. With 0 at the front and kSocketTableSize - 1 at the back, the next
    // request has to fail with -1.
    for (int32_t i = 0; i < kSocketTableSize; ++i) ids.push_back(Socket_AllocateSlot());
    EXPECT_EQ(ids.front(), 0);
    EXPECT_EQ(ids.back(), kSocketTableSize - 1);
    EXPECT_EQ(Socket_AllocateSlot(), -1) << "all 1024 ids are taken";
    // With the rest of the table taken, 5 is the only id that the next call can hand out.
    FreeSocket(5);
    EXPECT_EQ(Socket_AllocateSlot(), 5);
    for (int32_t id : ids) FreeSocket(id);
    // One id above the table and one below it: both must be turned down with a console line.
    FreeSocket(5000);
    FreeSocket(-1);
    EXPECT_TRUE(lines.Has("FreeSocket: Specified socket 5000 invalid\n"));
    EXPECT_TRUE(lines.Has("FreeSocket: Specified socket -1 invalid\n"));
}

// The runner's own client logs in to the runner's own server: its blocking connect runs the
// servers of the table while it waits.
TEST_F(ServerTest, AFramedClientThatLogsInIsAnnouncedWithANewId) {
    tvServer* server = MakeServer(eSocketType_tcp, false);
    const int32_t socketId = Socket_AllocateSlot();
    made_.push_back(socketId);
    // The client sits in the same table as the server. Its slot is claimed first, then the socket
    // gets the id and the entry points back to the socket, all before Connect, whose console line
    // carries that id.
    auto* socket = new tvSocket(eSocketType_tcp);
    socket->id = socketId;
    Socket_Entry(socketId)->socket = socket;
    ASSERT_EQ(socket->Connect("127.0.0.1", Port(server), true), 0) << lines.Text();
    EXPECT_TRUE(lines.Has("Socket(" + std::to_string(socketId) + "): Handshake completed.\n"));
    const auto events = PostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "1");
    EXPECT_EQ(events[0].at("id"), std::to_string(server->Id()));
    const int32_t clientId = std::stoi(events[0].at("socket"));
    // Three ids are in play: the listening server, the connecting socket, and the server's own end
    // of the accepted connection, which the event names.
    EXPECT_NE(clientId, server->Id());
    EXPECT_NE(clientId, socketId);
    EXPECT_TRUE(Socket_Entry(clientId)->serverOwned);
    EXPECT_EQ(events[0].at("port"), std::to_string(Port(server)));
    socket->FetchPeerAddress();
    // The client's port is not chosen by the test, so the expected other_port is read from the
    // connected socket's local address.
    platform::NetAddress local;
    ASSERT_TRUE(socket->LocalAddress(&local));
    EXPECT_EQ(events[0].at("other_port"), std::to_string(local.port));
    EXPECT_EQ(events[0].at("ip"), "127.0.0.1");

    // Sixteen bytes that are not the login.
    LoopbackClient stranger;
    ASSERT_TRUE(stranger.Connect(Port(server)));
    // A connection counts as a client from the moment it is accepted, before any login, so the
    // count reaches 2 here and falls back to 1 when the login fails.
    ASSERT_TRUE(ProcessUntil(server, [&] { return server->ClientCount() == 2; }));
    EXPECT_EQ(stranger.Read(kSocketGreetingSize), std::string(kSocketGreeting, kSocketGreetingSize));
    stranger.Send(std::string(16, 'x'));
    ASSERT_TRUE(ProcessUntil(server, [&] { return server->ClientCount() == 1; }));
    EXPECT_TRUE(lines.Has("ERROR: login failed\n"));
    EXPECT_TRUE(stranger.Closed());
    EXPECT_EQ(PostedEvents().size(), 1u) << "no event for a failed login";
}

TEST_F(ServerTest, AFullServerRefusesUntilAClientLeaves) {
    tvServer* server = MakeServer(eSocketType_tcp, false, 2);
    auto first = LogIn(server);
    auto second = LogIn(server);
    LoopbackClient third;
    ASSERT_TRUE(third.Connect(Port(server)));
    // The client count stays at 2 through a refusal, so the console line is what shows that it
    // happened.
    ASSERT_TRUE(ProcessUntil(server, [&] { return lines.Has("Client Refused: 127.0.0.1\n"); }));
    // Asks for more than the six bytes expected, so that anything sent after them would show up as
    // well.
    EXPECT_EQ(third.Read(16), "OV:BYE");
    EXPECT_TRUE(third.Closed());

    const auto connected = PostedEvents();
    ASSERT_EQ(connected.size(), 2u);
    first->Close();
    // Two logins and one departure make three events, which puts the departure at index 2.
    ASSERT_TRUE(ProcessUntilEvents(server, 3));
    const auto left = PostedEvents()[2];
    EXPECT_EQ(left.at("type"), "2");
    EXPECT_EQ(left.at("socket"), connected[0].at("socket"));
    EXPECT_EQ(left.at("ip"), "127.0.0.1");
    EXPECT_FALSE(Socket_Entry(std::stoi(left.at("socket")))->inUse) << "the id is free again";
    auto again = LogIn(server);
    EXPECT_EQ(server->ClientCount(), 2);
}

// A script that destroys a server's client by its id takes it out of the server as well.
TEST_F(ServerTest, FreeingAClientsIdTakesItOutOfItsServer) {
    tvServer* server = MakeServer(eSocketType_tcp, false);
    auto client = LogIn(server);
    const int32_t clientId = std::stoi(PostedEvents()[0].at("socket"));
    FreeSocket(clientId);
    // Nothing is processed between the two calls, so the client has to be gone by the time
    // FreeSocket returns.
    EXPECT_EQ(server->ClientCount(), 0);
    EXPECT_TRUE(client->Closed());
    client->Close();
    auto next = LogIn(server);
    EXPECT_EQ(server->ClientCount(), 1);
    // The two logins account for both events. A disconnect event would have made it three.
    EXPECT_EQ(PostedEvents().size(), 2u) << "no disconnect event for a client the script freed";
}

TEST_F(ServerTest, ARawServerAnnouncesAtOnceAndDeliversEachRead) {
    tvServer* server = MakeServer(eSocketType_tcp, true);
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(Port(server)));
    // The client has sent nothing yet, so the connection alone brings the event.
    ASSERT_TRUE(ProcessUntilEvents(server, 1));
    EXPECT_EQ(PostedEvents()[0].at("type"), "1");
    // The last string is built from a count and a character, because the literal "\0" would
    // convert to an empty string.
    for (const std::string& read : {std::string("hello"), std::string("not a packet at all"), std::string(1, '\0')}) {
        const size_t before = PostedEvents().size();
        client.Send(read);
        // Waiting for the event before the next send keeps the reads apart. TCP keeps no message
        // borders, so two quick sends could arrive as one read.
        ASSERT_TRUE(ProcessUntilEvents(server, before + 1));
        const auto event = PostedEvents().back();
        EXPECT_EQ(event.at("type"), "3");
        EXPECT_EQ(event.at("bytes"), read);
        EXPECT_EQ(event.count("message_type"), 0u);
    }
}

// Connections that never log in hold neither an id nor a place among the clients for long: each
// goes after the connect time-out, without an event, and the full server takes a client again.
TEST_F(ServerTest, ClientsThatNeverLogInAreDroppedAfterTheTimeOut) {
    constexpr int kIdle = 20;
    g_network_connect_timeout = 1000;
    tvServer* server = MakeServer(eSocketType_tcp, false, kIdle);
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<LoopbackClient>());
        ASSERT_TRUE(idle.back()->Connect(Port(server)));
        // Counts console lines and not clients, because an early connection may already have timed
        // out while later ones are still being made, which would lower the client count.
        ASSERT_TRUE(ProcessUntil(server, [&] { return Count(lines.Text(), "Connected: ") == i + 1; }));
    }
    ASSERT_TRUE(ProcessUntil(server, [&] { return server->ClientCount() == 0; }));
    EXPECT_EQ(Count(lines.Text(), "did not log in within 1000 ms\n"), kIdle);
    for (auto& client : idle) EXPECT_TRUE(client->Closed());
    EXPECT_TRUE(PostedEvents().empty());
    // The long time-out is put back first, so that this login is not held to the 1000 ms limit.
    g_network_connect_timeout = kLongConnectTimeout;
    auto late = LogIn(server);
    EXPECT_EQ(server->ClientCount(), 1);
}

}  // namespace
}  // namespace servertest
