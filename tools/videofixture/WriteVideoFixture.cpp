// Encodes the video clips of the tests and the game's intro at build time:
//   write_video_fixture <kind> <output>
// Kinds: "tone" (64 x 48 MPEG-4 at 30 fps for one second, red then blue, a 440 Hz tone in AAC),
// "silent" (the same picture, no sound), "h264" (1918 x 16 H.264, a few grey frames), "intro"
// (the game's intro: a few seconds of a colour sweep and a falling tone).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Colour {
    int r, g, b;
};

struct Clip {
    const char* kind;
    const char* videoCodec;
    int width, height, fps, frames;
    bool sound;
    // The picture's colour and the tone's frequency at a time in seconds.
    Colour (*colour)(double seconds);
    double (*frequency)(double seconds);
};

Colour RedThenBlue(double t) { return t < 0.5 ? Colour{255, 0, 0} : Colour{0, 0, 255}; }
Colour Grey(double) { return Colour{128, 128, 128}; }
Colour Sweep(double t) {
    double phase = t / 3.0;
    return Colour{int(255 * (1 - phase)), int(160 * phase), int(96 + 159 * phase)};
}
double Steady(double) { return 440.0; }
double Falling(double t) { return 660.0 - 80.0 * t; }

const Clip kClips[] = {
    {"tone", "mpeg4", 64, 48, 30, 30, true, RedThenBlue, Steady},
    {"silent", "mpeg4", 64, 48, 30, 30, false, RedThenBlue, Steady},
    {"h264", "libx264", 1918, 16, 30, 4, false, Grey, Steady},
    {"intro", "mpeg4", 320, 240, 30, 90, true, Sweep, Falling},
};

// Limited-range BT.601, the conversion the decoders assume for these codecs.
void FillPicture(AVFrame* frame, Colour c) {
    int y = 16 + (66 * c.r + 129 * c.g + 25 * c.b + 128) / 256;
    int u = 128 + (-38 * c.r - 74 * c.g + 112 * c.b + 128) / 256;
    int v = 128 + (112 * c.r - 94 * c.g - 18 * c.b + 128) / 256;
    for (int row = 0; row < frame->height; ++row) std::memset(frame->data[0] + row * frame->linesize[0], y, size_t(frame->width));
    for (int row = 0; row < frame->height / 2; ++row) {
        std::memset(frame->data[1] + row * frame->linesize[1], u, size_t(frame->width / 2));
        std::memset(frame->data[2] + row * frame->linesize[2], v, size_t(frame->width / 2));
    }
}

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
    video->bit_rate = 400000;
    if (avcodec_open2(video, videoCodec, nullptr) < 0) return Fail("the video encoder did not open");
    avcodec_parameters_from_context(videoStream->codecpar, video);
    videoStream->time_base = video->time_base;

    AVCodecContext* sound = nullptr;
    AVStream* soundStream = nullptr;
    if (clip.sound) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (aac == nullptr) return Fail("no AAC encoder");
        sound = OpenEncoder(output, aac, &soundStream);
        if (sound == nullptr) return Fail("out of memory");
        sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = 44100;
        sound->bit_rate = 96000;
        av_channel_layout_default(&sound->ch_layout, 1);
        sound->time_base = AVRational{1, 44100};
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
        FillPicture(picture, clip.colour(double(i) / clip.fps));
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
            for (int i = 0; i < sound->frame_size; ++i) {
                double t = double(at + i) / sound->sample_rate;
                data[i] = at + i < total ? float(0.5 * std::sin(phase)) : 0.0f;
                phase += 2 * M_PI * clip.frequency(t) / sound->sample_rate;
            }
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
