// Encodes the video clips of the tests and the game's intro at build time:
//   write_video_fixture <kind> <output>
// Kinds: "tone" (64 x 48 MPEG-4 at 30 fps for one second, red then blue, a 440 Hz tone in AAC),
// "silent" (the same picture, no sound), "h264" (1918 x 16 H.264, a few grey frames), "intro"
// (the game's intro: the publisher's animated logo at 1920 x 1080 with its sting, IntroLogo.cpp).
#include "IntroLogo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Colour {
    int r, g, b;
};

struct Clip {
    const char* kind;
    const char* videoCodec;
    int width, height, fps, frames;
    int64_t bitRate;
    // Paints the picture of a time in seconds into the frame.
    void (*paint)(AVFrame* frame, double seconds);
    // The sound at a time in seconds, within -1..1, with a phase that it may carry from one sample
    // to the next (it starts at 0); none for a silent clip.
    float (*sound)(double seconds, double* phase);
};

// Limited-range BT.601, the conversion the decoders assume for these codecs.
struct Yuv {
    uint8_t y, u, v;
};
Yuv ToYuv(Colour c) {
    return {uint8_t(16 + (66 * c.r + 129 * c.g + 25 * c.b + 128) / 256),
            uint8_t(128 + (-38 * c.r - 74 * c.g + 112 * c.b + 128) / 256),
            uint8_t(128 + (112 * c.r - 94 * c.g - 18 * c.b + 128) / 256)};
}

void FillPicture(AVFrame* frame, Colour c) {
    const Yuv p = ToYuv(c);
    for (int row = 0; row < frame->height; ++row) std::memset(frame->data[0] + row * frame->linesize[0], p.y, size_t(frame->width));
    for (int row = 0; row < frame->height / 2; ++row) {
        std::memset(frame->data[1] + row * frame->linesize[1], p.u, size_t(frame->width / 2));
        std::memset(frame->data[2] + row * frame->linesize[2], p.v, size_t(frame->width / 2));
    }
}

void RedThenBlue(AVFrame* frame, double t) { FillPicture(frame, t < 0.5 ? Colour{255, 0, 0} : Colour{0, 0, 255}); }
void Grey(AVFrame* frame, double) { FillPicture(frame, Colour{128, 128, 128}); }
constexpr int kSampleRate = 44100;
// The tone advances its phase sample by sample, as the tests' fixtures have always been made.
float Steady(double, double* phase) {
    const float sample = float(0.5 * std::sin(*phase));
    *phase += 2 * M_PI * 440.0 / kSampleRate;
    return sample;
}

// The logo's art, each art pixel a square of kArtScale pixels: a whole number of the codec's 8 x 8
// luma blocks, so that each block holds one flat colour and the clip stays small and sharp.
void IntroPicture(AVFrame* frame, double t) {
    static_assert(videofixture::kArtScale % 2 == 0, "an art pixel covers whole chroma samples");
    std::vector<videofixture::Rgb> art;
    videofixture::IntroLogo_Paint(t, &art);
    constexpr int kHalf = videofixture::kArtScale / 2;
    for (int ay = 0; ay < videofixture::kArtHeight; ++ay) {
        for (int ax = 0; ax < videofixture::kArtWidth; ++ax) {
            const videofixture::Rgb& rgb = art[size_t(ay) * videofixture::kArtWidth + ax];
            const Yuv p = ToYuv(Colour{rgb.r, rgb.g, rgb.b});
            for (int row = 0; row < videofixture::kArtScale; ++row)
                std::memset(frame->data[0] + (ay * videofixture::kArtScale + row) * frame->linesize[0] + ax * videofixture::kArtScale,
                            p.y, videofixture::kArtScale);
            for (int row = 0; row < kHalf; ++row) {
                std::memset(frame->data[1] + (ay * kHalf + row) * frame->linesize[1] + ax * kHalf, p.u, kHalf);
                std::memset(frame->data[2] + (ay * kHalf + row) * frame->linesize[2] + ax * kHalf, p.v, kHalf);
            }
        }
    }
}
float IntroSound(double t, double*) { return videofixture::IntroLogo_Sting(t); }

constexpr int kIntroFps = 30;
const Clip kClips[] = {
    {"tone", "mpeg4", 64, 48, 30, 30, 400000, RedThenBlue, Steady},
    {"silent", "mpeg4", 64, 48, 30, 30, 400000, RedThenBlue, nullptr},
    {"h264", "libx264", 1918, 16, 30, 4, 400000, Grey, nullptr},
    {"intro", "mpeg4", videofixture::kArtWidth * videofixture::kArtScale, videofixture::kArtHeight * videofixture::kArtScale,
     kIntroFps, int(videofixture::kIntroSeconds * kIntroFps), 2000000, IntroPicture, IntroSound},
};

bool Fail(const char* what) {
    std::fprintf(stderr, "write_video_fixture: %s\n", what);
    return false;
}

// Sends one frame (or the end, for null) to the encoder and writes every packet it gives.
bool Encode(AVFormatContext* output, AVCodecContext* encoder, AVStream* stream, const AVFrame* frame) {
    if (avcodec_send_frame(encoder, frame) < 0) return Fail("an encoder refused a frame");
    AVPacket* packet = av_packet_alloc();
    bool ok = packet != nullptr;
    while (ok) {
        int result = avcodec_receive_packet(encoder, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
        if (result < 0) {
            ok = Fail("encoding failed");
            break;
        }
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(output, packet) < 0) ok = Fail("writing failed");
    }
    av_packet_free(&packet);
    return ok;
}

AVCodecContext* OpenEncoder(AVFormatContext* output, const AVCodec* codec, AVStream** stream) {
    *stream = avformat_new_stream(output, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    if (*stream == nullptr || encoder == nullptr) return nullptr;
    if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return encoder;
}

bool Write(const Clip& clip, const char* path) {
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "mp4", path) < 0) return Fail("no mp4 muxer");
    const AVCodec* videoCodec = avcodec_find_encoder_by_name(clip.videoCodec);
    if (videoCodec == nullptr) return Fail("no video encoder");
    AVStream* videoStream = nullptr;
    AVCodecContext* video = OpenEncoder(output, videoCodec, &videoStream);
    if (video == nullptr) return Fail("out of memory");
    video->width = clip.width;
    video->height = clip.height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational{1, clip.fps};
    video->framerate = AVRational{clip.fps, 1};
    video->gop_size = 10;
    video->bit_rate = clip.bitRate;
    if (avcodec_open2(video, videoCodec, nullptr) < 0) return Fail("the video encoder did not open");
    avcodec_parameters_from_context(videoStream->codecpar, video);
    videoStream->time_base = video->time_base;

    AVCodecContext* sound = nullptr;
    AVStream* soundStream = nullptr;
    if (clip.sound != nullptr) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (aac == nullptr) return Fail("no AAC encoder");
        sound = OpenEncoder(output, aac, &soundStream);
        if (sound == nullptr) return Fail("out of memory");
        sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = kSampleRate;
        sound->bit_rate = 96000;
        av_channel_layout_default(&sound->ch_layout, 1);
        sound->time_base = AVRational{1, kSampleRate};
        if (avcodec_open2(sound, aac, nullptr) < 0) return Fail("the AAC encoder did not open");
        avcodec_parameters_from_context(soundStream->codecpar, sound);
        soundStream->time_base = sound->time_base;
    }
    if (avio_open(&output->pb, path, AVIO_FLAG_WRITE) < 0) return Fail("cannot write the output");
    if (avformat_write_header(output, nullptr) < 0) return Fail("cannot write the header");

    AVFrame* picture = av_frame_alloc();
    picture->format = video->pix_fmt;
    picture->width = clip.width;
    picture->height = clip.height;
    if (av_frame_get_buffer(picture, 0) < 0) return Fail("out of memory");
    bool ok = true;
    for (int i = 0; ok && i < clip.frames; ++i) {
        if (av_frame_make_writable(picture) < 0) return Fail("out of memory");
        clip.paint(picture, double(i) / clip.fps);
        picture->pts = i;
        ok = Encode(output, video, videoStream, picture);
    }
    ok = ok && Encode(output, video, videoStream, nullptr);

    if (ok && sound != nullptr) {
        AVFrame* samples = av_frame_alloc();
        samples->format = sound->sample_fmt;
        samples->nb_samples = sound->frame_size;
        samples->sample_rate = sound->sample_rate;
        av_channel_layout_copy(&samples->ch_layout, &sound->ch_layout);
        if (av_frame_get_buffer(samples, 0) < 0) return Fail("out of memory");
        const long total = long(sound->sample_rate) * clip.frames / clip.fps;
        double phase = 0;
        for (long at = 0; ok && at < total; at += sound->frame_size) {
            if (av_frame_make_writable(samples) < 0) return Fail("out of memory");
            auto* data = reinterpret_cast<float*>(samples->data[0]);
            for (int i = 0; i < sound->frame_size; ++i)
                data[i] = at + i < total ? clip.sound(double(at + i) / sound->sample_rate, &phase) : 0.0f;
            samples->pts = at;
            ok = Encode(output, sound, soundStream, samples);
        }
        ok = ok && Encode(output, sound, soundStream, nullptr);
        av_frame_free(&samples);
    }
    ok = ok && av_write_trailer(output) == 0;
    av_frame_free(&picture);
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        for (const Clip& clip : kClips)
            if (std::strcmp(clip.kind, argv[1]) == 0) return Write(clip, argv[2]) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s <tone|silent|h264|intro> <output>\n", argv[0]);
    return 2;
}
