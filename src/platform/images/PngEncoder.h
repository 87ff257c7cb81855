#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The encoder's stages in order; an encode reports the one it stopped at, Done when the whole
// image was written, so that callers can say which stage failed.
enum class PngStage { CreateWrite, CreateInfo, InitIo, Header, Rows, End, Done };

// Default leaves compression and row filters to the library. Compact fixes the deepest compression
// and no row filter: the smallest stable output for data files that must not change between builds.
enum class PngSettings { Default, Compact };

// Receives the encoded bytes in order; false fails the encode at the current stage.
using PngSink = bool (*)(void* context, const uint8_t* bytes, size_t count);

// Encodes RGBA pixels (rows top to bottom, width x 4 bytes apart) as an 8-bit RGBA PNG with no
// time chunk, so the same pixels and settings always give the same bytes.
PngStage Png_EncodeRgba(const uint8_t* rgba, uint32_t width, uint32_t height, PngSettings settings, PngSink sink,
                        void* context);

// The encoding in memory; empty for an empty image, a pixel count other than width x height or a
// failed encode.
std::vector<uint8_t> Png_EncodeRgbaToMemory(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                                            PngSettings settings);

// Writes the encoding to the file at `path`; false (and no file left behind) when it cannot.
bool Png_WriteRgbaFile(const char* path, uint32_t width, uint32_t height, const uint8_t* rgba);

}  // namespace platform
