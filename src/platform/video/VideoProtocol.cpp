/*
 * Holds the rules both ends apply to messages: which type numbers exist, how large a body may be,
 * and which descriptions are acceptable.
 */
#include "platform/video/VideoProtocol.h"

namespace platform::video {

bool Protocol_KnownType(MessageType type) {
    // The numbers between the two ranges are unassigned: 12, for example, is refused.
    return (type >= MessageType::Description && type <= MessageType::Ended) ||
           (type >= MessageType::Start && type <= MessageType::Stop);
}

uint64_t Protocol_MaxBodySize(MessageType type, const DescriptionBody* description) {
    switch (type) {
        case MessageType::Description: return sizeof(DescriptionBody);
        case MessageType::Failure: return kMaxFailureBytes;
        case MessageType::Frame:
            // Without a description the bound is 0, so a frame that carries any bytes is refused.
            // With stride 1280 and height 480 it is 8 + 614400 = 614408.
            if (description == nullptr) return 0;
            return sizeof(FrameBody) + uint64_t(description->stride) * uint64_t(description->height);
        case MessageType::Sound: return description == nullptr ? 0 : sizeof(SoundBody) + kMaxSoundBytes;
        case MessageType::Started: return sizeof(StartedBody);
        case MessageType::Start: return sizeof(StartBody);
        case MessageType::Paused:
        case MessageType::Stopped:
        case MessageType::Ended:
        case MessageType::Pause:
        case MessageType::Stop: return 0;
    }
    return 0;
}

bool Protocol_DescriptionValid(const DescriptionBody& d) {
    if (d.width <= 0 || d.height <= 0 || d.width > kMaxFrameSide || d.height > kMaxFrameSide) return false;
    // YUYV stores two pixels in four bytes, hence the even width and at least two bytes per pixel
    // in a row.
    if (d.width % 2 != 0 || d.stride < 2 * d.width || d.stride > 4 * kMaxFrameSide) return false;
    // Sides within their limits can still be too much together: 8192 rows of 16384 bytes make 128
    // MiB, twice the limit.
    if (uint64_t(d.stride) * uint64_t(d.height) > kMaxFrameBytes) return false;
    if (d.duration < 0) return false;
    if (d.hasSound != 0 && (d.sampleRate == 0 || d.sampleRate > 384000 || d.channels == 0 || d.channels > kMaxChannels))
        return false;
    return true;
}

}  // namespace platform::video
