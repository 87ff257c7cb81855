#pragma once

#include "runtime/values/Value.h"
#include "support/InputScript.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CInstance;

// Runs a game in this process as the runner would, without a display or sound device: SDL's
// offscreen video (unless the options name another driver) and dummy audio drivers, and a save
// area of its own. Sound advances with the frames the test runs, not with the wall clock. Tests step it frame by frame, with scripted input, and read its state by name.
// One harness at a time: the runner's state is process-wide.
namespace harness {

// A script value held by the test: numbers (booleans read as 0 and 1), texts, or neither.
class Value {
public:
    Value();
    explicit Value(const RValue* value);
    ~Value();
    Value(const Value& other);
    Value& operator=(const Value& other);
    static Value Of(double number);
    static Value Of(const std::string& text);

    bool IsString() const;
    bool IsUndefined() const;
    double Number() const;
    std::string Text() const;
    const RValue* Raw() const { return &value_; }

private:
    RValue value_;
};

struct Options {
    Options(std::string data, std::string script = {}, std::map<std::string, std::string> saves = {})
        : dataFile(std::move(data)), input(std::move(script)), saveFiles(std::move(saves)) {}

    std::string dataFile;
    // An input script (see InputScript.h) that drives the keyboard and mouse, or the pads; none
    // when empty.
    std::string input;
    // Files placed in the save area before the game starts, by name; a name may hold folders.
    std::map<std::string, std::string> saveFiles;
    // More runner arguments, after -game.
    std::vector<std::string> arguments;
    // SDL's video driver: the offscreen one, or "x11" for a virtual X display.
    std::string videoDriver = "offscreen";
    // False steps the game's logic alone: no Draw event runs and nothing is drawn or presented,
    // which makes a frame several times cheaper. For tests that read only the game's state.
    bool drawing = true;
    // A file the input of the run is written to as a script when the harness ends (see
    // start_script); none when empty.
    std::string writeScript;
};

class GameHarness {
public:
    // Makes a fresh folder for this harness under the system's temporary folder; the save area
    // lies inside it.
    explicit GameHarness(Options options);
    // Ends the game and shuts the runner down.
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Starts the runner up to the first room, then seeds the random generator with 1 so that the
    // run repeats. False when start-up failed.
    bool boot();
    // Runs frames without pacing; stops early when the game ends. Returns the frames run.
    int run(int frames);
    // Runs frames until the predicate holds after one, at most max; whether it came to hold.
    bool run_until(const std::function<bool()>& predicate, int max);
    // Asks for the room change; the change happens at the end of the next frame.
    void goto_room(int room);
    // A key goes down or up as the window's key hooks would report it; the next frame's step sees it.
    void key_down(int key);
    void key_up(int key);
    // The key down for one frame, then up.
    void press_key(int key);

    Value global(const std::string& name) const;
    // Ids of the instances of the object (its descendants included), by name or index.
    std::vector<int> instances(const std::string& object) const;
    std::vector<int> instances(int object) const;
    Value var(int instance, const std::string& name) const;
    int room() const;
    // Calls a script function that the game keeps on the global object under the name, or else a
    // builtin of that name.
    Value call(const std::string& script, std::initializer_list<Value> args = {});
    // Calls a script function that the game keeps on the global object with the instance (by id) as
    // self, as the game's own code calls it from that instance's events; or else a builtin of that
    // name as that instance (event_user, instance_destroy).
    Value call_as(int instance, const std::string& script, std::initializer_list<Value> args = {});
    // The same with arguments counted only at run time.
    Value call_as(int instance, const std::string& script, const std::vector<Value>& args);
    // A slot file of the save area: the compressed map text, read back through the game's own
    // buffer and map builtins; key to value.
    std::map<std::string, Value> save_map(const std::string& file);
    // The input script of the run recorded from here on: the next frame is the script's frame 1.
    // Recording runs from boot when the options name a file to write.
    void start_script();
    // The input the frames read since recording started, as a script (see InputScriptRecorder).
    std::string script() const;
    // The console lines printed since boot.
    const std::vector<std::string>& console() const { return console_; }
    // Whether a console line since boot reports an error ("ERROR" in it).
    bool printed_error() const;

    // Whether the game is still running (it has not ended).
    bool running() const;
    // The folder of this harness, and the save area inside it.
    const std::string& folder() const { return folder_; }
    std::string saveArea() const;
    // The JSON lines of every call the game made to the online-service stand-in.
    std::string steamCallLog() const;
    // The record file written from the input script, for a runner started with -playback.
    const std::string& recordFile() const { return recordFile_; }

private:
    Value Builtin(const char* name, const std::vector<Value>& args, CInstance* self = nullptr) const;
    // Applies the script's pad lines of the frame about to run, then lets the window hear of
    // plugged and unplugged pads before the frame's poll.
    void ApplyPadLines();
    // Mixes one frame's share of sound on the sound device the harness holds still.
    void MixOneFrame();

    Options options_;
    std::string folder_, recordFile_;
    mutable std::string gameName_;  // read from the data file's header on first use
    std::vector<std::string> console_;
    bool booted_ = false;
    std::vector<PadAction> pads_;
    size_t nextPad_ = 0;
    int frame_ = 0;  // frames run since boot
    std::map<int32_t, int32_t> padIds_;  // script pad to virtual controller
    std::vector<uint8_t> mixBlock_;
    std::unique_ptr<InputScriptRecorder> recorder_;
};

}  // namespace harness
