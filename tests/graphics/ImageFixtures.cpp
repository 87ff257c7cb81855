/*
 * Builds small image files and compressed data in memory, returning each result as a byte vector.
 * The PNG and GIF encoders hand their libraries a pointer to the output vector, which callbacks
 * grow as bytes are emitted; the JPEG encoder lets its library allocate a buffer and copies it out
 * at the end. Each library expects its calls in order: header settings, then pixel rows, then a
 * finishing call. Nothing is shared between calls. The callers' layouts, bit depths and palettes
 * reach the libraries directly, so the inputs must already be consistent with one another.
 */
#include "graphics/ImageFixtures.h"

#include "platform/images/PngEncoder.h"

#include <bzlib.h>
#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace fixtures {

namespace {

void PngToVector(png_structp write, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(write));
    out->insert(out->end(), data, data + count);
}

// giflib treats a return value other than the requested count as a failed write, so the full count
// is returned after the append.
int GifToVector(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

}  // namespace

// Pixel rows are passed in already packed for the chosen bit depth and colour type; libpng only
// filters, interlaces and compresses them.
std::vector<uint8_t> EncodePng(const PngLayout& layout) {
    std::vector<uint8_t> out;
    png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(write);
    png_set_write_fn(write, &out, PngToVector, nullptr);
    png_set_IHDR(write, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Three bytes make one entry and an incomplete tail is dropped, so 7 bytes give 2 colours.
    for (size_t i = 0; i + 2 < layout.palette.size(); i += 3)
        palette.push_back({layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
    if (!palette.empty()) png_set_PLTE(write, info, palette.data(), int(palette.size()));
    if (!layout.trns.empty()) {
        if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
            // For palette images the bytes are alpha values, one per palette entry starting from
            // index 0.
            png_set_tRNS(write, info, layout.trns.data(), int(layout.trns.size()), nullptr);
        } else {
            png_color_16 key{};
            // The first two bytes form a big-endian 16-bit sample: 0x12, 0x34 becomes 0x1234.
            key.gray = key.red = uint16_t(layout.trns[0] << 8 | layout.trns[1]);
            png_set_tRNS(write, info, nullptr, 0, &key);
        }
    }
    // Writes the header chunks, so the palette and transparency must be set before this point.
    png_write_info(write, info);
    // The stride comes from the data rather than from width and depth: 32 bytes over 4 rows gives
    // 8 per row. Height must not be zero.
    const size_t rowBytes = layout.rows.size() / size_t(layout.height);
    std::vector<png_bytep> rows;
    for (int32_t y = 0; y < layout.height; ++y) rows.push_back(const_cast<png_bytep>(layout.rows.data()) + size_t(y) * rowBytes);
    png_set_interlace_handling(write);
    png_write_image(write, rows.data());
    png_write_end(write, nullptr);
    png_destroy_write_struct(&write, &info);
    return out;
}

std::vector<uint8_t> EncodeRgbaPng(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    return platform::Png_EncodeRgbaToMemory(rgba, uint32_t(width), uint32_t(height), platform::PngSettings::Default);
}

std::vector<uint8_t> EncodeGif(int32_t width, int32_t height, const std::vector<uint8_t>& palette,
                               const std::vector<GifFrame>& frames) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifToVector, &error);
    // Graphic control extensions belong to GIF89a, and the version must be chosen before the
    // screen descriptor call writes the file header.
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> colours;
    for (size_t i = 0; i + 2 < palette.size(); i += 3) colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
    // giflib returns null unless the colour count is a power of two, so palettes need 2, 4, 8 and
    // so on up to 256 entries.
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    for (const GifFrame& frame : frames) {
        // A negative index means no transparency. Otherwise the extension must precede the image
        // descriptor, because it applies to the next image; its first byte sets the transparency
        // flag, the next two are a zero delay and the last is the index.
        if (frame.transparent >= 0) {
            const GifByteType control[4] = {1, 0, 0, GifByteType(frame.transparent)};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        }
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, nullptr);
        // Interlaced rows go out in the four passes' order.
        std::vector<int32_t> order;
        if (frame.interlaced) {
            // For height 10 the passes give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9, so each
            // row appears once.
            const int32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int32_t y = start[pass]; y < frame.height; y += step[pass]) order.push_back(y);
        } else {
            for (int32_t y = 0; y < frame.height; ++y) order.push_back(y);
        }
        // The indices stay in top-to-bottom order in the frame; only the order of writing changes.
        for (int32_t y : order)
            EGifPutLine(gif, const_cast<GifPixelType*>(frame.indices.data()) + size_t(y) * size_t(frame.width), frame.width);
    }
    EGifCloseFile(gif, &error);
    // The screen descriptor call took its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    return out;
}

std::vector<uint8_t> EncodeJpeg(int32_t width, int32_t height, int components, const std::vector<uint8_t>& pixels,
                                bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be in place before the compressor is created, since creation can
    // already report through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer with size zero makes libjpeg allocate and grow the memory itself, leaving the
    // caller to free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Defaults depend on the input colour space, so that is set first; quality and progression
    // then adjust these defaults.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the source
    // row.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data()) + size_t(info.next_scanline) * size_t(width) * size_t(components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress, and they outlive the destroyed
    // compressor.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Appends length, type, data and checksum, so empty data still adds 12 bytes. The type must supply
// at least four characters.
void AppendPngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    const uint32_t length = uint32_t(data.size());
    // The length is big-endian and counts the data alone: 13 bytes are written as 0, 0, 0, 13.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(length >> shift));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    // The checksum covers type and data but not the length, which is why those two are joined in
    // one buffer.
    const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(crc >> shift));
}

std::vector<uint8_t> Bzip2(const std::vector<uint8_t>& bytes) {
    // Leaves room for incompressible input, which bzip2 can enlarge by about 1% plus 600 bytes;
    // 1000 bytes reserve 1710.
    std::vector<uint8_t> out(bytes.size() + bytes.size() / 100 + 700);
    unsigned int size = unsigned(out.size());
    // The size goes in as the capacity and comes back as the compressed length, which the resize
    // then trims to.
    BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                             const_cast<char*>(reinterpret_cast<const char*>(bytes.data())), unsigned(bytes.size()), 9, 0, 0);
    out.resize(size);
    return out;
}

}  // namespace fixtures
