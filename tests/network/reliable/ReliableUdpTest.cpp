/*
 * Tests reliable datagrams over real loopback sockets, with the peer's packets built by hand and
 * time simulated. A test sends from the sender socket to the peer, or from the peer to a socket,
 * and runs a network pass to have it handled. It then checks the events posted, the packets still
 * pending and the datagrams that come back. Timed steps take two calls in order: Advance moves the
 * clock, and the next Network_Update acts on it.
 */
#include "network/builtins/NetworkBuiltinTestSupport.h"
#include "network/framing/EnginePacket.h"
#include "runtime/containers/CRC32.h"

#include <atomic>
#include <set>

namespace {

using namespace nettest;

// The simulated clock counts in microseconds.
constexpr int64_t kSecond = 1000000;

// A reliable packet as a peer builds it, its checksum right.
std::string RelyPacket(uint32_t kind, uint32_t sequence, const std::string& body, bool withSequence = true) {
    // The head is three 4-byte words: checksum, kind and sequence. Without a sequence the first 8
    // bytes are kept, so RelyPacket(1, 5, "data") has 16 bytes and RelyPacket(0, 0, "plain",
    // false) has 13. The zero in the first word only holds the place of the checksum.
    std::string packet = servertest::Words(0, kind, sequence).substr(0, withSequence ? 12 : 8) + body;
    // The checksum covers everything after its own 4 bytes and is stored lowest byte first:
    // 0x11223344 becomes 44 33 22 11.
    const uint32_t crc = CRC32_Calculate(packet.data() + 4, int64_t(packet.size() - 4));
    for (int i = 0; i < 4; ++i) packet[size_t(i)] = char(crc >> (8 * i));
    return packet;
}

uint32_t WordAt(const std::string& bytes, size_t at) {
    return Packet_GetWord(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// A datagram endpoint on 127.0.0.1 that the test drives by hand, standing in for a remote runner.
class TestPeer {
public:
    TestPeer() {
        // The port stays zero, so the system picks a free one and Port reads it back.
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(socket_.Descriptor(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    }
    uint16_t Port() const { return socket_.LocalPort(); }
    void SendTo(uint16_t port, const std::string& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        EXPECT_EQ(::sendto(socket_.Descriptor(), bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  ssize_t(bytes.size()));
    }
    // The next datagram; empty when none came within the wait (only a broken run waits).
    std::string Receive() {
        pollfd entry{socket_.Descriptor(), POLLIN, 0};
        if (::poll(&entry, 1, servertest::kWaitMs) != 1) return {};
        // Larger than a UDP payload can be, so no datagram is cut. A failed recv gives -1, which
        // the max turns into an empty string.
        std::string bytes(65536, '\0');
        const ssize_t got = ::recv(socket_.Descriptor(), bytes.data(), bytes.size(), 0);
        bytes.resize(size_t(std::max<ssize_t>(got, 0)));
        return bytes;
    }

private:
    LoopbackClient socket_{true};
};

// Two datagram sockets of the table with reliable datagrams on, a peer driven by hand, and a clock
// that moves only when the test moves it.
class ReliableUdpTest : public NetworkBuiltinTest {
protected:
    void SetUp() override {
        NetworkBuiltinTest::SetUp();
        s_now = 0;
        // The clock is static so that these functions can reach it without a capture. Waiting for
        // a due time just sets the clock there, which takes no real time.
        Timing_SetDevice({[] { return s_now.load(); }, [](int64_t due) { s_now = due; }});
        sender = Real("network_create_socket_ext", {1.0, 0.0});
        receiver = Real("network_create_socket_ext", {1.0, 0.0});
        ASSERT_GE(receiver, 0);
        Call("network_set_config", {2.0, sender});
        Call("network_set_config", {2.0, receiver});
    }

    // Moves the clock only; nothing falls due until the next Network_Update.
    static void Advance(int64_t microseconds) { s_now += microseconds; }
    // One frame's network pass once the socket has a datagram waiting.
    static void FrameWhenReadable(double id) {
        // Waits for the datagram first, since a pass that ran before it arrived would find nothing
        // to handle.
        pollfd entry{Socket_Entry(int32_t(id))->socket->handle, POLLIN, 0};
        EXPECT_EQ(::poll(&entry, 1, servertest::kWaitMs), 1);
        Network_Update();
    }
    double SendReliable(const std::string& payload, uint16_t port) {
        // Returns the size of the payload, not of the packet: "hello" gives 5 although 17 bytes go
        // out.
        return Real("network_send_udp", {sender, "127.0.0.1", double(port), double(MakeBuffer(payload)), double(payload.size())});
    }
    std::vector<std::string> Delivered() {
        std::vector<std::string> payloads;
        for (auto& event : PostedEvents()) payloads.push_back(event["bytes"]);
        return payloads;
    }

    double sender = -1;
    double receiver = -1;
    TestPeer peer;

private:
    static inline std::atomic<int64_t> s_now{0};
};

TEST_F(ReliableUdpTest, ADataPacketIsKeptUntilAcknowledgedAndTheAcknowledgementIsAcknowledged) {
    EXPECT_EQ(SendReliable("hello", peer.Port()), 5);
    const std::string sent = peer.Receive();
    // 12 bytes of head and 5 of payload; the checksum below covers the last 13.
    ASSERT_EQ(sent.size(), 17u);
    EXPECT_EQ(WordAt(sent, 0), CRC32_Calculate(sent.data() + 4, 13));
    EXPECT_EQ(WordAt(sent, 4), 1u);
    EXPECT_EQ(sent.substr(12), "hello");
    EXPECT_EQ(Rely_PendingCount(), 1u);

    const uint16_t senderPort = BoundPort(int32_t(sender));
    // Bytes 8 to 11 of the sent packet are its sequence. An acknowledgement carries a sequence of
    // its own, here 77, and lists the ones it confirms in its body.
    peer.SendTo(senderPort, RelyPacket(2, 77, sent.substr(8, 4)));
    FrameWhenReadable(sender);
    EXPECT_EQ(Rely_PendingCount(), 0u) << "the acknowledged copy is dropped";
    Advance(kSecond / 2);
    Network_Update();
    EXPECT_EQ(Rely_PendingCount(), 0u) << "no acknowledgement before a second has passed";
    // The two steps add up to 1,000,001 microseconds, just over the one-second interval.
    Advance(kSecond / 2 + 1);
    Network_Update();
    const std::string ack = peer.Receive();
    ASSERT_EQ(ack.size(), 16u);
    EXPECT_EQ(WordAt(ack, 4), 2u);
    EXPECT_EQ(WordAt(ack, 12), 77u);
    EXPECT_EQ(Rely_PendingCount(), 1u) << "the acknowledgement waits for its own";
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(ReliableUdpTest, AReceiverDeliversOnceAndAcknowledgesAboutASecondLater) {
    peer.SendTo(BoundPort(int32_t(receiver)), RelyPacket(1, 5, "data"));
    FrameWhenReadable(receiver);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"data"});
    Advance(kSecond);
    Network_Update();
    EXPECT_EQ(Rely_PendingCount(), 0u);
    // The clock stands at exactly one second, where no acknowledgement has gone out yet. The
    // repeat must neither be delivered nor put the acknowledgement off, which is due one
    // microsecond later.
    peer.SendTo(BoundPort(int32_t(receiver)), RelyPacket(1, 5, "data"));
    FrameWhenReadable(receiver);
    EXPECT_EQ(Delivered().size(), 1u);
    EXPECT_TRUE(lines.Has("Already received packet 5 from 127.0.0.1:" + std::to_string(peer.Port()) + "\n"));
    Advance(1);
    Network_Update();
    const std::string ack = peer.Receive();
    // 12 bytes of head and one sequence: the packet that came twice is listed once, as two entries
    // would make 20 bytes.
    ASSERT_EQ(ack.size(), 16u);
    EXPECT_EQ(WordAt(ack, 4), 2u);
    EXPECT_EQ(WordAt(ack, 12), 5u);
}

TEST_F(ReliableUdpTest, AChangedByteFailsTheChecksumAndTheResendIsDelivered) {
    const uint16_t receiverPort = BoundPort(int32_t(receiver));
    SendReliable("payload", peer.Port());
    const std::string sent = peer.Receive();
    std::string changed = sent;
    // Flips one bit, turning the final 'd' (0x64) into 'D' (0x44). The length and the head stay
    // right, so only the checksum can tell.
    changed.back() = char(changed.back() ^ 0x20);
    peer.SendTo(receiverPort, changed);
    FrameWhenReadable(receiver);
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(lines.Has("RELY: crc on incoming packet from 127.0.0.1:" + std::to_string(peer.Port()) +
                          " does not match, discarding!\n"));
    // At three seconds the packet is still held. One microsecond more brings the resend, equal
    // byte for byte to the first copy, sequence and checksum included.
    Advance(3 * kSecond);
    Network_Update();
    EXPECT_EQ(Rely_PendingCount(), 1u);
    Advance(1);
    Network_Update();
    EXPECT_EQ(peer.Receive(), sent);
    // The damaged copy must not have marked this sequence as received, or the good one would be
    // dropped as a repeat.
    peer.SendTo(receiverPort, sent);
    FrameWhenReadable(receiver);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"payload"});
}

TEST_F(ReliableUdpTest, ThreeHundredPacketsAreAcknowledgedAtTwoHundredAndFiftyFourAndDeliveredOnce) {
    const uint16_t receiverPort = BoundPort(int32_t(receiver));
    for (uint32_t batch = 0; batch < 6; ++batch) {
        // Batches of 50, each handled before the next is sent, keep the socket's receive buffer
        // from filling up and losing datagrams. Sequences run on across batches: batch 2 with i =
        // 7 sends 107.
        for (uint32_t i = 1; i <= 50; ++i) peer.SendTo(receiverPort, RelyPacket(1, batch * 50 + i, std::to_string(batch * 50 + i)));
        ASSERT_TRUE(UpdateUntilEvents((batch + 1) * 50));
    }
    const std::vector<std::string> delivered = Delivered();
    EXPECT_EQ(delivered.size(), 300u);
    EXPECT_EQ(std::set<std::string>(delivered.begin(), delivered.end()).size(), 300u);
    const std::string ack = peer.Receive();
    // The clock has not moved, so a full list of 254 sequences is what sends this acknowledgement,
    // in 12 + 1016 = 1028 bytes. The other 46 of the 300 still wait for the interval, which leaves
    // one packet pending.
    ASSERT_EQ(ack.size(), 12u + 254 * 4);
    for (uint32_t i = 0; i < 254; ++i) ASSERT_EQ(WordAt(ack, 12 + 4 * i), i + 1);
    EXPECT_EQ(Rely_PendingCount(), 1u) << "one acknowledgement, sent within the interval";
}

TEST_F(ReliableUdpTest, APlainPacketIsDeliveredWithoutAcknowledgement) {
    // Kind 0 has no sequence, so there is nothing to acknowledge and no peer to remember.
    peer.SendTo(BoundPort(int32_t(receiver)), RelyPacket(0, 0, "plain", false));
    FrameWhenReadable(receiver);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"plain"});
    Advance(2 * kSecond);
    Network_Update();
    EXPECT_EQ(Rely_PeerCount(), 0u);
    EXPECT_EQ(Rely_PendingCount(), 0u);
}

// Malformed datagrams are dropped with their line and nothing is read past them.
TEST_F(ReliableUdpTest, MalformedDatagramsAreDropped) {
    // Five bytes do not fill the 8 of checksum and kind. The data packet has 8 + 2 = 10 bytes,
    // short of its 12-byte head. The acknowledgement has 12 + 1, and one byte is no whole
    // sequence. A null line means that no log line is checked.
    const struct {
        const char* what;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"five bytes", std::string("\x01\x02\x03\x04\x05", 5), "(too short)"},
        {"an unknown kind", RelyPacket(7, 3, "x"), "(unknown type)"},
        {"a data packet without its sequence", RelyPacket(1, 0, "ab", false), "(too short)"},
        {"an acknowledgement of thirteen bytes", RelyPacket(2, 4, "z"), nullptr},
    };
    for (const auto& test : cases) {
        peer.SendTo(BoundPort(int32_t(receiver)), test.bytes);
        FrameWhenReadable(receiver);
        EXPECT_TRUE(Delivered().empty()) << test.what;
        if (test.line) {
            EXPECT_TRUE(lines.Has(std::string("RELY: malformed packet from 127.0.0.1:") + std::to_string(peer.Port()) + " " +
                                  test.line))
                << test.what;
        }
    }
}

TEST_F(ReliableUdpTest, PeersAndPendingPacketsStayWithinTheirCaps) {
    g_rely_peer_cap = 8;
    std::vector<std::unique_ptr<TestPeer>> peers;
    for (int i = 0; i < 9; ++i) {
        // Earlier peers stay open in the vector, so each new one has a port of its own and counts
        // as another peer. Sequence 1 from each is therefore no repeat.
        peers.push_back(std::make_unique<TestPeer>());
        peers.back()->SendTo(BoundPort(int32_t(receiver)), RelyPacket(1, 1, "p"));
        FrameWhenReadable(receiver);
    }
    EXPECT_EQ(Rely_PeerCount(), 8u);
    EXPECT_EQ(Delivered().size(), 8u);
    EXPECT_TRUE(lines.Has("RELY: too many peers, dropping packet from 127.0.0.1:" + std::to_string(peers.back()->Port())));

    g_rely_pending_cap = 16;
    // Twenty sends against a cap of 16 leave 16 pending. Each still returns its payload size, 18,
    // so the result does not tell the caller that a packet was dropped.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(SendReliable("never acknowledged", peer.Port()), 18);
    EXPECT_EQ(Rely_PendingCount(), 16u);
    EXPECT_TRUE(lines.Has("RELY: too many unacknowledged packets, dropping packet 1\n"));
}

TEST_F(ReliableUdpTest, AResendFromAFreedSocketDropsThePacket) {
    SendReliable("orphan", peer.Port());
    Call("network_destroy", {sender});
    // Just past the resend time: the packet outlived its socket, and the resend that finds the
    // socket gone must drop it rather than keep it pending.
    Advance(3 * kSecond + 1);
    Network_Update();
    EXPECT_EQ(Rely_PendingCount(), 0u);
}

}  // namespace
