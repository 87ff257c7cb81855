// Writes the runner's built-in image table as a C++ source file: 15 raw 64 x 64 particle shapes,
// the raw 256 x 128 glyph image of the built-in "debug" font and one 64 x 64 PNG particle shape.
// The images are drawn here from formulas, so no image file is kept in the repository.
//
// Table layout: u32 count N, N entries {u32 size, u32 offset from the table start}, the images. A
// raw image is "RAW ", u32 width, u32 height, u32 0, then width x height RGBA pixels.

#include "platform/images/PngEncoder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kShape = 64;
constexpr double kPi = 3.14159265358979323846;

using Bytes = std::vector<uint8_t>;
// Alpha of a particle shape at (x, y) in -1..1 from the centre, 0..1.
using ShapeAlpha = std::function<double(double x, double y)>;

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
double Radius(double x, double y) { return std::sqrt(x * x + y * y); }

// White pixels whose alpha is the shape's, sampled at pixel centres.
Bytes ShapePixels(const ShapeAlpha& alpha) {
    Bytes pixels;
    for (int py = 0; py < kShape; ++py) {
        for (int px = 0; px < kShape; ++px) {
            const double x = (px + 0.5) / kShape * 2 - 1, y = (py + 0.5) / kShape * 2 - 1;
            pixels.insert(pixels.end(), {255, 255, 255, uint8_t(std::lround(Clamp01(alpha(x, y)) * 255))});
        }
    }
    return pixels;
}

// A pseudo-random but fixed value per cell, for the cloudy shapes.
double Noise(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h & 0xFFFF) / 65535.0;
}
double SmoothNoise(double x, double y, double cells) {
    const double fx = (x + 1) / 2 * cells, fy = (y + 1) / 2 * cells;
    const int ix = int(fx), iy = int(fy);
    const double tx = fx - ix, ty = fy - iy;
    const double top = Noise(ix, iy) * (1 - tx) + Noise(ix + 1, iy) * tx;
    const double bottom = Noise(ix, iy + 1) * (1 - tx) + Noise(ix + 1, iy + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

const ShapeAlpha kShapes[15] = {
    [](double x, double y) { return std::fabs(x) < 0.1 && std::fabs(y) < 0.1 ? 1.0 : 0.0; },          // pixel
    [](double x, double y) { return Radius(x, y) < 0.9 ? 1.0 : 0.0; },                                // disk
    [](double x, double y) { return std::fabs(x) < 0.8 && std::fabs(y) < 0.8 ? 1.0 : 0.0; },          // square
    [](double x, double y) { return std::fabs(y) < 0.08 && std::fabs(x) < 0.95 ? 1 - std::fabs(x) : 0.0; },  // line
    [](double x, double y) {                                                                          // star
        const double r = Radius(x, y), a = std::atan2(y, x);
        return r < 0.35 + 0.55 * std::pow(std::fabs(std::cos(2.5 * a)), 3) ? 1.0 : 0.0;
    },
    [](double x, double y) { return std::fabs(Radius(x, y) - 0.85) < 0.06 ? 1.0 : 0.0; },            // circle
    [](double x, double y) { return Clamp01(1 - std::fabs(Radius(x, y) - 0.6) / 0.3); },              // ring
    [](double x, double y) { return Clamp01(1 - Radius(x, y)); },                                     // sphere
    [](double x, double y) {                                                                          // flare
        const double r = Radius(x, y);
        return Clamp01(std::pow(Clamp01(1 - r), 3) + Clamp01(1 - std::fabs(x) * 12) * Clamp01(1 - std::fabs(y))
                       + Clamp01(1 - std::fabs(y) * 12) * Clamp01(1 - std::fabs(x)));
    },
    [](double x, double y) {                                                                          // spark
        const double a = std::atan2(y, x), r = Radius(x, y);
        return Clamp01((1 - r) * std::pow(std::fabs(std::cos(4 * a)), 8) * 2);
    },
    [](double x, double y) {                                                                          // explosion
        const double r = Radius(x, y);
        return Clamp01((1 - r) * (0.6 + 0.8 * SmoothNoise(x, y, 8)) - 0.1);
    },
    [](double x, double y) { return Clamp01((1 - Radius(x, y)) * 1.5 * SmoothNoise(x, y, 6)); },      // cloud
    [](double x, double y) { return Clamp01((1 - Radius(x, y)) * SmoothNoise(x, y, 4)); },            // smoke
    [](double x, double y) {                                                                          // snow
        const double a = std::atan2(y, x), r = Radius(x, y);
        const double arm = std::fabs(std::sin(3 * a)) * r;
        return r < 0.9 && arm < 0.07 ? 1.0 : 0.0;
    },
    [](double x, double y) {                                                                          // square ring
        const double m = std::fmax(std::fabs(x), std::fabs(y));
        return m < 0.85 && m > 0.65 ? 1.0 : 0.0;
    },
};

Bytes RawImage(int width, int height, const Bytes& pixels) {
    Bytes out = {'R', 'A', 'W', ' '};
    for (uint32_t word : {uint32_t(width), uint32_t(height), 0u})
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(word >> (8 * i)));
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The "debug" font's glyph image: 16 x 8 cells of 16 x 16 pixels for the codes 0 to 127, each
// glyph a frame with the code's seven bits as a column of dots, white on transparent.
Bytes GlyphPixels() {
    constexpr int kWidth = 256, kHeight = 128, kCell = 16;
    Bytes pixels(size_t(kWidth) * kHeight * 4, 0);
    for (int code = 32; code < 127; ++code) {
        const int cx = code % 16 * kCell, cy = code / 16 * kCell;
        auto set = [&](int x, int y) {
            uint8_t* p = pixels.data() + (size_t(cy + y) * kWidth + size_t(cx + x)) * 4;
            p[0] = p[1] = p[2] = p[3] = 255;
        };
        for (int i = 2; i < 12; ++i) set(i, 1), set(i, 14), set(2, i + 2), set(11, i + 2);
        for (int bit = 0; bit < 7; ++bit)
            if (code >> bit & 1) set(6, 3 + bit * 1), set(7, 3 + bit * 1);
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output .cpp>\n", argv[0]);
        return 2;
    }
    std::vector<Bytes> images;
    for (const ShapeAlpha& shape : kShapes) images.push_back(RawImage(kShape, kShape, ShapePixels(shape)));
    images.push_back(RawImage(256, 128, GlyphPixels()));
    const Bytes glow = ShapePixels([](double x, double y) {  // a soft glow
        return std::pow(Clamp01(1 - Radius(x, y)), 2) * (0.75 + 0.25 * std::cos(Radius(x, y) * 4 * kPi));
    });
    images.push_back(platform::Png_EncodeRgbaToMemory(glow, kShape, kShape, platform::PngSettings::Default));
    if (images.back().empty()) return 1;

    Bytes table;
    auto put = [&](uint32_t word) {
        for (int i = 0; i < 4; ++i) table.push_back(uint8_t(word >> (8 * i)));
    };
    put(uint32_t(images.size()));
    uint32_t offset = uint32_t(4 + images.size() * 8);
    for (const Bytes& image : images) {
        put(uint32_t(image.size()));
        put(offset);
        offset += uint32_t(image.size());
    }
    for (const Bytes& image : images) table.insert(table.end(), image.begin(), image.end());

    FILE* out = std::fopen(argv[1], "w");
    if (!out) return 1;
    std::fprintf(out, "// Written by tools/embedded/WriteEmbeddedImages.cpp at build time.\n");
    std::fprintf(out, "#include \"graphics/bitmaps/EmbeddedImageTable.h\"\n\n");
    std::fprintf(out, "alignas(4) const uint8_t g_EmbeddedImageTable[%zu] = {", table.size());
    for (size_t i = 0; i < table.size(); ++i) std::fprintf(out, "%s%u,", i % 32 == 0 ? "\n" : "", table[i]);
    std::fprintf(out, "\n};\nconst uint32_t g_EmbeddedImageTableSize = %zu;\n", table.size());
    return std::fclose(out) == 0 ? 0 : 1;
}
