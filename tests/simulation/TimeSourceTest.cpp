/*
 * Runs the time-source builtins through whole frames and checks when callbacks fire, which state
 * is left and what is reported. The fixture registers the builtins together with a test callback;
 * Tick advances s_now and the time sources, a due source calls RecordFiring, and the tests compare
 * s_firings with the expected times. s_action lets a test act from inside a callback, for example
 * by destroying a source while the update is walking over it. Sources hang below roots that
 * outlive them. s_now, s_firings and s_action are shared, so they are reset for each test.
 */
#include "simulation/TimeSource.h"

#include "core/variables/RunnerGlobals.h"
#include "functions/CollectorBuiltinCalls.h"
#include "runtime/ReportCapture.h"
#include "runtime/diagnostics/Error.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "simulation/TimeBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// One call of the test callback: when it ran (microseconds of the stepped clock) and its arguments.
struct Firing {
    int64_t at;
    std::vector<double> args;
};

int64_t s_now = 0;
std::vector<Firing> s_firings;
// What the callback does besides recording, given the index of the source it was made for.
std::function<void()> s_action;

// Reads each argument's real member without checking its kind, so tests should pass only reals to
// this callback. The firing is stored before s_action runs, so an action that destroys sources
// finds it already recorded.
void RecordFiring(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Firing firing{s_now, {}};
    for (int i = 0; i < argc; ++i) firing.args.push_back(args[i].real);
    s_firings.push_back(firing);
    if (s_action) s_action();
}

void RegisterTimeAndCallback() {
    Function_Time_Init();
    Code_Function_Add("test_time_callback", RecordFiring, -1);
}

class TimeSourceTest : public CollectorBuiltinCalls<RegisterTimeAndCallback> {
protected:
    void SetUp() override {
        // Comes first, because the lookup below needs the callback to be registered.
        CollectorBuiltinCalls::SetUp();
        s_now = 0;
        s_firings.clear();
        s_action = nullptr;
        int32_t id = -1;
        Code_Function_IndexOf("test_time_callback", &id);
        callback_ = id;
    }
    void TearDown() override {
        // Actions capture locals of the test body by reference, and those are gone by now, so
        // s_action is dropped before anything else can run a callback. The sources go before the
        // base fixture is taken down.
        s_action = nullptr;
        TimeSource_DeleteAll();
        CollectorBuiltinCalls::TearDown();
    }

    // One frame of that many microseconds: real time at its start, then the step's time-source turn
    // with the same delta_time.
    static void Tick(int64_t microseconds) {
        // Moves first, because callbacks run inside the calls below and record s_now: a firing
        // bears a time that already includes this frame.
        s_now += microseconds;
        TimeSource_AdvanceRealTime(microseconds);
        TimeSource_Update(microseconds);
    }

    double Number(const char* name, std::vector<RValue> args) {
        const RValue& answer = Call(name, std::move(args));
        // A bool keeps its payload in real as well. Any other kind becomes NaN, which equals
        // nothing, so EXPECT_EQ fails instead of comparing a stray payload.
        return Value_Kind(&answer) == VALUE_REAL || Value_Kind(&answer) == VALUE_BOOL ? answer.real : std::nan("");
    }
    bool Undefined(const char* name, double index) {
        return Value_Kind(&Call(name, {Real(index)})) == VALUE_UNDEFINED;
    }
    // time_source_create with the test callback and the optional arguments after it.
    int32_t Create(double parent, double period, int32_t units, std::vector<RValue> rest = {}) {
        std::vector<RValue> args = {Real(parent), Real(period), Real(units), Real(callback_)};
        // rest follows the builtin's own order: the array of callback arguments, the number of
        // repetitions, where -1 means without end, and the expiry kind.
        args.insert(args.end(), rest.begin(), rest.end());
        return static_cast<int32_t>(Number("time_source_create", std::move(args)));
    }
    static RValue Arguments(std::initializer_list<RValue> items) {
        RefDynamicArrayOfRValue* array = Array_Create();
        FillArray(array, items);
        return ArrayValue(array);
    }
    void Start(int32_t index) { Call("time_source_start", {Real(index)}); }
    std::vector<int64_t> FiringTimes() const {
        std::vector<int64_t> times;
        for (const Firing& firing : s_firings) times.push_back(firing.at);
        return times;
    }

    double callback_ = -1;
};

TEST_F(TimeSourceTest, RegistersItsBuiltinsInOrder) {
    // An argument count of -1 marks builtins that take a varying number; time_source_create, for
    // one, checks for 4 to 7 itself.
    const Registration kNames[] = {
        {"time_source_create", -1},           {"time_source_destroy", -1},
        {"time_source_start", 1},             {"time_source_stop", 1},
        {"time_source_pause", 1},             {"time_source_resume", 1},
        {"time_source_reset", 1},             {"time_source_reconfigure", -1},
        {"time_source_get_period", 1},        {"time_source_get_reps_completed", 1},
        {"time_source_get_reps_remaining", 1}, {"time_source_get_units", 1},
        {"time_source_get_time_remaining", 1}, {"time_source_get_state", 1},
        {"time_source_get_parent", 1},        {"time_source_get_children", 1},
        {"time_source_exists", 1},            {"time_seconds_to_bpm", 1},
        {"time_bpm_to_seconds", 1},           {"call_later", -1},
        {"call_cancel", 1},
    };
    ExpectRegisteredOnceInOrder(kNames);
}

TEST_F(TimeSourceTest, ASourceFiresItsRepetitionsThenStopsAndRunsThemAgainWhenStarted) {
    const int32_t source = Create(0, 0.5, TIME_SOURCE_SECONDS, {Arguments({Real(7), Real(8)}), Real(3)});
    EXPECT_EQ(source, TimeSource_Find(source) ? source : -2);
    for (int i = 0; i < 3; ++i) Tick(200000);
    EXPECT_TRUE(s_firings.empty()) << "a created source waits to be started";
    Start(source);
    // Lateness is carried over: the firing at 1.2 s is 0.1 s late, so the next period needs just
    // 0.4 s more and ends exactly at 1.6 s.
    for (int i = 0; i < 9; ++i) Tick(200000);
    // Started at 0.6 s: due at 1.1, 1.6 and 2.1 s, reached at the first ticks at or after them.
    EXPECT_EQ(FiringTimes(), (std::vector<int64_t>{1200000, 1600000, 2200000}));
    ASSERT_FALSE(s_firings.empty());
    EXPECT_EQ(s_firings[0].args, (std::vector<double>{7, 8}));
    EXPECT_EQ(Number("time_source_get_state", {Real(source)}), TIME_SOURCE_STOPPED);
    EXPECT_EQ(Number("time_source_get_reps_remaining", {Real(source)}), 0);
    EXPECT_EQ(Number("time_source_get_time_remaining", {Real(source)}), 0);
    EXPECT_EQ(Number("time_source_get_reps_completed", {Real(source)}), 3);

    s_firings.clear();
    Start(source);
    // Eight ticks take the clock from 2.4 s to 4.0 s, where the third firing, due at 3.9 s, is
    // reached. The repetitions begin anew, but the completed count goes on from 3 to 6.
    for (int i = 0; i < 8; ++i) Tick(200000);
    EXPECT_EQ(s_firings.size(), 3u);
    EXPECT_EQ(Number("time_source_get_reps_completed", {Real(source)}), 6);
}

// Each row is one period, frame length and expiry kind. 2.7 frames is cut to 2, so it fires on
// frames 2, 4 and 6. Expiry 0 takes the tick nearest to the due time: with 0.3 s frames, 0.9 s is
// 0.1 s away from 1 s and 1.2 s is 0.2 s away, so it fires at 0.9 s and keeps -100000. Expiry 1
// waits for 1.2 s and keeps the 200000 beyond the period.
TEST_F(TimeSourceTest, PeriodsOfEveryShapeFireWhenTheirTimeHasCome) {
    struct Case {
        const char* what;
        double period;
        int32_t units;
        int32_t expiry;
        int64_t frame;
        int frames;
        const char* warning;  // empty when none
        std::vector<int64_t> firings;
        int64_t elapsedAfter;  // of the source once the frames have run
    };
    // Where a frame spans several periods the source still fires once and the whole periods are
    // dropped: 500000 over a period of 200000 leaves 100000. The zero-second row, clipped to 1
    // microsecond, leaves nothing over in the same way.
    const Case kCases[] = {
        {"frames, non-integral", 2.7, TIME_SOURCE_FRAMES, 1, 100000, 6,
         "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n",
         {200000, 400000, 600000}, 0},
        {"seconds, zero", 0, TIME_SOURCE_SECONDS, 1, 100000, 3,
         "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n",
         {100000, 200000, 300000}, 0},
        {"frames, no number", std::nan(""), TIME_SOURCE_FRAMES, 1, 100000, 2,
         "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n", {100000, 200000}, 0},
        {"nearest expiry fires early", 1, TIME_SOURCE_SECONDS, 0, 300000, 3, "", {900000}, -100000},
        {"after expiry carries over", 1, TIME_SOURCE_SECONDS, 1, 300000, 4, "", {1200000}, 200000},
        {"two and a half periods", 0.2, TIME_SOURCE_SECONDS, 1, 500000, 1, "", {500000}, 100000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        s_firings.clear();
        s_now = 0;
        std::vector<std::string> lines;
        int32_t source = -1;
        {
            // The capture covers creation alone; its lines are copied out because it ends with
            // this block.
            ReportCapture capture;
            source = Create(0, c.period, c.units, {Arguments({}), Real(-1), Real(c.expiry)});
            lines = capture.Lines();
        }
        EXPECT_EQ(lines, std::string(c.warning).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
        Start(source);
        for (int i = 0; i < c.frames; ++i) Tick(c.frame);
        EXPECT_EQ(FiringTimes(), c.firings);
        const auto* made = static_cast<const CConfigurableTimeSource*>(TimeSource_Find(source));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->elapsed, c.elapsedAfter);
        // The endless source would otherwise go on firing into the next row's record.
        Call("time_source_destroy", {Real(source)});
    }
}

// Both periods exceed int64_t: 1e300 seconds is 1e306 microseconds, and 1e19 frames is above 2^63.
// The expected value is 2^63 - 1024, the largest double below 2^63; INT64_MAX itself would round
// up to 2^63 as a double, and casting that back is out of range.
TEST_F(TimeSourceTest, PeriodsAreClampedNeverCastOutOfRange) {
    const int32_t huge = Create(1, 1e300, TIME_SOURCE_SECONDS);
    const int32_t frames = Create(1, 1e19, TIME_SOURCE_FRAMES);
    for (int32_t source : {huge, frames}) {
        const auto* made = static_cast<const CConfigurableTimeSource*>(TimeSource_Find(source));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->period, 9223372036854774784);
    }
}

TEST_F(TimeSourceTest, CallLaterFiresOnceAndIsGoneAndCancelInItsCallbackWaitsForItToReturn) {
    const double once = Number("call_later", {Real(0.25), Real(TIME_SOURCE_SECONDS), Real(callback_)});
    EXPECT_FALSE(Value_ToBool(&Call("time_source_exists", {Real(once)}))) << "time_source_* do not see call_later";
    // Ticks of 0.1 s reach the 0.25 s delay at 0.3 s; the fourth tick shows that it does not fire
    // again.
    for (int i = 0; i < 4; ++i) Tick(100000);
    EXPECT_EQ(FiringTimes(), (std::vector<int64_t>{300000}));
    EXPECT_EQ(TimeSource_Count(), 0);

    s_firings.clear();
    // The final true asks for repetition, so without the cancel the second tick would fire again.
    const double loop = Number("call_later", {Real(1), Real(TIME_SOURCE_FRAMES), Real(callback_), BoolValue(true)});
    s_action = [&] {
        Call("call_cancel", {Real(loop)});
        EXPECT_EQ(TimeSource_Count(), 1) << "the running source stays until its callback returns";
    };
    Tick(100000);
    Tick(100000);
    EXPECT_EQ(s_firings.size(), 1u);
    EXPECT_EQ(TimeSource_Count(), 0);
}

TEST_F(TimeSourceTest, ScriptSourcesAndCallLaterSourcesDoNotSeeEachOther) {
    const int32_t script = Create(0, 1, TIME_SOURCE_SECONDS);
    const double later = Number("call_later", {Real(1), Real(TIME_SOURCE_SECONDS), Real(callback_)});
    ReportCapture capture;
    Call("call_cancel", {Real(script)});
    Call("time_source_destroy", {Real(later)});
    // The root of the call_later sources is refused with the message for built-in sources rather
    // than the one for an unknown index.
    Call("call_cancel", {Real(TIME_SOURCE_ROOT_CALL_LATER)});
    const std::string missing = "Error: Index %d does not correspond to an existing time source\n";
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"Error: Index " + std::to_string(script) + " does not correspond to an existing time source\n",
                                        "Error: Index " + std::to_string(int(later)) + " does not correspond to an existing time source\n",
                                        "Error: Cannot destroy a built-in time source\n"}));
    EXPECT_EQ(TimeSource_Count(), 2);
}

TEST_F(TimeSourceTest, GettersAnswerUndefinedWhereTheyDescribeNothing) {
    const int32_t underGame = Create(1, 2, TIME_SOURCE_FRAMES, {Arguments({}), Real(-1)});
    EXPECT_TRUE(Undefined("time_source_get_parent", TIME_SOURCE_ROOT_REAL));
    EXPECT_TRUE(Undefined("time_source_get_parent", TIME_SOURCE_ROOT_GAME));
    EXPECT_EQ(Number("time_source_get_parent", {Real(underGame)}), TIME_SOURCE_ROOT_GAME);
    EXPECT_TRUE(Undefined("time_source_get_reps_remaining", underGame));
    // The real-time root has no state to report, unlike the game root, which can be paused.
    EXPECT_TRUE(Undefined("time_source_get_state", TIME_SOURCE_ROOT_REAL));
    EXPECT_EQ(Number("time_source_get_state", {Real(TIME_SOURCE_ROOT_GAME)}), TIME_SOURCE_ACTIVE);
    EXPECT_EQ(Number("time_source_get_period", {Real(underGame)}), 2);
    EXPECT_EQ(Number("time_source_get_units", {Real(underGame)}), TIME_SOURCE_FRAMES);

    const RValue& children = Call("time_source_get_children", {Real(TIME_SOURCE_ROOT_GAME)});
    ASSERT_EQ(Value_Kind(&children), VALUE_ARRAY);
    ASSERT_EQ(children.array->length, 1);
    EXPECT_EQ(children.array->items[0].real, underGame);
}

TEST_F(TimeSourceTest, TheGameRootReachesEverySourceBelowItAndKeepsItselfWhenEmptied) {
    // The three sources differ when the root is started: started has run out its two repetitions
    // in the two ticks, initial has not been started at all, and child hangs one level deeper.
    // Starting the root must reach each of them.
    const int32_t started = Create(1, 1, TIME_SOURCE_FRAMES, {Arguments({}), Real(2)});
    const int32_t initial = Create(1, 1, TIME_SOURCE_FRAMES);
    const int32_t child = Create(started, 1, TIME_SOURCE_FRAMES);
    Start(started);
    Tick(1000);
    Tick(1000);
    EXPECT_EQ(Number("time_source_get_state", {Real(started)}), TIME_SOURCE_STOPPED);

    Start(TIME_SOURCE_ROOT_GAME);
    for (int32_t source : {started, initial, child})
        EXPECT_EQ(Number("time_source_get_state", {Real(source)}), TIME_SOURCE_ACTIVE) << source;
    Call("time_source_pause", {Real(TIME_SOURCE_ROOT_GAME)});
    for (int32_t source : {started, initial, child})
        EXPECT_EQ(Number("time_source_get_state", {Real(source)}), TIME_SOURCE_PAUSED) << source;
    s_firings.clear();
    Tick(1000);
    EXPECT_TRUE(s_firings.empty());

    // The true argument asks for the children to be destroyed as well. On a root this empties the
    // tree below it, and the root remains.
    Call("time_source_destroy", {Real(TIME_SOURCE_ROOT_GAME), BoolValue(true)});
    EXPECT_EQ(TimeSource_Count(), 0);
    EXPECT_TRUE(Value_ToBool(&Call("time_source_exists", {Real(TIME_SOURCE_ROOT_GAME)})));
    const int32_t later = Create(1, 1, TIME_SOURCE_FRAMES);
    EXPECT_GT(later, child) << "indices are never reused";
}

// Zero and negative arguments both give positive infinity: -2 does not become -30.
TEST_F(TimeSourceTest, TempoConversionsAreSixtyOverTheirArgument) {
    const RealAnswerCase kCases[] = {
        {"120 beats", "time_bpm_to_seconds", {120}, 0.5},
        {"no beats", "time_bpm_to_seconds", {0}, std::numeric_limits<double>::infinity()},
        {"half a second", "time_seconds_to_bpm", {0.5}, 120},
        {"negative", "time_seconds_to_bpm", {-2}, std::numeric_limits<double>::infinity()},
    };
    for (const RealAnswerCase& c : kCases)
        EXPECT_EQ(Number(c.name, {Real(*c.args.begin())}), c.expected) << c.what;
}

// Each row must produce one exact report line and its answer, which is undefined or, for
// time_source_create, -1. The count of 2 at the end, parent and child, shows that no row left a
// source added or removed.
TEST_F(TimeSourceTest, RefusalsChangeNothingAndSaySo) {
    const int32_t parent = Create(0, 1, TIME_SOURCE_SECONDS);
    Create(parent, 1, TIME_SOURCE_SECONDS);
    const int32_t missing = parent + 100;
    struct Case {
        const char* name;
        std::vector<RValue> args;
        std::string line;
        bool undefinedAnswer;  // else -1
    };
    const std::string root = "Error: Cannot destroy a built-in time source\n";
    const std::string reset = "Error: Cannot reset a built-in time source\n";
    const std::string stateless = "Error: Cannot change the state of a stateless built-in time source\n";
    const Case kCases[] = {
        {"time_source_destroy", {Real(0)}, root, true},
        {"time_source_destroy", {Real(1)}, root, true},
        {"time_source_stop", {Real(1)}, "Error: Cannot stop a built-in time source\n", true},
        {"time_source_reset", {Real(0)}, reset, true},
        {"time_source_reconfigure", {Real(1), Real(1), Real(0), Real(callback_)}, reset, true},
        {"time_source_start", {Real(0)}, stateless, true},
        {"time_source_pause", {Real(0)}, stateless, true},
        {"time_source_destroy",
         {Real(parent)},
         "Error: Cannot destroy the time source (index " + std::to_string(parent) + ") until its children have been destroyed\n",
         true},
        {"time_source_get_period", {Real(missing)},
         "Error: Index " + std::to_string(missing) + " does not correspond to an existing time source\n", true},
        {"time_source_create", {Real(missing), Real(1), Real(0), Real(callback_)},
         "Error: Index " + std::to_string(missing) + " does not correspond to an existing time source\n", false},
        {"time_source_create", {Real(0), Real(1), Real(0)}, "ERROR!!! :: time_source_create: 4-7 arguments are required\n", false},
    };
    for (const Case& c : kCases) {
        ReportCapture capture;
        const RValue& answer = Call(c.name, c.args);
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{c.line}) << c.name;
        if (c.undefinedAnswer)
            EXPECT_EQ(Value_Kind(&answer), VALUE_UNDEFINED) << c.name;
        else
            EXPECT_EQ(answer.real, -1) << c.name;
    }
    EXPECT_EQ(TimeSource_Count(), 2);
}

// Callbacks that destroy sources while the pass walks over them; the sanitizer run sees any dangling one.
TEST_F(TimeSourceTest, CallbacksMayDestroyTheirOwnSourceTheirParentsTreeOrALaterSibling) {
    enum Target { OWN, PARENT_TREE, LATER_SIBLING };
    struct Case {
        const char* what;
        Target target;
        int firings;  // over two frames, the first callback acting once
        int32_t countAfter;
    };
    // Own source: both fire in frame one and second alone in frame two, 3 in total, with parent
    // and second left. Later sibling: first fires in both frames, the new source is not started,
    // and parent, first and the new one remain.
    const Case kCases[] = {
        {"own source: removed once its callback returns, its sibling goes on", OWN, 3, 2},
        {"parent's tree: the sibling never fires", PARENT_TREE, 1, 0},
        {"later sibling: removed before its turn, a new source made in its place", LATER_SIBLING, 2, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        s_firings.clear();
        const int32_t parent = Create(0, 1, TIME_SOURCE_FRAMES, {Arguments({}), Real(-1)});
        const int32_t first = Create(parent, 1, TIME_SOURCE_FRAMES, {Arguments({}), Real(-1)});
        const int32_t second = Create(parent, 1, TIME_SOURCE_FRAMES, {Arguments({}), Real(-1)});
        // The parent is not started: its children run all the same, and it adds no firings to the
        // count.
        Start(first);
        Start(second);
        bool acted = false;
        s_action = [&] {
            // Both sources share this callback, and it can fire again in the second frame; without
            // the flag the destroy would be repeated on an index that is gone.
            if (acted) return;
            acted = true;
            if (c.target == OWN) Call("time_source_destroy", {Real(first)});
            if (c.target == PARENT_TREE) Call("time_source_destroy", {Real(parent), BoolValue(true)});
            if (c.target == LATER_SIBLING) {
                Call("time_source_destroy", {Real(second)});
                Create(parent, 1, TIME_SOURCE_FRAMES, {Arguments({}), Real(-1)});
            }
        };
        Tick(1000);
        Tick(1000);
        // The lambda refers to acted and c, which end with this iteration.
        s_action = nullptr;
        EXPECT_EQ(static_cast<int>(s_firings.size()), c.firings);
        EXPECT_EQ(TimeSource_Count(), c.countAfter);
        TimeSource_DeleteAll();
    }
}

TEST_F(TimeSourceTest, AFailedConfigurationLeavesNothingHalfMade) {
    // One tick of a two-frame period leaves elapsed at 1, which differs from a fresh source, so a
    // partial reconfigure would show.
    const int32_t source = Create(0, 2, TIME_SOURCE_FRAMES, {Arguments({Real(1)}), Real(4)});
    Start(source);
    Tick(1000);
    const auto* made = static_cast<const CConfigurableTimeSource*>(TimeSource_Find(source));
    ASSERT_NE(made, nullptr);
    // Once scripts run, a report raises an exception and the builtin does not return.
    Error_ScriptRuntimeUp = true;
    RValue notCallable = StringValue("nothing");
    {
        ReportCapture capture;
        // The new period and units are valid and come before the bad callback, so the builtin must
        // check everything before it writes any of it.
        EXPECT_ANY_THROW(Call("time_source_reconfigure", {Real(source), Real(5), Real(TIME_SOURCE_SECONDS), notCallable}));
        // Zero repetitions are refused; the count of 1 below shows that no new source stays
        // behind.
        EXPECT_ANY_THROW(Call("time_source_create", {Real(0), Real(1), Real(TIME_SOURCE_FRAMES), Real(callback_),
                                                     Arguments({}), Real(0)}));
    }
    // Put back at once, because the flag is global and would make reports in later tests throw as
    // well.
    Error_ScriptRuntimeUp = false;
    ReleaseBuilt(&notCallable);
    EXPECT_EQ(TimeSource_Count(), 1);
    EXPECT_EQ(made->period, 2);
    EXPECT_EQ(made->units, TIME_SOURCE_FRAMES);
    EXPECT_EQ(made->repetitionsRemaining, 4);
    EXPECT_EQ(made->elapsed, 1);
    EXPECT_EQ(made->state, TIME_SOURCE_ACTIVE);
    EXPECT_EQ(made->argumentCount, 1);
    // The second frame completes the old period, so the callback and its argument must have
    // survived both failures.
    Tick(1000);
    ASSERT_EQ(s_firings.size(), 1u);
    EXPECT_EQ(s_firings[0].args, std::vector<double>{1});
}

// A game's globals go at the end of each pass: the sources, whose callbacks live among them, go first.
TEST_F(TimeSourceTest, ResettingTheGameGlobalsDeletesEverySourceAndKeepsTheRoots) {
    // The callback is an object here, not a function index, and two sources share it.
    RValue method = ObjectValue(Method_CreateNative(RecordFiring, 0, false));
    const int32_t withMethod = static_cast<int32_t>(
        Number("time_source_create", {Real(1), Real(1), Real(TIME_SOURCE_FRAMES), method, Arguments({Real(3)}), Real(-1)}));
    Start(withMethod);
    Number("call_later", {Real(1), Real(TIME_SOURCE_FRAMES), method, BoolValue(true)});
    Tick(1000);
    EXPECT_EQ(s_firings.size(), 2u);

    Runner_ResetGameGlobals();
    EXPECT_EQ(TimeSource_Count(), 0);
    s_firings.clear();
    Tick(1000);
    EXPECT_TRUE(s_firings.empty());
    EXPECT_EQ(Number("time_source_get_state", {Real(TIME_SOURCE_ROOT_GAME)}), TIME_SOURCE_ACTIVE);
}

}  // namespace
