/*
 * Plays one game in two runner processes that exchange datagrams over loopback, and checks that
 * both reach the same checksum in each frame up to the last. The test writes the game, starts both
 * sides on their own threads, waits for the port file of each and sends it malformed datagrams.
 * Once both processes have ended it reads their checksum files, removes the folder, and checks
 * exit codes, logged rollbacks and dropped datagrams before comparing the frames.
 */
#include "network/rollback/RollbackInput.h"
#include "platform/net/Socket.h"
#include "support/LoopbackBackend.h"
#include "support/RunnerProcess.h"

#include "network/rollback/RollbackProbeGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The side's port once its process has written it; 0 when it has not within 2 minutes (a runner
// starting under the sanitizers on a loaded machine is slow).
uint16_t PortOf(const std::string& folder, int side) {
    const std::string path = folder + "/side" + std::to_string(side) + ".port";
    const auto start = std::chrono::steady_clock::now();
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() - start < std::chrono::minutes(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream file(path);
    int port = 0;
    file >> port;
    // A missing file or unreadable text leaves 0. The upper bound matters because the cast would
    // wrap: 70000 would turn into port 4464.
    return port > 0 && port <= 65535 ? uint16_t(port) : 0;
}

// Reading stops at the first pair that does not parse, and a missing file gives an empty map. A
// frame listed twice keeps its later checksum.
std::map<int, uint32_t> Checksums(const std::string& path) {
    std::map<int, uint32_t> checksums;
    std::ifstream file(path);
    int frame = 0;
    uint32_t checksum = 0;
    while (file >> frame >> checksum) checksums[frame] = checksum;
    return checksums;
}

// A datagram of the loopback format for the frame, with the given magic and input size fields,
// and inputBytes input bytes.
std::vector<uint8_t> Datagram(uint32_t magic, int32_t frame, uint32_t inputSize, size_t inputBytes) {
    // The fields go in at offsets 0, 4 and 8; the other bytes keep the filler. The size field is
    // independent of inputBytes, so a datagram can claim a size it does not have.
    std::vector<uint8_t> bytes(LoopbackBackend::kHeaderBytes + inputBytes, 0x5a);
    std::memcpy(bytes.data(), &magic, 4);
    std::memcpy(bytes.data() + 4, &frame, 4);
    std::memcpy(bytes.data() + 8, &inputSize, 4);
    return bytes;
}

TEST(LoopbackProbe, TwoRunnersEndEveryConfirmedFrameInTheSameState) {
    const std::string folder = probe::MakeTestFolder("rollback_loopback");
    const std::string game = rollback_test::WriteRollbackGame(folder);
    const auto run = [&](int side, bool hold) {
        std::vector<std::string> arguments = {"-game", game, "loopback_dir=" + folder,
                                              "loopback_side=" + std::to_string(side)};
        // Only side 1 is started with this argument, and its log must later say that it held sends
        // back from frame 100.
        if (hold) arguments.push_back("loopback_hold=1");
        return probe::RunRunner(arguments);
    };
    // The async policy is needed: a deferred call would start no runner until get(), and the port
    // files awaited below would never appear.
    std::future<probe::RunResult> first = std::async(std::launch::async, run, 0, false);
    std::future<probe::RunResult> second = std::async(std::launch::async, run, 1, true);

    // Garbage for both sides while they play: cut short, too long, a wrong magic, a wrong input
    // size and a frame far outside the store.
    RollbackInput_DefaultDefinition();
    // The size has to match the one the runners use, so that the datagrams with a bad magic or
    // frame are wrong in that one field only and get dropped for it.
    const uint32_t inputSize = uint32_t(RollbackInput_InputSize());
    const std::vector<std::vector<uint8_t>> garbage = {
        std::vector<uint8_t>(5, 1),
        std::vector<uint8_t>(200, 2),
        Datagram(0x12345678u, 10, inputSize, inputSize),
        Datagram(LoopbackBackend::kMagic, 10, inputSize + 1, inputSize),
        Datagram(LoopbackBackend::kMagic, INT32_MIN, inputSize, inputSize),
    };
    platform::NetSocket sender = platform::Net_OpenDatagram();
    for (int side = 0; side < 2; ++side) {
        const uint16_t port = PortOf(folder, side);
        // Leaving the test here still waits for both runners, because the destructor of a future
        // from std::async blocks until its task is done.
        ASSERT_NE(port, 0) << "side " << side << " wrote no port";
        for (const std::vector<uint8_t>& datagram : garbage)
            platform::Net_SendDatagram(sender, "127.0.0.1", port, datagram.data(), datagram.size());
    }
    const probe::RunResult results[2] = {first.get(), second.get()};
    // The files are read after both get() calls, when the processes have ended, and before the
    // folder that holds them is removed.
    const std::map<int, uint32_t> sums[2] = {Checksums(folder + "/side0.sums"), Checksums(folder + "/side1.sums")};
    std::filesystem::remove_all(folder);

    for (int side = 0; side < 2; ++side) {
        const std::string& output = results[side].output;
        EXPECT_TRUE(results[side].exited);
        EXPECT_EQ(results[side].exitCode, 0) << output;
        EXPECT_NE(output.find("probe: loopback confirmed frame"), std::string::npos) << output;
        EXPECT_NE(output.find("loopback: rollback to frame "), std::string::npos) << "side " << side << "\n" << output;
        for (const std::string& line :
             {std::string("loopback: dropped a datagram of 5 bytes\n"), std::string("loopback: dropped a datagram of 200 bytes\n"),
              std::string("loopback: dropped a datagram with magic 12345678\n"),
              "loopback: dropped a datagram with input size " + std::to_string(inputSize + 1) + "\n",
              std::string("loopback: dropped a datagram for frame -2147483648 ")}) {
            EXPECT_NE(output.find(line), std::string::npos) << "side " << side << " lacks " << line << output;
        }
        // Each frame must be present on both sides before the comparison at the end, where at()
        // would throw for a missing one.
        for (int frame = 1; frame <= probe::LOOPBACK_LAST_FRAME; ++frame)
            ASSERT_EQ(sums[side].count(frame), 1u) << "side " << side << " frame " << frame;
    }
    EXPECT_NE(results[1].output.find("loopback: sends held back from frame 100"), std::string::npos);
    for (int frame = 1; frame <= probe::LOOPBACK_LAST_FRAME; ++frame)
        ASSERT_EQ(sums[0].at(frame), sums[1].at(frame)) << "frame " << frame;
}

}  // namespace
