/*
 * Demuxes and decodes the input descriptor with FFmpeg and sends pictures and sound over the
 * socket in the formats the description and the constructor fix. Open must succeed before Serve,
 * whose single loop alternates between commands and decoding: DecodeStep reads a packet, Drain
 * takes the frames it yields, and SendFrame or SendSound converts and writes them. Writes block,
 * so a slow reader holds the decoding back. A failed write sets m_sendFailed, which ends the loop,
 * while m_position and m_skipUntil carry the playing position between seeks and frames.
 */
#include "platform/video/decoder/MediaDecoder.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/video/MessageChannel.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform::video {

namespace {

constexpr int kInputBufferSize = 64 * 1024;
// Containers whose demuxers read one file and never follow references to other files or URLs.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi";
constexpr AVRational kHundredNanoseconds{1, 10000000};

int ReadInput(void*, uint8_t* buffer, int size) {
    for (;;) {
        ssize_t got = read(kInputFile, buffer, size_t(size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return AVERROR(errno);
        // libavformat expects the end of the input as an error code, not as a count of zero.
        return got == 0 ? AVERROR_EOF : int(got);
    }
}

int64_t SeekInput(void*, int64_t offset, int whence) {
    // This request asks for the file's size and must not move the read position.
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return fstat(kInputFile, &status) == 0 ? int64_t(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is an FFmpeg flag that lseek does not know, so it is masked out.
    off_t at = lseek(kInputFile, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// A demuxer that asks for another file (a reference, a playlist entry) is refused it.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// For a pipe this is false; Open then installs no seek callback and the description reports the
// input as not seekable.
bool InputSeekable() {
    struct stat status {};
    return fstat(kInputFile, &status) == 0 && S_ISREG(status.st_mode) && lseek(kInputFile, 0, SEEK_CUR) >= 0;
}

// Black in YUYV: luma 16, both chroma 128.
void FillBlack(std::vector<uint8_t>* bytes) {
    for (size_t i = 0; i + 1 < bytes->size(); i += 2) {
        (*bytes)[i] = 16;
        (*bytes)[i + 1] = 128;
    }
}

}  // namespace

MediaDecoder::MediaDecoder(uint32_t sampleRate, uint32_t channels) : m_sampleRate(sampleRate), m_channels(channels) {}

MediaDecoder::~MediaDecoder() {
    sws_freeContext(m_scaler);
    swr_free(&m_resampler);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_sound);
    avformat_close_input(&m_format);
    // libavformat may have replaced the buffer allocated in Open, so the one freed is the one the
    // context holds now. Closing the format leaves custom input alone, which is why both are
    // released here, after it.
    if (m_io != nullptr) av_freep(&m_io->buffer);
    avio_context_free(&m_io);
}

// The context is stored through the pointer before anything can fail on it, so after a failure the
// destructor still frees it.
bool MediaDecoder::OpenStream(int index, AVCodecContext** context, std::string* error) {
    const AVCodecParameters* parameters = m_format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) {
        *error = "no decoder for the stream";
        return false;
    }
    *context = avcodec_alloc_context3(codec);
    if (*context == nullptr || avcodec_parameters_to_context(*context, parameters) < 0) {
        *error = "out of memory";
        return false;
    }
    (*context)->thread_count = 1;
    (*context)->max_pixels = int64_t(kMaxFrameSide) * kMaxFrameSide;
    if (avcodec_open2(*context, codec, nullptr) < 0) {
        *error = "the stream's decoder did not open";
        return false;
    }
    return true;
}

bool MediaDecoder::Open(std::string* error) {
    av_log_set_level(AV_LOG_QUIET);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kInputBufferSize));
    m_io = buffer == nullptr ? nullptr
                             : avio_alloc_context(buffer, kInputBufferSize, 0, nullptr, ReadInput, nullptr,
                                                  InputSeekable() ? SeekInput : nullptr);
    m_format = avformat_alloc_context();
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (m_io == nullptr || m_format == nullptr || m_packet == nullptr || m_frame == nullptr) {
        // Without an input context nothing owns the buffer yet; the other allocations are members
        // and are left to the destructor.
        if (m_io == nullptr) av_free(buffer);
        *error = "out of memory";
        return false;
    }
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_format->io_open = RefuseOpen;
    // The format context frees its option strings itself, so they must come from FFmpeg's
    // allocator. They are set before the open because probing already obeys them.
    m_format->format_whitelist = av_strdup(kFormats);
    m_format->protocol_whitelist = av_strdup("");
    if (avformat_open_input(&m_format, nullptr, nullptr, nullptr) < 0) {
        // A failed open frees the context.
        *error = "the file is not a video";
        return false;
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0) {
        *error = "the file's streams could not be read";
        return false;
    }
    m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_videoStream < 0) {
        *error = "the file has no video stream";
        return false;
    }
    const AVCodecParameters* video = m_format->streams[m_videoStream]->codecpar;
    // The widest picture let through is 8176, itself a multiple of 16, so the rounding below
    // cannot exceed 8192.
    if (video->width <= 0 || video->height <= 0 || video->width > kMaxFrameSide - 16 ||
        video->height > kMaxFrameSide) {
        *error = "the picture size is out of range";
        return false;
    }
    if (!OpenStream(m_videoStream, &m_video, error)) return false;
    // A sound stream belonging with the chosen video is preferred. Having none is no error:
    // m_sound stays null and the file plays silently.
    m_soundStream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoStream, nullptr, 0);
    if (m_soundStream >= 0) {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, int(m_channels));
        // Whatever the stream holds is converted to interleaved 16-bit samples at the rate and
        // channel count given to the constructor.
        if (!OpenStream(m_soundStream, &m_sound, error) ||
            swr_alloc_set_opts2(&m_resampler, &layout, AV_SAMPLE_FMT_S16, int(m_sampleRate), &m_sound->ch_layout,
                                m_sound->sample_fmt, m_sound->sample_rate, 0, nullptr) < 0 ||
            swr_init(m_resampler) < 0) {
            *error = "the sound stream could not be converted";
            return false;
        }
    }

    // The scaler fills only this width, while the description carries the padded one. An H.264
    // picture 854 wide is described as 864 with a stride of 1728; 853 in another codec becomes
    // 854.
    m_trueWidth = video->width;
    bool h264 = video->codec_id == AV_CODEC_ID_H264;
    // H.264 pictures are decoded in 16-pixel blocks; other widths only need whole pixel pairs.
    int32_t width = h264 ? (video->width + 15) / 16 * 16 : (video->width + 1) / 2 * 2;
    m_description.width = width;
    m_description.height = video->height;
    m_description.stride = 2 * width;
    m_description.h264 = h264 ? 1 : 0;
    m_description.seekable = (m_io->seekable & AVIO_SEEKABLE_NORMAL) ? 1 : 0;
    m_description.hasSound = m_sound != nullptr ? 1 : 0;
    // Microseconds become 100-nanosecond units: 2500000 gives 25000000.
    m_description.duration =
        m_format->duration == AV_NOPTS_VALUE || m_format->duration < 0
            ? 0
            : av_rescale_q(m_format->duration, AVRational{1, AV_TIME_BASE}, kHundredNanoseconds);
    m_description.sampleRate = m_sampleRate;
    m_description.channels = m_channels;
    // Also catches sides that pass singly but not together: 8000 x 8192 needs 131072000 bytes,
    // above the 67108864 allowed.
    if (!Protocol_DescriptionValid(m_description)) {
        *error = "the picture size is out of range";
        return false;
    }
    // Sized once and kept, since the reader accepts frames of exactly the described size only.
    m_frameBytes.resize(size_t(m_description.stride) * size_t(m_description.height));
    return true;
}

// Times count from the stream's own start. With a time base of 1/90000 and a start of 9000, stamp
// 189000 is two seconds, or 20000000. A frame without a stamp takes the current position.
int64_t MediaDecoder::FrameTime(const AVFrame* frame, int stream) const {
    int64_t stamp = frame->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE) return m_position;
    const AVStream* s = m_format->streams[stream];
    int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    return av_rescale_q(stamp - start, s->time_base, kHundredNanoseconds);
}

bool MediaDecoder::SendFrame(const AVFrame* frame) {
    int64_t time = FrameTime(frame, m_videoStream);
    // True means "carry on", not "sent": a frame before the seek target is dropped without moving
    // m_position.
    if (time < m_skipUntil) return true;
    m_position = time;
    // The context is reused while its parameters stay the same. If the picture size changes in
    // mid-stream, a new one scales to the size already described.
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format), m_trueWidth,
                                    m_description.height, AV_PIX_FMT_YUYV422, SWS_BILINEAR, nullptr, nullptr,
                                    nullptr);
    if (m_scaler == nullptr) return true;
    // Repainted for every picture, so the columns between the true and the padded width stay
    // black.
    FillBlack(&m_frameBytes);
    uint8_t* planes[4] = {m_frameBytes.data(), nullptr, nullptr, nullptr};
    int strides[4] = {m_description.stride, 0, 0, 0};
    sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    FrameBody body{time};
    if (!Channel_SendParts(kSocket, MessageType::Frame, &body, sizeof body, m_frameBytes.data(),
                           uint32_t(m_frameBytes.size())))
        m_sendFailed = true;
    return !m_sendFailed;
}

bool MediaDecoder::SendSound(const AVFrame* frame) {
    int64_t time = FrameTime(frame, m_soundStream);
    if (time < m_skipUntil) return true;
    // An upper limit that includes samples the resampler still holds, so the output buffer is
    // large enough before converting.
    int capacity = swr_get_out_samples(m_resampler, frame->nb_samples);
    const size_t frameSize = 2 * size_t(m_channels);
    if (capacity <= 0 || size_t(capacity) * frameSize > kMaxSoundBytes) return true;
    m_soundBytes.resize(size_t(capacity) * frameSize);
    uint8_t* out = m_soundBytes.data();
    int made = swr_convert(m_resampler, &out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                           frame->nb_samples);
    if (made <= 0) return true;
    SoundBody body{time};
    // Only the samples really made are sent: 1024 in stereo are 4096 bytes, however large the
    // capacity was.
    if (!Channel_SendParts(kSocket, MessageType::Sound, &body, sizeof body, m_soundBytes.data(),
                           uint32_t(size_t(made) * frameSize)))
        m_sendFailed = true;
    return !m_sendFailed;
}

// One packet may yield no frame or several, so frames are taken until the decoder has none left.
// False means only that a send failed.
bool MediaDecoder::Drain(AVCodecContext* context, bool video) {
    for (;;) {
        int result = avcodec_receive_frame(context, m_frame);
        if (result < 0) return true;  // needs more input, or drained
        bool sent = video ? SendFrame(m_frame) : SendSound(m_frame);
        av_frame_unref(m_frame);
        if (!sent) return false;
    }
}

bool MediaDecoder::DecodeStep() {
    int result = av_read_frame(m_format, m_packet);
    if (result < 0) {
        // The end (or an unreadable rest): what the decoders still hold is sent first.
        avcodec_send_packet(m_video, nullptr);
        // The null packet switches the decoder to draining. It takes no further packets until
        // SeekTo flushes it.
        Drain(m_video, true);
        if (m_sound != nullptr) {
            avcodec_send_packet(m_sound, nullptr);
            Drain(m_sound, false);
        }
        return false;
    }
    AVCodecContext* context = m_packet->stream_index == m_videoStream ? m_video
                              : m_packet->stream_index == m_soundStream ? m_sound
                                                                         : nullptr;
    // A packet the decoder refuses is skipped and playing goes on. A failed send is not reported
    // here; Serve sees it in m_sendFailed.
    if (context != nullptr && avcodec_send_packet(context, m_packet) >= 0) Drain(context, context == m_video);
    av_packet_unref(m_packet);
    return true;
}

void MediaDecoder::SeekTo(int64_t position) {
    int64_t target = av_rescale_q(position, kHundredNanoseconds, AVRational{1, AV_TIME_BASE});
    // Positions count from zero but the container's clock may not, so its start is added before
    // seeking.
    if (m_format->start_time != AV_NOPTS_VALUE) target += m_format->start_time;
    // Lands on a key frame at or before the target, because decoding cannot begin between two.
    av_seek_frame(m_format, -1, target, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(m_video);
    if (m_sound != nullptr) {
        avcodec_flush_buffers(m_sound);
        // Initialising again discards samples kept from the old place, which would otherwise sound
        // after the seek.
        swr_init(m_resampler);
    }
    // With a key frame at 4 s and a target of 5 s, the second between is decoded but not sent.
    m_skipUntil = position;
    m_position = position;
    m_ended = false;
}

// False means the answer could not be sent; keepGoing turns false when the socket closes or
// something other than a command arrives. Serve leaves on either.
bool MediaDecoder::HandleCommand(bool* keepGoing) {
    MessageHeader header{};
    std::vector<uint8_t> body;
    // The runner is this program's parent: its commands are read without a time limit.
    if (Channel_Read(kSocket, nullptr, &header, &body, -1) != ReadResult::Message) {
        *keepGoing = false;
        return true;
    }
    switch (header.type) {
        case MessageType::Start: {
            StartBody start{};
            // Channel_Read accepts a Start only with exactly this body size, so the copy stays
            // within the body.
            std::memcpy(&start, body.data(), sizeof start);
            // Going on from the current place leaves m_ended alone: after the end, only a seek
            // makes frames flow again.
            if (start.fromCurrent == 0) SeekTo(start.position < 0 ? 0 : start.position);
            m_playing = true;
            StartedBody started{m_position};
            return Channel_Send(kSocket, MessageType::Started, &started, sizeof started);
        }
        case MessageType::Pause:
            m_playing = false;
            return Channel_Send(kSocket, MessageType::Paused, nullptr, 0);
        case MessageType::Stop:
            // Same effect as Pause apart from the answer: the position is kept, so a later Start
            // can go on from it.
            m_playing = false;
            return Channel_Send(kSocket, MessageType::Stopped, nullptr, 0);
        default: *keepGoing = false; return true;
    }
}

void MediaDecoder::Serve() {
    for (;;) {
        bool busy = m_playing && !m_ended;
        pollfd entry{kSocket, POLLIN, 0};
        // While playing, poll only looks and returns, so a command waits for one decoding step at
        // most plus its sends; when idle it sleeps until a command comes.
        int ready = poll(&entry, 1, busy ? 0 : -1);
        if (ready < 0 && errno != EINTR) return;
        if (ready > 0) {
            bool keepGoing = true;
            if (!HandleCommand(&keepGoing) || !keepGoing) return;
            continue;
        }
        // Reached while idle only when a signal interrupted the poll.
        if (!busy) continue;
        if (!DecodeStep()) {
            // The loop goes on after the end, now idle, so that a Start with a new position can
            // play again.
            m_ended = true;
            if (!m_sendFailed && !Channel_Send(kSocket, MessageType::Ended, nullptr, 0)) return;
        }
        if (m_sendFailed) return;
    }
}

}  // namespace platform::video
