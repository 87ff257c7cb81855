/*
 * Plays the tool's side of a debugger connection over a blocking style of reading: each receive is
 * preceded by a bounded wait, so a silent runner fails a test instead of hanging it. The greeting
 * has to be read before the login's confirmation, and that before replies, since all of them come
 * from one byte stream.
 */
#include "support/DebuggerClient.h"

#include <poll.h>

namespace debugger {

namespace {

constexpr uint32_t kMagic = 0xBE11C0DEu;
constexpr size_t kGreetingSize = 18;

bool WaitReadable(const platform::NetSocket& socket) {
    pollfd entry{socket.Descriptor(), POLLIN, 0};
    // A poll error counts as nothing to read, just like a timeout.
    return ::poll(&entry, 1, kReadWaitMilliseconds) > 0;
}

}  // namespace

std::string PayloadReader::String() {
    const uint32_t size = U32();
    // The size counts the closing zero, so "ab" comes with size 3 and even an empty text has size
    // 1. Size 0 or one beyond the remaining bytes marks the overrun and uses up the reader.
    if (size == 0 || size > left()) {
        overrun_ = true;
        at_ = bytes_.size();
        return {};
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), size - 1);
    at_ += size;
    return text;
}

bool TestClient::Connect(uint16_t port) {
    socket_ = platform::Net_Connect("127.0.0.1", port);
    char greeting[kGreetingSize];
    return socket_.Valid() && ReadExact(greeting, sizeof greeting) && greeting[kGreetingSize - 1] == '\0';
}

void TestClient::SendLogin(uint32_t first, uint32_t second) {
    SendRaw(PayloadWriter().U32(first).U32(second).U32(16).U32(0).bytes());
}

std::optional<std::vector<uint32_t>> TestClient::ReadConfirmation() {
    uint32_t words[3];
    if (!ReadExact(words, sizeof words)) return std::nullopt;
    return std::vector<uint32_t>(words, words + 3);
}

bool TestClient::ConnectAndLogIn(uint16_t port) {
    if (!Connect(port)) return false;
    SendLogin(kTestWords[0], kTestWords[1]);
    const auto confirmation = ReadConfirmation();
    return confirmation && (*confirmation)[0] == kTestWords[2] && (*confirmation)[1] == kTestWords[3] &&
           (*confirmation)[2] == 12;
}

void TestClient::Send(uint32_t command, const std::vector<uint8_t>& payload) {
    PayloadWriter packet;
    // The size covers the 16-byte header as well: a 4-byte payload gives 20.
    packet.U32(kMagic).U32(44).U32(uint32_t(16 + payload.size())).U32(command).Bytes(payload);
    SendRaw(packet.bytes());
}

void TestClient::SendRaw(const std::vector<uint8_t>& bytes) { platform::Net_Send(socket_, bytes.data(), bytes.size()); }

bool TestClient::ReadExact(void* bytes, size_t n) {
    auto* at = static_cast<uint8_t*>(bytes);
    while (n > 0) {
        // The wait starts afresh for each piece, so a slowly arriving block may take longer in
        // total than one wait.
        if (!WaitReadable(socket_)) return false;
        const int64_t got = platform::Net_Receive(socket_, at, n);
        if (got == platform::kNetWouldBlock) continue;
        if (got <= 0) return false;
        at += got;
        n -= size_t(got);
    }
    return true;
}

std::optional<Reply> TestClient::ReadReply() {
    uint32_t header[3];
    // The size includes the 12-byte header; rejecting less keeps the subtraction below from
    // wrapping round. Size 20 leaves 8 payload bytes.
    if (!ReadExact(header, sizeof header) || header[0] != kMagic || header[1] < 12) return std::nullopt;
    Reply reply{header[1], header[2], std::vector<uint8_t>(header[1] - 12)};
    if (!reply.payload.empty() && !ReadExact(reply.payload.data(), reply.payload.size())) return std::nullopt;
    return reply;
}

std::optional<std::string> TestClient::ReadToEnd() {
    std::string text;
    char chunk[256];
    for (;;) {
        if (!WaitReadable(socket_)) return std::nullopt;
        const int64_t got = platform::Net_Receive(socket_, chunk, sizeof chunk);
        if (got == platform::kNetWouldBlock) continue;
        // A receive error ends the text just as an orderly close does.
        if (got <= 0) return text;
        text.append(chunk, size_t(got));
    }
}

bool TestClient::Closed() { return ReadToEnd().has_value(); }

}  // namespace debugger
