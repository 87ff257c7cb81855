/*
 * Decodes PNG data held in memory into 8-bit RGBA rows, or reads only its size, with libpng
 * pulling the bytes through a callback. ReadPNG does the work on a decoder record: signature,
 * header, a check of the stored size against the data length, transformations, then the rows.
 * PNG_DecodeToRGBA runs it on one shared record, which must be given back with PNG_FreeReader
 * before the next decode, while PNG_GetSize uses a record of its own on the stack. Failures end in
 * Fail, which empties the record.
 */
#include "graphics/images/PngImage.h"

#include "graphics/images/ImageLimits.h"
#include "graphics/images/TextureScale.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

namespace {

constexpr int32_t kSignatureBytes = 8;

// Deflate never expands more than 1032 times, so the filtered rows of an image cannot exceed that
// many bytes per byte of file (with room for the chunk framing of a tiny file).
constexpr uint64_t kDeflateRatio = 1032;
constexpr uint64_t kSmallFileAllowance = 4096;

PNGDecoder* s_keptDecoder = nullptr;

// libpng calls this for each block it needs and expects exactly count bytes. A request beyond the
// data ends in png_error, which does not return but jumps to the setjmp in ReadPNG, so the copy
// below stays inside the data.
void ReadFromMemory(png_structp read, png_bytep out, png_size_t count) {
    auto* decoder = static_cast<PNGDecoder*>(png_get_io_ptr(read));
    if (count > size_t(decoder->length - decoder->position)) png_error(read, "read past the end of the data");
    std::memcpy(out, decoder->data + decoder->position, count);
    decoder->position += int32_t(count);
}

// The unfiltered size of the stored rows must be within what the compressed data can expand to.
bool StoredRowsFit(png_structp read, png_infop info, int32_t length) {
    const uint64_t width = png_get_image_width(read, info);
    const uint64_t height = png_get_image_height(read, info);
    const uint64_t bitsPerPixel = uint64_t(png_get_bit_depth(read, info)) * png_get_channels(read, info);
    if (!Image_SizeFits(int64_t(width), int64_t(height), ~uint64_t(0), 1)) return false;
    // Each row is rounded up to whole bytes and led by one filter byte. A 100 x 100 RGBA image
    // stores 100 x 401 = 40100 bytes: a 35-byte file may expand to 35 x 1032 + 4096 = 40216 and
    // passes, a 34-byte one stops at 39184 and is refused.
    const uint64_t stored = height * ((width * bitsPerPixel + 7) / 8 + 1);
    return stored <= uint64_t(length) * kDeflateRatio + kSmallFileAllowance;
}

// Whatever the colour type, the rows must come out as four 8-bit channels, which ReadPNG checks
// through the row size. A palette with tRNS gets its alpha from the expansion, so it must not get
// a filler byte as well.
void SetTransformations(png_structp read, png_infop info) {
    const int colourType = png_get_color_type(read, info);
    const bool paletteAlpha = colourType == PNG_COLOR_TYPE_PALETTE && png_get_valid(read, info, PNG_INFO_tRNS);
    if (paletteAlpha) png_set_tRNS_to_alpha(read);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(read);
    if ((colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB ||
         colourType == PNG_COLOR_TYPE_PALETTE) && !paletteAlpha)
        png_set_filler(read, 0xff, PNG_FILLER_AFTER);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(read);
    if (png_get_bit_depth(read, info) == 16) png_set_strip_16(read);
    // Has to be set before png_read_update_info so that png_read_image merges the passes of an
    // interlaced file.
    png_set_interlace_handling(read);
}

void Fail(PNGDecoder* decoder) {
    PNG_ReleaseDecoder(decoder);
    decoder->error = true;
    g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
}

}  // namespace

void PNG_ReleaseDecoder(PNGDecoder* decoder) {
    if (decoder->read) png_destroy_read_struct(&decoder->read, &decoder->info, &decoder->endInfo);
    decoder->read = nullptr;
    decoder->info = decoder->endInfo = nullptr;
    MemoryManager_Free(decoder->pixels);
    MemoryManager_Free(decoder->rows);
    decoder->pixels = nullptr;
    decoder->rows = nullptr;
}

// Errors inside libpng come back through its long jump to the setjmp below, so nothing between
// the two may need a destructor: every resource lives in the decoder record.
bool ReadPNG(PNGDecoder* decoder, bool headerOnly) {
    if (!decoder->data || decoder->length < kSignatureBytes ||
        png_sig_cmp(const_cast<png_bytep>(decoder->data), 0, kSignatureBytes) != 0) {
        g_DebugConsole->Output("Not a PNG\n");
        Fail(decoder);
        return false;
    }
    decoder->read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (decoder->read) decoder->info = png_create_info_struct(decoder->read);
    if (decoder->info) decoder->endInfo = png_create_info_struct(decoder->read);
    if (!decoder->endInfo) {
        Fail(decoder);
        return false;
    }
    // A libpng error comes back here as a non-zero return. The decoder pointer is not changed
    // after this point, so it still holds its value after the jump.
    if (setjmp(png_jmpbuf(decoder->read))) {
        Fail(decoder);
        return false;
    }
    decoder->position = kSignatureBytes;
    png_set_read_fn(decoder->read, decoder, ReadFromMemory);
    png_set_sig_bytes(decoder->read, kSignatureBytes);
    png_read_info(decoder->read, decoder->info);
    if (!StoredRowsFit(decoder->read, decoder->info, decoder->length)) png_error(decoder->read, "image larger than its data");
    SetTransformations(decoder->read, decoder->info);
    png_read_update_info(decoder->read, decoder->info);
    decoder->width = int32_t(png_get_image_width(decoder->read, decoder->info));
    decoder->height = int32_t(png_get_image_height(decoder->read, decoder->info));
    if (headerOnly) return true;

    const size_t rowBytes = png_get_rowbytes(decoder->read, decoder->info);
    if (rowBytes != size_t(decoder->width) * 4) png_error(decoder->read, "unexpected row size");
    if (!decoder->pixels) decoder->pixels = Image_AllocPixels(decoder->width, decoder->height);
    decoder->rows = static_cast<png_bytep*>(
        MemoryManager_Alloc(sizeof(png_bytep) * size_t(decoder->height), __FILE__, __LINE__, false));
    if (!decoder->pixels || !decoder->rows) png_error(decoder->read, "out of memory");
    for (int32_t y = 0; y < decoder->height; ++y) decoder->rows[y] = decoder->pixels + size_t(y) * rowBytes;
    png_read_image(decoder->read, decoder->rows);
    // Reads on to the end chunk, so a file cut short after its last row fails as well.
    png_read_end(decoder->read, decoder->endInfo);
    return true;
}

uint8_t* PNG_DecodeToRGBA(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool scale) {
    *width = *height = -1;
    if (s_keptDecoder) return nullptr;
    s_keptDecoder = new PNGDecoder;
    s_keptDecoder->data = data;
    s_keptDecoder->length = length;
    if (!ReadPNG(s_keptDecoder)) {
        // Fail has emptied the record but not removed it; without this call every later decode
        // would be refused.
        PNG_FreeReader();
        return nullptr;
    }
    if (scale) Image_HalveByFactor(s_keptDecoder->pixels, &s_keptDecoder->width, &s_keptDecoder->height, Texture_GetGlobalScale());
    *width = s_keptDecoder->width;
    *height = s_keptDecoder->height;
    return s_keptDecoder->pixels;
}

void PNG_FreeReader() {
    if (!s_keptDecoder) return;
    PNG_ReleaseDecoder(s_keptDecoder);
    delete s_keptDecoder;
    s_keptDecoder = nullptr;
}

bool PNG_GetSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
    PNGDecoder decoder;
    decoder.data = data;
    decoder.length = length;
    const bool read = ReadPNG(&decoder, true);
    // After a header-only success the libpng structures are still alive and must be destroyed;
    // after a failure the pointers are already null.
    PNG_ReleaseDecoder(&decoder);
    *width = read ? decoder.width : -1;
    *height = read ? decoder.height : -1;
    return read;
}
