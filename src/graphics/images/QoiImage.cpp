#include "graphics/images/QoiImage.h"

#include "graphics/images/ImageLimits.h"
#include "runtime/containers/LittleEndian.h"
#include "runtime/memory/MemoryManager.h"

#include <bzlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kHeaderBytes = 12;
// The longest run is 8224 pixels in two bytes: no stream yields more pixels per byte.
constexpr uint64_t kMostPixelsPerByte = 8224 / 2;
// The longest op (COLOR with all four channels) is five bytes per pixel.
constexpr uint64_t kMostBytesPerPixel = 5;
// A "qoz2" image is inflated this many bytes at a time and decoded as it comes, so that the
// inflated image is never held whole.
constexpr size_t kInflateWindow = 16 * 1024;

// The bytes of an image: the data itself, or its bzip2 stream inflated a window at a time. The
// inflated bytes may not exceed the size the outer header states.
class ImageBytes {
public:
    ImageBytes(const uint8_t* data, uint64_t length) : p_(data), end_(data + length) {}
    ImageBytes(const uint8_t* packed, uint32_t length, uint64_t stated)
        : p_(nullptr), end_(nullptr), stated_(stated), window_(std::make_unique<uint8_t[]>(kInflateWindow)) {
        inflating_ = BZ2_bzDecompressInit(&stream_, 0, 1) == BZ_OK;
        stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(packed));
        stream_.avail_in = length;
        failed_ = !inflating_;
    }
    ~ImageBytes() {
        if (inflating_) BZ2_bzDecompressEnd(&stream_);
    }
    ImageBytes(const ImageBytes&) = delete;
    ImageBytes& operator=(const ImageBytes&) = delete;

    bool Next(uint8_t* byte) {
        if (p_ == end_ && !Refill()) return false;
        *byte = *p_++;
        return true;
    }
    bool Read(uint8_t* out, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (!Next(out + i)) return false;
        return true;
    }
    // True when what follows the image is sound: nothing for plain data (any tail is ignored), the
    // rest of an intact bzip2 stream within the stated size.
    bool EndIsSound() {
        while (Refill()) {}
        return !inflating_ || (ended_ && !failed_);
    }

private:
    // Inflates the next window; false at the stream's end or when it fails: a bzip2 error, more
    // bytes than stated, or no progress with input left or none (a stream cut short).
    bool Refill() {
        while (inflating_ && !ended_ && !failed_) {
            stream_.next_out = reinterpret_cast<char*>(window_.get());
            stream_.avail_out = unsigned(kInflateWindow);
            const unsigned inputBefore = stream_.avail_in;
            const int status = BZ2_bzDecompress(&stream_);
            const size_t produced = kInflateWindow - stream_.avail_out;
            inflated_ += produced;
            ended_ = status == BZ_STREAM_END;
            failed_ = (status != BZ_OK && !ended_) || inflated_ > stated_ ||
                      (!ended_ && produced == 0 && stream_.avail_in == inputBefore);
            if (produced > 0 && !failed_) {
                p_ = window_.get();
                end_ = p_ + produced;
                return true;
            }
        }
        return false;
    }

    const uint8_t* p_;
    const uint8_t* end_;
    bz_stream stream_ = {};
    bool inflating_ = false, ended_ = false, failed_ = false;
    uint64_t stated_ = 0, inflated_ = 0;
    std::unique_ptr<uint8_t[]> window_;
};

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
bool DecodeStream(ImageBytes& bytes, uint32_t* out, uint64_t pixelCount) {
    Pixel pixel;
    uint32_t index[64] = {};
    uint64_t written = 0;
    while (written < pixelCount) {
        uint8_t tag;
        if (!bytes.Next(&tag)) return false;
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
            uint8_t low;
            if (!bytes.Next(&low)) return false;
            count = (uint64_t(tag & 31) << 8 | low) + 33;
            remember = false;
        } else if ((tag & 0xC0) == 0x80) {
            pixel.r = Add(pixel.r, Signed(tag >> 4, 2));
            pixel.g = Add(pixel.g, Signed(tag >> 2, 2));
            pixel.b = Add(pixel.b, Signed(tag, 2));
        } else if ((tag & 0xE0) == 0xC0) {
            uint8_t second;
            if (!bytes.Next(&second)) return false;
            pixel.r = Add(pixel.r, Signed(tag, 5));
            pixel.g = Add(pixel.g, Signed(second >> 4, 4));
            pixel.b = Add(pixel.b, Signed(second, 4));
        } else if ((tag & 0xF0) == 0xE0) {
            uint8_t next[2];
            if (!bytes.Read(next, 2)) return false;
            const uint32_t bits = uint32_t(tag & 15) << 16 | uint32_t(next[0]) << 8 | next[1];
            pixel.r = Add(pixel.r, Signed(bits >> 15, 5));
            pixel.g = Add(pixel.g, Signed(bits >> 10, 5));
            pixel.b = Add(pixel.b, Signed(bits >> 5, 5));
            pixel.a = Add(pixel.a, Signed(bits, 5));
        } else {
            uint8_t* channels[4] = {&pixel.r, &pixel.g, &pixel.b, &pixel.a};
            for (int c = 0; c < 4; ++c) {
                if (!(tag & (8 >> c))) continue;
                if (!bytes.Next(channels[c])) return false;
            }
        }
        if (count > pixelCount - written) return false;
        if (remember) index[(pixel.r ^ pixel.g ^ pixel.b ^ pixel.a) & 63] = pixel.Word();
        std::fill_n(out + written, count, pixel.Word());
        written += count;
    }
    return true;
}

// Decodes the inner "qoif" image of an outer w x h header: its header must match the outer one.
uint8_t* DecodeImage(ImageBytes& bytes, int32_t w, int32_t h) {
    uint8_t header[kHeaderBytes];
    if (!bytes.Read(header, kHeaderBytes) || LittleEndian_U32(header) != QOI_MAGIC ||
        LittleEndian_U16(header + 4) != w || LittleEndian_U16(header + 6) != h)
        return nullptr;
    uint8_t* out = Image_AllocPixels(w, h);
    if (out && (!DecodeStream(bytes, reinterpret_cast<uint32_t*>(out), uint64_t(w) * uint64_t(h)) || !bytes.EndIsSound())) {
        MemoryManager_Free(out);
        out = nullptr;
    }
    return out;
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
    // The inner image's length: the data's own, or the stated inflated size, which may be at most
    // what the longest ops need for every pixel (a larger one is refused, not clamped). Both checks
    // run before anything is inflated or allocated.
    const uint64_t innerLength = magic == QOI_MAGIC ? length : LittleEndian_U32(data + 8);
    if (innerLength < kHeaderBytes || !Image_SizeFits(w, h, innerLength - kHeaderBytes, kMostPixelsPerByte)) return nullptr;
    uint8_t* out = nullptr;
    if (magic == QOI_MAGIC) {
        ImageBytes bytes(data, length);
        out = DecodeImage(bytes, w, h);
    } else if (innerLength <= kHeaderBytes + kMostBytesPerPixel * uint64_t(w) * uint64_t(h)) {
        ImageBytes bytes(data + kHeaderBytes, length - kHeaderBytes, innerLength);
        out = DecodeImage(bytes, w, h);
    }
    if (!out) return nullptr;
    *width = w;
    *height = h;
    return out;
}
