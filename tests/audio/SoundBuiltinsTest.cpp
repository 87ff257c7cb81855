/*
 * Runs the sound builtins by name through the function table, with argument lists like those a
 * script passes. Before each test the fixture empties that table and registers the sound module;
 * Call and CallWith then look a builtin up, preload its result with a sentinel and run it, so a
 * test can tell an answer from an untouched result. Objects passed through Keep are deleted only
 * after the engine has shut down. Tests that change the no-audio switch, the bound debug flags or
 * the displayed sync group put them back themselves.
 */
#include "AudioEngineSupport.h"

#include "functions/BuiltinCalls.h"
#include "runtime/ValueBuilders.h"

#include "audio/Emitter.h"
#include "audio/buses/AudioBus.h"
#include "audio/buses/AudioBusManager.h"
#include "audio/buses/AudioEffectStruct.h"
#include "audio/builtins/SoundBuiltins.h"
#include "audio/ogg/OggAudio.h"
#include "graphics/drawing/DebugDraw.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace {

// The fixture owns the script objects its tests make or receive, through raw pointers in made_.
class SoundBuiltins : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        // The table is emptied first, so that the later count of 116 covers this module's
        // registrations and nothing left over from before.
        Code_Function_FreeAll();
        Function_Sound_Init();
    }
    void TearDown() override {
        AudioEngineTest::TearDown();
        Code_Function_FreeAll();
        // After shutdown no bus graph refers to them any more.
        for (TVObjectBase* object : made_) {
            // This has to come before the delete, as the call is given the object itself.
            GC_ForgetObject(object);
            delete object;
        }
    }

    static RValue Struct(TVObjectBase* object) {
        RValue value;
        Value_InitObject(&value, object);
        return value;
    }

    // Calls the builtin with the arguments and answers its result (-12345 when it stores none).
    static RValue CallWith(const char* name, std::vector<RValue> args) {
        // The name gives the id and the id gives the function pointer; the count fetched with it
        // is not compared with the number of arguments, so tests can pass too few or too many.
        int32_t id = -1;
        BuiltinFunction function = nullptr;
        EXPECT_TRUE(Code_Function_IndexOf(name, &id)) << name;
        const char* found = nullptr;
        int32_t count = 0;
        Code_Function_Get(id, &found, &function, &count);
        RValue result;
        // The sentinel differs from the failure answers 0 and -1, so a builtin that returned early
        // can be told from one that failed.
        Value_InitReal(&result, -12345.0);
        function(result, nullptr, nullptr, int(args.size()), args.data());
        return result;
    }

    // The same with numbers, NaN standing for undefined.
    static RValue Call(const char* name, std::initializer_list<double> numbers) {
        std::vector<RValue> args;
        for (const double n : numbers) {
            RValue value = RealValue(n);
            // isnan is needed because NaN equals nothing, itself included. As a consequence a real
            // NaN cannot be passed to a builtin through this helper.
            if (std::isnan(n)) Value_SetUndefined(&value);
            args.push_back(value);
        }
        return CallWith(name, args);
    }

    // A script struct with number members, deleted after the test.
    TVObjectBase* MakeStruct(std::initializer_list<std::pair<const char*, double>> members) {
        // The struct is handed to Keep at once, so callers use the pointer freely but must not
        // delete it or keep it again.
        TVObjectBase* object = Keep(TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
        for (const auto& [name, value] : members) object->AddReal(name, value, 0);
        return object;
    }

    // An object a builtin returned, deleted after the test.
    template <typename T>
    T* Keep(T* object) {
        // Null is passed through without being recorded. An object may be kept only once, since
        // TearDown deletes each entry of the list.
        if (object) made_.push_back(object);
        return object;
    }

    TVObjectBase* KeepResult(const RValue& result) {
        // The failed expectation does not stop the test, so the kind is checked again before the
        // object member of the value is read; any other kind gives null.
        EXPECT_EQ(Value_Kind(&result), uint32_t(VALUE_OBJECT));
        return Value_Kind(&result) == VALUE_OBJECT ? Keep(result.object) : nullptr;
    }

    // Filled by Keep and emptied by no one else: TearDown walks it once, after the engine's own
    // shutdown.
    std::vector<TVObjectBase*> made_;
};

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

TEST_F(SoundBuiltins, PlayReadsItsOptionalArgumentsOnlyWhenOneToFourAreGiven) {
    StartWithSounds(1);
    struct Case {
        std::initializer_list<double> args;
        float gain, pitch, offset;
        int32_t mask;
    };
    // After sound, priority and loop come gain, offset, pitch and mask. An undefined gain keeps
    // its default of 1 while the arguments after it still count. An offset left out is -1, but a
    // given -5 is raised to 0, as is a gain of -3. The last row has eight arguments, five of them
    // optional, so all four values fall back to their defaults even though the first four were
    // valid.
    const Case cases[] = {
        {{0, 1, 0}, 1.0f, 1.0f, -1.0f, 1},
        {{0, 1, 0, 0.5}, 0.5f, 1.0f, -1.0f, 1},
        {{0, 1, 0, kUndefined, 0.25, 2.0}, 1.0f, 2.0f, 0.25f, 1},
        {{0, 1, 0, -3.0, -5.0, 1.0, 6}, 0.0f, 1.0f, 0.0f, 6},
        {{0, 1, 0, 0.5, 0.25, 2.0, 6, 9}, 1.0f, 1.0f, -1.0f, 1},
    };
    for (const Case& c : cases) {
        const RValue result = Call("audio_play_sound", c.args);
        // The result is the voice's id, and the settings are read from the voice record itself,
        // not through other builtins.
        const CNoise* voice = Audio_FindVoice(int32_t(result.real));
        ASSERT_NE(voice, nullptr) << c.args.size();
        EXPECT_FLOAT_EQ(AudioGainRamp::Get(&voice->gain), c.gain) << c.args.size();
        EXPECT_FLOAT_EQ(voice->pitch, c.pitch) << c.args.size();
        EXPECT_FLOAT_EQ(voice->offset, c.offset) << c.args.size();
        EXPECT_EQ(voice->listenerMask, c.mask) << c.args.size();
    }
    ReportCapture capture;
    // Two arguments are one short of the required three, so the call ends in a logged script
    // error.
    Call("audio_play_sound", {0, 1});
    EXPECT_TRUE(Logged(capture, "audio_play_sound requires at least 3 arguments"));
}

TEST_F(SoundBuiltins, NoAudioLeavesResultsUntouchedButForTheAlwaysAvailableOnes) {
    StartWithSounds(1);
    EXPECT_NEAR(Call("lin_to_db", {1.0}).real, 0.0, 1e-12);
    // Minus 6 dB is 10 to the power of -6/20, about 0.5012, which lies within the tolerance of
    // 0.501.
    EXPECT_NEAR(Call("db_to_lin", {-6.0}).real, 0.501, 1e-3);
    // The switch is thrown only after the engine has started and both conversions have answered,
    // so the untouched result of lin_to_db below comes from the switch alone.
    noAudio_ = true;
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 0}).real, -12345.0);
    EXPECT_EQ(Call("lin_to_db", {1.0}).real, -12345.0);
    const RValue available = Call("audio_system_is_available", {});
    EXPECT_EQ(Value_Kind(&available), VALUE_BOOL);
    EXPECT_TRUE(available.real != 0.0);
    // An answer of -1 and not the sentinel proves that the builtin ran, although there was nothing
    // to stop.
    EXPECT_EQ(Call("audio_stop_recording", {3}).real, -1.0) << "runs whatever the switch";
    {
        ReportCapture capture;
        // The number 7 is taken as a command text, which is why the report quotes it as "7". The
        // empty reply is a string value that the caller must free.
        RValue reply = Call("MCI_command", {7});
        ASSERT_EQ(Value_Kind(&reply), VALUE_STRING) << "runs whatever the switch";
        EXPECT_STREQ(reply.str->text, "");
        EXPECT_TRUE(Logged(capture, "MCI_command :: no multimedia command interface on this system: \"7\""));
        Value_Free(&reply);
    }
    // Turned off again before TearDown, so that the shutdown runs as it does for the other tests.
    noAudio_ = false;
}

TEST_F(SoundBuiltins, PropertiesAndScriptSoundsAreReachedByName) {
    StartWithSounds(1, 3.0);
    // The pitch is limited at the top: 1000 reads back as 256.
    Call("audio_sound_pitch", {0, 1000});
    EXPECT_FLOAT_EQ(float(Call("audio_sound_get_pitch", {0}).real), 256.0f);
    // Both points lie within the three-second sound, so the length does not interfere: the end of
    // 1.0 lies before the start of 2.0 and is moved up to the start.
    Call("audio_sound_loop_start", {0, 2.0});
    Call("audio_sound_loop_end", {0, 1.0});
    EXPECT_DOUBLE_EQ(Call("audio_sound_get_loop_end", {0}).real, 2.0);
    EXPECT_NEAR(Call("audio_sound_length", {0}).real, 3.0, 1e-6);
    // The first queue of a fresh engine gets the base id itself.
    const double queue = Call("audio_create_play_queue", {1, 8000, 0}).real;
    EXPECT_EQ(queue, kPlayQueueIdBase);
    // The id is passed although the builtin is registered with no arguments; freeing an existing
    // queue answers 1.
    EXPECT_EQ(Call("audio_free_play_queue", {queue}).real, 1.0);
    EXPECT_EQ(Call("audio_destroy_stream", {5}).real, -1.0);
    const double group = Call("audio_create_sync_group", {1}).real;
    EXPECT_GE(group, 0.0);
    // A group that has just been created and holds no sounds counts as not playing.
    EXPECT_EQ(Call("audio_sync_group_is_playing", {group}).real, 0.0);
    Call("audio_destroy_sync_group", {group});
}

// The whole module in its order, with the argument counts scripts are compiled against (-1 for
// the variadic ones).
constexpr Registration kAudioBuiltins[] = {
    {"audio_play_sound", -1}, {"audio_play_sound_on", -1}, {"audio_play_sound_at", -1},
    {"audio_play_sound_ext", 1}, {"audio_stop_sound", 1}, {"audio_pause_sound", 1}, {"audio_resume_sound", 1},
    {"audio_pause_all", 0}, {"audio_resume_all", 0}, {"audio_stop_all", 0}, {"audio_is_playing", 1},
    {"audio_is_paused", 1}, {"audio_exists", 1}, {"audio_sound_is_playable", 1}, {"audio_system", 0},
    {"audio_system_is_available", 0}, {"audio_system_is_initialised", 0}, {"audio_channel_num", 1},
    {"audio_get_type", 1}, {"audio_get_name", 1}, {"audio_falloff_set_model", 1}, {"audio_debug", 1},
    {"audio_sound_gain", 3}, {"audio_sound_get_gain", 1}, {"audio_sound_pitch", 2}, {"audio_sound_get_pitch", 1},
    {"audio_sound_length", 1}, {"audio_sound_set_track_position", 2}, {"audio_sound_get_track_position", 1},
    {"audio_sound_loop", 2}, {"audio_sound_get_loop", 1}, {"audio_sound_loop_start", 2},
    {"audio_sound_get_loop_start", 1}, {"audio_sound_loop_end", 2}, {"audio_sound_get_loop_end", 1},
    {"audio_sound_get_listener_mask", 1}, {"audio_sound_set_listener_mask", 2}, {"audio_sound_get_audio_group", 1},
    {"audio_emitter_create", 0}, {"audio_emitter_free", 1}, {"audio_emitter_exists", 1},
    {"audio_emitter_position", 4}, {"audio_emitter_velocity", 4}, {"audio_emitter_falloff", 4},
    {"audio_emitter_gain", 2}, {"audio_emitter_pitch", 2}, {"audio_emitter_get_x", 1}, {"audio_emitter_get_y", 1},
    {"audio_emitter_get_z", 1}, {"audio_emitter_get_vx", 1}, {"audio_emitter_get_vy", 1},
    {"audio_emitter_get_vz", 1}, {"audio_emitter_get_gain", 1}, {"audio_emitter_get_pitch", 1},
    {"audio_emitter_get_listener_mask", 1}, {"audio_emitter_set_listener_mask", 2}, {"audio_emitter_get_bus", 1},
    {"audio_emitter_bus", 2}, {"audio_bus_create", 0}, {"audio_bus_get_emitters", 1},
    {"audio_bus_clear_emitters", 1}, {"audio_effect_create", -1}, {"audio_listener_position", 3},
    {"audio_listener_velocity", 3}, {"audio_listener_orientation", 6}, {"audio_listener_set_position", 4},
    {"audio_listener_set_velocity", 4}, {"audio_listener_set_orientation", 7}, {"audio_listener_get_data", 1},
    {"audio_get_listener_info", 0}, {"audio_get_listener_count", 0}, {"audio_get_listener_mask", 0},
    {"audio_set_listener_mask", 1}, {"audio_master_gain", 1}, {"audio_set_master_gain", 2},
    {"audio_get_master_gain", 1}, {"audio_group_load", 1}, {"audio_group_unload", 1}, {"audio_group_is_loaded", 1},
    {"audio_group_load_progress", 1}, {"audio_group_name", 1}, {"audio_group_stop_all", 1},
    {"audio_group_set_gain", 3}, {"audio_group_get_gain", 1}, {"audio_group_get_assets", 1},
    {"audio_create_buffer_sound", 6}, {"audio_free_buffer_sound", 1}, {"audio_create_play_queue", 3},
    {"audio_queue_sound", 4}, {"audio_free_play_queue", 0}, {"audio_create_stream", 1},
    {"audio_destroy_stream", 1}, {"audio_get_recorder_count", 0}, {"audio_get_recorder_info", 1},
    {"audio_start_recording", 1}, {"audio_stop_recording", 1}, {"audio_create_sync_group", 1},
    {"audio_destroy_sync_group", 1}, {"audio_play_in_sync_group", 4}, {"audio_start_sync_group", 1},
    {"audio_pause_sync_group", 1}, {"audio_resume_sync_group", 1}, {"audio_stop_sync_group", 1},
    {"audio_sync_group_get_track_pos", 1}, {"audio_sync_group_is_playing", 1}, {"audio_sync_group_is_paused", 1},
    {"audio_sync_group_debug", 1}, {"audio_play_music", 2}, {"audio_stop_music", 0}, {"audio_pause_music", 0},
    {"audio_resume_music", 0}, {"audio_music_is_playing", 0}, {"audio_music_gain", 2}, {"lin_to_db", 1},
    {"db_to_lin", 1}, {"MCI_command", 1},
};

TEST_F(SoundBuiltins, EveryAudioBuiltinIsRegisteredOnceInOrderWithItsArgumentCount) {
    // The size is fixed at compile time, so dropping a row from the table breaks the build. The
    // count at the end then catches a builtin that is registered without a row in the table.
    static_assert(std::size(kAudioBuiltins) == 116);
    ExpectRegisteredOnceInOrder(kAudioBuiltins);
    EXPECT_EQ(Builtin_Count(), 116);
}

// Builtins called without the arguments they need: the variadic ones report their script error
// and leave the result alone; those registered with fewer arguments than they take answer their
// failure result. None reads past the arguments it was given.
TEST_F(SoundBuiltins, BuiltinsCalledWithoutTheirArgumentsReadNothingPastThem) {
    StartWithSounds(1);
    // A null error means that only the result is checked. Variadic builtins leave the sentinel in
    // place, while the others answer their own failure value: -1 for the sync group and the
    // listener info, 0 for the queue.
    const struct {
        const char* name;
        int32_t given;
        double result;
        const char* error;
    } cases[] = {
        {"audio_play_sound", 0, -12345.0, "audio_play_sound requires at least 3 arguments"},
        {"audio_play_sound_on", 0, -12345.0, "audio_play_sound_on requires at least 4 arguments"},
        {"audio_play_sound_at", 0, -12345.0, "audio_play_sound_at requires at least 9 arguments"},
        {"audio_effect_create", 0, -12345.0, "audio_effect_create requires at least 1 argument"},
        {"audio_play_in_sync_group", 0, -1.0, nullptr},
        {"audio_play_in_sync_group", 1, -1.0, nullptr},
        {"audio_free_play_queue", 0, 0.0, nullptr},
        {"audio_get_listener_info", 0, -1.0, nullptr},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        // Exactly the arguments given, so that AddressSanitizer sees any read past them.
        std::vector<RValue> args(size_t(c.given), RealValue(0));
        // CallWith passes the vector's own size and data, so the builtin is told the true count, 0
        // or 1.
        EXPECT_EQ(CallWith(c.name, args).real, c.result) << c.name << " with " << c.given;
        if (c.error) {
            EXPECT_TRUE(Logged(capture, c.error)) << c.name;
        }
    }
    // With its argument the listener's info map comes back.
    EXPECT_GE(Call("audio_get_listener_info", {0}).real, 0.0);
}

// Under -noaudio every builtin but five returns at once and leaves its result alone.
TEST_F(SoundBuiltins, NoAudioGuardsEveryBuiltinButTheAlwaysAvailableOnes) {
    StartWithSounds(1);
    noAudio_ = true;
    // These names are the exceptions to the guard; a builtin that gains or loses its guard must be
    // moved in or out of this set.
    const std::set<std::string> unguarded = {"audio_sound_is_playable", "audio_stop_recording",
                                             "audio_system_is_available", "audio_system_is_initialised", "MCI_command"};
    for (const Registration& builtin : kAudioBuiltins) {
        ReportCapture capture;
        // Nine zeros satisfy even audio_play_sound_at, which needs at least nine arguments, so an
        // early return cannot be mistaken for a complaint about too few.
        RValue result = Call(builtin.name, {0, 0, 0, 0, 0, 0, 0, 0, 0});
        // The kind is checked first, because a string or a boolean keeps its payload differently
        // and the number alone would not show that the result was replaced.
        const bool untouched = Value_Kind(&result) == VALUE_REAL && result.real == -12345.0;
        // The comparison works both ways: a guarded builtin must leave the sentinel, and an
        // unguarded one must overwrite it.
        EXPECT_EQ(untouched, !unguarded.contains(builtin.name)) << builtin.name;
        // MCI_command stores a string here, which would otherwise leak.
        Value_Free(&result);
    }
    noAudio_ = false;
}

// A request struct's members: numbers and booleans are read, other kinds keep the defaults; an
// emitter makes an emitter request without its mask, a position struct a positioned one.
TEST_F(SoundBuiltins, RequestStructsGiveTheirMembersAndKeepDefaultsForTheRest) {
    // Two sounds are needed, as the first request below names sound 1.
    StartWithSounds(2);
    const int32_t emitter = Audio_CreateEmitter();
    Audio_EmitterSetListenerMask(emitter, 4);
    // One object is reused for all the requests, so each FromStruct has to reset what the previous
    // struct set. The mask shows it: it goes from 6 back to 1 when the next struct names none.
    SPlaySoundParams params;

    // The fraction is cut off, not rounded: 1.9 selects sound 1.
    params.FromStruct(MakeStruct({{"sound", 1.9}}));
    EXPECT_EQ(params.kind, SPlaySoundParams::Plain);
    EXPECT_EQ(params.sound, 1);
    EXPECT_EQ(params.soundRecord, SoundTable.items[1]);
    EXPECT_EQ(params.emitter, -1);
    EXPECT_FLOAT_EQ(params.gain, 1.0f);
    EXPECT_FLOAT_EQ(params.offset, -1.0f);
    EXPECT_FLOAT_EQ(params.pitch, 1.0f);
    EXPECT_EQ(params.listenerMask, 1);
    EXPECT_FALSE(params.loop);

    // Gain and offset are negative to show that both are raised to 0, and the struct's own mask of
    // 6 is used although the emitter has 4.
    TVObjectBase* full = MakeStruct({{"sound", 0}, {"priority", 7}, {"loop", 0.25}, {"gain", -2},
                                     {"offset", -5}, {"pitch", 3}, {"listener_mask", 6}, {"emitter", emitter}});
    params.FromStruct(full);
    EXPECT_EQ(params.kind, SPlaySoundParams::OnEmitter);
    EXPECT_EQ(params.emitterRecord, EmitterTable.items[emitter]);
    EXPECT_FLOAT_EQ(params.priority, 7.0f);
    EXPECT_TRUE(params.loop) << "any number but 0";
    EXPECT_FLOAT_EQ(params.gain, 0.0f);
    EXPECT_FLOAT_EQ(params.offset, 0.0f);
    EXPECT_FLOAT_EQ(params.pitch, 3.0f);
    EXPECT_EQ(params.listenerMask, 6);
    // The emitter's mask was set to 4 above, so a result of 1 can only be the default.
    params.FromStruct(MakeStruct({{"sound", 0}, {"emitter", emitter}}));
    EXPECT_EQ(params.listenerMask, 1) << "the emitter's mask is not taken";

    // The falloff factor is left out on purpose, to show that it defaults to 1 while its two
    // neighbours are read.
    TVObjectBase* at = MakeStruct({{"x", 10}, {"y", 20}, {"z", 30}, {"falloff_ref", 5}, {"falloff_max", 50}});
    TVObjectBase* positioned = MakeStruct({{"sound", 0}});
    const RValue atValue = Struct(at);
    // The position is a struct nested in the request, not loose x, y and z members; its presence
    // is what selects the AtPosition kind.
    positioned->AddValue("position", &atValue, 0);
    positioned->AddString("gain", "loud", 0);
    RValue yes;
    Value_InitBool(&yes, 1);
    positioned->AddValue("loop", &yes, 0);
    params.FromStruct(positioned);
    EXPECT_EQ(params.kind, SPlaySoundParams::AtPosition);
    EXPECT_FLOAT_EQ(params.x, 10.0f);
    EXPECT_FLOAT_EQ(params.z, 30.0f);
    EXPECT_FLOAT_EQ(params.falloffReference, 5.0f);
    EXPECT_FLOAT_EQ(params.falloffMax, 50.0f);
    EXPECT_FLOAT_EQ(params.falloffFactor, 1.0f);
    EXPECT_FLOAT_EQ(params.gain, 1.0f) << "a text keeps the default";
    EXPECT_TRUE(params.loop);

    // The same struct goes through the builtin, which shows that the parsed emitter, pitch and
    // mask arrive at the voice.
    const RValue voice = CallWith("audio_play_sound_ext", {Struct(full)});
    const CNoise* playing = Audio_FindVoice(int32_t(voice.real));
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->emitter, EmitterTable.items[emitter]);
    EXPECT_FLOAT_EQ(playing->pitch, 3.0f);
    EXPECT_EQ(playing->listenerMask, 6);
    ReportCapture capture;
    // Without a sound member the asset index stays at -1, so the request is refused with -1 and a
    // report instead of playing sound 0.
    EXPECT_EQ(CallWith("audio_play_sound_ext", {Struct(MakeStruct({{"gain", 1}}))}).real, -1.0);
    EXPECT_TRUE(Logged(capture, "Error: No sound found for asset index -1"));
}

// audio_debug switches the audio window's bit and keeps the rest; the sync-group display replaces
// the whole word.
TEST_F(SoundBuiltins, DebugBuiltinsChangeTheOverlaysFlagsWord) {
    StartWithSounds(1);
    uint32_t flags = 0x40000002;
    // The engine keeps a pointer to this local variable, so it must be unbound before the test
    // returns.
    Audio_BindDebugFlags(&flags);
    // The steps depend on their order, as each starts from the word the last one left. For
    // audio_debug 1 and 2 mean on, 0 and -1 mean off: on adds 0x10, turning 0x40000002 into
    // 0x40000012, and off removes only that bit. The sync-group call overwrites everything, so the
    // 2 is lost at 0x40000020, and -1 leaves 0. The last step starts from that 0 and shows that
    // switching on sets 0x40000000 as well.
    const struct {
        const char* name;
        double argument;
        uint32_t flags;
    } steps[] = {
        {"audio_debug", 1, 0x40000012},       {"audio_debug", 0, 0x40000002},
        {"audio_debug", -1, 0x40000002},      {"audio_sync_group_debug", 3, 0x40000020},
        {"audio_debug", 1, 0x40000030},       {"audio_sync_group_debug", -1, 0},
        {"audio_debug", 2, 0x40000010},
    };
    for (const auto& step : steps) {
        const RValue result = Call(step.name, {step.argument});
        EXPECT_EQ(Value_Kind(&result), uint32_t(VALUE_REAL)) << step.name;
        EXPECT_EQ(flags, step.flags) << step.name << "(" << step.argument << ")";
    }
    // From here on no word is bound, yet the choice of the displayed group below still takes
    // effect, so it is held apart from the flags.
    Audio_BindDebugFlags(nullptr);
    // The display was told to show no group.
    Audio_DrawSyncGroupDebug();
    // Taking the batch also checks that nothing is pending before the next draw.
    EXPECT_TRUE(Debug_TakeDrawBatch().empty());
    // Group 5 was never created; the display still draws its one line, with a count of 0.
    Call("audio_sync_group_debug", {5});
    Audio_DrawSyncGroupDebug();
    const std::vector<DebugDrawItem> drawn = Debug_TakeDrawBatch();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "Audio Sync Count 0");
    // The displayed group is set through a static call, so it is put back lest group 5 stay
    // selected for later tests.
    COggAudio::SetDebugSyncGroup(0);
}

// Buses and their emitters through the builtins; a struct that is no bus is refused.
TEST_F(SoundBuiltins, BusesCarryEmittersAndEffectsOfEveryType) {
    StartWithSounds(1);
    // The cast is unchecked; the object kind is verified two statements later, before any use as a
    // bus.
    AudioBus* bus = static_cast<AudioBus*>(KeepResult(CallWith("audio_bus_create", {})));
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->objectKind, OBJECT_KIND_AUDIO_BUS);
    // New emitter ids come back as int32, so they are read from v32 and not from real.
    const double first = Call("audio_emitter_create", {}).v32;
    const double second = Call("audio_emitter_create", {}).v32;
    AudioBus* main = AudioBusManager_Get()->GetMainBus();
    // A new emitter starts on the main bus. That bus belongs to the engine and is never passed to
    // Keep.
    EXPECT_EQ(Call("audio_emitter_get_bus", {first}).object, main);
    const RValue routed = CallWith("audio_emitter_bus", {RealValue(first), Struct(bus)});
    EXPECT_EQ(Value_Kind(&routed), uint32_t(VALUE_UNDEFINED));
    CallWith("audio_emitter_bus", {RealValue(second), Struct(bus)});
    EXPECT_EQ(Call("audio_emitter_get_bus", {first}).object, bus);

    RValue emitters = CallWith("audio_bus_get_emitters", {Struct(bus)});
    ASSERT_EQ(Value_Kind(&emitters), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(emitters.array->length, 2);
    // The list holds its ids as reals, unlike the int32 that audio_emitter_create answers, and in
    // the order in which the emitters were routed.
    EXPECT_EQ(emitters.array->items[0].real, first);
    EXPECT_EQ(emitters.array->items[1].real, second);
    Value_Free(&emitters);

    // This effect serves twice: as a struct that is no bus, and later for the default of its
    // parameter.
    AudioEffectStruct* gain = static_cast<AudioEffectStruct*>(KeepResult(Call("audio_effect_create", {2})));
    {
        ReportCapture capture;
        CallWith("audio_emitter_bus", {RealValue(first), Struct(gain)});
        EXPECT_TRUE(Logged(capture, "argument 2 incorrect type (struct) needs to be an AudioBus"));
        // The refused call changes nothing: the emitter stays on the bus it had and does not fall
        // back to the main one.
        EXPECT_EQ(Call("audio_emitter_get_bus", {first}).object, bus);
    }
    // Clearing a bus sends its emitters back to the main bus, so none is left without one.
    CallWith("audio_bus_clear_emitters", {Struct(bus)});
    EXPECT_EQ(Call("audio_emitter_get_bus", {second}).object, main);
    emitters = CallWith("audio_bus_get_emitters", {Struct(bus)});
    EXPECT_EQ(emitters.array->length, 0);
    Value_Free(&emitters);

    for (uint32_t type = 0; type < AUDIO_EFFECT_TYPE_COUNT; ++type) {
        // Each effect is a new object and is kept separately, so the loop can create type 2 again
        // beside the one made above.
        auto* effect = static_cast<AudioEffectStruct*>(KeepResult(Call("audio_effect_create", {double(type)})));
        ASSERT_NE(effect, nullptr) << type;
        EXPECT_EQ(effect->type, int32_t(type));
    }
    EXPECT_FLOAT_EQ(gain->parameters[1], 0.5f);
    auto* crusher = static_cast<AudioEffectStruct*>(
        KeepResult(CallWith("audio_effect_create", {RealValue(0), Struct(MakeStruct({{"factor", 2.9}}))})));
    // The factor is cut to a whole number, 2.9 becoming 2, though parameters are stored as floats.
    EXPECT_FLOAT_EQ(crusher->parameters[2], 2.0f);
    // A type that is not accepted still answers a value of object kind, but with a null pointer
    // inside, so a caller has to test the pointer and not just the kind.
    const RValue none = Call("audio_effect_create", {11});
    EXPECT_EQ(Value_Kind(&none), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(none.object, nullptr);
}

// The sound assets of a group in asset order, as integers.
TEST_F(SoundBuiltins, GroupAssetsListTheGroupsSoundsInOrder) {
    StartWithSounds(5, 0.1);
    // Without a group table every sound is read into group 0: the test moves every other one.
    for (int32_t i = 0; i < 5; ++i) SoundTable.items[i]->group = i % 2;
    // Even sounds are in group 0 and odd ones in group 1. Groups without sounds, 7 and -1, give an
    // empty array and not undefined.
    const struct {
        int32_t group;
        std::vector<int32_t> assets;
    } cases[] = {{0, {0, 2, 4}}, {1, {1, 3}}, {7, {}}, {-1, {}}};
    for (const auto& c : cases) {
        RValue result = Call("audio_group_get_assets", {double(c.group)});
        ASSERT_EQ(Value_Kind(&result), uint32_t(VALUE_ARRAY)) << c.group;
        std::vector<int32_t> got;
        for (int32_t i = 0; i < result.array->length; ++i) {
            // The ids must be int32 values, since the next line reads them from v32.
            EXPECT_EQ(Value_Kind(&result.array->items[i]), uint32_t(VALUE_INT32));
            got.push_back(result.array->items[i].v32);
        }
        EXPECT_EQ(got, c.assets) << c.group;
        // The array belongs to the caller, so each round frees its own.
        Value_Free(&result);
    }
}

// The queries whose results are ints to scripts give int32 values, not reals.
TEST_F(SoundBuiltins, IdsAndMasksTypedAsIntComeBackAsInt32) {
    StartWithSounds(1);
    const RValue emitter = Call("audio_emitter_create", {});
    ASSERT_EQ(Value_Kind(&emitter), uint32_t(VALUE_INT32));
    // The first emitter of a fresh engine has id 0, which the calls below use as a literal.
    EXPECT_EQ(emitter.v32, 0);
    Call("audio_emitter_set_listener_mask", {0, 6});
    // Id 99 exists neither as a sound nor as an emitter: the group query then answers -1, and the
    // mask query answers the default mask of 1, not 0.
    const struct {
        const char* name;
        double argument;
        int32_t expected;
    } cases[] = {
        {"audio_sound_get_audio_group", 0, 0},
        {"audio_sound_get_audio_group", 99, -1},
        {"audio_emitter_get_listener_mask", 0, 6},
        {"audio_emitter_get_listener_mask", 99, 1},
    };
    for (const auto& c : cases) {
        ReportCapture quiet;  // a missing emitter is also reported
        const RValue result = Call(c.name, {c.argument});
        // The kind is checked along with the number, because a real of the same value would not be
        // the integer type that scripts expect.
        EXPECT_EQ(Value_Kind(&result), uint32_t(VALUE_INT32)) << c.name << " " << c.argument;
        EXPECT_EQ(result.v32, c.expected) << c.name << " " << c.argument;
    }
}

}  // namespace
