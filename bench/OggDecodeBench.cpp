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

}  // namespace

BENCHMARK_MAIN();
