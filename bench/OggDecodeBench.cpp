#include "audio/mixer/ALCDevice.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Sound.h"
#include "audio/ogg/OggChannel.h"
#include "audio/ogg/OggMemoryReader.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One second of a stereo 44.1 kHz tone, encoded by the build.
std::vector<uint8_t> ReadTone() {
    std::ifstream in(std::string(OGG_FIXTURE_DIR) + "/tone2.ogg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes the whole stream each iteration. "x_realtime" is the seconds of audio decoded per second
// of CPU time: how many times faster than playback the decoder runs on one core.
void DecodeWholeStream(benchmark::State& state) {
    const std::vector<uint8_t> bytes = ReadTone();
    std::vector<char> pcm(16384);
    int64_t frames = 0;
    for (auto _ : state) {
        OggMemoryReader reader{bytes.data(), bytes.size(), 0};
        OggVorbis_File stream;
        if (ov_open_callbacks(&reader, &stream, nullptr, 0, OggMemoryReader::kCallbacks) != 0) {
            state.SkipWithError("the fixture does not open");
            return;
        }
        int bitstream = 0;
        while (ov_read(&stream, pcm.data(), int(pcm.size()), &bitstream) > 0) {
        }
        frames += ov_pcm_total(&stream, -1);
        ov_clear(&stream);
    }
    state.counters["x_realtime"] = benchmark::Counter(double(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(DecodeWholeStream)->Unit(benchmark::kMillisecond);

// Four looping streams, each refilling one 16 KB buffer (4,096 stereo frames, 92.9 ms of audio) per
// iteration through the stream channel's fill: decoding, the loop wrap and the buffer hand-over.
// "period_percent" is the time they take over the audio time they produce, in percent: the share
// of each 16 ms stream-thread period that four concurrent streams use.
void FourStreamsShareOfAPeriod(benchmark::State& state) {
    const std::vector<uint8_t> bytes = ReadTone();
    ALCcontext* context = alcCreateContext(new ALCdevice_struct);
    alcMakeContextCurrent(context);
    cAudio_Sound sound;
    sound.compressed = true;
    sound.oggData = bytes.data();
    sound.oggSize = int32_t(bytes.size());
    constexpr int kStreams = 4;
    SOggChannel channels[kStreams];
    int32_t sources[kStreams] = {};
    int32_t spare[kStreams] = {};
    alGenSources(kStreams, sources);
    alGenBuffers(kStreams, spare);
    for (int i = 0; i < kStreams; ++i) {
        channels[i].Create(i, sources[i]);
        channels[i].sound = &sound;
        channels[i].loop = true;
        if (!channels[i].Open(nullptr)) {
            state.SkipWithError("the fixture does not open");
            return;
        }
        channels[i].Start(nullptr);
    }
    double audioSeconds = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < kStreams; ++i) {
            benchmark::DoNotOptimize(channels[i].Fill(nullptr, spare[i], true));
            channels[i].markers.pop_front();
        }
        audioSeconds += 4096.0 / 44100.0;
    }
    state.counters["period_percent"] =
        benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (SOggChannel& channel : channels) channel.Close(nullptr);
    alcMakeContextCurrent(nullptr);
    ALCdevice_struct* device = context->device;
    alcDestroyContext(context);
    delete device;
}
BENCHMARK(FourStreamsShareOfAPeriod)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
