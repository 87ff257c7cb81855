/*
 * Tests what start-up creates or leaves out, which table a sound id leads to, how a channel count
 * is adjusted, and how SOND and AUDO chunks become sound records. Most tests build a data file in
 * memory, read it through the fixture and then start the engine, which turns the loaded entries
 * into mixer buffers. The id test fills the global tables by hand and the damage test reads
 * patched images; neither starts the engine, and both empty the tables themselves with
 * Audio_FreeSounds.
 */
#include "AudioEngineSupport.h"

#include "audio/buses/AudioBusManager.h"
#include "audio/Emitter.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "runtime/values/Value.h"

#include <map>
#include "audio/Listener.h"

namespace {

using AudioStartup = AudioEngineTest;

// The keys of a map with their real values (texts count as 0); the map is destroyed.
std::map<std::string, double> MapValues(int32_t handle) {
    std::map<std::string, double> values;
    // A handle without a map gives an empty result.
    if (const CDS_Map* map = DS_MapTable.Get(handle)) {
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            // The key's text may be read only when the key is a string, so entries with other keys
            // are left out.
            if (Value_Kind(&entry->key) == VALUE_STRING)
                values[entry->key.str->text] = Value_Kind(&entry->value) == VALUE_REAL ? entry->value.real : 0.0;
        });
    }
    DS_DestroyMapByIndex(handle);
    return values;
}

TEST_F(AudioStartup, SoundIdsMapToTheirTables) {
    auto* buffer = new cAudio_Sound;
    auto* queue = new cAudio_Sound;
    auto* stream = new cAudio_Sound;
    auto* gone = new cAudio_Sound;
    // A destroyed sound still fills its slot, but a lookup must treat it as absent: id 300001
    // gives null.
    gone->destroyed = true;
    auto* asset = new cAudio_Sound;
    SoundTable.SetLength(4);
    SoundTable.items[3] = asset;
    // Long enough for index 50000, which id 150000 reaches.
    BufferSoundTable.SetLength(50001);
    BufferSoundTable.items[50000] = buffer;
    PlayQueueTable.SetLength(1);
    PlayQueueTable.items[0] = queue;
    StreamTable.SetLength(2);
    StreamTable.items[0] = stream;
    StreamTable.items[1] = gone;
    // Buffer sounds start at id 100000, queues at 200000 and streams at 300000. So 199999 is index
    // 99999 of the buffer table, past its end, and does not spill into the queues; 450003 gives
    // asset index 50003, past the four assets.
    const struct {
        int32_t id;
        cAudio_Sound* sound;
    } cases[] = {
        // Ids of 400000 and above index the sound assets by id mod 100000.
        {150000, buffer}, {-1, nullptr},    {400003, asset},  {450003, nullptr},  {3, asset},  {4, nullptr},
        {200000, queue},  {300000, stream}, {300001, nullptr}, {150001, nullptr}, {199999, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(Audio_GetSound(c.id), c.sound) << c.id;
    // The tables are global and outlive the test, so they are emptied here.
    Audio_FreeSounds();
}

TEST_F(AudioStartup, NoAudioLeavesTheEngineOffEvenWithTheOptionSet) {
    // The engine was given the address of this switch in SetUp, so it has to be set before
    // Audio_Init runs.
    noAudio_ = true;
    StartWithSounds(1);
    // Start-up clears the option itself through the bound pointer.
    EXPECT_FALSE(enabled_);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(Audio_GetListener(), nullptr);
    EXPECT_EQ(AudioBusManager_Get(), nullptr);
    // Without a context the calls below report failure through their return values.
    EXPECT_EQ(PlayPlain(0), -1);
    EXPECT_EQ(Audio_CreateEmitter(), -1);
    EXPECT_FALSE(Audio_IsPlaying(0));
    EXPECT_FALSE(Audio_Exists(0));
}

TEST_F(AudioStartup, StartUpMakesTheContextListenerBusesAndSources) {
    StartWithSounds(1);
    ASSERT_NE(alcGetCurrentContext(), nullptr);
    EXPECT_NE(Audio_GetListener(), nullptr);
    ASSERT_NE(AudioBusManager_Get(), nullptr);
    EXPECT_EQ(Audio_GetChannelCount(), 128);
    EXPECT_EQ(Audio_GetVoiceLimit(), 128);
    // One mixer source exists for each channel.
    EXPECT_EQ(LiveSourceCount(), 128);
    EXPECT_EQ(alcGetCurrentContext()->distanceModel, AL_INVERSE_DISTANCE);

    // The listener's maps: its values after start-up, and its one description.
    Audio_GetListener()->SetPosition(1.0f, 2.0f, 3.0f);
    const std::map<std::string, double> data = MapValues(Audio_GetListenerData(0));
    // Position, velocity, look-at and up vector, with three numbers each.
    EXPECT_EQ(data.size(), 12u);
    EXPECT_EQ(data.at("z"), 3.0);
    // The listener starts out facing along positive z with positive y up.
    EXPECT_EQ(data.at("lookat_z"), 1.0);
    EXPECT_EQ(data.at("up_y"), 1.0);
    EXPECT_EQ(data.at("vx"), 0.0);
    const std::map<std::string, double> info = MapValues(Audio_GetListenerInfo(0));
    EXPECT_EQ(info.size(), 3u);
    EXPECT_EQ(info.at("mask"), 1.0);
    // Index 0 is the one listener, so 1 gives no map.
    EXPECT_EQ(Audio_GetListenerData(1), -1);
    EXPECT_EQ(Audio_GetListenerInfo(1), -1);
}

TEST_F(AudioStartup, TheChannelCountRoundsUpAndRemakesTheSources) {
    StartWithSounds(1);
    // The voice loops, so it cannot end by itself and hide whether the channel change stopped it.
    const int32_t voice = PlayPlain(0, 1.0f, true);
    ASSERT_GT(voice, 0);
    ReportCapture capture;
    Audio_SetChannelCount(128);
    EXPECT_FALSE(Logged(capture, "Audio setting channel count")) << "the same count changes nothing";
    EXPECT_TRUE(Audio_IsPlaying(voice));
    // This is not plain rounding to an even number: 3 gives 6, just as 5 does, while 2, 0 and -7
    // give 4 and 8 stays 8.
    const struct {
        int32_t asked, made;
    } cases[] = {{5, 6}, {0, 4}, {2, 4}, {3, 6}, {8, 8}, {-7, 4}};
    for (const auto& c : cases) {
        Audio_SetChannelCount(c.asked);
        EXPECT_EQ(Audio_GetChannelCount(), c.made) << c.asked;
        // The old sources must be gone as well, or the count would be higher than the channels.
        EXPECT_EQ(LiveSourceCount(), c.made) << c.asked;
    }
    EXPECT_FALSE(Audio_IsPlaying(voice)) << "every voice stopped at the first change";
    EXPECT_EQ(VoiceTable.count, 0);
}

TEST_F(AudioStartup, SoundRecordsTakeTheirKindsNamesAndEntries) {
    // Kind 100 is streamed and compressed, 102 compressed but not streamed, and 103 decompressed
    // on load. The record with an empty name stands for an absent sound, and "lost" asks for entry
    // 7 although there are two entries.
    const std::vector<datafile::SoundDef> sounds = {
        {"plain", false, 0, "plain.wav", 0.5f, 0, 0},
        {"", true, 0, "", 1.0f, 0, -1},
        {"music", false, 100, "music.ogg", 1.0f, 3, 1},
        {"packed", false, 102, "packed.ogg", 1.0f, 0, 1},
        {"whole", false, 103, "whole.ogg", 1.0f, 0, 1},
        {"plain", false, 101, "again.wav", 1.0f, 5, 0},
        {"lost", false, 0, "lost.wav", 1.0f, 0, 7},
    };
    ReportCapture capture;
    ASSERT_TRUE(Load(sounds, {Wave(0.1), {1, 2, 3}}));
    // The absent record keeps an empty slot, so sound ids still match the positions in the chunk.
    ASSERT_EQ(SoundTable.count, 7);
    EXPECT_EQ(SoundTable.items[1], nullptr);
    const cAudio_Sound* plain = SoundTable.items[0];
    EXPECT_FLOAT_EQ(plain->gain.current, 0.5f);
    EXPECT_STREQ(plain->fileName, "plain.wav");
    const cAudio_Sound* music = SoundTable.items[2];
    EXPECT_TRUE(music->streamed && music->compressed && !music->decompressOnLoad);
    EXPECT_EQ(music->group, 0) << "without audio groups every sound is in group 0";
    EXPECT_EQ(SoundTable.items[5]->group, 0);
    EXPECT_TRUE(SoundTable.items[3]->compressed && !SoundTable.items[3]->streamed);
    EXPECT_TRUE(SoundTable.items[4]->decompressOnLoad && !SoundTable.items[4]->compressed);
    // A missing entry is logged and leaves the sound without data, but does not fail the load.
    EXPECT_EQ(SoundTable.items[6]->audioData, nullptr);
    EXPECT_TRUE(Logged(capture, "sound 6 has no audio data"));

    EXPECT_EQ(Audio_FindSoundByName("plain"), 5) << "the last of equal names";
    EXPECT_EQ(Audio_FindSoundByName("nothing"), -1);
    // An empty slot gives null here, while Audio_GetName below gives a placeholder text for it and
    // for index 7, past the end.
    EXPECT_EQ(Audio_GetNameByIndex(1), nullptr);
    EXPECT_STREQ(Audio_GetName(2), "music");
    EXPECT_STREQ(Audio_GetName(1), "<undefined>");
    EXPECT_STREQ(Audio_GetName(7), "<undefined>");

    // Reading the chunks makes no buffers; that takes the mixer, which exists from here on.
    Audio_Init();
    Audio_PrepareSounds();
    EXPECT_GT(plain->mixerBuffer, 0);
    EXPECT_EQ(music->mixerBuffer, 0) << "a streamed sound never uses its AUDO entry";
    // 0 means that the sound got no buffer.
    EXPECT_EQ(SoundTable.items[6]->mixerBuffer, 0);
    EXPECT_GT(PlayPlain(0), 0);
    EXPECT_EQ(PlayPlain(2), -1) << "Ogg sounds stay silent";
    EXPECT_EQ(PlayPlain(6), -1) << "a sound without data cannot play";
    EXPECT_EQ(PlayPlain(1), -1);
    EXPECT_TRUE(Logged(capture, "Error: No sound found for asset index 1"));
}

// Each case damages the file that holds a sound and its entry; damage to a chunk fails the read,
// never reads past the file.
TEST_F(AudioStartup, DamagedChunksAreRefused) {
    // Writes the value with its lowest byte first, as the file stores it.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    // Walks the chunks by their 4-byte tag and 4-byte length and returns where the payload starts.
    // 0 means not found and cannot be a real result, since the first payload starts at 16.
    auto chunkAt = [](const std::vector<uint8_t>& b, const char* tag) {
        for (size_t at = 8; at + 8 <= b.size();) {
            if (std::equal(tag, tag + 4, b.begin() + long(at))) return at + 8;
            // The top byte is widened before the shift, as an int would overflow for values from
            // 0x80 up.
            at += 8 + (b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | size_t(b[at + 7]) << 24);
        }
        return size_t(0);
    };
    const struct {
        const char* name;
        const char* tag;
        size_t word;  // of the chunk's payload
        uint32_t value;
    } cases[] = {
        {"sound count past the chunk", "SOND", 0, 1000},
        {"huge sound count", "SOND", 0, 0xffffffff},
        {"record past the file", "SOND", 4, 0xfffffff0},
        {"entry count past the chunk", "AUDO", 0, 50},
        {"entry past the file", "AUDO", 4, 0xfffffff0},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        // Builds a fresh image for each case, so the damage does not add up, and shows that the
        // file loads before it is patched.
        ASSERT_TRUE(Load({{"s", false, 0, "s.wav", 1.0f, 0, 0}}, {Wave(0.01)}));
        // word counts bytes: at 0 lies the count, at 4 the position of the first record or entry.
        put32(image_, chunkAt(image_, c.tag) + c.word, c.value);
        // Clears what the good load left in the tables, so that the second read starts from
        // nothing.
        Audio_FreeSounds();
        EXPECT_FALSE(ReadChunks()) << c.name;
        Audio_FreeSounds();
    }
    // An entry whose byte count runs past the file.
    ASSERT_TRUE(Load({{"s", false, 0, "s.wav", 1.0f, 0, 0}}, {Wave(0.01)}));
    const size_t audo = chunkAt(image_, "AUDO");
    // Reads the first entry's position, which counts from the start of the file.
    const uint32_t entry = image_[audo + 4] | image_[audo + 5] << 8 | image_[audo + 6] << 16 | uint32_t(image_[audo + 7]) << 24;
    // An entry begins with its byte count. The size of the whole file cannot fit behind a position
    // inside it.
    put32(image_, entry, uint32_t(image_.size()));
    Audio_FreeSounds();
    EXPECT_FALSE(ReadChunks());
}

}  // namespace
