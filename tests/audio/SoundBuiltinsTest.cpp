#include "AudioEngineSupport.h"

#include "audio/builtins/SoundBuiltins.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

class SoundBuiltins : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        Code_Function_FreeAll();
        Function_Sound_Init();
    }
    void TearDown() override {
        AudioEngineTest::TearDown();
        Code_Function_FreeAll();
    }

    // Calls the builtin with numbers (NaN stands for undefined) and answers its result.
    static RValue Call(const char* name, std::initializer_list<double> numbers) {
        int32_t id = -1;
        BuiltinFunction function = nullptr;
        EXPECT_TRUE(Code_Function_IndexOf(name, &id)) << name;
        const char* found = nullptr;
        int32_t count = 0;
        Code_Function_Get(id, &found, &function, &count);
        std::vector<RValue> args;
        for (const double n : numbers) {
            RValue value;
            if (std::isnan(n)) {
                Value_SetUndefined(&value);
            } else {
                Value_SetReal(&value, n);
            }
            args.push_back(value);
        }
        RValue result;
        Value_SetReal(&result, -12345.0);
        function(result, nullptr, nullptr, int(args.size()), args.data());
        return result;
    }
};

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

TEST_F(SoundBuiltins, PlayReadsItsOptionalArgumentsOnlyWhenOneToFourAreGiven) {
    StartWithSounds(1);
    struct Case {
        std::initializer_list<double> args;
        float gain, pitch, offset;
        int32_t mask;
    };
    const Case cases[] = {
        {{0, 1, 0}, 1.0f, 1.0f, -1.0f, 1},
        {{0, 1, 0, 0.5}, 0.5f, 1.0f, -1.0f, 1},
        {{0, 1, 0, kUndefined, 0.25, 2.0}, 1.0f, 2.0f, 0.25f, 1},
        {{0, 1, 0, -3.0, -5.0, 1.0, 6}, 0.0f, 1.0f, 0.0f, 6},
        {{0, 1, 0, 0.5, 0.25, 2.0, 6, 9}, 1.0f, 1.0f, -1.0f, 1},
    };
    for (const Case& c : cases) {
        const RValue result = Call("audio_play_sound", c.args);
        const CNoise* voice = Audio_FindVoice(int32_t(result.real));
        ASSERT_NE(voice, nullptr) << c.args.size();
        EXPECT_FLOAT_EQ(AudioGainRamp::Get(&voice->gain), c.gain) << c.args.size();
        EXPECT_FLOAT_EQ(voice->pitch, c.pitch) << c.args.size();
        EXPECT_FLOAT_EQ(voice->offset, c.offset) << c.args.size();
        EXPECT_EQ(voice->listenerMask, c.mask) << c.args.size();
    }
    ReportCapture capture;
    Call("audio_play_sound", {0, 1});
    EXPECT_TRUE(Logged(capture, "audio_play_sound requires at least 3 arguments"));
}

TEST_F(SoundBuiltins, NoAudioLeavesResultsUntouchedButForTheAlwaysAvailableOnes) {
    StartWithSounds(1);
    EXPECT_NEAR(Call("lin_to_db", {1.0}).real, 0.0, 1e-12);
    EXPECT_NEAR(Call("db_to_lin", {-6.0}).real, 0.501, 1e-3);
    noAudio_ = true;
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 0}).real, -12345.0);
    EXPECT_EQ(Call("lin_to_db", {1.0}).real, -12345.0);
    const RValue available = Call("audio_system_is_available", {});
    EXPECT_EQ(Value_Kind(&available), VALUE_BOOL);
    EXPECT_TRUE(available.real != 0.0);
    EXPECT_EQ(Call("audio_stop_recording", {3}).real, -1.0) << "runs whatever the switch";
    {
        ReportCapture capture;
        RValue reply = Call("MCI_command", {7});
        ASSERT_EQ(Value_Kind(&reply), VALUE_STRING) << "runs whatever the switch";
        EXPECT_STREQ(reply.str->text, "");
        EXPECT_TRUE(Logged(capture, "MCI_command :: no multimedia command interface on this system: \"7\""));
        Value_Free(&reply);
    }
    noAudio_ = false;
}

TEST_F(SoundBuiltins, PropertiesAndScriptSoundsAreReachedByName) {
    StartWithSounds(1, 3.0);
    Call("audio_sound_pitch", {0, 1000});
    EXPECT_FLOAT_EQ(float(Call("audio_sound_get_pitch", {0}).real), 256.0f);
    Call("audio_sound_loop_start", {0, 2.0});
    Call("audio_sound_loop_end", {0, 1.0});
    EXPECT_DOUBLE_EQ(Call("audio_sound_get_loop_end", {0}).real, 2.0);
    EXPECT_NEAR(Call("audio_sound_length", {0}).real, 3.0, 1e-6);
    const double queue = Call("audio_create_play_queue", {1, 8000, 0}).real;
    EXPECT_EQ(queue, kPlayQueueIdBase);
    EXPECT_EQ(Call("audio_free_play_queue", {queue}).real, 1.0);
    EXPECT_EQ(Call("audio_destroy_stream", {5}).real, -1.0);
    const double group = Call("audio_create_sync_group", {1}).real;
    EXPECT_GE(group, 0.0);
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}).real, 0.0);
    Call("audio_destroy_sync_group", {group});
}

}  // namespace
