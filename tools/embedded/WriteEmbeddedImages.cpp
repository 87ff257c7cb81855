// Writes the runner's built-in image table as a C++ source file: 15 raw 64 x 64 particle shapes,
// the raw 256 x 128 glyph image of the built-in "debug" font and one 64 x 64 PNG particle shape;
// and, as a second source file, the two built-in fonts: the "debug" font's glyph boxes on that
// image, and the default font's glyph records with its PNG page. The shapes are drawn from
// formulas and the glyphs rendered from the system's DejaVu faces, so no image file is kept in the
// repository.
//
// Table layout: u32 count N, N entries {u32 size, u32 offset from the table start}, the images. A
// raw image is "RAW ", u32 width, u32 height, u32 0, then width x height RGBA pixels.

#include "fontraster/FontRaster.h"
#include "platform/images/PngEncoder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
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

// The "debug" font: characters 32 to 136 of the monospaced face at 10 pixels, each in a cell as
// wide as its advance (the font draws with shift = width and offset 0), on a 256 x 128 image. Its
// quads take a pixel and a half around each cell, so cells lie two pixels apart and from the edges.
constexpr int kDebugImageWidth = 256, kDebugImageHeight = 128;
constexpr int kDebugFirst = 32, kDebugCount = 105, kDebugGap = 2;
// The default font: characters 32 to 127 of the bold monospaced face at 11 pixels.
constexpr int kDefaultFirst = 32, kDefaultCount = 96;
constexpr const char* kMonoFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kMonoBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
// The built-in fonts keep the face's smooth edges.
fontraster::Style Smooth() {
    fontraster::Style style;
    style.antialias = true;
    return style;
}

struct DebugGlyphBox {
    int x, y, width, height;
};

std::vector<uint16_t> CharacterRange(int first, int count) {
    std::vector<uint16_t> characters;
    for (int c = first; c < first + count; ++c) characters.push_back(uint16_t(c));
    return characters;
}

// White pixels with the coverage as alpha.
Bytes CoveragePixels(const std::vector<uint8_t>& coverage) {
    Bytes pixels;
    pixels.reserve(coverage.size() * 4);
    for (uint8_t alpha : coverage) pixels.insert(pixels.end(), {255, 255, 255, alpha});
    return pixels;
}

bool DebugFont(Bytes* pixels, std::vector<DebugGlyphBox>* boxes) {
    fontraster::Atlas atlas;
    std::string error;
    if (!fontraster::Rasterise(kMonoFile, 10, CharacterRange(kDebugFirst, kDebugCount), kDebugImageWidth, &atlas, &error, Smooth())) {
        std::fprintf(stderr, "debug font: %s\n", error.c_str());
        return false;
    }
    std::vector<uint8_t> coverage(size_t(kDebugImageWidth) * kDebugImageHeight, 0);
    int x = kDebugGap, y = kDebugGap;
    for (const fontraster::Glyph& g : atlas.glyphs) {
        const int width = g.shift;
        if (x + width + kDebugGap > kDebugImageWidth) x = kDebugGap, y += atlas.lineHeight + kDebugGap;
        if (y + atlas.lineHeight + kDebugGap > kDebugImageHeight) {
            std::fprintf(stderr, "debug font: the glyphs do not fit the image\n");
            return false;
        }
        // The rendered cell moves right by its offset from the pen; what leaves the advance is cut.
        for (int row = 0; row < atlas.lineHeight; ++row) {
            for (int column = 0; column < g.width; ++column) {
                const int to = g.offset + column;
                if (to < 0 || to >= width) continue;
                coverage[size_t(y + row) * kDebugImageWidth + size_t(x + to)] =
                    atlas.coverage[size_t(g.y + row) * size_t(atlas.width) + size_t(g.x + column)];
            }
        }
        boxes->push_back({x, y, width, atlas.lineHeight});
        x += width + kDebugGap;
    }
    *pixels = CoveragePixels(coverage);
    return true;
}

// The default font's page as PNG bytes and its glyph records as C++ initialisers. The page has an
// empty border of a pixel, since glyph quads take a pixel around each glyph.
bool DefaultFont(Bytes* png, std::string* glyphs) {
    fontraster::Atlas atlas;
    std::string error;
    if (!fontraster::Rasterise(kMonoBoldFile, 11, CharacterRange(kDefaultFirst, kDefaultCount), 254, &atlas, &error, Smooth())) {
        std::fprintf(stderr, "default font: %s\n", error.c_str());
        return false;
    }
    const int width = atlas.width + 2, height = atlas.height + 2;
    std::vector<uint8_t> coverage(size_t(width) * size_t(height), 0);
    for (int y = 0; y < atlas.height; ++y) {
        for (int x = 0; x < atlas.width; ++x)
            coverage[size_t(y + 1) * size_t(width) + size_t(x + 1)] = atlas.coverage[size_t(y) * size_t(atlas.width) + size_t(x)];
    }
    *png = platform::Png_EncodeRgbaToMemory(CoveragePixels(coverage), width, height, platform::PngSettings::Default);
    for (const fontraster::Glyph& g : atlas.glyphs) {
        *glyphs += "    {" + std::to_string(g.character) + ", " + std::to_string(g.x + 1) + ", " + std::to_string(g.y + 1) +
                   ", " + std::to_string(g.width) + ", " + std::to_string(g.height) + ", " + std::to_string(g.shift) +
                   ", " + std::to_string(g.offset) + ", 0},\n";
    }
    return !png->empty();
}

void WriteBytes(FILE* out, const char* name, const Bytes& bytes) {
    std::fprintf(out, "alignas(4) const uint8_t %s[%zu] = {", name, bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) std::fprintf(out, "%s%u,", i % 32 == 0 ? "\n" : "", bytes[i]);
    std::fprintf(out, "\n};\nconst uint32_t %sSize = %zu;\n", name, bytes.size());
}

bool WriteFontSource(const char* path, const std::vector<DebugGlyphBox>& boxes, const Bytes& png, const std::string& glyphs) {
    FILE* out = std::fopen(path, "w");
    if (!out) return false;
    std::fprintf(out, "// Written by tools/embedded/WriteEmbeddedImages.cpp at build time.\n");
    std::fprintf(out, "#include \"graphics/fonts/EmbeddedFontData.h\"\n\n");
    std::fprintf(out, "const uint8_t g_DebugFontGlyphs[%d][4] = {\n", kDebugCount);
    for (const DebugGlyphBox& b : boxes) std::fprintf(out, "    {%d, %d, %d, %d},\n", b.x, b.y, b.width, b.height);
    std::fprintf(out, "};\n\nconst FontGlyph g_DefaultFontGlyphs[%d] = {\n%s};\n\n", kDefaultCount, glyphs.c_str());
    WriteBytes(out, "g_DefaultFontImage", png);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <images .cpp> <fonts .cpp>\n", argv[0]);
        return 2;
    }
    Bytes debugPixels, defaultPng;
    std::vector<DebugGlyphBox> debugBoxes;
    std::string defaultGlyphs;
    if (!DebugFont(&debugPixels, &debugBoxes) || !DefaultFont(&defaultPng, &defaultGlyphs)) return 1;
    if (!WriteFontSource(argv[2], debugBoxes, defaultPng, defaultGlyphs)) return 1;

    std::vector<Bytes> images;
    for (const ShapeAlpha& shape : kShapes) images.push_back(RawImage(kShape, kShape, ShapePixels(shape)));
    images.push_back(RawImage(kDebugImageWidth, kDebugImageHeight, debugPixels));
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
    WriteBytes(out, "g_EmbeddedImageTable", table);
    return std::fclose(out) == 0 ? 0 : 1;
}
