#include "AudioEngineSupport.h"
#include "OggFixtures.h"

#include "audio/ogg/OggDecode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

class OggDecodeTest : public AudioEngineTest {
protected:
    // A sound over Ogg bytes held by the test.
    static cAudio_Sound SoundOver(const std::vector<uint8_t>& bytes) {
        cAudio_Sound sound;
        sound.oggData = bytes.data();
        sound.oggSize = int32_t(bytes.size());
        return sound;
    }

    // The peak of one channel of a 16-bit buffer, as a fraction of full scale.
    static double Peak(int32_t id, int32_t channel, int32_t channels) {
        ALCcontext* context = alcGetCurrentContext();
        for (MixerBuffer* b = context ? context->bufferHead : nullptr; b; b = b->next) {
            if (b->id != id) continue;
            const auto* samples = reinterpret_cast<const int16_t*>(b->data);
            int32_t peak = 0;
            for (int32_t i = channel; i < b->size / 2; i += channels) peak = std::max(peak, std::abs(int32_t(samples[i])));
            return peak / 32768.0;
        }
        return -1.0;
    }

    static int32_t BufferInt(int32_t buffer, int32_t param) {
        int32_t value = -1;
        alGetBufferi(buffer, param, &value);
        return value;
    }
};

// Mono decodes to mono 16-bit; any other channel count is stored as stereo 16-bit of total × 4
// bytes, which for three channels is the first two thirds of the interleaved samples.
TEST_F(OggDecodeTest, WholeStreamBecomesOneBufferOfTheTotalLength) {
    StartWithSounds(1);
    struct Case {
        const char* file;
        int32_t channels;
    };
    for (const Case& c : {Case{"tone1.ogg", 1}, Case{"tone2.ogg", 2}, Case{"tone3.ogg", 2}}) {
        const std::vector<uint8_t> bytes = ReadOggFixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        cAudio_Sound sound = SoundOver(bytes);
        sound.mixerBuffer = DecompressOgg(&sound);
        ASSERT_GT(sound.mixerBuffer, 0) << c.file;
        EXPECT_EQ(BufferInt(sound.mixerBuffer, AL_CHANNELS), c.channels) << c.file;
        EXPECT_EQ(BufferInt(sound.mixerBuffer, AL_FREQUENCY), 44100) << c.file;
        EXPECT_EQ(BufferInt(sound.mixerBuffer, AL_SIZE), 44100 * 2 * c.channels) << c.file;
        // The encoder puts the tone at 0.5 on the first channel and 0.25 on the second.
        EXPECT_NEAR(Peak(sound.mixerBuffer, 0, c.channels), 0.5, 0.05) << c.file;
        if (c.file == std::string("tone2.ogg")) {
            EXPECT_NEAR(Peak(sound.mixerBuffer, 1, 2), 0.25, 0.05);
        }
    }
}

// Damaged streams are refused (or decode what is whole) without reading outside their bytes.
TEST_F(OggDecodeTest, DamagedStreamsAreRefusedWithoutACrash) {
    StartWithSounds(1);
    const std::vector<uint8_t> good = ReadOggFixture("tone2.ogg");
    ASSERT_GT(good.size(), 200u);
    std::vector<uint8_t> truncatedHeaders(good.begin(), good.begin() + 100);
    std::vector<uint8_t> garbage(4096, 0xA5);
    std::vector<uint8_t> scrambled = good;
    for (size_t i = scrambled.size() / 2; i < scrambled.size(); i += 7) scrambled[i] ^= 0x5A;
    std::vector<uint8_t> cutShort(good.begin(), good.begin() + long(good.size() / 2));
    ReportCapture capture;
    for (const std::vector<uint8_t>* bytes : {&truncatedHeaders, &garbage}) {
        cAudio_Sound sound = SoundOver(*bytes);
        EXPECT_EQ(DecompressOgg(&sound), 0);
    }
    for (const std::vector<uint8_t>* bytes : {&scrambled, &cutShort}) {
        cAudio_Sound sound = SoundOver(*bytes);
        sound.mixerBuffer = DecompressOgg(&sound);
        if (sound.mixerBuffer > 0) {
            EXPECT_LE(BufferInt(sound.mixerBuffer, AL_SIZE), 44100 * 4);
        }
    }
    cAudio_Sound empty;
    EXPECT_EQ(DecompressOgg(&empty), 0);
}

// The same stream with the granule position of its last page (its total length in frames) replaced,
// the page's checksum made anew.
std::vector<uint8_t> WithTotalFrames(std::vector<uint8_t> bytes, uint64_t frames) {
    size_t last = 0;
    for (size_t i = 0; i + 27 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, "OggS", 4) == 0) last = i;
    uint8_t* page = bytes.data() + last;
    for (int b = 0; b < 8; ++b) page[6 + b] = uint8_t(frames >> (8 * b));
    size_t length = 27 + page[26];
    for (int s = 0; s < page[26]; ++s) length += page[27 + s];
    std::memset(page + 22, 0, 4);
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint32_t(page[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    for (int b = 0; b < 4; ++b) page[22 + b] = uint8_t(crc >> (8 * b));
    return bytes;
}

// A stream whose stated length is absurd is refused before any allocation, and the refusal's size
// saturates instead of overflowing.
TEST_F(OggDecodeTest, AnAbsurdTotalLengthIsRefusedWithASaturatedSize) {
    StartWithSounds(1);
    const std::vector<uint8_t> bytes = WithTotalFrames(ReadOggFixture("long1.ogg"), (uint64_t(1) << 62) + 1);
    ReportCapture capture;
    cAudio_Sound sound = SoundOver(bytes);
    sound.fileName = MemoryManager_StrDup("huge.ogg");
    EXPECT_EQ(DecompressOgg(&sound), 0);
    EXPECT_NE(std::find(capture.Lines().begin(), capture.Lines().end(),
                        "ERROR: failed to allocate buffer of 2147483647 bytes for sound huge.ogg\n"),
              capture.Lines().end());
}

// A sound stored "decompress on load" is playable after preparation; a compressed one keeps its
// Ogg bytes for streaming.
TEST_F(OggDecodeTest, PreparationDecodesDecompressOnLoadSounds) {
    const std::vector<uint8_t> ogg = ReadOggFixture("tone1.ogg");
    ASSERT_TRUE(Load({{"snd_decoded", false, 103, "a.ogg", 1.0f, 0, 0}, {"snd_compressed", false, 102, "b.ogg", 1.0f, 0, 0}},
                     {ogg}));
    Audio_Init();
    Audio_PrepareSounds();
    EXPECT_GT(SoundTable.items[0]->mixerBuffer, 0);
    EXPECT_EQ(BufferInt(SoundTable.items[0]->mixerBuffer, AL_SIZE), 44100 * 2);
    EXPECT_EQ(SoundTable.items[1]->oggSize, int32_t(ogg.size()));
    EXPECT_GE(PlayPlain(0), kVoiceIdBase);
}

}  // namespace
