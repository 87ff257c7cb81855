#include "core/startup/RunnerSettings.h"
#include "network/SocketHandshake.h"
#include "network/server/ServerTestSupport.h"

#include <memory>

namespace servertest {
namespace {

class PacketFramingTest : public ServerTest {
protected:
    // The record the server made for its one client.
    tvSocket* OnlyClient(tvServer* server) {
        for (tvSocket* record : server->Clients().Slots())
            if (record && record != server->Listener()) return record;
        return nullptr;
    }
    // Sends the bytes and runs the server until that many more events are posted.
    bool SendAndDeliver(tvServer* server, LoopbackClient& client, const std::string& bytes, size_t events) {
        const size_t before = PostedEvents().size();
        client.Send(bytes);
        return ProcessUntilEvents(server, before + events);
    }
};

TEST_F(PacketFramingTest, FramedStreamMessagesAreDeliveredWholeAndInOrder) {
    tvServer* server = MakeServer(eSocketType_tcp, false);
    auto client = LogIn(server);
    tvSocket* record = OnlyClient(server);
    ASSERT_NE(record, nullptr);

    // Split over two reads: nothing until the last byte.
    const std::string split = Packet("split in two");
    client->Send(split.substr(0, 7));
    ASSERT_TRUE(ProcessUntil(server, [&] { return record->carry.size() == 7; }));
    EXPECT_EQ(PostedEvents().size(), 1u);
    ASSERT_TRUE(SendAndDeliver(server, *client, split.substr(7), 1));

    // Two in one read, and an empty one: three events in order.
    ASSERT_TRUE(SendAndDeliver(server, *client, Packet("first") + Packet("second") + Packet(""), 3));
    const auto events = PostedEvents();
    ASSERT_EQ(events.size(), 5u);
    const std::vector<std::string> expected = {"split in two", "first", "second", ""};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i + 1].at("type"), "3");
        EXPECT_EQ(events[i + 1].at("id"), std::to_string(record->id));
        EXPECT_EQ(events[i + 1].at("bytes"), expected[i]);
        EXPECT_EQ(events[i + 1].at("size"), std::to_string(expected[i].size()));
        EXPECT_EQ(events[i + 1].at("port"), std::to_string(Port(server)));
        EXPECT_EQ(events[i + 1].count("message_type"), 0u);
    }

    // Bytes without the tag are dropped whole; the next packet is read as before.
    client->Send("these bytes are not framed");
    ASSERT_TRUE(ProcessUntil(server, [&] { return lines.Has("WARNING: Discarding malformed data on socket"); }));
    EXPECT_TRUE(record->carry.empty());
    // A debugger tag whose length cannot even hold its header is no packet either.
    const size_t warned = lines.Text().size();
    client->Send(Words(kDebugPacketMagic, kDebugPacketMark, 0));
    ASSERT_TRUE(ProcessUntil(server, [&] { return lines.Text().find("WARNING: Discarding", warned) != std::string::npos; }));
    ASSERT_TRUE(SendAndDeliver(server, *client, Packet("after"), 1));
    EXPECT_EQ(PostedEvents().back().at("bytes"), "after");
}

TEST_F(PacketFramingTest, SendsFrameTheirBytesAndNetworkDebugDumpsThem) {
    g_RunnerSettings.networkDebug = true;
    tvServer* server = MakeServer(eSocketType_tcp, false);
    auto client = LogIn(server);
    tvSocket* record = OnlyClient(server);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->SendPacket("Hi!", 3), 15);
    EXPECT_EQ(client->Read(15), Packet("Hi!"));
    EXPECT_EQ(record->SendPacket(nullptr, 0), 12);
    EXPECT_EQ(client->Read(12), Packet(""));
    ASSERT_TRUE(SendAndDeliver(server, *client, Packet("0123456789abcdef-"), 1));
    g_RunnerSettings.networkDebug = false;
    EXPECT_TRUE(lines.Has("WRI : \n00000000 ::  48 69 21\t H i .\n")) << lines.Text();
    EXPECT_TRUE(lines.Has("RCV : \n00000000 ::  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66\t"
                          " 0 1 2 3 4 5 6 7 8 9 a b c d e f\n00000010 ::  2d\t .\n"));
}

// A UDP socket of the table reading what a peer sends it.
TEST_F(PacketFramingTest, DatagramsAreDeliveredWithoutAWholeHeaderOrWhole) {
    WebSocket_MessageCap() = 4096;
    tvSocket socket(eSocketType_udp);
    socket.id = 9;
    socket.CreateHandle();
    ASSERT_EQ(socket.Bind({htonl(INADDR_LOOPBACK), 0}), 0);
    socket.AllocReceiveBuffer(65536);
    platform::NetAddress bound;
    ASSERT_TRUE(socket.LocalAddress(&bound));
    LoopbackClient peer(true);
    ASSERT_TRUE(peer.Connect(bound.port));

    const struct {
        const char* name;
        std::string datagram;
        std::string delivered;
        bool dropped;
    } cases[] = {
        {"a framed datagram", Packet("payload"), "payload", false},
        {"no header", "plain bytes, no header", "plain bytes, no header", false},
        {"a length past its end", Words(0xDEADC0DEu, 12, 100) + "short", Words(0xDEADC0DEu, 12, 100) + "short", false},
        {"a length past the cap", Words(0xDEADC0DEu, 12, 4097) + "short", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiscardNetworkEvents();
        ASSERT_TRUE(peer.Send(c.datagram));
        pollfd entry{socket.handle, POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, kWaitMs), 1);
        socket.ReadDatagrams();
        const auto events = PostedEvents();
        ASSERT_EQ(events.size(), c.dropped ? 0u : 1u);
        if (c.dropped) continue;
        EXPECT_EQ(events[0].at("bytes"), c.delivered);
        EXPECT_EQ(events[0].at("id"), "9");
        EXPECT_EQ(events[0].at("ip"), "127.0.0.1");
        EXPECT_EQ(events[0].at("port"), std::to_string(peer.LocalPort()));
    }
    EXPECT_TRUE(lines.Has("Socket(9): packet of 4097 bytes is larger than the 4096 allowed - dropping it\n"));
}

TEST_F(PacketFramingTest, ADatagramServerDeliversUnderItsOwnIdWithTheSender) {
    tvServer* server = MakeServer(eSocketType_udp, false);
    LoopbackClient first(true), second(true);
    ASSERT_TRUE(first.Connect(Port(server)));
    ASSERT_TRUE(second.Connect(Port(server)));
    ASSERT_TRUE(first.Send(Packet("framed")));
    ASSERT_TRUE(ProcessUntilEvents(server, 1));
    ASSERT_TRUE(second.Send("raw"));
    ASSERT_TRUE(ProcessUntilEvents(server, 2));
    const auto events = PostedEvents();
    const std::pair<std::string, uint16_t> expected[] = {{"framed", first.LocalPort()}, {"raw", second.LocalPort()}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(events[i].at("type"), "3");
        EXPECT_EQ(events[i].at("id"), std::to_string(server->Id()));
        EXPECT_EQ(events[i].at("bytes"), expected[i].first);
        EXPECT_EQ(events[i].at("ip"), "127.0.0.1");
        EXPECT_EQ(events[i].at("port"), std::to_string(expected[i].second));
    }
}

}  // namespace
}  // namespace servertest
