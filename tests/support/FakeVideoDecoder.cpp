// A video decoder that misbehaves as FAKE_VIDEO_DECODER_MODE says, for the tests of the runner's
// side of the decoder link. It is started as the real one is (the file as descriptor 3, its end of
// the socket as descriptor 4) and never decodes anything. "Stays" below means it then keeps its
// socket open and sleeps until it is killed.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

#include "platform/video/VideoProtocol.h"

namespace {

using namespace platform::video;

void Write(const void* bytes, size_t size) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        ssize_t sent = write(kSocket, at, size);
        if (sent <= 0) _exit(0);
        at += sent;
        size -= size_t(sent);
    }
}

void Send(MessageType type, const void* body, uint32_t size) {
    const MessageHeader header{type, size};
    Write(&header, sizeof header);
    Write(body, size);
}

[[noreturn]] void Stay() {
    for (;;) pause();
}

// A small silent picture of 64 x 48 that can seek.
void Describe() {
    const DescriptionBody description{64, 48, 128, 0, 1, 0, 10000000, 44100, 2};
    Send(MessageType::Description, &description, sizeof description);
}

// Reads the runner's first command (the start) and answers that it took effect.
void AnswerStart() {
    MessageHeader header{};
    if (read(kSocket, &header, sizeof header) != ssize_t(sizeof header) || header.size > 64) _exit(0);
    std::vector<uint8_t> body(header.size);
    if (header.size > 0 && read(kSocket, body.data(), body.size()) != ssize_t(body.size())) _exit(0);
    const StartedBody started{0};
    Send(MessageType::Started, &started, sizeof started);
}

}  // namespace

int main() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_IGN);
    const char* named = std::getenv("FAKE_VIDEO_DECODER_MODE");
    const std::string mode = named != nullptr ? named : "";
    if (mode == "exits") return 0;
    if (mode == "silent") Stay();
    if (mode == "cut-description") {
        const MessageHeader header{MessageType::Description, sizeof(DescriptionBody)};
        Write(&header, sizeof header);
        Write(&header, 4);
        Stay();
    }
    if (mode == "oversized-description") {
        const MessageHeader header{MessageType::Description, 0xFFFFFFF0u};
        Write(&header, sizeof header);
        Stay();
    }
    if (mode == "garbage") {
        const std::vector<uint8_t> bytes(256, 0xA7);
        Write(bytes.data(), bytes.size());
        Stay();
    }
    Describe();
    if (mode == "never-answers") Stay();
    AnswerStart();
    if (mode == "stalls-playing") Stay();
    if (mode == "exits-playing") return 0;
    if (mode == "cut-frame") {
        const MessageHeader header{MessageType::Frame, uint32_t(sizeof(FrameBody) + 128 * 48)};
        Write(&header, sizeof header);
        const std::vector<uint8_t> part(1000, 0x80);
        Write(part.data(), part.size());
        Stay();
    }
    if (mode == "oversized-frame") {
        const MessageHeader header{MessageType::Frame, 0x7FFFFFFFu};
        Write(&header, sizeof header);
        Stay();
    }
    return 2;
}
