#include "NetworkBuiltinTestSupport.h"

namespace {

using namespace nettest;

// A plain TCP descriptor listening on 127.0.0.1 at a port the system picks.
int ListeningDescriptor(uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    EXPECT_EQ(::listen(fd, 4), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    *port = ntohs(at.sin_port);
    return fd;
}

TEST_F(NetworkBuiltinTest, EveryBuiltinIsRegisteredWithItsArgumentCount) {
    const Registration expected[] = {
        {"network_create_socket", 1},     {"network_create_socket_ext", 2}, {"network_create_server", 3},
        {"network_create_server_raw", 3}, {"network_connect", 3},           {"network_connect_raw", 3},
        {"network_connect_async", 3},     {"network_connect_raw_async", 3}, {"network_send_packet", 3},
        {"network_send_raw", 3},          {"network_send_broadcast", 3},    {"network_send_udp", 5},
        {"network_send_udp_raw", 5},      {"network_resolve", 1},           {"network_destroy", 1},
        {"network_set_timeout", 3},       {"network_set_config", -1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(NetworkBuiltinTest, TheTableHoldsOneThousandAndTwentyFourIdsAndHandsOutTheLowestFree) {
    for (int32_t id = 0; id < kSocketTableSize; ++id) ASSERT_EQ(Real("network_create_socket", {0.0}), id);
    EXPECT_EQ(Real("network_create_socket", {0.0}), -1);
    EXPECT_TRUE(Reported("Cannot allocate any more sockets"));
    EXPECT_EQ(Real("network_create_server", {0.0, 0.0, 4.0}), -1);
    EXPECT_TRUE(Reported("Cannot allocate anymore sockets"));
    Call("network_destroy", {700.0});
    Call("network_destroy", {3.0});
    EXPECT_EQ(Real("network_create_socket", {1.0}), 3);
    EXPECT_EQ(Real("network_create_server", {0.0, 0.0, 4.0}), 700);
}

TEST_F(NetworkBuiltinTest, ServersTakeBetweenOneAndOneThousandAndFourteenClients) {
    struct Case {
        double maxClients;
        bool made;
        const char* message;
    } cases[] = {
        {1014, true, nullptr},
        {1, true, nullptr},
        {1015, false, "Maximum number of clients for server must be less than 1014 on this platform"},
        {0, false, "Maximum number of clients for server cannot be less than 1"},
    };
    for (const Case& test : cases) {
        const double id = Real("network_create_server", {0.0, 0.0, test.maxClients});
        EXPECT_EQ(id >= 0, test.made) << test.maxClients;
        if (test.message) {
            EXPECT_TRUE(Reported(test.message)) << test.maxClients;
        }
        if (id >= 0) Call("network_destroy", {id});
    }
    EXPECT_EQ(ReportCount(), 2u);
    EXPECT_EQ(Real("network_create_server", {2.0, 0.0, 4.0}), -1);
    EXPECT_TRUE(Reported("Error: Bluetooth not yet implemented"));
    EXPECT_EQ(Real("network_create_server", {7.0, 0.0, 4.0}), -1);
    EXPECT_TRUE(Reported("Error: WSS not yet implemented"));
}

// A framed server and a client of the same process: the non-blocking connect answers the id at
// once, logs in over later passes and reports success; both ends then talk in engine packets.
TEST_F(NetworkBuiltinTest, AnAsyncConnectLogsInAndReportsThroughAnEvent) {
    const double server = Real("network_create_server", {0.0, 0.0, 4.0});
    const double client = Real("network_create_socket", {0.0});
    ASSERT_GE(server, 0);
    const double port = BoundPort(int32_t(server));
    EXPECT_EQ(Real("network_connect_async", {client, "127.0.0.1", port}), client);
    EXPECT_FALSE(g_network_async_connect);
    ASSERT_TRUE(UpdateUntil([] {
        for (auto& event : PostedEvents())
            if (event["type"] == "4") return true;
        return false;
    })) << lines.Text();
    ASSERT_TRUE(UpdateUntilEvents(2));
    auto events = PostedEvents();
    std::map<std::string, std::string> result, connected;
    for (auto& event : events) (event["type"] == "4" ? result : connected) = event;
    EXPECT_EQ(result["succeeded"], "1");
    EXPECT_EQ(result["socket"], std::to_string(int(client)));
    EXPECT_EQ(connected["type"], "1");
    EXPECT_EQ(connected["id"], std::to_string(int(server)));
    const double accepted = std::stod(connected["socket"]);

    DiscardNetworkEvents();
    EXPECT_EQ(Real("network_send_packet", {client, double(MakeBuffer("ping")), 4.0}), 16);
    EXPECT_EQ(Real("network_send_packet", {accepted, double(MakeBuffer("pong!")), 5.0}), 17);
    ASSERT_TRUE(UpdateUntilEvents(2));
    events = PostedEvents();
    std::map<std::string, std::string> byId;
    for (auto& event : events) {
        EXPECT_EQ(event.count("message_type"), 0u);
        byId[event["id"]] = event["bytes"];
    }
    EXPECT_EQ(byId[std::to_string(int(accepted))], "ping");
    EXPECT_EQ(byId[std::to_string(int(client))], "pong!");
}

TEST_F(NetworkBuiltinTest, AnAsyncConnectThatIsNeverGreetedFailsAfterTheTimeOutOnTheSteppedClock) {
    // The system accepts the connection, and nobody ever greets it.
    uint16_t port = 0;
    const int listener = ListeningDescriptor(&port);

    EXPECT_EQ(Real("network_set_config", {0.0, 1000.0}), 0);
    const double client = Real("network_create_socket", {0.0});
    EXPECT_EQ(Real("network_connect_async", {client, "127.0.0.1", double(port)}), client);
    ASSERT_TRUE(UpdateUntilEvents(1)) << lines.Text();
    auto events = PostedEvents();
    EXPECT_EQ(events[0]["type"], "4");
    EXPECT_EQ(events[0]["succeeded"], "0");
    ::close(listener);
}

TEST_F(NetworkBuiltinTest, SetConfigRefusesServersForSocketOptionsAndUnknownOptions) {
    const double server = Real("network_create_server", {1.0, 0.0, 4.0});
    ASSERT_GE(server, 0);
    EXPECT_EQ(Real("network_set_config", {2.0, server}), 0);
    EXPECT_TRUE(Reported("unable to enable reliable UDP on a server it must be a socket"));
    EXPECT_FALSE(Socket_Entry(int32_t(server))->server->Listener()->reliable);
    EXPECT_EQ(Real("network_set_config", {3.0, server}), 0);
    EXPECT_TRUE(Reported("unable to disable reliable UDP on a server it must be a socket"));
    EXPECT_EQ(Real("network_set_config", {5.0, server, "chat"}), 0);
    EXPECT_TRUE(Reported("unable to set WS Protocol on a server it must be a socket"));
    EXPECT_EQ(Real("network_set_config", {9.0, 1.0}), -1);
    EXPECT_TRUE(Reported("network_set_config : unknown parameter"));
    // Ids outside the table and free entries are passed over.
    EXPECT_EQ(Real("network_set_config", {2.0, 5000.0}), 0);
    EXPECT_EQ(Real("network_set_config", {2.0, 17.0}), 0);
    EXPECT_EQ(ReportCount(), 4u);

    const double socket = Real("network_create_socket", {1.0});
    Call("network_set_config", {2.0, socket});
    EXPECT_TRUE(Socket_Entry(int32_t(socket))->socket->reliable);
    Call("network_set_config", {5.0, socket, "chat"});
    EXPECT_EQ(Socket_Entry(int32_t(socket))->socket->subProtocol, "chat");
    EXPECT_EQ(Real("network_set_config", {4.0, server}), 0);
}

TEST_F(NetworkBuiltinTest, DestroyingAnIdOutsideTheTableOnlyLogs) {
    for (double id : {5000.0, -1.0}) {
        Call("network_destroy", {id});
        EXPECT_TRUE(lines.Has("FreeSocket: Specified socket " + std::to_string(int(id)) + " invalid\n"));
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(NetworkBuiltinTest, SendRawWithBothOptionsReportsAndStillSends) {
    uint16_t port = 0;
    const int listener = ListeningDescriptor(&port);

    const double client = Real("network_create_socket", {0.0});
    EXPECT_EQ(Real("network_connect_raw", {client, "127.0.0.1", double(port)}), 0);
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(Real("network_send_raw", {client, double(MakeBuffer("bytes")), 5.0, 3.0}), 5);
    EXPECT_TRUE(Reported("network_send_raw() - Invalid combined use of network_send_binary and network_send_text"));
    EXPECT_TRUE(Reported("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket"));
    char got[8] = {};
    pollfd entry{peer, POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, servertest::kWaitMs), 1);
    EXPECT_EQ(::recv(peer, got, sizeof got, 0), 5);
    EXPECT_STREQ(got, "bytes");
    ::close(peer);
    ::close(listener);
}

TEST_F(NetworkBuiltinTest, BroadcastsGoToTheBroadcastAddressSetting) {
    LoopbackClient listener(true);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.Descriptor(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    const double socket = Real("network_create_socket", {1.0});
    EXPECT_EQ(Real("network_send_broadcast", {socket, double(listener.LocalPort()), double(MakeBuffer("hi all")), 6.0}), 6);
    EXPECT_EQ(listener.Read(6), "hi all");
    EXPECT_EQ(Real("network_send_broadcast", {socket, double(listener.LocalPort()), 999.0, 6.0}), -1);
    EXPECT_TRUE(Reported("Illegal Buffer ID"));
}

TEST_F(NetworkBuiltinTest, LocalhostResolvesWithoutTheResolver) {
    const RValue& local = Call("network_resolve", {"localhost"});
    ASSERT_EQ(Value_Kind(&local), VALUE_STRING);
    EXPECT_STREQ(local.str->text, "127.0.0.1");
    const RValue& unknown = Call("network_resolve", {"nowhere.invalid"});
    ASSERT_EQ(Value_Kind(&unknown), VALUE_STRING);
    EXPECT_STREQ(unknown.str->text, "");
}

TEST_F(NetworkBuiltinTest, FramedDatagramsArriveWithoutAMessageType) {
    const double receiver = Real("network_create_socket_ext", {1.0, 0.0});
    const double sender = Real("network_create_socket", {1.0});
    ASSERT_GE(receiver, 0);
    EXPECT_EQ(Real("network_send_udp", {sender, "127.0.0.1", double(BoundPort(int32_t(receiver))),
                                        double(MakeBuffer("datagram")), 8.0}),
              20);
    ASSERT_TRUE(UpdateUntilEvents(1));
    auto event = PostedEvents()[0];
    EXPECT_EQ(event["id"], std::to_string(int(receiver)));
    EXPECT_EQ(event["bytes"], "datagram");
    EXPECT_EQ(event["ip"], "127.0.0.1");
    EXPECT_EQ(event.count("message_type"), 0u);
}

// Each bad call is refused with -1 and its report or console line, and reads nothing past a buffer.
TEST_F(NetworkBuiltinTest, BadIdsSizesAndAddressesAreRefused) {
    const double server = Real("network_create_server", {0.0, 0.0, 4.0});
    const double tcp = Real("network_create_socket", {0.0});
    const double udp = Real("network_create_socket", {1.0});
    const double buffer = MakeBuffer("four");
    struct Case {
        const char* what;
        const char* name;
        std::vector<Arg> args;
        const char* report;
        const char* line;
    } cases[] = {
        {"connect past the table", "network_connect", {1024.0, "127.0.0.1", 1.0}, "Illegal socket index", nullptr},
        {"connect a free id", "network_connect_raw", {900.0, "127.0.0.1", 1.0}, "Illegal socket index", nullptr},
        {"connect a server", "network_connect_async", {server, "127.0.0.1", 1.0}, "Illegal socket index", nullptr},
        {"raw async on a server", "network_connect_raw_async", {server, "127.0.0.1", 1.0}, "Illegal socket index", nullptr},
        {"packet to a server", "network_send_packet", {server, buffer, 4.0}, "Illegal socket index", nullptr},
        {"raw past the table", "network_send_raw", {-3.0, buffer, 4.0}, "Illegal socket index", nullptr},
        {"negative size", "network_send_packet", {tcp, buffer, -1.0}, nullptr, "network_send_packet: size -1 is outside"},
        {"size past the buffer", "network_send_raw", {tcp, buffer, 5.0}, nullptr, "network_send_raw: size 5 is outside"},
        {"datagram past the buffer", "network_send_udp", {udp, "127.0.0.1", 9.0, buffer, 4096.0}, nullptr,
         "network_send_udp: size 4096 is outside"},
        {"unknown buffer", "network_send_udp_raw", {udp, "127.0.0.1", 9.0, 999.0, 1.0}, nullptr, nullptr},
        {"datagram from a free id", "network_send_udp", {800.0, "127.0.0.1", 9.0, buffer, 4.0}, nullptr, nullptr},
        {"unresolvable address", "network_send_udp_raw", {udp, "nowhere.invalid", 9.0, buffer, 4.0}, nullptr,
         "Error (WSASERVICE_NOT_FOUND)"},
        {"broadcast past the buffer", "network_send_broadcast", {udp, 9.0, buffer, 64.0}, nullptr,
         "network_send_broadcast: size 64 is outside"},
    };
    for (const Case& test : cases) {
        const size_t reports = ReportCount();
        EXPECT_EQ(Real(test.name, test.args), -1) << test.what;
        EXPECT_EQ(ReportCount(), reports + (test.report ? 1 : 0)) << test.what;
        if (test.report) {
            EXPECT_TRUE(Reported(test.report)) << test.what;
        }
        if (test.line) {
            EXPECT_TRUE(lines.Has(test.line)) << test.what;
        }
    }
}

}  // namespace
