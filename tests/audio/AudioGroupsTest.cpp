/*
 * Tests audio groups on the running engine: loading a group's file on a thread, the event that
 * follows, unloading, damaged files and the group gain. The fixture builds a data file in memory
 * and puts the file of group 1 into a temporary folder that serves as the game directory. A test
 * calls Start before it touches the groups, then ticks the engine while it waits for a load or
 * unload to finish. RecordLoad gathers the load events in a static list, which SetUp clears for
 * the next test.
 */
#include "AudioEngineSupport.h"
#include "AudioEventsSupport.h"

#include "audio/groups/AudioGroupList.h"
#include "data/files/SavePaths.h"
#include "runtime/threads/Thread.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

struct PostedGroupLoad {
    int32_t subtype;
    std::string type;
    double groupId;
};

std::vector<PostedGroupLoad>& PostedLoads() {
    static std::vector<PostedGroupLoad> posted;
    return posted;
}

// Keeps the group-load events; the end-of-playback events share the poster and are dropped.
void RecordLoad(int32_t handle, int32_t subtype) {
    // The map is destroyed on this path too, or each dropped event would leave one behind.
    if (subtype != 72) {
        DS_DestroyMapByIndex(handle);
        return;
    }
    CDS_Map* map = DS_GetMap(handle);
    RValue key;
    Value_InitString(&key, "type");
    const DS_MapEntry* type = map->Find(&key);
    Value_Free(&key);
    // A missing entry, another kind or a null text all end up as an empty string, because a
    // std::string must not be built from null.
    const bool isText = type && Value_Kind(&type->value) == VALUE_STRING && type->value.str->text;
    // The text is copied into the record before the map, and the entry with it, is destroyed.
    PostedLoads().push_back({subtype, isText ? type->value.str->text : "", MapNumber(map, "group_id")});
    DS_DestroyMapByIndex(handle);
}

// Sound 0 lies in the data file (group 0); sound 1 is the first entry of "audiogroup1.dat"; group 2
// has no sounds. The group files are written into a folder of their own, the game's folder.
class AudioGroupsTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("audiogroups-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        SavePaths_SetGameDirectory(folder_.string() + "/");
        PostedLoads().clear();
        EndOfPlayback_SetPoster(RecordLoad);
    }

    void TearDown() override {
        // The engine quits first, while the poster and the folder are still in place for anything
        // it has yet to finish.
        AudioEngineTest::TearDown();
        EndOfPlayback_SetPoster(nullptr);
        SavePaths_SetGameDirectory("");
        std::filesystem::remove_all(folder_);
    }

    void WriteGroupFile(const std::vector<uint8_t>& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // this returns.
        std::ofstream(folder_ / "audiogroup1.dat", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                             std::streamsize(bytes.size()));
    }

    // Starts the engine on a data file with or without "AGRP".
    void Start(bool withGroups) {
        datafile::DataFileWriter writer;
        // Both sounds name entry 0 of their own group: snd_main finds it in this data file,
        // snd_music in audiogroup1.dat. Without "AGRP" both are in group 0 and share the entry
        // written here.
        datafile::WriteSounds(writer, {{"snd_main", false, 0, "a.wav", 1.0f, 0, 0}, {"snd_music", false, 0, "b.wav", 1.0f, 1, 0}});
        if (withGroups) datafile::WriteAudioGroups(writer, {"audiogroup_default", "music", ""});
        datafile::WriteAudioEntries(writer, {Wave(0.5)});
        image_ = writer.Build();
        GameDataView file(image_.data(), uint32_t(image_.size()));
        // The chunks begin after the file's own 8-byte header.
        uint64_t at = 8;
        for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
            if (chunk.tag == ChunkTag("SOND")) {
                ASSERT_TRUE(Audio_Load(file, chunk.offset, chunk.length));
            }
            if (chunk.tag == ChunkTag("AGRP")) {
                ASSERT_TRUE(AudioGroup_Load(file, chunk.offset, chunk.length));
            }
            if (chunk.tag == ChunkTag("AUDO")) {
                ASSERT_TRUE(Audio_WAVs(file, chunk.offset, chunk.length, 0));
            }
        }
        Audio_Init();
        Audio_PrepareSounds();
    }

    // Ticks until group 1 leaves Loading; the load thread prepares one short sound.
    static void TickUntilLoaded() {
        // The limit of 500 rounds, with 2 ms of sleep in each, makes a stuck load fail the test
        // after a second or so instead of hanging it.
        for (int i = 0; i < 500 && AudioGroupList::Get(1)->state == Loading; ++i) {
            Audio_Tick();
            if (AudioGroupList::Get(1)->state == Loading) Thread_Sleep(2);
        }
    }

    std::filesystem::path folder_;
};

TEST_F(AudioGroupsTest, GroupLoadsOnItsThreadPostsItsEventAndUnloadsAfterItsVoicesStop) {
    Start(true);
    WriteGroupFile(datafile::AudioGroupFile({Wave(0.5)}));
    ASSERT_EQ(AudioGroupList::Count(), 3);
    EXPECT_STREQ(AudioGroupList::GetName(1), "music");
    // Group 2 has an empty name and 3 is past the table; both give the same text.
    EXPECT_STREQ(AudioGroupList::GetName(2), "<undefined>");
    EXPECT_STREQ(AudioGroupList::GetName(3), "<undefined>");
    EXPECT_TRUE(AudioGroupList::IsLoaded(0));
    EXPECT_FALSE(AudioGroupList::IsLoaded(1));
    EXPECT_EQ(AudioGroupList::GetLoadProgress(0), 100.0);
    EXPECT_EQ(AudioGroupList::GetLoadProgress(1), 0.0);
    {
        ReportCapture capture;
        EXPECT_EQ(PlayPlain(1), -1);  // its group is not loaded
    }
    // Group 0 counts as loaded from the start, 2 has no sounds, and -1 and 3 lie outside the
    // table.
    for (const int32_t index : {0, -1, 2, 3}) EXPECT_FALSE(AudioGroupList::Load(index)) << index;

    ASSERT_TRUE(AudioGroupList::Load(1));
    EXPECT_FALSE(AudioGroupList::Load(1));  // already loading
    TickUntilLoaded();
    ASSERT_EQ(AudioGroupList::Get(1)->state, Loaded);
    EXPECT_EQ(AudioGroupList::GetLoadProgress(1), 100.0);
    ASSERT_EQ(PostedLoads().size(), 1u);
    EXPECT_EQ(PostedLoads()[0].subtype, 72);
    EXPECT_EQ(PostedLoads()[0].type, "audiogroup_load");
    EXPECT_EQ(PostedLoads()[0].groupId, 1.0);
    EXPECT_GT(SoundTable.items[1]->mixerBuffer, 0);

    const int32_t voice = PlayPlain(1);
    ASSERT_GE(voice, kVoiceIdBase);
    // The voice is still playing, so the group cannot be unloaded at once: it stays in Unloading,
    // and a second request is refused meanwhile.
    ASSERT_TRUE(AudioGroupList::Unload(1));
    EXPECT_FALSE(AudioGroupList::Unload(1));
    Audio_Tick();  // the faded stop still holds the voice
    EXPECT_EQ(AudioGroupList::Get(1)->state, Unloading);
    // The voice has to let go of the sound before its buffer and the file data are freed; four
    // more ticks must be enough.
    for (int i = 0; i < 4 && AudioGroupList::Get(1)->state == Unloading; ++i) Audio_Tick();
    EXPECT_EQ(AudioGroupList::Get(1)->state, Unloaded);
    EXPECT_EQ(SoundTable.items[1]->mixerBuffer, -1);
    EXPECT_EQ(AudioGroupList::Get(1)->fileData, nullptr);

    // A second load works from the same thread record.
    ASSERT_TRUE(AudioGroupList::Load(1));
    TickUntilLoaded();
    EXPECT_EQ(AudioGroupList::Get(1)->state, Loaded);
    // One event per load: the unload in between added none to the list.
    EXPECT_EQ(PostedLoads().size(), 2u);
}

TEST_F(AudioGroupsTest, DamagedOrMissingGroupFilesAreRefused) {
    const std::vector<uint8_t> good = datafile::AudioGroupFile({Wave(0.1)});
    // Copies the valid file and overwrites four bytes. The tag is at 8, the chunk length at 12,
    // the entry count at 16, the first entry's offset at 20 and that entry's size at 24.
    auto withU32 = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: no file
        const char* line;
    };
    // Copying the letters as raw bytes means withU32 writes them back in the same order on any
    // machine.
    uint32_t notAudo;
    std::memcpy(&notAudo, "AUDX", 4);
    // Some values would slip past sums done in 32 bits: 0x40000000 entries of 4 bytes wrap to 0,
    // and 28 + 0xFFFFFFF0 wraps to 12. An offset of the file size less 2 leaves two bytes where
    // the four-byte size should be.
    const std::vector<Case> cases = {
        {"no file", {}, "Failed to load audiogroup1.dat"},
        {"too short for a header", std::vector<uint8_t>(good.begin(), good.begin() + 10), "Format error loading audiogroup1.dat"},
        {"tag is not AUDO", withU32(8, notAudo), "Format error loading audiogroup1.dat"},
        {"chunk length 0", withU32(12, 0), "Format error loading audiogroup1.dat"},
        {"chunk past the end", withU32(12, uint32_t(good.size())), "Format error loading audiogroup1.dat"},
        {"entry count past the chunk", withU32(16, 0x40000000), "Format error loading audiogroup1.dat"},
        {"entry offset past the end", withU32(20, uint32_t(good.size()) - 2), "Format error loading audiogroup1.dat"},
        {"entry size past the end", withU32(24, 0xFFFFFFF0u), "Format error loading audiogroup1.dat"},
    };
    Start(true);
    for (const Case& c : cases) {
        // Removes the file of the case before, so that a case without bytes really finds none.
        std::filesystem::remove(folder_ / "audiogroup1.dat");
        if (!c.bytes.empty()) WriteGroupFile(c.bytes);
        ReportCapture capture;
        EXPECT_FALSE(AudioGroupList::Load(1)) << c.what;
        EXPECT_TRUE(Logged(capture, c.line)) << c.what;
        // Load refuses the file before it returns, so no tick is needed, and the group is ready
        // for the next case.
        EXPECT_EQ(AudioGroupList::Get(1)->state, Unloaded) << c.what;
        // No sound may be left pointing into the data of a refused file.
        EXPECT_EQ(SoundTable.items[1]->audioData, nullptr) << c.what;
    }
}

// The record of sound 1 names group 1, yet without the table it is put in group 0 and plays from
// the data file's own entry.
TEST_F(AudioGroupsTest, WithoutGroupTableEverySoundIsInGroupZero) {
    Start(false);
    EXPECT_EQ(AudioGroupList::Count(), 0);
    EXPECT_FALSE(AudioGroupList::Load(1));
    EXPECT_TRUE(AudioGroupList::IsLoaded(0));
    EXPECT_EQ(AudioGroupList::GetLoadProgress(0), 100.0);
    EXPECT_STREQ(AudioGroupList::GetName(0), "<undefined>");
    EXPECT_EQ(SoundTable.items[1]->group, 0);
    EXPECT_GE(PlayPlain(1), kVoiceIdBase);
}

TEST_F(AudioGroupsTest, GroupGainRampsAndScalesItsVoices) {
    Start(true);
    CAudioGroup* group = AudioGroupList::Get(0);
    group->SetGain(-2.0f, 0);
    // A negative gain is raised to 0.
    EXPECT_EQ(group->GetGain(), 0.0f);
    group->SetGain(0.5f, 0);
    const int32_t voice = PlayPlain(0);
    ASSERT_GE(voice, kVoiceIdBase);
    Audio_Tick();
    // The sound's own gain is 1.0, so the voice's gain is just the group's 0.5.
    EXPECT_FLOAT_EQ(CNoise::GetGain(Audio_FindVoice(voice)), 0.5f);
    group->SetGain(1.0f, 1000);  // a ramp moves with the ticks, not at once
    Audio_Tick();
    // Checks that one tick does not reach the end of the ramp, not how far it got.
    EXPECT_LT(group->GetGain(), 1.0f);
}

}  // namespace
