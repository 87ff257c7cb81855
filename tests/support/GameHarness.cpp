/*
 * Boots a game inside the test process and steps it by hand, so that a test can feed input and
 * read state between frames. Start-up sets environment variables, save files and arguments before
 * the runner reads them, and run then carries pad input, frame, recording and sound through one
 * frame at a time. Reads and calls by name mostly go through Builtin, which finds the function in
 * the runner's table and returns a copy the test owns. The console hook, the runner's globals and
 * the virtual pads are process-wide, so the destructor must undo them before another harness
 * starts. The other calls expect a boot that returned true.
 */
#include "support/GameHarness.h"

#include "audio/mixer/Mixer.h"
#include "audio/mixer/MixerContext.h"
#include "audio/mixer/MixerEnums.h"
#include "audio/mixer/OutputDevices.h"
#include "core/datafile/GameData.h"
#include "core/frame/FrameLoop.h"
#include "core/frame/Window.h"
#include "core/rooms/RoomTransitions.h"
#include "core/startup/CommandLine.h"
#include "core/startup/Runner.h"
#include "core/startup/RunnerSettings.h"
#include "core/variables/RunnerGlobals.h"
#include "data/files/SandboxPath.h"
#include "data/files/SavePaths.h"
#include "platform/files/FileSystem.h"
#include "platform/gamepad/VirtualPads.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/code/ValueCall.h"
#include "runtime/code/VMCall.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/threads/MainThread.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "simulation/FrameClock.h"
#include "support/InputScript.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace harness {

namespace {

// Console lines reach a plain function: the harness that listens now.
std::vector<std::string>* s_console = nullptr;

// Text is dropped when no harness listens. Trailing line ends are cut, so "ready\r\n" is kept as
// "ready" and a test can compare whole lines.
void CollectConsole(const char* text) {
    if (s_console == nullptr || text == nullptr) return;
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    s_console->push_back(line);
}

// The game's name from the data file's header, which names its folder in the save area.
std::string GameName(const std::string& dataFile) {
    // Read in one call: every boot asks, and the game's file is megabytes.
    std::ifstream file(dataFile, std::ios::binary | std::ios::ate);
    if (!file) return std::string();
    // The file was opened at its end, so the position is its size. A failed tellg gives -1, which
    // is clamped to 0 and then rejected by the check for eight bytes below.
    std::vector<uint8_t> bytes(size_t(std::max<std::streamoff>(file.tellg(), 0)));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())) || bytes.size() < 8)
        return std::string();
    GameDataView view(bytes.data(), uint32_t(bytes.size()));
    // The walk over the chunks starts behind the first eight bytes, which the size check above has
    // shown to exist.
    uint64_t at = 8;
    for (GameDataChunk chunk; view.NextChunk(&at, &chunk);) {
        if (chunk.tag != ChunkTag("GEN8")) continue;
        // This fills the process-wide g_GameData, so asking for the name has a side effect even
        // before boot.
        GameData_ReadHeader(chunk);
        return g_GameData.gameName;
    }
    return std::string();
}

}  // namespace

// Starts as unset, so the destructor has a valid value to destroy and IsUndefined holds until
// something is assigned.
Value::Value() { Value_InitUnset(&value_); }
Value::Value(const RValue* value) { Value_InitCopy(&value_, value); }
Value::~Value() { Value_Destroy(&value_); }
Value::Value(const Value& other) { Value_InitCopy(&value_, &other.value_); }
Value& Value::operator=(const Value& other) {
    if (this != &other) Value_Assign(&value_, &other.value_);
    return *this;
}
Value Value::Of(double number) {
    RValue value;
    Value_InitReal(&value, number);
    return Value(&value);
}
// The local string value is freed here, unlike the number in the other overload, and only after
// the returned Value has taken its copy. The text is handed over without a length, so it ends at
// its first zero character.
Value Value::Of(const std::string& text) {
    RValue value;
    Value_InitString(&value, text.c_str());
    Value held(&value);
    Value_Free(&value);
    return held;
}
bool Value::IsString() const { return Value_Kind(&value_) == VALUE_STRING; }
// Unset counts as undefined too, so the result of a call that never ran reads the same as one that
// returned undefined.
bool Value::IsUndefined() const { return Value_Kind(&value_) == VALUE_UNDEFINED || Value_Kind(&value_) == VALUE_UNSET; }
// Texts and undefined read as 0, which is also a real number and a possible index. Where the
// difference matters, ask IsUndefined first, as instances does.
double Value::Number() const { return IsString() || IsUndefined() ? 0 : Value_ToReal(&value_); }
std::string Value::Text() const {
    if (!IsString()) return std::string();
    return value_.str && value_.str->text ? value_.str->text : "";
}

// The folder carries the name of the running test, or "run" when the harness is made outside one.
GameHarness::GameHarness(Options options) : options_(std::move(options)) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = probe::MakeTestFolder(std::string("harness-") + (test ? test->name() : "run"));
}

// The recorded script is written first, while nothing has been torn down. The console hook goes
// last, so lines printed during shutdown still land in console_, which outlives this body but not
// the object.
GameHarness::~GameHarness() {
    if (recorder_ && !options_.writeScript.empty()) {
        std::ofstream file(options_.writeScript, std::ios::trunc);
        file << recorder_->Text();
        EXPECT_TRUE(file.good()) << "cannot write " << options_.writeScript;
    }
    // Set once Runner_PreInit has succeeded, so a boot that failed later, in Runner_Init, is still
    // shut down here.
    if (booted_) {
        if (g_Runner.running == 0) Exception_GuardEntry(Run_GameEnd);
        Exception_GuardEntry(Runner_EndCapture);
        Exception_GuardEntry(Runner_Shutdown);
        Runner_ResetGameGlobals();
        Runner_StopJobManager();
    }
    // These resets stand outside the booted_ block because boot installs the console hook before
    // Runner_PreInit, and a failure there would otherwise leave s_console pointing into a dead
    // harness.
    Run_LogicOnly = 0;
    platform::VirtualPad_DetachAll();
    Console_SetOutputCallback(nullptr);
    s_console = nullptr;
}

std::string GameHarness::steamCallLog() const { return folder_ + "/steam_calls.jsonl"; }

// The name is cached after the first successful read. An empty name is not remembered as a
// failure, so the next call reads the file again.
std::string GameHarness::saveArea() const {
    if (gameName_.empty()) gameName_ = GameName(options_.dataFile);
    return SavePaths_UserSavePrefix(gameName_);
}

bool GameHarness::boot() {
    // A display and sound device of their own, and an empty save area for every harness.
    setenv("SDL_VIDEODRIVER", options_.videoDriver.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A termination signal ends the test program: left to the video layer, it would only close
    // the game, and the tests after it would pass or fail on frames that never ran.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    // The online-service stand-in logs every call the game makes into the harness's folder.
    setenv("STEAMWORKS_CALL_LOG", steamCallLog().c_str(), 1);
    // Asked for after XDG_DATA_HOME points into the harness's folder, so that the save area lies
    // inside it.
    const std::string area = saveArea();
    if (area.empty()) return false;
    std::filesystem::create_directories(area);
    for (const auto& [name, bytes] : options_.saveFiles) {
        // The name is appended to the prefix as plain text, with no separator added. For a name
        // such as "slots/one.sav" the folder "slots" has to be made first, since opening a stream
        // creates no folders.
        const std::filesystem::path path = area + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> tokens = {"runner", "-game", options_.dataFile};
    tokens.insert(tokens.end(), options_.arguments.begin(), options_.arguments.end());
    if (!options_.input.empty()) {
        recordFile_ = folder_ + "/input.rec";
        // Fills pads_ when the script holds pad lines. A faulty script is reported with its
        // message and stops the boot, rather than letting the test run without its input.
        const std::string fault = InputScript_Write(options_.input, recordFile_, &pads_);
        EXPECT_EQ(fault, "") << "input script";
        if (!fault.empty()) return false;
        // Input takes one of two ways: without pad lines the runner plays the record file back
        // itself, and with them ApplyPadLines drives virtual pads frame by frame.
        if (pads_.empty()) tokens.insert(tokens.end(), {"-playback", recordFile_});
    }

    // Hooked up before the runner starts, so that errors printed during start-up are seen by
    // printed_error.
    s_console = &console_;
    Console_SetOutputCallback(CollectConsole);
    // The exit code is process-wide and is tested after Runner_Init, so a value left by an earlier
    // harness must not remain.
    g_Runner.exitCode = 0;
    g_Runner.commandLine = tokens;
    Runner_ParseArguments(g_Runner.commandLine);
    g_GameFilePath = SandboxPath_Full(g_GameFilePath, platform::FileSystem_CurrentDirectory());
    if (!Exception_GuardEntry(Runner_PreInit)) return false;
    // From here on the destructor has a runner to shut down, even if the rest of the start-up
    // fails.
    booted_ = true;
    Exception_GuardEntry(Runner_Init);
    // Start-up is judged by the runner's state and not by the guard's result: it must have set no
    // exit code and be running.
    if (g_Runner.exitCode != 0 || g_Runner.running != 1) return false;
    // Frames run back to back: the test decides how many, not the clock.
    Run_FrameClock.waitEnabled = false;
    Run_LogicOnly = options_.drawing ? 0 : 1;
    if (!options_.writeScript.empty()) start_script();
    // Seeded after Runner_Init, so random numbers drawn during start-up come before the seed and
    // those drawn in the test's frames come after it.
    Builtin("random_set_seed", {Value::Of(1)});
    return true;
}

bool GameHarness::printed_error() const {
    return std::any_of(console_.begin(), console_.end(),
                       [](const std::string& line) { return line.find("ERROR") != std::string::npos; });
}

bool GameHarness::running() const { return booted_ && g_Runner.running == 1; }

// The order within a frame matters. The counter rises first, so the first frame is 1, as pad lines
// count; pad changes precede the frame that polls them, and the recorder follows the frame whose
// input it stores. A frame in which the game ends still counts as run.
int GameHarness::run(int frames) {
    int done = 0;
    for (; done < frames && running(); ++done) {
        ++frame_;
        ApplyPadLines();
        Run_Frame();
        if (recorder_) recorder_->AddFrame();
        MixOneFrame();
        if (Thread_IsMainThread()) Run_PumpMessages();
    }
    return done;
}

// The dummy device plays in real time: a short sound could end while a loaded machine runs one
// frame, and a test asking whether it still plays would pass or fail with the load. The harness
// stops that device and mixes each frame's share of samples itself, as the device would.
void GameHarness::MixOneFrame() {
    const ALCcontext* context = alcGetCurrentContext();
    // Only the system's output stops when asked; the fallback device mixes on a thread of its own.
    auto* device = context ? dynamic_cast<ALCdevice_output*>(context->device) : nullptr;
    // Written as a negated comparison so that a NaN rate is turned away along with zero and
    // negative ones, before it is used as a divisor.
    const double fps = GameSpeedClock.GetFPS();
    if (!device || !(fps > 0)) return;
    // Every frame: nothing the game does may hand the device back to its own thread.
    device->StopPlayback();
    // One frame's share of samples, rounded: 44100 Hz at 60 frames a second gives 735. The share
    // is capped at one second of sound, so a rate of 0.5 gives 44100 and not 88200.
    const auto frames = int32_t(std::lround(std::min(device->frequency / fps, double(device->frequency))));
    // Bytes per sample times channels times frames: two bytes, two channels and 735 frames take
    // 2940 bytes. Assigning also clears what the previous frame left in the block.
    mixBlock_.assign(size_t(Mixer_FormatBytesPerSample(device->format)) * size_t(Mixer_FormatChannels(device->format)) *
                         size_t(frames),
                     0);
    Mixer_MixBlock(device, mixBlock_.data(), frames);
    // Must advance by the same count that was just mixed, or the device's position and the samples
    // produced would drift apart.
    Mixer_Advance(device, frames);
}

// nextPad_ remembers how far the script has been applied, so each line takes effect once. The loop
// stops at the first line of a later frame, which relies on pads_ being ordered by frame.
void GameHarness::ApplyPadLines() {
    bool applied = false;
    for (; nextPad_ < pads_.size() && pads_[nextPad_].frame <= frame_; ++nextPad_) {
        const PadAction& action = pads_[nextPad_];
        // The offscreen driver never activates the window, and pads are read only while it is active.
        if (nextPad_ == 0) Window_Procedure(platform::WindowMessage::ActivateApp, 1, 0);
        const auto found = padIds_.find(action.pad);
        // A script pad that is not attached maps to -1, and that id is passed on to the virtual
        // pad calls.
        const int32_t id = found == padIds_.end() ? -1 : found->second;
        bool done = true;
        switch (action.kind) {
        case PadAction::ATTACH_XBOX:
        case PadAction::ATTACH_GENERIC:
            // Attaching a pad number that is already in use first detaches the old controller, so
            // padIds_ does not lose track of one still plugged in.
            platform::VirtualPad_Detach(id);
            padIds_[action.pad] = platform::VirtualPad_Attach(
                action.kind == PadAction::ATTACH_XBOX ? platform::VirtualPadKind::Xbox : platform::VirtualPadKind::Generic);
            done = padIds_[action.pad] >= 0;
            break;
        case PadAction::DETACH:
            platform::VirtualPad_Detach(id);
            padIds_.erase(action.pad);
            break;
        case PadAction::BUTTON:
            done = platform::VirtualPad_SetButton(id, action.index, action.value != 0);
            break;
        case PadAction::AXIS:
            done = platform::VirtualPad_SetAxis(id, action.index, action.value);
            break;
        case PadAction::HAT:
            done = platform::VirtualPad_SetHat(id, action.index, action.value);
            break;
        }
        // A line that could not be applied fails the test but does not stop the run, so later
        // lines are still tried.
        EXPECT_TRUE(done) << "pad line of frame " << action.frame << " for pad " << action.pad;
        applied = true;
    }
    // One pump after all lines of the frame is enough for the window to learn of the pads before
    // Run_Frame polls them.
    if (applied) Run_PumpMessages();
}

// The predicate is first asked after a frame has run, so one that already holds still costs a
// frame, and a max of 0 gives false. It is also asked after the frame in which the game ends.
bool GameHarness::run_until(const std::function<bool()>& predicate, int max) {
    for (int frame = 0; frame < max && running(); ++frame) {
        run(1);
        if (predicate()) return true;
    }
    return false;
}

// Replaces any earlier recorder, so calling it again drops what was recorded and starts over at
// frame 1.
void GameHarness::start_script() { recorder_ = std::make_unique<InputScriptRecorder>(); }

std::string GameHarness::script() const { return recorder_ ? recorder_->Text() : std::string(); }

void GameHarness::goto_room(int room) {
    Builtin("room_goto", {Value::Of(room)});
}

void GameHarness::key_down(int key) { Builtin("keyboard_key_press", {Value::Of(key)}); }

void GameHarness::key_up(int key) { Builtin("keyboard_key_release", {Value::Of(key)}); }

// The release is issued after the frame, so the key goes up in the next frame that runs, not in
// this one.
void GameHarness::press_key(int key) {
    key_down(key);
    run(1);
    key_up(key);
}

// An unknown name fails the test and gives an unset value, so the caller goes on instead of
// crashing. The same instance is passed as self and other.
Value GameHarness::Builtin(const char* name, const std::vector<Value>& args, CInstance* self) const {
    int32_t id = -1;
    RValue result;
    Value_InitUnset(&result);
    if (!Code_Function_IndexOf(name, &id)) {
        ADD_FAILURE() << "no builtin " << name;
        return Value(&result);
    }
    std::vector<RValue*> pointers;
    // The pointers lead straight to the values held by args, without copies, so args must stay
    // alive and unchanged in size until the call returns.
    for (const Value& arg : args) pointers.push_back(const_cast<RValue*>(arg.Raw()));
    // Extension functions answer to names as builtins do, from their own range of ids.
    Exception_GuardEntry([&] {
        if (id >= CALLABLE_EXTENSION_BASE) {
            VM_CallExtension(self, self, result, int(pointers.size()), id, pointers.data());
        } else {
            VM_CallBuiltin(self, self, result, int(pointers.size()), id, pointers.data());
        }
    });
    // The copy is taken before the local result is freed; the returned Value then owns its own.
    Value value(&result);
    Value_Free(&result);
    return value;
}

Value GameHarness::global(const std::string& name) const {
    return Builtin("variable_global_get", {Value::Of(name)});
}

std::vector<int> GameHarness::instances(const std::string& object) const {
    const Value index = Builtin("asset_get_index", {Value::Of(object)});
    // Undefined has to be tested on its own: as a number it reads 0, which would pass for the
    // first object.
    return index.IsUndefined() || index.Number() < 0 ? std::vector<int>() : instances(int(index.Number()));
}

// The count is taken once and the instances are then fetched by position from 0 to count - 1. No
// frame runs in between, so the positions stay valid.
std::vector<int> GameHarness::instances(int object) const {
    const Value target = Value::Of(object);
    std::vector<int> ids;
    const int count = int(Builtin("instance_number", {target}).Number());
    for (int n = 0; n < count; ++n) {
        ids.push_back(int(Builtin("instance_find", {target, Value::Of(n)}).Number()));
    }
    return ids;
}

Value GameHarness::var(int instance, const std::string& name) const {
    return Builtin("variable_instance_get", {Value::Of(instance), Value::Of(name)});
}

int GameHarness::room() const {
    RValue value;
    Value_InitUnset(&value);
    Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("room"), ARRAY_NO_INDEX, &value);
    const Value room(&value);
    Value_Free(&value);
    return int(room.Number());
}

// A function on the global object wins over a builtin of the same name. The builtin is tried when
// the global reads as undefined, and there an unknown name fails the test.
Value GameHarness::call(const std::string& script, std::initializer_list<Value> args) {
    const Value method = global(script);
    if (method.IsUndefined()) return Builtin(script.c_str(), args);
    std::vector<RValue> values;
    // These copies are not freed after the call: the values still belong to args.
    for (const Value& arg : args) values.push_back(*arg.Raw());
    RValue result;
    Value_InitUnset(&result);
    Exception_GuardEntry([&] {
        Value_CallMethod(g_GlobalObject, g_GlobalObject, &result, method.Raw(), int(values.size()), values.data());
    });
    Value value(&result);
    Value_Free(&result);
    return value;
}

Value GameHarness::call_as(int instance, const std::string& script, std::initializer_list<Value> args) {
    return call_as(instance, script, std::vector<Value>(args));
}

Value GameHarness::call_as(int instance, const std::string& script, const std::vector<Value>& args) {
    const Value method = global(script);
    CInstance* self = Instance_FindById(instance);
    // The builtin fallback needs a living instance. Without one the call goes on to the check
    // below, which reports the failure.
    if (method.IsUndefined() && self) return Builtin(script.c_str(), args, self);
    RValue result;
    Value_InitUnset(&result);
    // The kind is tested before the object pointer is read, since a number or text holds no object
    // there.
    if (Value_Kind(method.Raw()) != VALUE_OBJECT || !TVObjectBase::IsMethod(method.Raw()->object) || !self) {
        ADD_FAILURE() << "no script " << script << " or no instance " << instance;
        return Value(&result);
    }
    std::vector<RValue> values;
    for (const Value& arg : args) values.push_back(*arg.Raw());
    // The same function bound to the instance instead of the global object.
    RValue bound;
    // A bound clone is made so that the game's own method keeps its binding. The clone belongs to
    // this call and is freed after it.
    Value_InitObject(&bound, Method_CloneBound(static_cast<const CScriptRef*>(method.Raw()->object), self));
    Exception_GuardEntry([&] { Value_CallMethod(self, self, &result, &bound, int(values.size()), values.data()); });
    Value_Free(&bound);
    Value value(&result);
    Value_Free(&result);
    return value;
}

// Each buffer is deleted as soon as its content has been passed on, and the map once it has been
// copied out. A file that cannot be loaded or decompressed gives an empty result, so a test should
// check for the keys it expects.
std::map<std::string, Value> GameHarness::save_map(const std::string& file) {
    std::map<std::string, Value> entries;
    const Value packed = Builtin("buffer_load", {Value::Of(file)});
    if (packed.Number() < 0) return entries;
    const Value plain = Builtin("buffer_decompress", {packed});
    Builtin("buffer_delete", {packed});
    if (plain.Number() < 0) return entries;
    // Type 13: the text without a terminator, up to the buffer's end.
    const Value mapText = Builtin("buffer_read", {plain, Value::Of(13)});
    Builtin("buffer_delete", {plain});
    const Value map = Builtin("ds_map_create", {});
    Builtin("ds_map_read", {map, mapText});
    for (Value key = Builtin("ds_map_find_first", {map}); !key.IsUndefined(); key = Builtin("ds_map_find_next", {map, key})) {
        // Number keys become text with six decimals, so the key 3 is found under "3.000000".
        entries[key.IsString() ? key.Text() : std::to_string(key.Number())] = Builtin("ds_map_find_value", {map, key});
    }
    Builtin("ds_map_destroy", {map});
    return entries;
}

}  // namespace harness
