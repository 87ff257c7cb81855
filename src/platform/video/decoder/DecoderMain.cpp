// The video decoder program: decodes one video file for the runner, which starts it with the file
// open as descriptor 3 and its end of a socket pair as descriptor 4, and the sound format as
// arguments (sample rate, channels). It reads the file only through that descriptor and opens no
// names, URLs or protocols; it exits when the socket closes, and with the runner.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/video/MessageChannel.h"
#include "platform/video/decoder/MediaDecoder.h"

namespace {

using namespace platform::video;

// Reads a whole decimal argument within [low, high]; false for anything else.
bool ParseBounded(const char* text, long low, long high, uint32_t* value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
    *value = uint32_t(parsed);
    return true;
}

void Fail(const std::string& text) {
    std::string cut = text.substr(0, kMaxFailureBytes);
    Channel_Send(kSocket, MessageType::Failure, cut.data(), uint32_t(cut.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // The runner may die without closing anything: the decoder goes with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_IGN);
    uint32_t rate = 0, channels = 0;
    if (argc != 3 || !ParseBounded(argv[1], 8000, 384000, &rate) ||
        !ParseBounded(argv[2], 1, long(kMaxChannels), &channels)) {
        Fail("usage: video_decoder <sample rate> <channels>");
        return 2;
    }
    MediaDecoder decoder(rate, channels);
    std::string error;
    if (!decoder.Open(&error)) {
        Fail(error);
        return 1;
    }
    const DescriptionBody description = decoder.Description();
    if (!Channel_Send(kSocket, MessageType::Description, &description, sizeof description)) return 0;
    decoder.Serve();
    return 0;
}
