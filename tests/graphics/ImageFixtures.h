#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small images encoded in memory with the same libraries the decoders use, so that every test
// makes exactly the image it needs.
namespace fixtures {

struct PngLayout {
    int32_t width = 1, height = 1;
    int colourType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    std::vector<uint8_t> rows;      // packed as the file stores them, row after row, no filter byte
    std::vector<uint8_t> palette;   // RGB triples
    std::vector<uint8_t> trns;      // palette alphas, or for grey/RGB the 16-bit key as bytes
    bool interlaced = false;
};
std::vector<uint8_t> EncodePng(const PngLayout& layout);
// An RGBA image as a PNG.
std::vector<uint8_t> EncodeRgbaPng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba);

struct GifFrame {
    int32_t left = 0, top = 0, width = 1, height = 1;
    std::vector<uint8_t> indices;
    int transparent = -1;  // written as a graphic control extension when >= 0
    bool interlaced = false;
};
// A GIF with a global colour map of RGB triples (its size a power of two) and the frames.
std::vector<uint8_t> EncodeGif(int32_t width, int32_t height, const std::vector<uint8_t>& palette,
                               const std::vector<GifFrame>& frames);

// A JPEG at quality 100 of `components` bytes per pixel (1 grey, 3 RGB, 4 CMYK), baseline unless
// `progressive`.
std::vector<uint8_t> EncodeJpeg(int32_t width, int32_t height, int components, const std::vector<uint8_t>& pixels,
                                bool progressive = false);

// A PNG chunk with its length and CRC.
void AppendPngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data);

// bzip2 of the bytes.
std::vector<uint8_t> Bzip2(const std::vector<uint8_t>& bytes);

}  // namespace fixtures
