// The software rasteriser's worker count that the game window asks for.
#include "platform/window/GameWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace platform;

// The workers the window leaves asked for when it opens with LP_NUM_THREADS as `preset`.
std::optional<std::string> WorkersAfterOpening(const char* preset) {
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    if (preset) setenv("LP_NUM_THREADS", preset, 1);
    else unsetenv("LP_NUM_THREADS");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::optional<std::string> asked;
    if (Video_Start(true) && GameWindow_Create({0, 0, 64, 64, false, WindowMode::Windowed})) {
        if (const char* now = std::getenv("LP_NUM_THREADS")) asked = now;
        GameWindow_Destroy();
    }
    if (saved) setenv("LP_NUM_THREADS", saved->c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
    return asked;
}

TEST(RasteriserWorkers, TheUsersChoiceStandsElseFourOrOnePerCore) {
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2) GTEST_SKIP() << "a single core leaves the rasteriser its own choice";
    const struct {
        const char* name;
        const char* preset;
        std::string expected;
    } kCases[] = {
        {"a count the user set is kept", "7", "7"},
        {"a zero the user set is kept", "0", "0"},
        {"unset, four at most and never more than the cores", nullptr, std::to_string(std::min(cores, 4u))},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(WorkersAfterOpening(c.preset), std::optional<std::string>(c.expected)) << c.name;
    }
}

}  // namespace
