/*
 * Draws short titles from a built-in pixel alphabet into an image, and enlarges finished images.
 * DrawLettering stamps each letter's glyph into a mask at the wanted scale, grows that mask twice
 * for the outline and the rim, and colours the target from the three masks. The width and height
 * functions share its advance and border, so a caller can centre text before drawing it.
 */
#include "artgen/Lettering.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace artgen {

namespace {

// kBorder is in image pixels at every scale: one for the outline and one for the rim. Grown cannot
// write outside its mask, so a smaller border would cut the rings off.
constexpr int32_t kRows = 7, kBorder = 2, kBlank = 3;

// The alphabet the game's names need: strokes two font pixels thick, '#' inked.
struct Glyph {
    char letter;
    // The rows of a glyph must be equally long: GlyphWidth measures only the first, and
    // DrawLettering indexes them all by it.
    const char* rows[kRows];
};
constexpr Glyph kGlyphs[] = {
    {'B', {"#####.", "##..##", "##..##", "#####.", "##..##", "##..##", "#####."}},
    {'I', {"######", "..##..", "..##..", "..##..", "..##..", "..##..", "######"}},
    {'J', {"....##", "....##", "....##", "....##", "##..##", "##..##", ".####."}},
    {'M', {"##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##"}},
    {'N', {"##...##", "###..##", "####.##", "##.####", "##..###", "##...##", "##...##"}},
    {'O', {".####.", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."}},
    {'P', {"#####.", "##..##", "##..##", "#####.", "##....", "##....", "##...."}},
    {'R', {"#####.", "##..##", "##..##", "#####.", "##.##.", "##..##", "##..##"}},
    {'T', {"######", "..##..", "..##..", "..##..", "..##..", "..##..", "..##.."}},
    {'U', {"##..##", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."}},
    {'Z', {"######", "....##", "...##.", "..##..", ".##...", "##....", "######"}},
};

const Glyph* GlyphOf(char letter) {
    const auto found = std::find_if(std::begin(kGlyphs), std::end(kGlyphs), [&](const Glyph& g) { return g.letter == letter; });
    return found == std::end(kGlyphs) ? nullptr : found;
}

int32_t GlyphWidth(char letter) {
    const Glyph* glyph = GlyphOf(letter);
    return glyph ? int32_t(std::string_view(glyph->rows[0]).size()) : kBlank;
}

// A mask a pixel per byte, with the pixels outside it unset.
struct Mask {
    int32_t width, height;
    std::vector<uint8_t> bits;
    bool At(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y * width + x)]; }
};

// The mask grown by a pixel: to the eight neighbours, or to the four beside it for a rounder edge.
Mask Grown(const Mask& mask, bool diagonals) {
    // Reads come from mask and writes go to out, so a pixel set here cannot spread further in the
    // same pass.
    Mask out = mask;
    for (int32_t y = 0; y < mask.height; ++y) {
        for (int32_t x = 0; x < mask.width; ++x) {
            bool near = false;
            for (int32_t dy = -1; dy <= 1 && !near; ++dy) {
                for (int32_t dx = -1; dx <= 1 && !near; ++dx) near = (diagonals || dx == 0 || dy == 0) && mask.At(x + dx, y + dy);
            }
            out.bits[size_t(y * mask.width + x)] = near;
        }
    }
    return out;
}

}  // namespace

// Each letter adds its width and a gap of one font pixel, and the last gap comes off again: "IN"
// at scale 3 gives (7 + 8) * 3 - 3 + 4 = 46.
int32_t LetteringWidth(const std::string& text, int32_t scale) {
    int32_t width = 0;
    for (char letter : text) width += (GlyphWidth(letter) + 1) * scale;
    return width - (text.empty() ? 0 : scale) + 2 * kBorder;
}

int32_t LetteringHeight(int32_t scale) { return kRows * scale + 2 * kBorder; }

void DrawLettering(gamedata::Image& image, int32_t x, int32_t y, const std::string& text, int32_t scale,
                   const LetteringStyle& style) {
    Mask letters{LetteringWidth(text, scale), LetteringHeight(scale), {}};
    letters.bits.assign(size_t(letters.width * letters.height), 0);
    int32_t left = kBorder;
    for (char letter : text) {
        // A letter without a glyph, such as a space, draws nothing but still moves left on by
        // kBlank and the gap.
        if (const Glyph* glyph = GlyphOf(letter)) {
            for (int32_t row = 0; row < kRows * scale; ++row) {
                for (int32_t column = 0; column < GlyphWidth(letter) * scale; ++column) {
                    if (glyph->rows[row / scale][column / scale] == '#') letters.bits[size_t((kBorder + row) * letters.width + left + column)] = 1;
                }
            }
        }
        left += (GlyphWidth(letter) + 1) * scale;
    }
    const Mask outline = Grown(letters, true), rim = Grown(outline, false);
    for (int32_t py = 0; py < letters.height; ++py) {
        // The gradient steps once per font row, as a pixel artist would band it.
        const double t = std::clamp(double((py - kBorder) / scale) / (kRows - 1), 0.0, 1.0);
        // The halves meet at font row 3, where t is 3 / 6 = 0.5 and the second one starts from
        // style.middle.
        const uint32_t fill = t < 0.5 ? gamedata::Mix(style.top, style.middle, t * 2) : gamedata::Mix(style.middle, style.bottom, t * 2 - 1);
        for (int32_t px = 0; px < letters.width; ++px) {
            uint32_t colour = 0;
            if (letters.At(px, py)) {
                const bool lit = !letters.At(px, py - 1) || !letters.At(px - 1, py);
                const bool shaded = !letters.At(px, py + 1) || !letters.At(px + 1, py);
                // At scale 1 a straight stroke is two pixels thick, so its edges would leave no
                // fill; it gets the plain gradient. A pixel on both kinds of edge counts as lit.
                colour = scale > 1 && lit ? style.light : scale > 1 && shaded ? style.shade : fill;
            } else if (outline.At(px, py)) {
                colour = style.outline;
            } else if (rim.At(px, py)) {
                colour = style.rim;
            }
            // Zero marks a pixel outside all three masks, where the image keeps what it held, such
            // as a shadow drawn earlier.
            if (colour != 0) image.Set(x + px, y + py, colour);
        }
    }
}

gamedata::Image ScaledUp(const gamedata::Image& image, int32_t scale) {
    gamedata::Image out(image.width * scale, image.height * scale);
    for (int32_t y = 0; y < out.height; ++y) {
        for (int32_t x = 0; x < out.width; ++x) {
            // At scale 4, output columns 0 to 3 all read source column 0.
            const uint8_t* p = &image.rgba[(size_t(y / scale) * size_t(image.width) + size_t(x / scale)) * 4];
            std::copy_n(p, 4, &out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4]);
        }
    }
    return out;
}

}  // namespace artgen
