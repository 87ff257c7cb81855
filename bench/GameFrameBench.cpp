// The game's own frames along the road a player takes, run in-process on the real game data through
// the game harness (offscreen driver, dummy sound; the game's settings ask for a window at twice
// its 640 x 360 drawing, 1280 x 720): the title, a new game, the super hub at the world-1 portal, its
// level select, the first level standing and then running and throwing, the level-clear screen
// over its replay, a secret level, the first level paused (its picture blurred and darkened) and
// the publisher's screen playing the intro video (decoded by the project's decoder program, at the
// video's own pace). Each screen is a benchmark of its own, run in that order on the one game; a
// frame is timed from its start until the device has finished its pixels, unpaced, so
// frames_per_second is what the screen could present.
//
// The processor time of a frame is counted apart for the main thread and for the software
// rasteriser's workers (the threads it names llvmpipe-N), and each figure is also given as a ratio
// to the title's frame measured earlier in the same run: the title is the screen that already
// keeps its pace, and every other screen is asked to cost no more than twice as much.
#include "BenchDisplay.h"
#include "BenchSupport.h"

#include "input/InputHooks.h"
#include "support/GameHarness.h"

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kTitleRoom = 2, kSuperHub = 188, kFirstLevel = 18, kSecretLevel = 170, kPublisherRoom = 191;
constexpr int kKeySpace = 32, kKeyEscape = 27, kKeyRight = 39;
constexpr int kPlayer = 290, kPortal = 74, kClearMenu = 259;
constexpr int kFrames = 180;
constexpr int kWindowWidth = 1280, kWindowHeight = 720;
// Two seconds of the publisher's screen at the game's pace: within its four-second video while a
// frame costs up to 33 ms, and before the screen changes room at its 210th tick.
constexpr int kPublisherFrames = 120;

// Processor seconds of every rasteriser worker of this process so far (their time on a core, from
// the scheduler's own count in nanoseconds).
double WorkerSeconds() {
    double seconds = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        const std::string folder = std::string("/proc/self/task/") + task->d_name;
        std::string name;
        std::getline(std::ifstream(folder + "/comm"), name);
        if (name.rfind("llvmpipe", 0) != 0) continue;
        unsigned long long nanoseconds = 0;
        std::ifstream(folder + "/schedstat") >> nanoseconds;
        seconds += double(nanoseconds) * 1e-9;
    }
    closedir(tasks);
    return seconds;
}

class Road {
public:
    Road() : game(Settings()) {}
    static harness::Options Settings() {
        harness::Options options(GAME_DATA, {}, {{"settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"2\"\r\n"
                                              "[gameplay]\r\nsmart_controls=\"0\"\r\n"}});
        // SDL_VIDEODRIVER=x11 under a virtual X display times the frames in a real window.
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) options.videoDriver = driver;
        return options;
    }

    void Press(int key) {
        IO_OnKeyDown(key, false);
        game.run(1);
        IO_OnKeyUp(key);
        game.run(1);
    }
    int At(const std::string& path) {
        return int(game.call_as(game.instances("obj_GUI_menu").at(0), "scr_GUI_get", {harness::Value::Of(path)}).Number());
    }
    bool Active(const std::string& path) { return game.var(At(path), "active").Number() != 0; }
    int Player() { return game.instances(kPlayer).empty() ? 0 : game.instances(kPlayer).at(0); }
    // A left click at the room pixel given, the drawing's 640 x 360 stretched over the window.
    void Click(int x, int y, bool down) {
        const int width = int(game.call("window_get_width").Number()), height = int(game.call("window_get_height").Number());
        const int wx = x * width / 640, wy = y * height / 360;
        IO_OnMouseMove(wx, wy);
        if (down) IO_OnMouseDown(1, wx, wy);
        else IO_OnMouseUp(1, wx, wy);
    }

    harness::GameHarness game;
};

std::unique_ptr<Road> s_road;
std::string s_lost;  // where the road could not be followed; the later screens are skipped

// Steps of the road between the screens: each leaves the game on the screen named, or says why not.
bool Reach(bool reached, const char* where) {
    if (!reached && s_lost.empty()) s_lost = where;
    return s_lost.empty();
}

bool ToTitle(Road& r) {
    if (!Reach(r.game.boot(), "boot")) return false;
    const bool sized = r.game.call("window_get_width").Number() == kWindowWidth &&
                       r.game.call("window_get_height").Number() == kWindowHeight;
    if (!Reach(sized, "window size")) return false;
    for (int press = 0; press < 20 && r.game.room() != kTitleRoom; ++press) {
        r.Press(kKeySpace);
        r.game.run(28);
    }
    if (!Reach(r.game.room() == kTitleRoom, "title")) return false;
    if (!Reach(r.game.run_until([&] { return r.Active("|/Main_Menu/Button_Play"); }, 120), "title menu")) return false;
    r.game.run(60);
    return true;
}

bool ToHub(Road& r) {
    r.Press(kKeySpace);
    if (!Reach(r.game.run_until([&] { return r.Active("|/Savefiles/Save_File_1"); }, 60), "slots")) return false;
    r.Press(kKeySpace);
    if (!Reach(r.game.run_until([&] { return r.Active("|/File_Select_Newgame"); }, 30), "new game")) return false;
    r.Press(kKeySpace);
    if (!Reach(r.game.run_until([&] { return r.game.room() == kSuperHub && r.Player() != 0; }, 600), "hub")) return false;
    r.game.run(60);
    const int portal = r.game.instances(kPortal).at(0);
    const int prompt = int(r.game.var(portal, "tooltip_object").Number());
    IO_OnKeyDown(kKeyRight, false);
    const bool there = r.game.run_until([&] { return r.game.var(prompt, "touching").Number() != 0; }, 600);
    IO_OnKeyUp(kKeyRight);
    if (!Reach(there, "portal")) return false;
    r.game.run(30);
    return true;
}

bool ToLevelSelect(Road& r) {
    r.Press(kKeySpace);
    const std::string button = "|/Screen_Pause/Super_Levelselect/Levelselect/Button_Level_1";
    if (!Reach(r.game.run_until([&] { return r.Active(button); }, 10), "level select")) return false;
    r.game.run(60);
    return true;
}

bool ToLevel(Road& r) {
    r.Press(kKeySpace);
    if (!Reach(r.game.run_until([&] { return r.game.room() == kFirstLevel && r.Player() != 0; }, 600), "level 1"))
        return false;
    r.game.run(60);
    return true;
}

// Right held from the first frame, and on the seventh a potion thrown down behind the player.
constexpr int kThrowFrames = 40;
void ThrowInput(Road& r, int64_t frame) {
    if (frame == 0) IO_OnKeyDown(kKeyRight, false);
    if (frame == 6) r.Click(30, 330, true);
    if (frame == 7) r.Click(30, 330, false);
}

// The throw's frames run under the benchmark's timer; the road goes on from where they end.
bool ToThrow(Road&) { return true; }

bool ToLevelClear(Road& r, int thrown) {
    for (int frame = thrown; frame < kThrowFrames; ++frame) {
        ThrowInput(r, frame);
        r.game.run(1);
    }
    const bool replayed = r.game.run_until([&] { return r.game.global("replay").Number() != 0; }, 600);
    IO_OnKeyUp(kKeyRight);
    if (!Reach(replayed, "replay")) return false;
    if (!Reach(r.game.run_until([&] { return !r.game.instances(kClearMenu).empty(); }, 10), "level clear")) return false;
    r.game.run(40);
    return true;
}

// Away from the level-clear screen as its menu leaves a replay: the levels after it are played.
bool ToSecretLevel(Road& r) {
    r.game.call("scr_stop_replay");
    r.game.goto_room(kSecretLevel);
    if (!Reach(r.game.run_until([&] { return r.game.room() == kSecretLevel && r.Player() != 0; }, 600), "secret level"))
        return false;
    r.game.run(60);
    return true;
}

bool ToPause(Road& r) {
    r.game.goto_room(kFirstLevel);
    if (!Reach(r.game.run_until([&] { return r.game.room() == kFirstLevel && r.Player() != 0; }, 600), "level again"))
        return false;
    r.game.run(30);
    r.Press(kKeyEscape);
    if (!Reach(r.game.run_until([&] { return r.game.global("pause").Number() != 0; }, 60), "pause")) return false;
    r.game.run(30);
    return true;
}

// The screen's frames start as the room does: the video opens there and plays on under the timer.
bool ToPublisher(Road& r) {
    setenv("RUNNER_VIDEO_DECODER", VIDEO_DECODER_PATH, 1);
    r.game.goto_room(kPublisherRoom);
    return Reach(r.game.run_until([&] { return r.game.room() == kPublisherRoom; }, 10), "publisher");
}

// What a screen's frame costs, and the title's, for the ratios.
struct FrameCost {
    double wall = 0, main = 0, workers = 0;
};
FrameCost s_title;

// The road's steps, in order; each leaves the game on the screen of the benchmark of its index.
int s_thrown = 0;  // the throw's frames that ran under the timer
bool ToLevelClearAfterThrow(Road& r) { return ToLevelClear(r, s_thrown); }
bool (*const kSteps[])(Road&) = {ToTitle, ToHub, ToLevelSelect, ToLevel, ToThrow,
                                 ToLevelClearAfterThrow, ToSecretLevel, ToPause, ToPublisher};
int s_at = -1;  // the last step taken

void Measure(benchmark::State& state, int screen, const std::function<void(Road&, int64_t)>& input = {}) {
    if (!s_road) s_road = std::make_unique<Road>();
    while (s_at < screen && s_lost.empty()) kSteps[++s_at](*s_road);
    if (!s_lost.empty()) return state.SkipWithError(("the road was lost at: " + s_lost).c_str());
    if (s_at != screen) return state.SkipWithError("the screens run in the road's order");
    Road& r = *s_road;
    Bench_FinishDevice();
    FrameCost total;
    int64_t frame = 0;
    for (auto _ : state) {
        if (input) input(r, frame);
        s_thrown += screen == 4;
        ++frame;
        // The workers' times are read outside the frame's clocks: the walk over this process's
        // threads costs the main thread about a third of a millisecond.
        const double workers = WorkerSeconds();
        const auto start = std::chrono::steady_clock::now();
        const double main = Bench_ThreadCpuSeconds();
        r.game.run(1);
        Bench_FinishDevice();
        total.main += Bench_ThreadCpuSeconds() - main;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total.workers += WorkerSeconds() - workers;
        total.wall += wall;
        state.SetIterationTime(wall);
    }
    const double frames = double(state.iterations());
    const FrameCost cost{total.wall / frames, total.main / frames, total.workers / frames};
    if (screen == 0) s_title = cost;
    state.counters["frames_per_second"] = 1 / cost.wall;
    state.counters["main_ms"] = cost.main * 1e3;
    state.counters["workers_ms"] = cost.workers * 1e3;
    if (s_title.wall > 0) {
        state.counters["frame_x_title"] = cost.wall / s_title.wall;
        state.counters["cpu_x_title"] = (cost.main + cost.workers) / (s_title.main + s_title.workers);
        state.counters["main_x_title"] = cost.main / s_title.main;
        state.counters["workers_x_title"] = s_title.workers > 0 ? cost.workers / s_title.workers : 0;
    }
}

void BM_Title(benchmark::State& state) { Measure(state, 0); }
void BM_Hub(benchmark::State& state) { Measure(state, 1); }
void BM_LevelSelect(benchmark::State& state) { Measure(state, 2); }
void BM_Level(benchmark::State& state) { Measure(state, 3); }
void BM_LevelThrow(benchmark::State& state) { Measure(state, 4, ThrowInput); }
void BM_LevelClear(benchmark::State& state) { Measure(state, 5); }
void BM_SecretLevel(benchmark::State& state) { Measure(state, 6); }
void BM_Paused(benchmark::State& state) { Measure(state, 7); }
void BM_Publisher(benchmark::State& state) { Measure(state, 8); }

// Fixed frame counts: the road is walked once, in this order (a filter skips screens, not steps).
BENCHMARK(BM_Title)->Iterations(Bench_Count(kFrames))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hub)->Iterations(Bench_Count(kFrames))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSelect)->Iterations(Bench_Count(kFrames))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level)->Iterations(Bench_Count(kFrames))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelThrow)->Iterations(Bench_Count(kThrowFrames))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelClear)->Iterations(Bench_Count(kFrames))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecretLevel)->Iterations(Bench_Count(kFrames))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paused)->Iterations(Bench_Count(kFrames))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Publisher)->Iterations(Bench_Count(kPublisherFrames))->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    s_road.reset();
    benchmark::Shutdown();
    return 0;
}
