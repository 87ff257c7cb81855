/*
 * Builds small WAVE files in memory and checks that the loader takes well-formed PCM ones and
 * answers 0 for damaged or unsupported ones, leaving no buffer behind. Format makes the body of a
 * format chunk, Chunk wraps a body in its header and Riff puts the chunks into a file, so a case
 * can break one part and keep the rest intact. Load then runs the result through the loader and
 * deletes the buffer it may get.
 */
#include "AudioTestSupport.h"

#include "audio/mixer/WaveImage.h"

#include <memory>
#include <string>

namespace {

using WaveImage = AudioTest;

// RIFF numbers are little-endian: 22050 is 0x5622 and is written as 22 56.
void PutU16(std::string& out, uint16_t value) {
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void PutU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += char((value >> shift) & 0xFF);
}

// The declared size is written as given and may differ from the body's length, which is how the
// lying images are made. Padding follows the real length: "abc" takes 8 header bytes, 3 of body
// and 1 of padding.
std::string Chunk(const char* tag, const std::string& body, uint32_t declared) {
    std::string out(tag, 4);
    PutU32(out, declared);
    out += body;
    if (body.size() & 1) out += '\0';
    return out;
}

std::string Chunk(const char* tag, const std::string& body) { return Chunk(tag, body, uint32_t(body.size())); }

std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string body;
    PutU16(body, tag);
    PutU16(body, channels);
    PutU32(body, rate);
    // The derived fields follow from the others: 22050 Hz, 2 channels and 16 bits give 88200 bytes
    // a second and 4 bytes a frame.
    PutU32(body, rate * channels * bits / 8);
    PutU16(body, uint16_t(channels * bits / 8));
    PutU16(body, bits);
    return body;
}

// The zeros need an explicit length, as a plain C string would end at the first. Good images load
// with this size field of 0, so the loader does not go by it.
std::string Riff(const std::string& chunks) { return "RIFF" + std::string("\0\0\0\0", 4) + "WAVE" + chunks; }

const std::string kSamples("\x01\x00\x02\x00\x03\x00\x04\x00", 8);

// Each image is copied into storage of exactly its size, so that a read past it is caught.
int32_t Load(const std::string& image) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[image.size() ? image.size() : 1]);
    std::memcpy(exact.get(), image.data(), image.size());
    const int32_t id = Audio_LoadWAVFromMemory(exact.get(), image.size());
    if (id) {
        // The buffer points into the image: let it go before the image does.
        alDeleteBuffers(1, &id);
    }
    return id;
}

TEST_F(WaveImage, PcmImagesLoadPastOddExtraChunks) {
    const std::string image =
        Riff(Chunk("LIST", "abc") + Chunk("fmt ", Format(1, 2, 22050, 16) + "xx") + Chunk("data", kSamples));
    // Load would delete the buffer before it could be queried, so the copy is made here and must
    // outlive the buffer that points into it.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[image.size()]);
    std::memcpy(exact.get(), image.data(), image.size());
    const int32_t id = Audio_LoadWAVFromMemory(exact.get(), image.size());
    ASSERT_NE(id, 0);
    int32_t value = 0;
    alGetBufferi(id, AL_FREQUENCY, &value);
    EXPECT_EQ(value, 22050);
    alGetBufferi(id, AL_CHANNELS, &value);
    EXPECT_EQ(value, 2);
    alGetBufferi(id, AL_SIZE, &value);
    EXPECT_EQ(value, 8);
    alDeleteBuffers(1, &id);
}

TEST_F(WaveImage, UnsupportedTruncatedAndLyingImagesGiveNothing) {
    const std::string format = Chunk("fmt ", Format(1, 1, 44100, 16));
    const std::string data = Chunk("data", kSamples);
    const std::string good = Riff(format + data);
    // The unbroken image has to load first; otherwise the failures below would prove nothing about
    // the defect each case adds.
    ASSERT_NE(Load(good), 0);
    struct Case {
        const char* name;
        std::string image;
    };
    // The declared sizes probe the bounds checks: 9 is one more than the 8 bytes present, and
    // 0xFFFFFFF8 plus an 8-byte chunk header wraps to 0 in 32 bits.
    const Case cases[] = {
        {"float samples", Riff(Chunk("fmt ", Format(3, 1, 44100, 32)) + data)},
        {"24-bit samples", Riff(Chunk("fmt ", Format(1, 1, 44100, 24)) + data)},
        {"six channels", Riff(Chunk("fmt ", Format(1, 6, 44100, 16)) + data)},
        {"rate 0", Riff(Chunk("fmt ", Format(1, 1, 0, 16)) + data)},
        {"data before fmt", Riff(data + format)},
        {"no data chunk", Riff(format)},
        {"fmt shorter than its fields", Riff(Chunk("fmt ", Format(1, 1, 44100, 16).substr(0, 14)) + data)},
        {"fmt size past the end", Riff(Chunk("fmt ", Format(1, 1, 44100, 16), 4000) + data)},
        {"data size past the end", Riff(format + Chunk("data", kSamples, 9))},
        {"data size near 4 GB", Riff(format + Chunk("data", kSamples, 0xFFFFFFF8u))},
        {"extra chunk size past the end", Riff(Chunk("junk", "1234", 0xFFFFFFFFu) + format + data)},
        {"odd chunk without its pad byte", Riff(format + std::string("junk\x01\0\0\0z", 9))},
        {"chunk header cut short", Riff(format + std::string("dat", 3))},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "WAVX" + good.substr(12)},
        {"three bytes", good.substr(0, 3)},
        {"empty", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.image), 0) << c.name;
    // The good image is 12 + 24 + 16 = 52 bytes, so this tries the prefixes of 0 to 51 bytes.
    for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_EQ(Load(good.substr(0, cut)), 0) << "cut at " << cut;
    int32_t spare = 0;
    alGenBuffers(1, &spare);
    EXPECT_EQ(spare, int32_t(context_->nextBufferId - 1));
    // Head and tail meet when the list holds a single buffer, the spare one just made.
    EXPECT_EQ(context_->bufferHead, context_->bufferTail) << "failed loads leave no buffers behind";
}

}  // namespace
