#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/VideoProtocol.h"

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace platform::video {

// One opened video file: its demuxer over the input descriptor, the decoders of its best video
// stream and best sound stream, and the conversions to the runner's frame and sound formats.
class MediaDecoder {
public:
    MediaDecoder(uint32_t sampleRate, uint32_t channels);
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // Opens the input; the error text says why it could not.
    bool Open(std::string* error);
    DescriptionBody Description() const { return m_description; }

    // Answers the runner's commands and sends frames and sound while playing, until the socket
    // closes or the runner stops reading.
    void Serve();

private:
    bool OpenStream(int index, AVCodecContext** context, std::string* error);
    bool HandleCommand(bool* keepGoing);
    // Decodes one packet and sends what it gives; false at the end of the input.
    bool DecodeStep();
    bool Drain(AVCodecContext* context, bool video);
    bool SendFrame(const AVFrame* frame);
    bool SendSound(const AVFrame* frame);
    void SeekTo(int64_t position);
    int64_t FrameTime(const AVFrame* frame, int stream) const;

    uint32_t m_sampleRate;
    uint32_t m_channels;
    DescriptionBody m_description{};
    int32_t m_trueWidth = 0;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_sound = nullptr;
    int m_videoStream = -1;
    int m_soundStream = -1;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    std::vector<uint8_t> m_frameBytes;
    std::vector<uint8_t> m_soundBytes;
    bool m_playing = false;
    bool m_ended = false;
    bool m_sendFailed = false;
    // After a seek, frames and sound before this time are decoded and dropped.
    int64_t m_skipUntil = 0;
    int64_t m_position = 0;
};

}  // namespace platform::video
