/*
 * Sends malformed or oversized input to a framed server and a WebSocket server, and checks that
 * the connection closes, that the expected console line appears and that little is buffered
 * meanwhile. Each case brings a new client to its stage, sends its pieces one by one while the
 * server's buffers are measured, and waits for the client count to fall to zero. The same two
 * servers serve all the cases, so a case has to end with no client and no events left over for the
 * next.
 */
#include "network/SocketHandshake.h"
#include "network/server/ServerTestSupport.h"

#include <memory>

namespace servertest {
namespace {

// A frame header as a client sends it, declaring a 64-bit length, with its mask and no payload.
std::string LongFrameHeader(uint64_t length) {
    // The first byte marks a final binary frame. The second combines the mask bit with 127, the
    // code for a 64-bit length that follows.
    std::string bytes = {char(0x82), char(0x80 | 127)};
    // Writes the highest byte first: a length of 2^40 becomes 00 00 01 00 00 00 00 00.
    for (int shift = 56; shift >= 0; shift -= 8) bytes += char(uint8_t(length >> shift));
    return bytes + std::string("\x01\x02\x03\x04", 4);
}

// LoggedIn cases go to the framed server and the other two to the WebSocket server. An Accepted
// client has only connected and has sent no request yet.
enum class Stage { LoggedIn, Upgraded, Accepted };

// What a hostile or broken peer sends, after getting where its stage says. Each ends with the
// connection closed and its console line, and nothing claimed beyond the caps.
struct BadInput {
    const char* name;
    Stage stage;
    std::vector<std::string> sends;  // each sent after the server has read the one before
    // May be just a part of the console line, as in the opcode case, which stops in the middle of
    // it.
    const char* line;
};

TEST_F(ServerTest, BadInputClosesTheConnectionWithinTheCaps) {
    // Lowered so that a few thousand bytes are enough to pass it. The expected lines show that it
    // limits the framed server's packets too, not only WebSocket messages.
    WebSocket_MessageCap() = 4096;
    const std::string fillerLine = "X-Filler: " + std::string(100, 'f') + "\r\n";
    std::string endless = "GET / HTTP/1.1\r\n";
    while (endless.size() <= tvServer::kUpgradeRequestLimit) endless += fillerLine;
    // Several cases sit right at a limit: 4097 bytes against a cap of 4096, a ping of 126 bytes
    // where control frames may carry 125, and two fragments of 3000 bytes that pass the cap only
    // when added up.
    const BadInput cases[] = {
        {"an engine header declaring 0xFFFFFFF4 bytes", Stage::LoggedIn, {Words(0xDEADC0DEu, 12, 0xFFFFFFF4u) + "tail"},
         "packet of 4294967284 bytes is larger than the 4096 allowed - closing connection"},
        {"a packet past the cap, its bytes still coming", Stage::LoggedIn,
         {Words(0xDEADC0DEu, 12, 4097) + std::string(2000, 'c'), std::string(2000, 'c'), std::string(2000, 'c')},
         "packet of 4097 bytes is larger than the 4096 allowed - closing connection"},
        {"a debugger tag declaring 2^31 bytes", Stage::LoggedIn, {Words(kDebugPacketMagic, kDebugPacketMark, 0x80000000u) + "tail"},
         "packet of 2147483648 bytes is larger than the 4096 allowed - closing connection"},
        {"a WebSocket frame declaring 2^63 bytes", Stage::Upgraded, {LongFrameHeader(uint64_t(1) << 63)}, "malformed WebSocket frame"},
        {"a WebSocket frame declaring 2^40 bytes", Stage::Upgraded, {LongFrameHeader(uint64_t(1) << 40)},
         "WebSocket message larger than the limit - closing connection"},
        {"fragments past the cap together", Stage::Upgraded,
         {Frame(kWsBinary, std::string(3000, 'a'), false), Frame(kWsContinuation, std::string(3000, 'b'))},
         "WebSocket message larger than the limit - closing connection"},
        {"a 126-byte ping", Stage::Upgraded, {Frame(kWsPing, std::string(126, 'p'))}, "malformed WebSocket frame"},
        {"an unmasked client frame", Stage::Upgraded, {Frame(kWsBinary, "bare", true, false)},
         "unmasked WebSocket frame from a client - closing connection"},
        {"an unknown opcode", Stage::Upgraded, {Frame(0x3, "odd")}, "Unknown WebSocket opcode 3 (header is 0x83"},
        {"an upgrade request without an end of headers", Stage::Accepted, {endless},
         "WS handshake failed (no end of the request's headers within 16384 bytes).\n"},
    };
    tvServer* framed = MakeServer(eSocketType_tcp, false);
    tvServer* webSocket = MakeServer(eSocketType_ws, true);
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        tvServer* server = c.stage == Stage::LoggedIn ? framed : webSocket;
        std::unique_ptr<LoopbackClient> client;
        if (c.stage == Stage::LoggedIn) {
            client = LogIn(server);
        } else if (c.stage == Stage::Upgraded) {
            client = Upgraded(server);
        } else {
            client = std::make_unique<LoopbackClient>();
            ASSERT_TRUE(client->Connect(Port(server)));
        }
        ASSERT_TRUE(ProcessUntil(server, [&] { return server->ClientCount() == 1; }));
        for (const std::string& bytes : c.sends) {
            // The server may hang up before all the pieces are sent, for instance as soon as it
            // has read a header that declares too much. The rest then has no receiver.
            if (server->ClientCount() == 0) break;
            client->Send(bytes);
            size_t held = 0;
            // The server has read these bytes once what it holds of the client changed.
            ProcessUntil(server, [&] {
                // The slots can hold null entries and also include the listener, which is no
                // client, so both are passed over.
                for (tvSocket* record : server->Clients().Slots())
                    if (record && record != server->Listener()) {
                        // A client's bytes can sit in any of these four places depending on its
                        // stage, so the sum is what gets measured. Its bound is 4096 + 16384 =
                        // 20480 bytes for every case.
                        const size_t now = record->carry.size() + record->frameCarry.size() + record->assemblyLength +
                                           record->upgradeRequest.size();
                        EXPECT_LE(now, 4096u + tvServer::kUpgradeRequestLimit) << "a buffer past its cap";
                        if (now != held) return held = now, true;
                    }
                return server->ClientCount() == 0;
            });
        }
        ASSERT_TRUE(ProcessUntil(server, [&] { return server->ClientCount() == 0; }));
        EXPECT_TRUE(lines.Has(c.line)) << lines.Text();
        EXPECT_TRUE(client->Closed());
        // Logging in posts events of its own, so they are cleared to let the next case start with
        // none.
        DiscardNetworkEvents();
    }
}

}  // namespace
}  // namespace servertest
