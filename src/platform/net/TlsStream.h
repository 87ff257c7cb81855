#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A TLS client session over a connected non-blocking descriptor. The peer's certificate is always
// verified against the system's authorities (or the file the HTTP layer's CA-file variable names)
// and must be for the host it was opened for. Nothing here waits: each call says what the
// descriptor must become ready for before it can go on.

namespace platform {

enum class TlsWait { None, Read, Write };

class TlsStream {
public:
    // A session for the host, or null when none can be set up.
    static std::unique_ptr<TlsStream> Open(int fd, const char* host);
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // 1 once the handshake is done, 0 while it must wait (see Waiting), -1 when it failed.
    int Handshake();
    // The count moved, 0 while it must wait, -1 on failure or the peer's end.
    int64_t Read(void* bytes, size_t size);
    int64_t Write(const void* bytes, size_t size);
    // What the last call that returned 0 waits for.
    TlsWait Waiting() const { return waiting_; }

private:
    explicit TlsStream(void* ssl) : ssl_(ssl) {}
    int64_t Settle(int result);

    void* ssl_;
    TlsWait waiting_ = TlsWait::None;
};

}  // namespace platform
