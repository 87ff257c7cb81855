#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <filesystem>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using probe::RunRunner;

// The probe game with texture chunks: an entry on each of two pages (an embedded 2 x 1 "qoif" and
// an external 64 x 64 file) and the first entry named as the fallback image.
probe::FixtureChanges WithTexturePages() {
    probe::FixtureChanges changes;
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        datafile::PageEntryDef onEmbedded, onExternal;
        onEmbedded.width = onEmbedded.height = onEmbedded.cropWidth = onEmbedded.cropHeight = 1;
        onExternal = onEmbedded;
        onExternal.texturePage = 1;
        const std::vector<datafile::Ref> entries = datafile::WriteTexturePageEntries(writer, {onEmbedded, onExternal});
        datafile::TexturePageDef embedded, external;
        embedded.image = {0x66, 0x69, 0x6F, 0x71, 2, 0, 1, 0, 0, 0, 0, 0, 0xBF, 0x40};
        external.width = external.height = 64;
        datafile::WriteTexturePages(writer, {embedded, external});
        datafile::WriteEmbeddedImages(writer, {{"__fallbacktexture__", entries[0]}});
    };
    return changes;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder_ = probe::MakeTestFolder(name);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder_ + "/" + name;
        EXPECT_TRUE(probe::WriteBytes(path, bytes));
        return path;
    }

    std::string folder_;
};

TEST_F(StartupTest, HeadlessStartupLogsItsStepsInOrderAndRunsTheGlobalScript) {
    const std::string game = Write("data.win", probe::BuildProbeData());
    const std::string log = folder_ + "/debug.log";
    const probe::RunResult run = RunRunner({"-game", game, "-headless", "-debugoutput", log});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;

    std::string missing;
    EXPECT_TRUE(probe::InOrder(probe::ReadText(log),
                               {"*     Tavi Games Runner v2023.6(0)[r139]    *", "RunnerLoadGame: " + game,
                                "Get Header Information", "InitOVLFunctions", "HighScore..Game..", "Fini\n",
                                "Create Window\n", "Init Graphics\n", "LoadGameData()\n",
                                "Process Chunk: GEN8   ", "Process Chunk: STRG   ", "Process Chunk: OPTN   ",
                                "Process Chunk: SCPT   ", "Process Chunk: GLOB   ", "Process Chunk: OBJT   ",
                                "Process Chunk: ROOM   ", "Process Chunk: VARI   ", "Process Chunk: FUNC   ",
                                "probe: global script self=global other=global argc=0\n"},
                               &missing))
        << "missing or out of order: " << missing;
    EXPECT_TRUE(probe::InOrder(run.output,
                               {"Variable_Global_Init()\n", "PrepareGame()\n", "Audio_Init()\n", "Game_Prepare()\n",
                                "Script_Prepare() \n", "probe: global script", "TimeLine_Prepare() \n",
                                "Object_Prepare() \n", "Room_Prepare() \n", "Finished PrepareGame() \n",
                                "Run_Start\n"},
                               &missing))
        << "missing or out of order: " << missing << "\n" << run.output;
}

TEST_F(StartupTest, CompiledReferencesAreBoundToTheLoadedNames) {
    const probe::RunResult run = RunRunner({"-game", Write("data.win", probe::BuildProbeData()), "-headless"});
    EXPECT_NE(run.output.find("probe: variable probe_counter id=100000, function ovl_Script_probe_hello id=100001"),
              std::string::npos)
        << run.output;
}

TEST_F(StartupTest, WithoutDebugOutputTheStartupLogIsSilent) {
    const probe::RunResult run = RunRunner({"-game", Write("data.win", probe::BuildProbeData()), "-headless"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.find("Process Chunk"), std::string::npos);
    EXPECT_NE(run.output.find("Run_Start\n"), std::string::npos);
}

TEST_F(StartupTest, TexturePagesLoadWithTheGame) {
    const probe::RunResult run = RunRunner({"-game", Write("data.win", probe::BuildProbeData(WithTexturePages())), "-headless"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Run_Start\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("what!!!!"), std::string::npos) << run.output;
}

TEST_F(StartupTest, MissingDataFileExitsWithOne) {
    const std::string game = folder_ + "/none.win";
    const probe::RunResult run = RunRunner({"-game", game, "-headless"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Unable to find game!!: " + game), std::string::npos) << run.output;
}

TEST_F(StartupTest, UnknownChunksAreLoggedAndFailTheLoad) {
    probe::FixtureChanges changes;
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        writer.Add("ZZZZ").U32(1);
        writer.Add("QQQQ").U32(2);
    };
    const probe::RunResult run = RunRunner({"-game", Write("data.win", probe::BuildProbeData(changes)), "-headless"});
    EXPECT_EQ(run.exitCode, 1);
    const std::string zzzz = "unknown Chunk ZZZZ:" + std::to_string(0x5a5a5a5a) + "\n";
    EXPECT_NE(run.output.find(zzzz), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("unknown Chunk QQQQ:"), std::string::npos);
    EXPECT_NE(run.output.find("Failed to load the game\n"), std::string::npos);
    EXPECT_EQ(run.output.find("PrepareGame()"), std::string::npos) << "the game is not started";
}

TEST_F(StartupTest, FailedPreparationExitsWithOne) {
    probe::FixtureChanges changes;
    // A script without compiled code.
    changes.extraScripts = {{"lost", probe::CODE_COUNT}};
    const probe::RunResult run = RunRunner({"-game", Write("data.win", probe::BuildProbeData(changes)), "-headless"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("COMPILATION ERROR in Script: lost"), std::string::npos) << run.output;
    // The variable names are loaded by then, so the report travels as a script exception that no one
    // catches: the process ends with the framed report.
    EXPECT_NE(run.output.find("ERROR!!! :: " + std::string(92, '#') + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Run_Start"), std::string::npos);
}

TEST_F(StartupTest, EmptyContainerHasNoRoomToStartIn) {
    const probe::RunResult run = RunRunner({"-game", Write("data.win", {'F', 'O', 'R', 'M', 0, 0, 0, 0}), "-headless"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("The game has no room to start in\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Failed to load the game\n"), std::string::npos);
}

TEST_F(StartupTest, ExitRestartsWithTheNamedGameInTheSameProcess) {
    const std::string first = Write("first.win", probe::BuildProbeData());
    // The second game is told apart by a chunk it alone has; its name has a space and a quote, and
    // must still reach the next pass as one value.
    probe::FixtureChanges marked;
    marked.extraChunks = [](datafile::DataFileWriter& writer) { writer.Add("ZZZZ").U32(1); };
    const std::string second = Write("second \"game\".win", probe::BuildProbeData(marked));
    const probe::RunResult run = RunRunner({"-game", first, "-exit", second, "-headless"});
    std::string missing;
    EXPECT_TRUE(probe::InOrder(run.output, {"probe: global script", "Script_Free", "unknown Chunk ZZZZ"}, &missing))
        << missing << "\n" << run.output;
    EXPECT_EQ(run.exitCode, 1) << "the second game's failed load decides the exit code";
}

// The probe game with a clock that prints each step and ends the game at step 10.
probe::FixtureChanges WithClock() {
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader& header, std::vector<datafile::ObjectDef>& objects,
                      std::vector<datafile::RoomDef>& rooms) {
        header.majorVersion = 1;
        datafile::ObjectDef clock;
        clock.name = "obj_clock";
        clock.events = {{0, 0, probe::CLOCK_CREATE}, {3, 0, probe::CLOCK_STEP}};
        objects = {clock};
        datafile::RoomDef room;
        room.name = "rm_clock";
        room.speed = 60;
        room.instances.resize(1);
        rooms = {room};
    };
    return changes;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(StartupTest, HeadlessHoldsForEveryChainedGame) {
    const std::string first = Write("first.win", probe::BuildProbeData());
    const std::string second = Write("second.win", probe::BuildProbeData(WithClock()));
    const probe::RunResult run = RunRunner({"-game", first, "-exit", second, "-headless"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "Run_Start\n"), 2u) << run.output;
    EXPECT_EQ(run.output.find("probe: step"), std::string::npos) << "the chained game ran frames:\n" << run.output;
}

// Starts the probe runner with the arguments and the extra environment variables, its output
// going to the log file. Everything the child needs is made before the fork: it only redirects and
// runs the runner.
pid_t StartRunner(const std::vector<std::string>& runnerArguments, const std::string& log,
                  const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
    if (!std::getenv("SDL_VIDEODRIVER")) environment.push_back("SDL_VIDEODRIVER=offscreen");
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = {probe::ProbeRunnerPath()};
    arguments.insert(arguments.end(), runnerArguments.begin(), runnerArguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

// Waits until the running child has written the text into its log; false when it ended first.
bool WaitForLine(pid_t child, const std::string& log, const std::string& text) {
    while (probe::ReadText(log).find(text) == std::string::npos) {
        if (waitpid(child, nullptr, WNOHANG) != 0) return false;
        usleep(10000);
    }
    return true;
}

// Reaps the child that was sent a termination signal. One that has not ended long after any real
// shutdown gets a second signal, which ends it by the signal's default action: a runner that
// ignored the first fails the test instead of holding it.
int ReapAfterSignal(pid_t child, int signal) {
    int status = 0;
    for (int check = 0; check < 6000; ++check) {
        if (waitpid(child, &status, WNOHANG) == child) return status;
        usleep(10000);
    }
    kill(child, signal);
    waitpid(child, &status, 0);
    return status;
}

// A termination signal ends the whole runner: the game in its loop ends in order, and the game that
// -exit chains after it never starts.
TEST_F(StartupTest, ATerminationSignalEndsTheWholeChain) {
    const std::string looping = Write("looping.win", probe::BuildProbeData());
    const std::string chained = Write("chained.win", probe::BuildProbeData(WithClock()));
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string log = folder_ + "/output" + std::to_string(signal) + ".txt";
        const pid_t child = StartRunner({"-game", looping, "-exit", chained}, log);
        ASSERT_GE(child, 0);
        // The first game is in its loop once it has started its room.
        ASSERT_TRUE(WaitForLine(child, log, "Run_Start\n")) << probe::ReadText(log);
        kill(child, signal);
        const int status = ReapAfterSignal(child, signal);
        const std::string output = probe::ReadText(log);
        EXPECT_TRUE(WIFEXITED(status)) << "ends in order, not by the signal's default action:\n" << output;
        EXPECT_EQ(Count(output, "Run_Start\n"), 1u) << output;
        EXPECT_EQ(output.find("probe: step"), std::string::npos) << output;
    }
}

// While start-up waits for a debugger, the first termination signal ends the wait and the runner
// ends in order without a frame.
TEST_F(StartupTest, ATerminationSignalEndsTheWaitForADebugger) {
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader& header, std::vector<datafile::ObjectDef>&,
                      std::vector<datafile::RoomDef>&) { header.debuggerPort = 0; };
    const std::string game = Write("data.win", probe::BuildProbeData(changes));
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string log = folder_ + "/output" + std::to_string(signal) + ".txt";
        const pid_t child = StartRunner({"-game", game}, log,
                                        {"RUNNER_DEBUGGER_TOKEN=0123abcd4567ef0189abcdef76543210",
                                         "RUNNER_DEBUGGER_WAIT=1"});
        ASSERT_GE(child, 0);
        ASSERT_TRUE(WaitForLine(child, log, "Waiting for debugger to connect...\n")) << probe::ReadText(log);
        kill(child, signal);
        const int status = ReapAfterSignal(child, signal);
        const std::string output = probe::ReadText(log);
        EXPECT_TRUE(WIFEXITED(status)) << "ends in order, not by the signal's default action:\n" << output;
        EXPECT_EQ(output.find("probe: step"), std::string::npos) << output;
    }
}

TEST_F(StartupTest, HelpAndAMissingDisplayEndTheRunnerBeforeAnyGame) {
    const probe::RunResult help = RunRunner({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.output;
    EXPECT_EQ(help.output.rfind("Usage: runner [-game <data file>] [options]\n", 0), 0u) << help.output;

    const std::string game = Write("data.win", probe::BuildProbeData());
    const std::vector<std::string> noDisplay = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                                probe::ProbeRunnerPath(), "-game", game};
    const probe::RunResult blind = probe::RunProgram("env", noDisplay);
    EXPECT_EQ(blind.exitCode, 1) << blind.output;
    EXPECT_EQ(blind.output, "No display: DISPLAY and WAYLAND_DISPLAY are unset. Run without one with "
                            "SDL_VIDEODRIVER=offscreen or -headless\n");
    std::vector<std::string> headless = noDisplay;
    headless.push_back("-headless");
    const probe::RunResult run = probe::RunProgram("env", headless);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A display number that names no display of this machine is said, and the game runs on; a video
// driver that cannot draw is named with what to use instead, and ends the runner.
TEST_F(StartupTest, ADisplayOrVideoDriverThatCannotServeIsNamed) {
    const std::string game = Write("data.win", probe::BuildProbeData());
    const probe::RunResult monitor = RunRunner({"-game", game, "-headless", "-monitor", "99"});
    EXPECT_EQ(monitor.exitCode, 0) << monitor.output;
    EXPECT_NE(monitor.output.find("-monitor: there is no display 99 (this machine has "), std::string::npos)
        << monitor.output;

    const probe::RunResult dummy =
        probe::RunProgram("env", {"SDL_VIDEODRIVER=dummy", probe::ProbeRunnerPath(), "-game", game, "-headless"});
    EXPECT_EQ(dummy.exitCode, 1) << dummy.output;
    EXPECT_NE(dummy.output.find("The video driver \"dummy\" has no OpenGL, which the runner draws with (also with "
                                "-headless). Without a display use SDL_VIDEODRIVER=offscreen\n"),
              std::string::npos)
        << dummy.output;
}

// A frame-dump request that cannot be met is named at start; the game runs on.
TEST_F(StartupTest, AFaultyFrameDumpRequestIsNamed) {
    const std::string game = Write("data.win", probe::BuildProbeData());
    const std::string missing = folder_ + "/none/frame.png";
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "is not <n>:<file.png>"},
        {"5", "is not <n>:<file.png>"},
        {"5:", "names no file after the ':'"},
        {"0:f.png", "counts presents from 1"},
        {"2:" + missing, "names a folder that does not exist or cannot be written: " + folder_ + "/none"},
    };
    for (const auto& [value, problem] : cases) {
        const probe::RunResult run =
            probe::RunProgram("env", {"RUNNER_DUMP_FRAME=" + value, probe::ProbeRunnerPath(), "-game", game, "-headless"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("RUNNER_DUMP_FRAME=" + value + " " + problem + "; no frame is dumped\n"), std::string::npos)
            << run.output;
    }
}

// The probe game with one tile set of four 16 x 16 tiles, changed by the edit.
probe::FixtureChanges WithTileSet(void (*edit)(datafile::TileSetDef&)) {
    probe::FixtureChanges changes;
    changes.extraChunks = [edit](datafile::DataFileWriter& writer) {
        datafile::TileSetDef set;
        set.name = "walls";
        set.tileColumns = 2;
        set.tileCount = 4;
        set.frames = {0, 1, 2, 3};
        edit(set);
        datafile::WriteTileSets(writer, {set}, {});
    };
    return changes;
}

// The probe game whose room has one instances layer, changed by the edit. A tile set comes along,
// so that the game is built as written rather than with texture pages.
probe::FixtureChanges WithLayer(void (*edit)(datafile::RoomLayerDef&)) {
    probe::FixtureChanges changes = WithTileSet([](datafile::TileSetDef&) {});
    changes.edit = [edit](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>&, std::vector<datafile::RoomDef>& rooms) {
        datafile::RoomLayerDef layer;
        layer.name = "Instances";
        layer.id = 1;
        edit(layer);
        rooms[0].layers.push_back(layer);
    };
    return changes;
}

// Window sides from the header feed the centring and fitting arithmetic: any 32-bit value starts.
TEST_F(StartupTest, AnyHeaderWindowSizeStarts) {
    for (const uint32_t side : {0x80000000u, 0xfffffffbu, 0u, 0x7fffffffu}) {
        std::vector<uint8_t> bytes = probe::BuildProbeData();
        size_t header = 8;
        while (!std::equal(bytes.begin() + long(header), bytes.begin() + long(header) + 4, "GEN8")) {
            header += 8 + (bytes[header + 4] | bytes[header + 5] << 8 | bytes[header + 6] << 16 |
                           size_t(bytes[header + 7]) << 24);
        }
        for (const size_t field : {60u, 64u}) {
            for (int i = 0; i < 4; ++i) bytes[header + 8 + field + size_t(i)] = uint8_t(side >> (8 * i));
        }
        const probe::RunResult run = RunRunner({"-game", Write("data.win", bytes), "-headless"});
        EXPECT_TRUE(run.exited) << side << " crashed:\n" << run.output;
        EXPECT_EQ(run.exitCode, 0) << side << "\n" << run.output;
    }
}

// A game file that cannot be read is refused with what is wrong with it, never a wait.
TEST_F(StartupTest, UnreadableGameFilesAreNamedAndRefused) {
    std::filesystem::create_directory(folder_ + "/folder.win");
    const std::string fifo = folder_ + "/pipe.win";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{"-game", folder_ + "/missing.win"}, "The game file " + folder_ + "/missing.win does not exist\n"},
        {{"-game", folder_ + "/folder.win"}, "The game file " + folder_ + "/folder.win is not a plain file\n"},
        {{"-game", fifo}, "The game file " + fifo + " is not a plain file\n"},
        {{"-game", Write("empty.win", {})}, "is empty\n"},
        {{"-headless", "-game"}, "-game needs a value. Usage: runner -game <data file> [options]\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        if (arguments.front() != "-headless") arguments.push_back("-headless");
        const probe::RunResult run = RunRunner(arguments);
        EXPECT_TRUE(run.exited) << c.line << run.output;
        EXPECT_EQ(run.exitCode, 1) << c.line << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
    }
}

// Damaged data files: each case damages the probe's data file (with texture pages, unless it brings
// chunks of its own) in one way; the runner must refuse it with exit code 1 and never crash. Each
// case is a test of its own, so that they run side by side.
struct MalformedCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    probe::FixtureChanges changes = {};  // a game with more chunks to damage, or damaged as written
};

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

size_t FindChunk(const std::vector<uint8_t>& bytes, const char* tag) {
    for (size_t at = 8; at + 8 <= bytes.size();) {
        if (std::equal(tag, tag + 4, bytes.begin() + long(at))) return at;
        at += 8 + (bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | size_t(bytes[at + 7]) << 24);
    }
    return size_t(0);
}

// One particle emitter asset and one particle system asset listing the emitter indices given.
probe::FixtureChanges Particles(std::vector<int32_t> emitters) {
    probe::FixtureChanges changes;
    changes.extraChunks = [emitters](datafile::DataFileWriter& writer) {
        datafile::ParticleEmitterDef emitter;
        emitter.name = "spark";
        datafile::WriteParticleEmitters(writer, {emitter});
        datafile::ParticleSystemDef system;
        system.name = "sparks";
        system.emitters = emitters;
        datafile::WriteParticleSystems(writer, {system});
    };
    return changes;
}

// Overwrites a word of the first record of a chunk whose table follows an unread word.
std::function<void(std::vector<uint8_t>&)> FirstRecordWord(const char* tag, size_t offset, uint32_t value) {
    return [tag, offset, value](std::vector<uint8_t>& b) {
        const size_t entry = FindChunk(b, tag) + 16;
        const size_t record = b[entry] | b[entry + 1] << 8 | b[entry + 2] << 16 | size_t(b[entry + 3]) << 24;
        Put32(b, record + offset, value);
    };
}

// One curve of one linear channel of two points, the last bytes of its "ACRV" chunk.
probe::FixtureChanges OneCurve() {
    probe::FixtureChanges changes;
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        datafile::WriteAnimCurves(writer, {{"ac", {{"x", 0, 16, {{0, 0}, {1, 1}}}}}});
    };
    return changes;
}

// One sequence whose only track is a graphic track with one keyframe, the last bytes of its
// "SEQN" chunk.
probe::FixtureChanges OneSequence() {
    probe::FixtureChanges changes;
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        datafile::SequenceTrackDef track;
        track.model = "GraphicTrack";
        track.keyframes = {{0, 1, 0, 0, {{0, {datafile::SequenceFieldDef::Word(0)}, false, {}}}}};
        datafile::SequenceDef sequence;
        sequence.name = "seq";
        sequence.tracks = {track};
        datafile::WriteSequences(writer, {sequence});
    };
    return changes;
}

// One sequence of group tracks nested `depth` deep, written word by word: a writer that recursed
// as deep as the file nests would overflow its own stack.
probe::FixtureChanges DeepSequence(int depth) {
    probe::FixtureChanges changes;
    changes.extraChunks = [depth](datafile::DataFileWriter& writer) {
        datafile::Chunk& c = writer.Add("SEQN");
        c.U32(0).U32(1);
        const uint32_t slot = c.Reserve();
        c.SetRef(slot, c.Here());
        c.U32(0).I32(0).F32(30).I32(0).F32(60).I32(0).I32(0).F32(1);  // name .. volume
        c.U32(0).U32(1);                                              // no message events; one track
        for (int level = 0; level < depth; ++level) {
            c.String("GMGroupTrack").U32(0).I32(0).I32(0).I32(0);
            c.U32(0).U32(0).U32(level + 1 < depth ? 1 : 0);  // tags, resources, sub-tracks
        }
        c.U32(0).U32(0);  // no event functions, no moments
    };
    return changes;
}

// The first room lists one sequence, by an index that serves as a marker to find the list.
probe::FixtureChanges WithRoomSequenceList() {
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>&, std::vector<datafile::RoomDef>& rooms) {
        rooms[0].sequences = {0x13572469};
    };
    return changes;
}

// Overwrites the count of the room's sequence list, the word before the marker.
void RoomSequenceCount(std::vector<uint8_t>& b) {
    const uint8_t marker[] = {0x69, 0x24, 0x57, 0x13};
    const auto at = std::search(b.begin(), b.end(), std::begin(marker), std::end(marker));
    Put32(b, size_t(at - b.begin() - 4), 0x40000000);
}

// One straight path of two points in the "PATH" chunk.
probe::FixtureChanges OnePath() {
    probe::FixtureChanges changes;
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        datafile::PathDef path;
        path.name = "pth";
        path.points = {{0, 0, 100}, {10, 0, 100}};
        datafile::WritePaths(writer, {path});
    };
    return changes;
}

// Overwrites a word of the first path record, whose offset follows the chunk's count.
auto PathWord(size_t offset, uint32_t value) {
    return [offset, value](std::vector<uint8_t>& b) {
        const size_t entry = FindChunk(b, "PATH") + 12;
        const size_t record = b[entry] | b[entry + 1] << 8 | b[entry + 2] << 16 | size_t(b[entry + 3]) << 24;
        Put32(b, record + offset, value);
    };
}

// A chunk written word by word, where kText stands for a reference to the text "x".
constexpr uint32_t kText = 0xfffffffe;
probe::FixtureChanges RawChunk(const char* tag, std::vector<uint32_t> words) {
    probe::FixtureChanges changes;
    changes.extraChunks = [tag, words](datafile::DataFileWriter& writer) {
        datafile::Chunk& c = writer.Add(tag);
        for (uint32_t word : words) {
            if (word == kText) {
                c.String("x");
            } else {
                c.U32(word);
            }
        }
    };
    return changes;
}

// The group table is read only while the game's audio option is on.
probe::FixtureChanges WithAudio(probe::FixtureChanges changes) {
    changes.optionBits |= 1u << 2;
    return changes;
}

// A timeline whose moments are {step, code index} pairs, each with an action list of its own.
probe::FixtureChanges Timeline(std::vector<datafile::MomentDef> moments) {
    probe::FixtureChanges changes;
    changes.extraChunks = [moments](datafile::DataFileWriter& writer) {
        datafile::WriteTimelines(writer, {{"tl", false, moments}});
    };
    return changes;
}

probe::FixtureChanges Tags(datafile::TagsDef def) {
    probe::FixtureChanges changes;
    changes.extraChunks = [def](datafile::DataFileWriter& writer) { datafile::WriteTags(writer, def); };
    return changes;
}

// Overwrites the moment count of the first timeline record.
auto MomentCount(uint32_t count) {
    return [count](std::vector<uint8_t>& b) {
        const size_t at = FindChunk(b, "TMLN");
        const uint32_t record = b[at + 12] | b[at + 13] << 8 | b[at + 14] << 16 | uint32_t(b[at + 15]) << 24;
        Put32(b, record + 4, count);
    };
}

// Overwrites a word of the room's layer record, found from the one instance id it lists.
auto LayerWord(long fromInstanceId, uint32_t value) {
    return [fromInstanceId, value](std::vector<uint8_t>& b) {
        const uint8_t marker[] = {0x68, 0x24, 0x57, 0x13};
        const auto at = std::search(b.begin(), b.end(), std::begin(marker), std::end(marker));
        Put32(b, size_t(at - b.begin() + fromInstanceId), value);
    };
}

// One shader record whose stages share the blob of header words that follows it; the damage
// fills in the absolute offsets of the record and the blob.
probe::FixtureChanges ShaderBlob(std::vector<uint32_t> blob) {
    std::vector<uint32_t> words = {1, 0, kText, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    words.insert(words.end(), blob.begin(), blob.end());
    return RawChunk("SHDR", words);
}
void PlaceShaderBlob(std::vector<uint8_t>& b) {
    const uint32_t at = uint32_t(FindChunk(b, "SHDR"));
    Put32(b, at + 12, at + 16);
    Put32(b, at + 48, at + 60);
    Put32(b, at + 52, at + 60);
}
// A font record (format version 17 and later) with `glyphs` glyph offsets, then the given words.
std::vector<uint32_t> FontRecord(uint32_t glyphCount, std::vector<uint32_t> after) {
    std::vector<uint32_t> words = {1, 0, kText, kText, 0x41400000, 0, 0, 32, 128, 0, 0x3f800000, 0x3f800000,
                                   0, 0, 0, 0, glyphCount};
    words.insert(words.end(), after.begin(), after.end());
    return words;
}
// Points the FONT chunk's one slot at the record that follows it.
void PointAtFontRecord(std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "FONT") + 12, uint32_t(FindChunk(b, "FONT") + 16)); }
// One sprite in the "SPRT" chunk.
probe::FixtureChanges OneSprite(datafile::SpriteDef sprite) {
    probe::FixtureChanges changes;
    changes.extraChunks = [sprite](datafile::DataFileWriter& writer) { datafile::WriteSprites(writer, {sprite}); };
    return changes;
}

// Overwrites a word of the first sprite record.
auto SpriteWord(uint32_t at, uint32_t value) {
    return [at, value](std::vector<uint8_t>& b) {
        const size_t chunk = FindChunk(b, "SPRT");
        const uint32_t record = b[chunk + 12] | b[chunk + 13] << 8 | b[chunk + 14] << 16 | uint32_t(b[chunk + 15]) << 24;
        Put32(b, record + at, value ? value : uint32_t(b.size() - 10));
    };
}

datafile::SpriteDef SkeletonSprite() {
    datafile::SpriteDef sprite;
    sprite.name = "spr_skeleton";
    sprite.type = 2;
    sprite.payloadVersion = 3;
    return sprite;
}

const std::vector<MalformedCase>& MalformedCases() {
    static const std::vector<MalformedCase> cases = [] {
        const auto noDamage = [](std::vector<uint8_t>&) {};
        return std::vector<MalformedCase>{
            {"file cut inside a chunk", [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }},
            {"FORM size disagrees with the file",
             [&](std::vector<uint8_t>& b) { Put32(b, 4, uint32_t(b.size())); }},
            {"not a FORM container", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
            {"chunk length past the end, size fixed up",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "FUNC") + 4, 0x7ffffff0); }},
            {"script record offset past the end",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "SCPT") + 12, 0x7ffffff0); }},
            {"absurd script count", [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "SCPT") + 8, 0x40000000); }},
            {"absurd room-order count",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "GEN8") + 8 + 128, 0x3fffffff); }},
            {"string without an end",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "SCPT") + 8 + 4, uint32_t(b.size() - 1)); }},
            {"absurd variable occurrence count",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "VARI") + 8 + 12 + 12, 0xffffffff); }},
            {"global-init count past the chunk",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "GLOB") + 8, 1000); }},
            {"a chunk that appears twice",
             [&](std::vector<uint8_t>& b) {
                 const size_t at = FindChunk(b, "SCPT");
                 const size_t length = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | size_t(b[at + 7]) << 24;
                 const std::vector<uint8_t> copy(b.begin() + long(at), b.begin() + long(at + 8 + length));
                 b.insert(b.end(), copy.begin(), copy.end());
                 Put32(b, 4, uint32_t(b.size() - 8));
             }},
            {"header shorter than its version needs",
             [&](std::vector<uint8_t>& b) {
                 // The header keeps 60 bytes; the rest of its bytes become a chunk that is skipped.
                 const size_t header = FindChunk(b, "GEN8");
                 const uint32_t length = b[header + 4] | b[header + 5] << 8;
                 Put32(b, header + 4, 60);
                 std::copy_n("DAFL", 4, b.begin() + long(header + 8 + 60));
                 Put32(b, header + 8 + 64, length - 60 - 8);
             }},
            {"tile-set frame table past the end", noDamage, WithTileSet([](datafile::TileSetDef& t) { t.frameCount = 100000; })},
            {"tile set with zero columns", noDamage, WithTileSet([](datafile::TileSetDef& t) { t.tileColumns = 0; })},
            {"absurd tile count", noDamage, WithTileSet([](datafile::TileSetDef& t) { t.tileCount = 0x7fffffff; })},
            {"tiles layer cells past the end", noDamage,
             WithLayer([](datafile::RoomLayerDef& l) {
                 l.type = datafile::RoomLayerDef::TILES;
                 l.tileSet = 0;
                 l.tilesWide = l.tilesHigh = 100000;
             })},
            {"tiles layer of negative width", noDamage,
             WithLayer([](datafile::RoomLayerDef& l) {
                 l.type = datafile::RoomLayerDef::TILES;
                 l.tileSet = 0;
                 l.tilesWide = -1;
                 l.tilesHigh = 1;
             })},
            {"absurd instance count of a layer", LayerWord(-4, 0x40000000),
             WithLayer([](datafile::RoomLayerDef& l) { l.instances = {0x13572468}; })},
            // The layer record's effect-type word, 12 bytes before its instance list, names no text.
            {"layer effect name past the end", LayerWord(-12, 0x7ffffff0),
             WithLayer([](datafile::RoomLayerDef& l) { l.instances = {0x13572468}; })},
            {"absurd texture page count", [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "TXTR") + 8, 0x40000000); }},
            {"texture page record past the end",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "TXTR") + 12, uint32_t(b.size() - 4)); }},
            {"embedded page image runs past the end",
             [&](std::vector<uint8_t>& b) {
                 const size_t record = b[FindChunk(b, "TXTR") + 12] | b[FindChunk(b, "TXTR") + 13] << 8 |
                                       b[FindChunk(b, "TXTR") + 14] << 16 | size_t(b[FindChunk(b, "TXTR") + 15]) << 24;
                 Put32(b, record + 8, 0x7ffffff0);
             }},
            {"absurd page entry count", [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "TPAG") + 8, 0x40000000); }},
            {"page entry past the end",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "TPAG") + 12, uint32_t(b.size() - 10)); }},
            {"absurd embedded image count", [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "EMBI") + 12, 0x40000000); }},
            {"embedded image entry past the end",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "EMBI") + 20, uint32_t(b.size() - 2)); }},
            // Version-3 sprite records: the frame count at 0x54, the frame list after it; a skeleton's
            // data version at 0x58 and its text length at 0x60. A word of 0 stands for 10 bytes
            // before the end of the file.
            {"sprite record offset past the end",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "SPRT") + 12, 0x7ffffff0); }, OneSprite({})},
            {"absurd sprite count", [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "SPRT") + 8, 0x40000000); },
             OneSprite({})},
            {"absurd sprite frame count", SpriteWord(0x54, 0x40000000), OneSprite({})},
            {"sprite frame entry past the end", SpriteWord(0x58, 0), OneSprite({})},
            {"sprite sequence record past the end", SpriteWord(0x4C, 0x7ffffff0), OneSprite({})},
            {"skeleton text longer than the file", SpriteWord(0x60, 0x7ffffff0), OneSprite(SkeletonSprite())},
            {"timeline moment with code the game does not have", noDamage, Timeline({{0, 999}})},
            {"timeline moment with a room's creation code", noDamage, Timeline({{0, probe::ROOM_CREATE}})},
            {"timeline moments out of step order", noDamage, Timeline({{5, probe::OBJECT_CREATE}, {4, probe::OBJECT_CREATE}})},
            {"absurd shader count", noDamage, RawChunk("SHDR", {0x40000000})},
            {"shader record past the end", noDamage, RawChunk("SHDR", {1, 0x7ffffff0})},
            {"absurd shader attribute count",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "SHDR") + 12, uint32_t(FindChunk(b, "SHDR") + 16)); },
             RawChunk("SHDR", {1, 0, kText, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40000000})},
            {"absurd shader uniform count", PlaceShaderBlob,
             ShaderBlob({0, 0, 0x40000000, 0, 0, 0, 0, 52, 52, 52, 52, 52, 52})},
            {"shader table offset past the end", PlaceShaderBlob,
             ShaderBlob({0, 1, 0, 0, 0, 0, 0, 0x7ffffff0, 52, 52, 52, 52, 52})},
            {"shader code past the end", PlaceShaderBlob,
             ShaderBlob({0, 0, 0, 0, 0, 0, 0x7ffffff0, 52, 52, 52, 52, 52, 52})},
            {"shader uniform name past the end", PlaceShaderBlob,
             ShaderBlob({0, 0, 1, 0, 0, 0, 0, 52, 52, 84, 84, 84, 84, 0x7ffffff0, 0, 0, 4, 3, 1, 1, 0})},
            {"absurd shader constant buffer size", PlaceShaderBlob,
             ShaderBlob({0, 1, 0, 0, 0, 0, 0, 52, 72, 72, 72, 72, 72, 0, 0, 0, 0, 0x10000000})},
            {"particle emitter name past the end", FirstRecordWord("PSEM", 0, 0x7ffffff0), Particles({0})},
            {"particle emitter record past the end",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "PSEM") + 16, uint32_t(b.size() - 100)); }, Particles({0})},
            {"absurd particle emitter count",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "PSEM") + 12, 0x40000000); }, Particles({0})},
            {"particle system name past the end", FirstRecordWord("PSYS", 0, 0x7ffffff0), Particles({0})},
            {"absurd particle system emitter count", FirstRecordWord("PSYS", 16, 0x40000000), Particles({0})},
            {"particle system emitter index outside the table", noDamage, Particles({0, 1})},
            {"negative particle system emitter index", noDamage, Particles({-1})},
            {"timeline record offset past the end", noDamage, RawChunk("TMLN", {1, 0x7ffffff0})},
            {"absurd timeline count", noDamage, RawChunk("TMLN", {0x40000000})},
            {"absurd timeline moment count", MomentCount(0x10000000), Timeline({{0, probe::OBJECT_CREATE}})},
            {"negative timeline moment count", MomentCount(0xffffffff), Timeline({{0, probe::OBJECT_CREATE}})},
            {"tag text offset past the end", noDamage, RawChunk("TAGS", {1, 1, 0x7ffffff0, 0})},
            {"absurd tag count", noDamage, RawChunk("TAGS", {1, 0x40000000})},
            {"absurd asset entry count", noDamage, RawChunk("TAGS", {1, 1, kText, 0x40000000})},
            {"asset entry offset past the end", noDamage, RawChunk("TAGS", {1, 1, kText, 1, 0x7ffffff0})},
            {"absurd asset tag count",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "TAGS") + 8 + 24, 0x40000000); },
             Tags({1, {"red"}, {{0, 0, {"red"}}}})},
            {"asset tag that is not one of the tag texts", noDamage, Tags({1, {"red"}, {{0, 0, {"blue"}}}})},
            {"tag text without an end",
             [&](std::vector<uint8_t>& b) {
                 // The text becomes the chunk's last bytes, with no terminator before the file ends.
                 const size_t at = FindChunk(b, "TAGS");
                 for (size_t i = b.size() - 4; i < b.size(); ++i) b[i] = 'x';
                 Put32(b, at + 8 + 8, uint32_t(b.size() - 4));
             },
             RawChunk("TAGS", {1, 1, 1, 0, 0x01010101})},
            {"absurd sound count", noDamage, RawChunk("SOND", {0x40000000})},
            {"sound record past the end", noDamage, RawChunk("SOND", {1, 0x7ffffff0})},
            // One record after the offset word, whose offset the damage fills in.
            {"sound name past the end",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "SOND") + 12, uint32_t(FindChunk(b, "SOND") + 16)); },
             RawChunk("SOND", {1, 0, 0x7ffffff0, 0, 0, kText, 0, 0, 0, 0, 0})},
            {"absurd audio entry count", noDamage, RawChunk("AUDO", {0x40000000})},
            {"audio entry past the end", noDamage, RawChunk("AUDO", {1, 0x7ffffff0})},
            {"audio entry size past the end",
             [&](std::vector<uint8_t>& b) {
                 Put32(b, FindChunk(b, "AUDO") + 12, uint32_t(FindChunk(b, "AUDO") + 16));
                 Put32(b, FindChunk(b, "AUDO") + 16, 0x7ffffff0);
             },
             RawChunk("AUDO", {1, 0, 4, 0})},
            {"absurd audio group count", noDamage, WithAudio(RawChunk("AGRP", {0x40000000}))},
            {"audio group entry past the end", noDamage, WithAudio(RawChunk("AGRP", {1, 0x7ffffff0}))},
            // One entry after the offset word, whose offset the damage fills in.
            {"absurd font count", noDamage, RawChunk("FONT", {0x40000000})},
            {"font record past the end", noDamage, RawChunk("FONT", {1, 0x7ffffff0})},
            {"absurd font glyph count", PointAtFontRecord, RawChunk("FONT", FontRecord(0x40000000, {}))},
            {"font glyph past the end", PointAtFontRecord, RawChunk("FONT", FontRecord(1, {0x7ffffff0}))},
            {"audio group name past the end",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "AGRP") + 12, uint32_t(FindChunk(b, "AGRP") + 16)); },
             WithAudio(RawChunk("AGRP", {1, 0, 0x7ffffff0}))},
            {"absurd path count", noDamage, RawChunk("PATH", {0x40000000})},
            {"path record offset past the end", noDamage, RawChunk("PATH", {1, 0x7ffffff0})},
            {"path record cut by the end of the file",
             [&](std::vector<uint8_t>& b) { Put32(b, FindChunk(b, "PATH") + 12, uint32_t(b.size() - 8)); }, OnePath()},
            {"path name offset outside the file", PathWord(0, 0x7ffffff0), OnePath()},
            {"path point count past the chunk", PathWord(16, 0x40000000), OnePath()},
            // The path's points end the file, so one more point would leave it.
            {"path point count one too many", PathWord(16, 3), OnePath()},
            // Curve records: name, an unread word and the channel count, then channels of name,
            // type, iterations and point count, each followed by its 24-byte points.
            {"absurd animation curve count", noDamage, RawChunk("ACRV", {0, 0x40000000})},
            {"animation curve record past the end", noDamage, RawChunk("ACRV", {0, 1, 0x7ffffff0})},
            {"animation curve channel count past the end", FirstRecordWord("ACRV", 8, 1000), OneCurve()},
            {"absurd animation curve point count", FirstRecordWord("ACRV", 24, 0x40000000), OneCurve()},
            // The points end the chunk, so one more would be read from outside it.
            {"animation curve point count one too many", FirstRecordWord("ACRV", 24, 3), OneCurve()},
            {"animation curve channel name past the end", FirstRecordWord("ACRV", 12, 0x7ffffff0), OneCurve()},
            {"animation curve name without an end",
             [&](std::vector<uint8_t>& b) {
                 // The record's name is the file's last four bytes, which hold no terminator.
                 const size_t at = FindChunk(b, "ACRV");
                 Put32(b, at + 16, uint32_t(at + 20));
                 Put32(b, at + 20, uint32_t(b.size() - 4));
             },
             RawChunk("ACRV", {0, 1, 0, 0, 0, 0, 0x78787878})},
            // A sequence record: name, 7 words, the message-keyframe count at 32, the track count
            // at 36, the first track record at 40 (model name, name, three words, the tag,
            // resource and sub-track counts at 60, 64 and 68).
            {"absurd sequence count", noDamage, RawChunk("SEQN", {0, 0x40000000})},
            {"sequence record past the end", noDamage, RawChunk("SEQN", {0, 1, 0x7ffffff0})},
            {"sequence track count past the end", FirstRecordWord("SEQN", 36, 1000), OneSequence()},
            {"sequence keyframe count past the end", FirstRecordWord("SEQN", 72, 0x1000000), OneSequence()},
            {"sequence track of an unknown kind",
             [&](std::vector<uint8_t>& b) {
                 // The model name becomes the sequence's own name, "seq": no kind of track.
                 const size_t entry = FindChunk(b, "SEQN") + 16;
                 const size_t record = b[entry] | b[entry + 1] << 8 | b[entry + 2] << 16 | size_t(b[entry + 3]) << 24;
                 std::copy_n(b.begin() + long(record), 4, b.begin() + long(record + 40));
             },
             OneSequence()},
            {"sequence tracks nested 10000 deep", noDamage, DeepSequence(10000)},
            {"sequence track name past the end", FirstRecordWord("SEQN", 44, 0x7ffffff0), OneSequence()},
            {"sequence name without an end",
             [&](std::vector<uint8_t>& b) {
                 // The record's name is the file's last four bytes, which hold no terminator.
                 const size_t at = FindChunk(b, "SEQN");
                 Put32(b, at + 16, uint32_t(at + 20));
                 Put32(b, at + 20, uint32_t(b.size() - 4));
             },
             RawChunk("SEQN", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x78787878})},
            {"room sequence list past the end", RoomSequenceCount, WithRoomSequenceList()},
            {"absurd extension package count", noDamage, RawChunk("EXTN", {0x40000000})},
            {"extension package past the end", noDamage, RawChunk("EXTN", {1, 0x7ffffff0})},
        };
    }();
    return cases;
}

class MalformedDataFile : public StartupTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(MalformedDataFile, FailsToLoad) {
    const MalformedCase& c = MalformedCases()[GetParam()];
    std::vector<uint8_t> bytes = probe::BuildProbeData(c.changes.extraChunks ? c.changes : WithTexturePages());
    c.damage(bytes);
    const probe::RunResult run = RunRunner({"-game", Write("data.win", bytes), "-headless"});
    EXPECT_TRUE(run.exited) << c.name << " crashed:\n" << run.output;
    EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
    // A damaged container is refused before the load; damage inside a chunk fails the load.
    const bool named = run.output.find("The game file " + folder_ + "/data.win is damaged: ") != std::string::npos;
    EXPECT_TRUE(named || run.output.find("Failed to load the game\n") != std::string::npos) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output.find("action number"), std::string::npos) << "no script error: " << c.name << "\n" << run.output;
    EXPECT_EQ(run.output.find("hiscore.dat"), std::string::npos) << c.name << "\n" << run.output;
}

// A damaged container is told as what it is: the file, where in it and what is wrong, and nothing
// else follows.
TEST_F(StartupTest, ADamagedContainerIsNamedWithItsFault) {
    const std::vector<uint8_t> whole = probe::BuildProbeData();
    const auto length = [](const std::vector<uint8_t>& b, size_t at) {
        return b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | uint32_t(b[at + 7]) << 24;
    };
    const uint32_t func = uint32_t(FindChunk(whole, "FUNC")), options = uint32_t(FindChunk(whole, "OPTN"));
    // The chunk whose end is where FUNC starts.
    size_t beforeFunc = 8;
    while (beforeFunc + 8 + length(whole, beforeFunc) != func) beforeFunc += 8 + length(whole, beforeFunc);
    const std::string before = std::string(whole.begin() + long(beforeFunc), whole.begin() + long(beforeFunc) + 4);
    struct Case {
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string fault;
    };
    const Case cases[] = {
        {[](std::vector<uint8_t>& b) { b.resize(100); },
         "its FORM header gives a size of " + std::to_string(whole.size()) + " bytes but the file holds 100 (cut short)"},
        {[](std::vector<uint8_t>& b) { b.push_back(0); },
         "its FORM header gives a size of " + std::to_string(whole.size()) + " bytes but the file holds " +
             std::to_string(whole.size() + 1) + " (bytes past its end)"},
        {[](std::vector<uint8_t>& b) { b[0] = 'X'; }, "it does not start with \"FORM\": it is no game data file"},
        {[](std::vector<uint8_t>& b) { b.resize(5); }, "it holds 5 bytes, too few for its FORM header"},
        {[](std::vector<uint8_t>& b) { b[8] = 0; }, "the first chunk has no tag (bytes 00 45 4e 38)"},
        {[](std::vector<uint8_t>& b) {
             b.insert(b.end(), {'Z', 'Z', 'Z'});
             Put32(b, 4, uint32_t(b.size() - 8));
         },
         "the 3 bytes at offset " + std::to_string(whole.size()) + ", after the chunk "},
        {[&](std::vector<uint8_t>& b) { Put32(b, func + 4, 0x7ffffff0); },
         "the chunk FUNC at offset " + std::to_string(func) + " (after the chunk " + before + " at offset " +
             std::to_string(beforeFunc) + ") gives a length of 2147483632 bytes, but only " +
             std::to_string(whole.size() - func - 8) + " are left in the file"},
        // One chunk four bytes too long: the walk lands inside the next chunk, on bytes that are no tag.
        {[&](std::vector<uint8_t>& b) { Put32(b, options + 4, length(b, options) + 4); },
         "the chunk OPTN at offset " + std::to_string(options) + " gives a length of " +
             std::to_string(length(whole, options) + 4) + " bytes, which ends at offset " +
             std::to_string(options + 12 + length(whole, options)) + " where no chunk starts"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = whole;
        c.damage(bytes);
        const std::string game = Write("data.win", bytes);
        const probe::RunResult run = RunRunner({"-game", game, "-headless"});
        EXPECT_EQ(run.exitCode, 1) << c.fault << "\n" << run.output;
        const std::string line = "The game file " + game + " is damaged: ";
        const size_t at = run.output.find(line);
        ASSERT_NE(at, std::string::npos) << c.fault << "\n" << run.output;
        const std::string told = run.output.substr(at + line.size());
        EXPECT_NE(told.substr(0, told.find('\n')).find(c.fault), std::string::npos) << told;
        EXPECT_EQ(told.find('\n'), told.size() - 1) << "nothing follows:\n" << run.output;
    }
}

// Each case is named after its description, in letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<size_t>& info) {
    std::string name;
    for (const char* at = MalformedCases()[info.param].name; *at; ++at) {
        name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedDataFile, ::testing::Range<size_t>(0, MalformedCases().size()), CaseName);

}  // namespace
