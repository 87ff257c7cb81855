// Decoding a 1024 x 1024 image in the engine's own format against the same image as PNG through
// libpng, and fetching a ready texture against a plain array read, each pair in the same run.
#include "graphics/images/PngImage.h"
#include "graphics/images/QoiImage.h"
#include "graphics/textures/TextureTable.h"
#include "graphics/device/DeviceTexture.h"
#include "platform/images/PngEncoder.h"
#include "runtime/memory/MemoryManager.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// One picture, built on first use, feeds both decode benchmarks: each encodes it before its timed
// loop, then decodes those bytes on every pass and compares the result with the source pixels. The
// fetch pair instead steps through 64 texture slots and 64 array elements with the same index
// arithmetic. The reporter in main pairs the four results by benchmark name.
constexpr int kSide = 1024;

// A picture with what textures hold: flat areas, gradients, hard edges and a noisy patch.
std::vector<uint32_t> MakePicture() {
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    // The fixed seed makes the noise, and so both encoded sizes, the same on every run.
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Each later test overwrites the earlier ones, so the order decides which area shows
            // where they overlap.
            uint32_t r = 40, g = 90, b = 160, a = 255;
            if (y < kSide / 3) r = uint32_t(x / 4), g = uint32_t(y / 2), b = 200;
            if ((x / 64 + y / 64) % 5 == 0) r = 250, g = 220, b = 30;
            if (std::hypot(x - 700.0, y - 600.0) < 180) a = 0, r = g = b = 0;
            if (x > 100 && x < 400 && y > 500 && y < 800) {
                seed = seed * 1664525u + 1013904223u;
                r = seed >> 24, g = (seed >> 16) & 0xFF, b = (seed >> 8) & 0xFF;
            }
            // Red sits in the lowest byte, so on a little-endian machine the words lie in memory
            // as R, G, B, A, the order the decoded bytes are compared in.
            pixels[size_t(y) * kSide + size_t(x)] = r | g << 8 | b << 16 | a << 24;
        }
    }
    return pixels;
}

// Encodes with the format's ops: runs, the colour index, one-byte differences and masked colours.
std::vector<uint8_t> EncodeQoi(const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> out = {0x66, 0x69, 0x6F, 0x71, kSide & 0xFF, kSide >> 8, kSide & 0xFF, kSide >> 8, 0, 0, 0, 0};
    // The first pixel is coded against opaque black and an index of zeros, so a decoder has to
    // start from the same state.
    uint32_t index[64] = {}, previous = 0xFF000000u;
    size_t run = 0;
    auto flush = [&] {
        while (run > 0) {
            // 8224 is the longest run two bytes can hold: 33 plus the 13-bit maximum of 8191. A
            // run of 10000 goes out as 8224 and then 1776.
            const size_t n = run > 8224 ? 8224 : run;
            if (n <= 32) {
                out.push_back(uint8_t(0x40 | (n - 1)));
            } else {
                // A run of 1024 stores 991, or 0x3DF, as the bytes 0x63 0xDF.
                out.push_back(uint8_t(0x60 | ((n - 33) >> 8)));
                out.push_back(uint8_t((n - 33) & 0xFF));
            }
            run -= n;
        }
    };
    for (uint32_t p : pixels) {
        if (p == previous) {
            ++run;
            continue;
        }
        // The pending run has to be written before this pixel's own op, or the pixels would decode
        // out of order.
        flush();
        const uint8_t c[4] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
        const uint8_t o[4] = {uint8_t(previous), uint8_t(previous >> 8), uint8_t(previous >> 16), uint8_t(previous >> 24)};
        // The slot fits in six bits, leaving the op's top two bits clear. The colour 250, 220, 30,
        // 255 falls in slot 7.
        const int slot = (c[0] ^ c[1] ^ c[2] ^ c[3]) & 63;
        // The cast wraps the difference to a signed byte, so a step from 255 to 0 counts as +1.
        const int dr = int8_t(c[0] - o[0]), dg = int8_t(c[1] - o[1]), db = int8_t(c[2] - o[2]);
        if (index[slot] == p) {
            out.push_back(uint8_t(slot));
        } else if (c[3] == o[3] && dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
            // Each difference keeps its low two bits, so -1 is stored as 3. Red up by one with
            // green and blue unchanged gives 0x90. Alpha has no bits here, hence the test that it
            // is unchanged.
            out.push_back(uint8_t(0x80 | (dr & 3) << 4 | (dg & 3) << 2 | (db & 3)));
            index[slot] = p;
        } else {
            uint8_t tag = 0xF0;
            // Red is bit 8, green 4, blue 2 and alpha 1; a change of red and alpha gives 0xF9
            // followed by those two bytes.
            for (int i = 0; i < 4; ++i)
                if (c[i] != o[i]) tag |= uint8_t(8 >> i);
            out.push_back(tag);
            for (int i = 0; i < 4; ++i)
                if (c[i] != o[i]) out.push_back(c[i]);
            index[slot] = p;
        }
        previous = p;
    }
    // The picture ends inside a flat square, so its last pixels are still a pending run here.
    flush();
    return out;
}

std::vector<uint8_t> EncodePng(const std::vector<uint32_t>& pixels) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
    return platform::Png_EncodeRgbaToMemory(std::vector<uint8_t>(bytes, bytes + pixels.size() * 4), kSide, kSide,
                                            platform::PngSettings::Default);
}

const std::vector<uint32_t>& Picture() {
    static const std::vector<uint32_t> picture = MakePicture();
    return picture;
}

void BM_DecodeQoi(benchmark::State& state) {
    const std::vector<uint8_t> bytes = EncodeQoi(Picture());
    for (auto _ : state) {
        int32_t width = 0, height = 0;
        uint8_t* pixels = QOI_Decode(bytes.data(), uint32_t(bytes.size()), &width, &height, false);
        // The comparison runs inside the timed loop, as it does for PNG, so both times include it.
        if (!pixels || std::memcmp(pixels, Picture().data(), size_t(kSide) * kSide * 4) != 0) state.SkipWithError("wrong pixels");
        MemoryManager_Free(pixels);
    }
    state.counters["bytes"] = double(bytes.size());
}

void BM_DecodePng(benchmark::State& state) {
    const std::vector<uint8_t> bytes = EncodePng(Picture());
    for (auto _ : state) {
        int32_t width = 0, height = 0;
        const uint8_t* pixels = PNG_DecodeToRGBA(bytes.data(), int32_t(bytes.size()), &width, &height, false);
        if (!pixels || std::memcmp(pixels, Picture().data(), size_t(kSide) * kSide * 4) != 0) state.SkipWithError("wrong pixels");
        // The pixels are read only before this call; unlike the other decoder's, they are not
        // freed through the memory manager here.
        PNG_FreeReader();
    }
    state.counters["bytes"] = double(bytes.size());
}

// A power of two, since the index wraps by masking with kTextures - 1: 63 goes back to 0.
constexpr int kTextures = 64;

void BM_TextureGet(benchmark::State& state) {
    for (int i = 0; i < kTextures; ++i) GR_Texture_Create_Empty(4, 4, false, false, SURFACE_RGBA8);
    int32_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GR_Texture_Get(index, false, false, false, true));
        index = (index + 1) & (kTextures - 1);
    }
    GR_Texture_Free_All();
}

void BM_ArrayRead(benchmark::State& state) {
    std::vector<Texture*> slots(kTextures);
    for (Texture*& slot : slots) slot = new Texture{};
    int32_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(slots[size_t(index)]);
        // Makes the compiler assume memory has changed, so the element is loaded again on every
        // pass.
        benchmark::ClobberMemory();
        index = (index + 1) & (kTextures - 1);
    }
    for (Texture* slot : slots) delete slot;
}

BENCHMARK(BM_DecodeQoi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureGet);
BENCHMARK(BM_ArrayRead);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows; any argument left over ends the program
    // before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The second and third strings have to match the registered function names, the first being
    // the numerator of the ratio.
    Bench_RatioReporter reporter({{"Decode 1024 x 1024: qoif / PNG", "BM_DecodeQoi", "BM_DecodePng"},
                                  {"Texture fetch: GR_Texture_Get / array read", "BM_TextureGet", "BM_ArrayRead"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
