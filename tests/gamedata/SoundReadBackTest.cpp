// The tool's generated sounds read back by the runner's sound readers.
#include "gamedata/AudioEntries.h"
#include "gamedata/FixtureSources.h"

#include "audio/AudioEngineSupport.h"
#include "audio/AudioTestSupport.h"
#include "audio/mixer/WaveImage.h"
#include "gamedata/Dump.h"

#include <gtest/gtest.h>

namespace {

using SoundReadBack = AudioTest;

// Each entry goes through the loader the runner itself uses, and the buffer is then asked for its
// format, so a header that disagrees with its samples shows up here.
TEST_F(SoundReadBack, EverySoundIsMonoSixteenBitWavDataOfItsLength) {
    const std::vector<uint8_t> file = fixture::Compile(fixture::WriteSources("sounds"));
    std::string dump, error;
    ASSERT_TRUE(gamedata::DumpDataFile(file, dump, error)) << error;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(dump, {"sound 0 snd_beep kind 0 file snd_beep.wav volume 50% audio 0\n",
                                      "sound 1 snd_placeholder_1 kind 0 file snd_placeholder_1.wav volume 100% audio 1\n",
                                      "sound 2 snd_hiss", "audio 0 ", "wav 1 channel 22050 Hz 16 bit"}, &missing))
        << missing << "\n" << dump;

    // 10 ms of tone, the hole's 100 ms of silence, 20 ms of noise.
    const std::vector<std::vector<uint8_t>> entries = AudioEntries(file);
    // The loop below indexes a table of three lengths by entry number, so another count has to
    // stop the test here.
    ASSERT_EQ(entries.size(), 3u);
    // Samples times two bytes: at 22050 Hz, 10 ms is 220.5 samples, cut to 220, while 100 ms is
    // 2205 and 20 ms is 441.
    const int32_t expectedBytes[] = {220 * 2, 2205 * 2, 441 * 2};
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t id = Audio_LoadWAVFromMemory(entries[i].data(), entries[i].size());
        ASSERT_NE(id, 0) << i;
        int32_t value = 0;
        alGetBufferi(id, AL_FREQUENCY, &value);
        EXPECT_EQ(value, 22050) << i;
        alGetBufferi(id, AL_CHANNELS, &value);
        EXPECT_EQ(value, 1) << i;
        alGetBufferi(id, AL_SIZE, &value);
        EXPECT_EQ(value, expectedBytes[i]) << i;
        alDeleteBuffers(1, &id);
    }
    // The first 44 bytes are the WAV header, which is never all zero, so only the sample bytes
    // after it are looked at.
    auto silent = [](const std::vector<uint8_t>& e) {
        return std::all_of(e.begin() + 44, e.end(), [](uint8_t b) { return b == 0; });
    };
    EXPECT_FALSE(silent(entries[0]));
    EXPECT_TRUE(silent(entries[1]));
    EXPECT_FALSE(silent(entries[2]));
}

// The sound chunks as the data-file walk reads them: names, records and entries, ready to play.
class SoundChunkReadBack : public AudioEngineTest {};

TEST_F(SoundChunkReadBack, TheRunnersSoundReadersTakeTheToolsChunksAndPlayThem) {
    image_ = fixture::Compile(fixture::WriteSources("sounds"));
    // The names looked up below come from these chunks, and the lookups already work before
    // Audio_Init.
    ASSERT_TRUE(ReadChunks());
    EXPECT_EQ(Audio_FindSoundByName("snd_beep"), 0);
    EXPECT_STREQ(Audio_GetName(1), "snd_placeholder_1");
    EXPECT_EQ(Audio_FindSoundByName("snd_hiss"), 2);
    Audio_Init();
    Audio_PrepareSounds();
    EXPECT_GE(PlayPlain(0), 0) << "the tool's tone plays";
}

}  // namespace
