#include "audio/OggFixtures.h"
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include "datafile/GameChunks.h"
#include "datafile/WaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

using datafile::ObjectDef;
using datafile::RoomDef;

// The probe runner on a game whose object plays a sound at its creation, on SDL's disk output.
class AudioRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", Output().c_str(), 1);
    }

    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    std::string Output() const { return folder_ + "/output.raw"; }

    // The disk output: float stereo frames.
    std::vector<float> OutputSamples() const {
        std::ifstream file(Output(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<float> samples(bytes.size() / 4);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
        return samples;
    }
    // The largest finite level.
    static float PeakOf(const std::vector<float>& samples) {
        float peak = 0.0f;
        for (float sample : samples) {
            if (std::isfinite(sample)) peak = std::fmax(peak, std::fabs(sample));
        }
        return peak;
    }

    // A game with audio on whose one room, at speed 30, holds one instance of an object with
    // these events.
    static probe::FixtureChanges OneObjectGame(std::string object, std::string room,
                                               std::vector<datafile::EventDef> events) {
        probe::FixtureChanges changes;
        changes.optionBits |= 1u << 2;  // audio enabled
        changes.edit = [=](datafile::GeneralHeader&, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
            ObjectDef only;
            only.name = object;
            only.events = events;
            objects = {only};
            RoomDef first;
            first.name = room;
            first.speed = 30;
            first.instances = {datafile::RoomInstanceDef{}};
            rooms = {first};
        };
        return changes;
    }

    // Writes the game and runs it with the extra arguments.
    probe::RunResult RunGame(const probe::FixtureChanges& changes, const std::vector<std::string>& extra = {}) {
        const std::string game = folder_ + "/data.win";
        if (!probe::WriteBytes(game, probe::BuildProbeData(changes))) {
            ADD_FAILURE() << "cannot write " << game;
            return {};
        }
        std::vector<std::string> arguments = {"-game", game};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return probe::RunRunner(arguments);
    }

    // Writes the game that plays a tone at its creation (audio option set) and runs it with the
    // extra arguments.
    probe::RunResult Run(const std::vector<std::string>& extra) {
        probe::FixtureChanges changes = OneObjectGame("obj_sound", "rm_sound",
            {{0, 0, probe::SOUND_CREATE}, {3, 0, probe::SOUND_STEP}, {7, 80, probe::SOUND_OTHER_80}});
        changes.extraChunks = [](datafile::DataFileWriter& writer) {
            datafile::WriteSounds(writer, {{"snd_tone", false, 0, "tone.wav", 1.0f, 0, 0}});
            const auto tone = datafile::SineTone(48000 / 5, 1000.0, 0.5, 48000);
            datafile::WriteAudioEntries(writer, {datafile::WaveFile16(tone, 1, 48000)});
        };
        return RunGame(changes, extra);
    }

    std::string folder_;
};

TEST_F(AudioRunTest, ASoundPlaysToTheOutputAndItsEndReachesTheGame) {
    const probe::RunResult run = Run({});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: sound voice 400001\n", "probe: playback ended voice 400001 sound 0 stopped 0\n"},
                               &missing))
        << missing << "\n" << run.output;

    // The disk output holds float stereo frames; the tone's peaks (0.5 of full scale) are there.
    const std::vector<float> samples = OutputSamples();
    ASSERT_GE(samples.size(), 1u);
    const float peak = PeakOf(samples);
    EXPECT_GT(peak, 0.2f);
    EXPECT_LT(peak, 0.6f);
}

// Audio group 1 loads from "audiogroup1.dat" beside the game on its load thread; the game hears
// of it through event 72 and then streams the group's compressed Ogg sound to the output.
TEST_F(AudioRunTest, AnAudioGroupLoadsAndItsOggSoundStreams) {
    // Four seconds, so that it still plays at the last step even when frames run late.
    const std::vector<uint8_t> ogg = ReadOggFixture("long1.ogg");
    ASSERT_FALSE(ogg.empty());
    ASSERT_TRUE(probe::WriteBytes(folder_ + "/audiogroup1.dat", datafile::AudioGroupFile({ogg})));
    probe::FixtureChanges changes = OneObjectGame("obj_group", "rm_group",
        {{0, 0, probe::GROUP_CREATE}, {3, 0, probe::GROUP_STEP}, {7, 72, probe::GROUP_OTHER_72}});
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        datafile::WriteAudioGroups(writer, {"audiogroup_default", "music"});
        // Storage kind 102: Ogg bytes decoded while playing; entry 0 of the group's file.
        datafile::WriteSounds(writer, {{"snd_music", false, 102, "music.ogg", 1.0f, 1, 0}});
        datafile::WriteAudioEntries(writer, {});
    };
    const probe::RunResult run = RunGame(changes);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: group load 1\n", "probe: group event audiogroup_load 1\n",
                                "probe: group sound voice 400001\n", "probe: group sound playing 1\n"},
                               &missing))
        << missing << "\n" << run.output;

    // The stream reached the output: the tone peaks at 0.5 of full scale.
    const float peak = PeakOf(OutputSamples());
    EXPECT_GT(peak, 0.2f);
    EXPECT_LT(peak, 0.6f);
}

// The game's own pattern through the builtins: looping music, an effect with gain and pitch that is
// stopped, the master gain, and a stop of everything, after which the output is silent. The game
// hears that audio is available once the first room is in.
TEST_F(AudioRunTest, TheGamesAudioPatternPlaysThenFallsSilentAfterStopAll) {
    probe::FixtureChanges changes = OneObjectGame("obj_music", "rm_music",
        {{0, 0, probe::MUSIC_CREATE}, {3, 0, probe::MUSIC_STEP}, {7, 75, probe::MUSIC_OTHER_75}});
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        datafile::WriteSounds(writer, {{"snd_title", false, 0, "title.wav", 1.0f, 0, 0},
                                       {"snd_jump", false, 0, "jump.wav", 1.0f, 0, 1}});
        datafile::WriteAudioEntries(
            writer, {datafile::WaveFile16(datafile::SineTone(48000, 440.0, 0.5, 48000), 1, 48000),
                     datafile::WaveFile16(datafile::SineTone(48000, 880.0, 0.5, 48000), 1, 48000)});
    };
    const probe::RunResult run = RunGame(changes);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"probe: music playing 1\n", "probe: audio status audio_system_status available\n",
                                "probe: effect playing 1\n", "probe: effect playing 0\n", "probe: music playing 1\n",
                                "probe: music playing 0\n"},
                               &missing))
        << missing << "\n" << run.output;

    // Float stereo frames: the music reaches the output, and its last fifth of a second, well after
    // everything stopped, is silent. The music's sine of amplitude 0.5, panned to the middle, peaks
    // at 0.35, or at 0.18 once the master gain is halved: how much the mixer reached before that
    // step depends on how busy the machine is, so either level counts.
    const std::vector<float> samples = OutputSamples();
    constexpr size_t kTail = 48000 / 5 * 2;
    ASSERT_GT(samples.size(), 4 * kTail);
    float peak = 0.0f, tailPeak = 0.0f;
    for (size_t i = 0; i < samples.size(); ++i) {
        const float level = std::isfinite(samples[i]) ? std::fabs(samples[i]) : 1.0f;
        float& into = i + kTail < samples.size() ? peak : tailPeak;
        into = std::fmax(into, level);
    }
    EXPECT_GT(peak, 0.15f);
    EXPECT_LT(tailPeak, 1e-4f);
}

TEST_F(AudioRunTest, NoAudioOpensNoOutputAndPlaysNothing) {
    const probe::RunResult run = Run({"-noaudio"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("probe: sound voice -1\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("probe: playback ended"), std::string::npos) << run.output;
    struct stat info;
    EXPECT_NE(stat(Output().c_str(), &info), 0) << "no output device was opened";
}

}  // namespace
