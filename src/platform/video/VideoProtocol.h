#pragma once

#include <cstdint>

// The messages between the runner and its video decoder program, which run in two processes
// joined by a socket pair. Every message is a header followed by `size` bytes of body; the reader
// checks the size against the bound of its type before it reads a byte of the body. Both ends
// run on the same machine, so the fields are in its own byte order.

namespace platform::video {

enum class MessageType : uint32_t {
    // Decoder to runner.
    Description = 1,  // DescriptionBody: the streams of the opened file
    Failure = 2,      // a short text: the file could not be opened or decoded
    Frame = 3,        // FrameBody, then stride x height bytes of YUYV 4:2:2
    Sound = 4,        // SoundBody, then interleaved signed 16-bit samples
    Started = 5,      // StartedBody: a start command took effect
    Paused = 6,       // no body
    Stopped = 7,      // no body
    Ended = 8,        // no body: every frame and sample up to the end has been sent
    // Runner to decoder.
    Start = 16,  // StartBody
    Pause = 17,  // no body
    Stop = 18,   // no body
};

struct MessageHeader {
    MessageType type;
    uint32_t size;
};

struct DescriptionBody {
    int32_t width;         // the decoded width: the true width, rounded up to 16 for H.264
    int32_t height;
    int32_t stride;        // bytes per row of a frame
    uint32_t h264;         // 1 when the video stream is H.264
    uint32_t seekable;     // 1 when the input can seek
    uint32_t hasSound;     // 1 when a sound stream is decoded
    int64_t duration;      // in 100-nanosecond units, 0 when unknown
    uint32_t sampleRate;   // of the sound messages
    uint32_t channels;     // of the sound messages
};

struct FrameBody {
    int64_t time;  // presentation time in 100-nanosecond units
};

struct SoundBody {
    int64_t time;  // presentation time of the first sample in 100-nanosecond units
};

struct StartBody {
    int64_t position;    // in 100-nanosecond units
    uint32_t fromCurrent;  // 1: go on from where the decoder is, position unused
};

struct StartedBody {
    int64_t position;  // where the decoder goes on from, in 100-nanosecond units
};

// The largest picture either side accepts: a frame of a hostile file cannot claim more.
constexpr int32_t kMaxFrameSide = 8192;
constexpr uint64_t kMaxFrameBytes = 64ull << 20;
// Sound arrives in pieces of one decoded packet: far below this.
constexpr uint32_t kMaxSoundBytes = 1u << 20;
constexpr uint32_t kMaxFailureBytes = 512;
constexpr uint32_t kMaxChannels = 8;

// The descriptors the runner hands the decoder: the opened video file and its end of the socket.
constexpr int kInputFile = 3;
constexpr int kSocket = 4;

// Whether the type is one of the messages above.
bool Protocol_KnownType(MessageType type);

// The largest body a message of the type may carry.
uint64_t Protocol_MaxBodySize(MessageType type, const DescriptionBody* description);

// Whether the description's numbers are within the bounds above and consistent with each other.
bool Protocol_DescriptionValid(const DescriptionBody& description);

}  // namespace platform::video
