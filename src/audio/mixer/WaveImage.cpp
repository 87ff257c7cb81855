/*
 * Turns an in-memory WAVE image, or bare PCM samples, into a mixer buffer. The loader walks the
 * chunks, keeps the fields of "fmt ", and on reaching "data" passes that chunk's own bytes to the
 * PCM function, which picks the AL format and fills the buffer. The samples stay in the image, and
 * 0 means failure throughout.
 */
#include "audio/mixer/WaveImage.h"

#include "audio/mixer/MixerContext.h"
#include "runtime/containers/LittleEndian.h"

#include <cstring>

namespace {

struct WaveFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
};

constexpr size_t kChunkHeader = 8;
constexpr size_t kFormatFields = 16;
constexpr uint16_t kFormatPCM = 1;

}  // namespace

int32_t Audio_CreatePCMBuffer(const void* data, int32_t size, int32_t channels, int32_t bits, int32_t frequency) {
    int32_t id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR || id == 0) return 0;
    int32_t format = 0;
    if (channels == 1 && bits == 8) format = AL_FORMAT_MONO8;
    if (channels == 1 && bits == 16) format = AL_FORMAT_MONO16;
    if (channels == 2 && bits == 8) format = AL_FORMAT_STEREO8;
    if (channels == 2 && bits == 16) format = AL_FORMAT_STEREO16;
    // A buffer that cannot be filled is not left behind.
    if (format == 0) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    alBufferData(id, format, data, size, frequency);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    return id;
}

int32_t Audio_LoadWAVFromMemory(const uint8_t* image, size_t length) {
    // The 12 bytes are the tag, a size that is not read, and the form type. Requiring them here
    // also keeps length - at from wrapping below zero in the loop.
    if (!image || length < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return 0;
    size_t at = 12;
    WaveFormat format;
    bool formatSeen = false;
    while (length - at >= kChunkHeader) {
        const uint8_t* header = image + at;
        const size_t size = LittleEndian_U32(header + 4);
        at += kChunkHeader;
        // Compared with what remains instead of adding size to at, so a huge size cannot overflow
        // the sum where size_t is 32 bits.
        if (size > length - at) return 0;
        const uint8_t* body = image + at;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (size < kFormatFields) return 0;
            format.tag = LittleEndian_U16(body);
            format.channels = LittleEndian_U16(body + 2);
            format.sampleRate = LittleEndian_U32(body + 4);
            format.bitsPerSample = LittleEndian_U16(body + 14);
            if (format.tag != kFormatPCM) return 0;
            formatSeen = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // A rate of 0 would never advance a source, so its voice would never end.
            if (!formatSeen || format.sampleRate == 0 || format.sampleRate > uint32_t(INT32_MAX) || size > size_t(INT32_MAX))
                return 0;
            return Audio_CreatePCMBuffer(body, int32_t(size), format.channels, format.bitsPerSample,
                                         int32_t(format.sampleRate));
        }
        at += size;
        // Chunks are padded to even length: a 5-byte body takes 6 bytes. The end check keeps at no
        // greater than length, which the loop's subtraction needs.
        if (size & 1) {
            if (at >= length) return 0;
            ++at;
        }
    }
    return 0;
}
