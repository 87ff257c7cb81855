/*
 * Exercises the handle operations of tvSocket directly, first over a TCP stream and then with UDP
 * datagrams. One thread plays both ends, so each read follows a send that has already returned.
 */
#include "network/sockets/NetworkTestSupport.h"
#include "network/sockets/TvSocket.h"
#include "support/LoopbackSockets.h"

#include <string>

namespace {

platform::NetAddress Loopback() {
    platform::NetAddress address;
    // The address is held in network byte order. Tests ask for the bound port afterwards with
    // Loopback_Port.
    address.ip = htonl(INADDR_LOOPBACK);
    return address;
}

// A listening record accepts a connect of another record and keeps its peer; datagrams carry
// their sender back.
TEST_F(NetworkTest, HandleOperationsCarryStreamsAndDatagrams) {
    tvSocket listener(eSocketType_tcp);
    ASSERT_EQ(listener.Open(), 0);
    ASSERT_EQ(listener.Bind(Loopback()), 0);
    ASSERT_EQ(listener.Listen(4), 0);
    const uint16_t port = Loopback_Port(listener.handle);

    tvSocket client(eSocketType_tcp);
    // This can finish before Accept runs because the kernel completes connections from the listen
    // queue.
    ASSERT_EQ(client.ConnectWrap("127.0.0.1", port), 0);
    ASSERT_EQ(platform::Net_WaitHandle(listener.handle, false, -1), 1);
    tvSocket accepted(listener.Accept(), eSocketType_tcp, true);
    ASSERT_GE(accepted.handle, 0);
    EXPECT_EQ(accepted.receiveBuffer.size(), 4096u);
    // Accept leaves the peer's address in the listening record, not in the accepted one.
    EXPECT_EQ(listener.peer.port, Loopback_Port(client.handle));
    ASSERT_EQ(client.Send("hello", 5), 5);
    ASSERT_EQ(platform::Net_WaitHandle(accepted.handle, false, -1), 1);
    EXPECT_EQ(accepted.BytesAvailable(), 5);
    // Zeroed and longer than "hello", so the text stays terminated for the comparison.
    char text[8] = {};
    EXPECT_EQ(accepted.Read(text, sizeof text, 0), 5);
    EXPECT_STREQ(text, "hello");

    tvSocket receiver(eSocketType_udp);
    receiver.CreateHandle();
    ASSERT_EQ(receiver.Bind(Loopback()), 0);
    // A generous bound on the read below, so a fault fails the test instead of hanging it.
    ASSERT_EQ(receiver.SetTimeouts(60000, 60000), 0);
    tvSocket sender(eSocketType_udp);
    sender.CreateHandle();
    ASSERT_EQ(sender.Bind(Loopback()), 0);
    // SendTo returns 0 for success, not the byte count, and -1 when the name cannot be resolved.
    EXPECT_EQ(sender.SendTo("localhost", Loopback_Port(receiver.handle), "ping", 4), 0);
    EXPECT_EQ(sender.SendTo("nowhere.invalid", Loopback_Port(receiver.handle), "ping", 4), -1);
    std::string from;
    int32_t fromPort = 0;
    EXPECT_EQ(receiver.ReceiveFrom(text, sizeof text, 0, &from, &fromPort), 4);
    EXPECT_EQ(from, "127.0.0.1");
    EXPECT_EQ(fromPort, Loopback_Port(sender.handle));
}

}  // namespace
