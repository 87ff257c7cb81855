#include "platform/video/MessageChannel.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::video {

namespace {

// MSG_NOSIGNAL: a peer that has gone ends the write with an error, not with SIGPIPE.
bool SendAll(int socket, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += sent;
        size -= size_t(sent);
    }
    return true;
}

// The moment a read must be done by; none for a read without a limit.
class Deadline {
public:
    explicit Deadline(int milliseconds)
        : limited_(milliseconds >= 0), at_(Clock::now() + std::chrono::milliseconds(milliseconds)) {}
    // Milliseconds left for poll: -1 without a limit, 0 once passed (rounded up, so that a wait
    // never ends just before the moment and spins).
    int Left() const {
        if (!limited_) return -1;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now()).count();
        return left > 0 ? int(left) : 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool limited_;
    Clock::time_point at_;
};

// Answers the bytes read: fewer than asked at the end of the stream, on an error, or when the
// deadline passed first (*late).
size_t ReadAll(int socket, void* data, size_t size, const Deadline& deadline, bool* late) {
    auto* bytes = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        pollfd entry{socket, POLLIN, 0};
        int ready = poll(&entry, 1, deadline.Left());
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) {
            *late = true;
            break;
        }
        ssize_t got = read(socket, bytes + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (got == 0) break;
        done += size_t(got);
    }
    return done;
}

}  // namespace

bool Channel_SendParts(int socket, MessageType type, const void* head, uint32_t headSize, const void* tail,
                       uint32_t tailSize) {
    MessageHeader header{type, headSize + tailSize};
    return SendAll(socket, &header, sizeof header) && SendAll(socket, head, headSize) &&
           SendAll(socket, tail, tailSize);
}

bool Channel_Send(int socket, MessageType type, const void* body, uint32_t size) {
    return Channel_SendParts(socket, type, body, size, nullptr, 0);
}

ReadResult Channel_Read(int socket, const DescriptionBody* description, MessageHeader* header,
                        std::vector<uint8_t>* body, int milliseconds) {
    const Deadline deadline(milliseconds);
    bool late = false;
    size_t got = ReadAll(socket, header, sizeof *header, deadline, &late);
    if (late) return ReadResult::Late;
    if (got == 0) return ReadResult::Closed;
    if (got != sizeof *header) return ReadResult::Invalid;
    if (!Protocol_KnownType(header->type)) return ReadResult::Invalid;
    uint64_t bound = Protocol_MaxBodySize(header->type, description);
    bool fixedSize = header->type != MessageType::Failure && header->type != MessageType::Sound;
    if (header->size > bound || (fixedSize && header->size != bound)) return ReadResult::Invalid;
    if (header->type == MessageType::Sound && header->size < sizeof(SoundBody)) return ReadResult::Invalid;
    body->resize(header->size);
    got = ReadAll(socket, body->data(), header->size, deadline, &late);
    if (late) return ReadResult::Late;
    return got == header->size ? ReadResult::Message : ReadResult::Invalid;
}

}  // namespace platform::video
