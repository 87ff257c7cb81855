/*
 * Encodes an RGBA pixel buffer as a PNG through libpng, with a write callback that appends the
 * encoded bytes to the vector the caller gets back.
 */
#include "datafile/PngEncode.h"

#include <png.h>

namespace datafile {

namespace {

void Append(png_structp write, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(write));
    out->insert(out->end(), data, data + count);
}

}  // namespace

std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    // The buffer must match the size exactly: 3 by 2 pixels need 24 bytes. The casts make the
    // product a size_t, not an int32_t.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return out;
    png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = write ? png_create_info_struct(write) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in a later call also ends
    // here, with both structs freed and the partial output dropped.
    if (!info || setjmp(png_jmpbuf(write))) {
        png_destroy_write_struct(&write, &info);
        return {};
    }
    png_set_write_fn(write, &out, Append, nullptr);
    png_set_compression_level(write, 9);
    png_set_filter(write, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(write, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write, info);
    for (int32_t y = 0; y < height; ++y) png_write_row(write, const_cast<png_bytep>(rgba.data()) + size_t(y) * size_t(width) * 4);
    png_write_end(write, nullptr);
    png_destroy_write_struct(&write, &info);
    return out;
}

}  // namespace datafile
