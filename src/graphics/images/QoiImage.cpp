#include "graphics/images/QoiImage.h"

#include "graphics/images/ImageLimits.h"
#include "runtime/containers/LittleEndian.h"
#include "runtime/memory/MemoryManager.h"

#include <bzlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kHeaderBytes = 12;
// The longest run is 8224 pixels in two bytes: no stream yields more pixels per byte.
constexpr uint64_t kMostPixelsPerByte = 8224 / 2;
// The longest op (COLOR with all four channels) is five bytes per pixel.
constexpr uint64_t kMostBytesPerPixel = 5;
constexpr size_t kFirstInflateBlock = 64 * 1024;


struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    uint32_t Word() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }
};

// A two's-complement field of `bits` bits.
int32_t Signed(uint32_t value, int bits) {
    const int32_t field = int32_t(value & ((1u << bits) - 1));
    return field >= (1 << (bits - 1)) ? field - (1 << bits) : field;
}
uint8_t Add(uint8_t channel, int32_t difference) { return uint8_t(uint32_t(channel) + uint32_t(difference)); }

// Decodes the op stream into `out` (pixelCount words); false when the stream ends before the last
// pixel or a run reaches past it.
bool DecodeStream(const uint8_t* p, const uint8_t* end, uint32_t* out, uint64_t pixelCount) {
    Pixel pixel;
    uint32_t index[64] = {};
    uint64_t written = 0;
    while (written < pixelCount) {
        if (p == end) return false;
        const uint8_t tag = *p++;
        uint64_t count = 1;
        bool remember = true;
        if ((tag & 0xC0) == 0x00) {
            const uint32_t word = index[tag & 63];
            pixel = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
            remember = false;
        } else if ((tag & 0xE0) == 0x40) {
            count = uint64_t(tag & 31) + 1;
            remember = false;
        } else if ((tag & 0xE0) == 0x60) {
            if (p == end) return false;
            count = (uint64_t(tag & 31) << 8 | *p++) + 33;
            remember = false;
        } else if ((tag & 0xC0) == 0x80) {
            pixel.r = Add(pixel.r, Signed(tag >> 4, 2));
            pixel.g = Add(pixel.g, Signed(tag >> 2, 2));
            pixel.b = Add(pixel.b, Signed(tag, 2));
        } else if ((tag & 0xE0) == 0xC0) {
            if (p == end) return false;
            const uint8_t second = *p++;
            pixel.r = Add(pixel.r, Signed(tag, 5));
            pixel.g = Add(pixel.g, Signed(second >> 4, 4));
            pixel.b = Add(pixel.b, Signed(second, 4));
        } else if ((tag & 0xF0) == 0xE0) {
            if (end - p < 2) return false;
            const uint32_t bits = uint32_t(tag & 15) << 16 | uint32_t(p[0]) << 8 | p[1];
            p += 2;
            pixel.r = Add(pixel.r, Signed(bits >> 15, 5));
            pixel.g = Add(pixel.g, Signed(bits >> 10, 5));
            pixel.b = Add(pixel.b, Signed(bits >> 5, 5));
            pixel.a = Add(pixel.a, Signed(bits, 5));
        } else {
            uint8_t* channels[4] = {&pixel.r, &pixel.g, &pixel.b, &pixel.a};
            for (int c = 0; c < 4; ++c) {
                if (!(tag & (8 >> c))) continue;
                if (p == end) return false;
                *channels[c] = *p++;
            }
        }
        if (count > pixelCount - written) return false;
        if (remember) index[(pixel.r ^ pixel.g ^ pixel.b ^ pixel.a) & 63] = pixel.Word();
        std::fill_n(out + written, count, pixel.Word());
        written += count;
    }
    return true;
}

// Inflates the bzip2 stream into a block that grows as the output comes, up to `limit` bytes, so
// that the stated size alone claims nothing. Null on any bzip2 error or output beyond the limit.
uint8_t* Inflate(const uint8_t* data, uint32_t length, uint64_t limit, uint64_t* inflated) {
    bz_stream stream = {};
    if (BZ2_bzDecompressInit(&stream, 0, 1) != BZ_OK) return nullptr;
    size_t capacity = size_t(std::min<uint64_t>(limit, kFirstInflateBlock));
    uint8_t* block = static_cast<uint8_t*>(MemoryManager_Alloc(capacity, __FILE__, __LINE__, false));
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(data));
    stream.avail_in = length;
    uint64_t total = 0;
    int status = BZ_OK;
    while (block && status == BZ_OK) {
        if (total == capacity) {
            if (capacity == limit) break;
            capacity = size_t(std::min<uint64_t>(limit, uint64_t(capacity) * 2));
            block = static_cast<uint8_t*>(MemoryManager_Realloc(block, capacity, __FILE__, __LINE__));
            if (!block) break;
        }
        stream.next_out = reinterpret_cast<char*>(block + total);
        stream.avail_out = unsigned(capacity - total);
        status = BZ2_bzDecompress(&stream);
        total = capacity - stream.avail_out;
        // Input used up with room left over: the stream was cut short.
        if (status == BZ_OK && stream.avail_in == 0 && stream.avail_out > 0) break;
    }
    BZ2_bzDecompressEnd(&stream);
    if (status != BZ_STREAM_END) {
        MemoryManager_Free(block);
        return nullptr;
    }
    *inflated = total;
    return block;
}

}  // namespace

bool QOI_GetSize(const uint8_t* data, uint32_t length, int32_t* width, int32_t* height) {
    if (!data || length < 8) return false;
    *width = LittleEndian_U16(data + 4);
    *height = LittleEndian_U16(data + 6);
    return true;
}

uint8_t* QOI_Decode(const uint8_t* data, uint32_t length, int32_t* width, int32_t* height, bool /*scale*/) {
    if (!data || length < kHeaderBytes) return nullptr;
    const uint32_t magic = LittleEndian_U32(data);
    if (magic != QOI_MAGIC && magic != QOI_BZIP2_MAGIC) return nullptr;
    const int32_t w = LittleEndian_U16(data + 4), h = LittleEndian_U16(data + 6);
    if (w == 0 || h == 0) return nullptr;
    const uint64_t pixels = uint64_t(w) * uint64_t(h);

    const uint8_t* image = data;
    uint64_t imageLength = length;
    uint8_t* inflated = nullptr;
    if (magic == QOI_BZIP2_MAGIC) {
        if (pixels > IMAGE_MAX_PIXELS) return nullptr;
        const uint64_t limit = std::min<uint64_t>(LittleEndian_U32(data + 8), kHeaderBytes + kMostBytesPerPixel * pixels);
        inflated = Inflate(data + kHeaderBytes, length - kHeaderBytes, limit, &imageLength);
        if (!inflated) return nullptr;
        image = inflated;
    }
    // The inner image must be a "qoif" of the outer size, whose stream can hold that many pixels.
    const bool valid = imageLength >= kHeaderBytes && LittleEndian_U32(image) == QOI_MAGIC &&
                       LittleEndian_U16(image + 4) == w && LittleEndian_U16(image + 6) == h &&
                       Image_SizeFits(w, h, imageLength - kHeaderBytes, kMostPixelsPerByte);
    uint8_t* out = valid ? Image_AllocPixels(w, h) : nullptr;
    if (out && !DecodeStream(image + kHeaderBytes, image + imageLength, reinterpret_cast<uint32_t*>(out), pixels)) {
        MemoryManager_Free(out);
        out = nullptr;
    }
    MemoryManager_Free(inflated);
    if (!out) return nullptr;
    *width = w;
    *height = h;
    return out;
}
