#pragma once

#include "platform/net/Socket.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// A debugger tool as the tests play it: connects to the runner's debugger link over loopback,
// logs in, sends command packets in the link's framing and reads the replies.
namespace debugger {

// The test token and its four words: login, login, confirmation, confirmation.
inline constexpr const char* kTestToken = "0123abcd4567ef0189abcdef76543210";
inline constexpr uint32_t kTestWords[4] = {0x0123abcd, 0x4567ef01, 0x89abcdef, 0x76543210};

// Little-endian fields of a request payload.
class PayloadWriter {
public:
    PayloadWriter& U32(uint32_t value) { return Put(value); }
    PayloadWriter& S32(int32_t value) { return Put(value); }
    PayloadWriter& U64(uint64_t value) { return Put(value); }
    PayloadWriter& F64(double value) { return Put(value); }
    PayloadWriter& Bytes(const std::vector<uint8_t>& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // u32 size, then the bytes.
    PayloadWriter& Blob(const std::string& text) {
        U32(uint32_t(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    template <typename T>
    PayloadWriter& Put(T value) {
        const size_t at = bytes_.size();
        bytes_.resize(at + sizeof value);
        std::memcpy(bytes_.data() + at, &value, sizeof value);
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

// Fields of a reply payload; reading past the end marks the reader and gives 0.
class PayloadReader {
public:
    explicit PayloadReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint8_t U8() { return Take<uint8_t>(); }
    uint16_t U16() { return Take<uint16_t>(); }
    uint32_t U32() { return Take<uint32_t>(); }
    int32_t S32() { return Take<int32_t>(); }
    float F32() { return Take<float>(); }
    double F64() { return Take<double>(); }
    uint64_t U64() { return Take<uint64_t>(); }
    // A string field: u32 (length + 1), the text and its zero.
    std::string String();
    void Skip(size_t n) { at_ = n > bytes_.size() - at_ ? bytes_.size() : at_ + n; }
    bool overrun() const { return overrun_; }
    size_t left() const { return bytes_.size() - at_; }

private:
    template <typename T>
    T Take() {
        T value{};
        if (bytes_.size() - at_ < sizeof value) {
            overrun_ = true;
            at_ = bytes_.size();
            return value;
        }
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
    bool overrun_ = false;
};

struct Reply {
    uint32_t size;
    uint32_t command;
    std::vector<uint8_t> payload;  // after the 12-byte header
};

class TestClient {
public:
    // Connects to the loopback address and port and reads the 18-byte greeting.
    bool Connect(uint16_t port);
    // Sends the 16-byte login with the two words; the confirmation is read with ReadConfirmation.
    void SendLogin(uint32_t first, uint32_t second);
    std::optional<std::vector<uint32_t>> ReadConfirmation();
    // Connect, log in with the test token's words and read the confirmation.
    bool ConnectAndLogIn(uint16_t port);

    // A packet: magic, 44, total size, command, payload.
    void Send(uint32_t command, const std::vector<uint8_t>& payload = {});
    void SendRaw(const std::vector<uint8_t>& bytes);
    // The next reply, waiting at most a few seconds for the runner (on another thread) to send it.
    std::optional<Reply> ReadReply();
    // Reads exactly n bytes; false when the connection ended or nothing came in time.
    bool ReadExact(void* bytes, size_t n);
    // Whatever arrives until the connection ends; nullopt when it stays open.
    std::optional<std::string> ReadToEnd();
    // Whether the runner has closed the connection (read gives its end within the wait).
    bool Closed();
    void Close() { socket_.Close(); }

private:
    platform::NetSocket socket_;
};

// The runner's frame running on this thread meanwhile: each read waits this long at most.
inline constexpr int kReadWaitMilliseconds = 5000;

}  // namespace debugger
