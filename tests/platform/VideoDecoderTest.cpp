/*
 * Runs the decoder program on small clips and checks what comes back over its socket, then checks
 * the message reader by itself on a plain socket pair. A playing test opens a clip, reads the
 * description, sends Start, and reads Started before any frames or sound. That order matters,
 * because later frames are measured against the description, both by Channel_Read and when a test
 * looks up a pixel. Picture checks look at one pixel pair in the middle of a frame, and times
 * count units of 100 nanoseconds.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/video/DecoderProcess.h"
#include "platform/video/MessageChannel.h"

namespace {

using namespace platform::video;

// Limit for every read made through Decoder::Next, so a decoder that hangs fails its test instead
// of blocking it.
constexpr int kAnswerWait = 5000;

struct Received {
    MessageHeader header{};
    std::vector<uint8_t> body;
};

// A decoder started on a file, closed (and reaped) when the test ends.
class Decoder {
public:
    explicit Decoder(const std::string& path, const std::string& program = VIDEO_DECODER_PATH) {
        int input = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The ASSERT macros return from the function and cannot be used in a constructor, so a
        // clip that does not open is only recorded here.
        EXPECT_GE(input, 0) << path;
        started = DecoderProcess_Start(program, input, 44100, 2, &process);
        close(input);
    }
    // Runs after a failed start too, so Finish has to accept a process whose socket is -1, as with
    // the missing program in RefusesWhatItCannotDecode.
    ~Decoder() { DecoderProcess_Finish(&process); }

    // The description goes along only once Describe has accepted one: a frame's right size depends
    // on it, being the FrameBody plus stride times height.
    ReadResult Next(Received* message) {
        return Channel_Read(process.socket, haveDescription ? &description : nullptr, &message->header,
                            &message->body, kAnswerWait);
    }

    // Has to be the first read after the start. Any other message, such as Failure, counts as no
    // description, and one that fails validation is not used for later reads.
    bool Describe() {
        Received message;
        if (Next(&message) != ReadResult::Message || message.header.type != MessageType::Description) return false;
        std::memcpy(&description, message.body.data(), sizeof description);
        haveDescription = Protocol_DescriptionValid(description);
        return haveDescription;
    }

    // A position of 6000000 is 0.6 seconds. A failed ASSERT leaves only this helper, so the
    // calling test still goes on to its next read.
    void Start(int64_t position) {
        StartBody start{position, 0};
        ASSERT_TRUE(Channel_Send(process.socket, MessageType::Start, &start, sizeof start));
    }

    // 0 after a successful start, otherwise an errno value such as ENOENT.
    int started = -1;
    DecoderProcess process;
    DescriptionBody description{};
    bool haveDescription = false;
};

std::string Fixture(const char* name) { return std::string(VIDEO_FIXTURE_DIR) + "/" + name; }

// The YUYV bytes of the picture's middle pixel pair.
const uint8_t* Middle(const Received& frame, const DescriptionBody& d) {
    // YUYV packs two pixels into four bytes, so a pixel takes two. In a 64 by 48 picture with
    // stride 128 the offset is 24 * 128 + 32 * 2 = 3136 past the FrameBody. Half the width must be
    // even, or the address falls inside a pair and bytes 1 and 3 trade U for V.
    return frame.body.data() + sizeof(FrameBody) + size_t(d.height / 2) * size_t(d.stride) + size_t(d.width / 2) * 2;
}

TEST(VideoDecoder, DescribesEachClip) {
    struct Case {
        const char* file;
        int32_t width, stride;
        uint32_t h264, hasSound;
        int64_t durationMs;
    };
    const Case cases[] = {
        {"tone.mp4", 64, 128, 0, 1, 1000},
        {"silent.mp4", 64, 128, 0, 0, 1000},
        // 1918 is rounded up to whole 16-pixel blocks.
        {"h264.mp4", 1920, 3840, 1, 0, 133},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Decoder decoder(Fixture(c.file));
        ASSERT_EQ(decoder.started, 0);
        ASSERT_TRUE(decoder.Describe());
        const DescriptionBody& d = decoder.description;
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.stride, c.stride);
        EXPECT_EQ(d.h264, c.h264);
        EXPECT_EQ(d.hasSound, c.hasSound);
        EXPECT_EQ(d.seekable, 1u);
        // Dividing by 10000 gives milliseconds: 10000000 becomes 1000, and 920 to 1080 passes for
        // a one-second clip.
        EXPECT_NEAR(double(d.duration) / 10000, double(c.durationMs), 80.0);
    }
}

TEST(VideoDecoder, PlaysRedThenBlueWithSoundToTheEnd) {
    Decoder decoder(Fixture("tone.mp4"));
    ASSERT_TRUE(decoder.Describe());
    decoder.Start(0);
    Received message;
    ASSERT_EQ(decoder.Next(&message), ReadResult::Message);
    ASSERT_EQ(message.header.type, MessageType::Started);
    int frames = 0, redFrames = 0, blueFrames = 0;
    size_t soundBytes = 0;
    // Sound and frames may interleave freely, so each is counted on its own. A late read or a
    // closed socket fails the ASSERT and leaves the loop, which otherwise ends only at Ended.
    for (;;) {
        ASSERT_EQ(decoder.Next(&message), ReadResult::Message);
        if (message.header.type == MessageType::Ended) break;
        if (message.header.type == MessageType::Sound) {
            // One stereo sample is two channels of two bytes, and a message must not split it.
            EXPECT_EQ((message.header.size - sizeof(SoundBody)) % 4, 0u);
            soundBytes += message.header.size - sizeof(SoundBody);
            continue;
        }
        ASSERT_EQ(message.header.type, MessageType::Frame);
        FrameBody body;
        std::memcpy(&body, message.body.data(), sizeof body);
        const uint8_t* yuyv = Middle(message, decoder.description);
        // Red has a high V (byte 3), blue a high U (byte 1).
        bool red = yuyv[3] > 200 && yuyv[1] < 128, blue = yuyv[1] > 200 && yuyv[3] < 160;
        // The picture changes colour at half a second. A frame of the wrong colour still raises
        // the total but neither colour count, so the sums below reveal it.
        if (body.time < 5000000) redFrames += red ? 1 : 0;
        if (body.time >= 5000000) blueFrames += blue ? 1 : 0;
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(redFrames, 15);
    EXPECT_GE(blueFrames, 14);
    // About a second of 44.1 kHz stereo in 16-bit samples.
    EXPECT_NEAR(double(soundBytes), 44100.0 * 4, 44100.0 * 4 * 0.1);
}

TEST(VideoDecoder, StartsAtASeekPositionAndAnswersPauseAndStop) {
    Decoder decoder(Fixture("silent.mp4"));
    ASSERT_TRUE(decoder.Describe());
    // 0.6 seconds lies in the blue half, so a decoder that ignored the position would show red
    // below. With no sound track, the message after Started has to be a frame.
    decoder.Start(6000000);
    Received message;
    ASSERT_EQ(decoder.Next(&message), ReadResult::Message);
    ASSERT_EQ(message.header.type, MessageType::Started);
    StartedBody started;
    std::memcpy(&started, message.body.data(), sizeof started);
    EXPECT_EQ(started.position, 6000000);
    ASSERT_EQ(decoder.Next(&message), ReadResult::Message);
    ASSERT_EQ(message.header.type, MessageType::Frame);
    FrameBody body;
    std::memcpy(&body, message.body.data(), sizeof body);
    EXPECT_GE(body.time, 6000000);
    EXPECT_GT(Middle(message, decoder.description)[1], 200);

    // Stop goes to a decoder that is already paused, so the order of the two commands is part of
    // the test.
    for (MessageType command : {MessageType::Pause, MessageType::Stop}) {
        ASSERT_TRUE(Channel_Send(decoder.process.socket, command, nullptr, 0));
        // Frames already on their way come first.
        do {
            ASSERT_EQ(decoder.Next(&message), ReadResult::Message);
        } while (message.header.type == MessageType::Frame || message.header.type == MessageType::Ended);
        EXPECT_EQ(message.header.type, command == MessageType::Pause ? MessageType::Paused : MessageType::Stopped);
    }
}

TEST(VideoDecoder, RefusesWhatItCannotDecode) {
    // mkstemp writes the name it picks over the X's, so this must be a writable array.
    char path[] = "/tmp/video_decoder_test_XXXXXX";
    int file = mkstemp(path);
    ASSERT_GE(file, 0);
    const char text[] = "concat:/etc/passwd|http://example.invalid/\n";
    ASSERT_EQ(write(file, text, sizeof text - 1), ssize_t(sizeof text - 1));
    close(file);
    {
        // The inner block ends the decoder before its input file is unlinked.
        Decoder decoder(path);
        Received message;
        ASSERT_EQ(decoder.Next(&message), ReadResult::Message);
        EXPECT_EQ(message.header.type, MessageType::Failure);
        // Failure is the last word: the decoder then closes its end rather than waiting for a
        // Start.
        EXPECT_EQ(decoder.Next(&message), ReadResult::Closed);
    }
    unlink(path);

    Decoder missing(Fixture("tone.mp4"), std::string(VIDEO_FIXTURE_DIR) + "/no_such_decoder");
    // The missing program is reported by the start itself, not later through a closed socket.
    EXPECT_EQ(missing.started, ENOENT);
    EXPECT_EQ(missing.process.socket, -1);
}

// Sizes a hostile or broken peer might send: each is refused before its body is read. A peer that
// stops within a message and stays makes the read late, never endless.
TEST(VideoChannel, ChecksEverySizeAgainstItsBound) {
    DescriptionBody d{64, 48, 128, 0, 1, 1, 10000000, 44100, 2};
    ASSERT_TRUE(Protocol_DescriptionValid(d));
    struct Case {
        const char* name;
        MessageType type;
        // The size the header claims, which may differ from the bytes that follow.
        uint32_t size;
        uint32_t headerSent;  // header bytes actually written
        uint32_t sent;        // body bytes actually written
        bool peerStays;       // the writer keeps its end open afterwards
        ReadResult expected;
    };
    // 128 * 48 = 6144 picture bytes after the FrameBody, matching the stride and height in d.
    const uint32_t frame = sizeof(FrameBody) + 128 * 48;
    const uint32_t header = sizeof(MessageHeader);
    const Case cases[] = {
        {"whole frame", MessageType::Frame, frame, header, frame, false, ReadResult::Message},
        {"frame of another size", MessageType::Frame, frame + 2, header, frame + 2, false, ReadResult::Invalid},
        {"frame cut short", MessageType::Frame, frame, header, 100, false, ReadResult::Invalid},
        {"frame cut short, peer stays", MessageType::Frame, frame, header, 100, true, ReadResult::Late},
        {"half a header, peer stays", MessageType::Frame, frame, header / 2, 0, true, ReadResult::Late},
        {"nothing, peer stays", MessageType::Frame, frame, 0, 0, true, ReadResult::Late},
        {"sound too large", MessageType::Sound, sizeof(SoundBody) + kMaxSoundBytes + 1, header, 0, false, ReadResult::Invalid},
        {"sound without its time", MessageType::Sound, 4, header, 4, false, ReadResult::Invalid},
        {"failure text too long", MessageType::Failure, kMaxFailureBytes + 1, header, 0, false, ReadResult::Invalid},
        {"paused with a body", MessageType::Paused, 4, header, 4, false, ReadResult::Invalid},
        {"unknown type", MessageType(99), 0, header, 0, false, ReadResult::Invalid},
    };
    // Every byte a case sends is written before the read: the limit only matters to a late peer.
    constexpr int kLimit = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        MessageHeader sentHeader{c.type, c.size};
        std::vector<uint8_t> body(c.sent);
        if (c.headerSent > 0) {
            // Writing and reading share this thread, so a case must fit in the socket's buffer;
            // the largest is a little over 6 KB.
            ASSERT_EQ(write(pair[1], &sentHeader, c.headerSent), ssize_t(c.headerSent));
        }
        if (c.sent > 0) {
            ASSERT_EQ(write(pair[1], body.data(), c.sent), ssize_t(c.sent));
        }
        // Closing before the read lets the reader see the end of the stream, which makes a short
        // frame Invalid. With the end still open the same bytes give Late.
        if (!c.peerStays) close(pair[1]);
        MessageHeader read{};
        std::vector<uint8_t> got;
        EXPECT_EQ(Channel_Read(pair[0], &d, &read, &got, kLimit), c.expected);
        if (c.peerStays) close(pair[1]);
        close(pair[0]);
    }
    DescriptionBody huge = d;
    huge.width = kMaxFrameSide + 2;
    // The stride is kept at two bytes a pixel, so that the width is what gets the description
    // refused.
    huge.stride = 2 * huge.width;
    EXPECT_FALSE(Protocol_DescriptionValid(huge));
}

}  // namespace
