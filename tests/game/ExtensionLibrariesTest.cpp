#include "support/GameHarness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The game's extension libraries, loaded from the game folder as the game itself reaches them.
class ExtensionLibraries : public ::testing::Test {
protected:
    harness::GameHarness game_{harness::Options(GAME_DATA)};
};

TEST_F(ExtensionLibraries, TheOnlineStandInIsReadyAndLogsTheGamesCalls) {
    ASSERT_TRUE(game_.boot());
    EXPECT_EQ(game_.call("steam_initialised").Number(), 1);
    EXPECT_EQ(game_.call("steam_get_persona_name").Text(), "Player");
    std::ifstream log(game_.steamCallLog());
    std::string line, last;
    while (std::getline(log, line)) last = line;
    EXPECT_EQ(last, "{\"function\":\"steam_get_persona_name\",\"arguments\":[],\"result\":\"Player\"}");
}

TEST_F(ExtensionLibraries, MouseLockConfinesThePointerToTheClientArea) {
    ASSERT_TRUE(game_.boot());
    const char* id = SDL_GetHint("RUNNER_WINDOW_ID");
    ASSERT_NE(id, nullptr);
    SDL_Window* window = SDL_GetWindowFromID(Uint32(std::strtoul(id, nullptr, 10)));
    ASSERT_NE(window, nullptr);
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    const auto lock = [&] {
        return game_.call("display_mouse_lock", {harness::Value::Of(x), harness::Value::Of(y), harness::Value::Of(width),
                                                 harness::Value::Of(height)});
    };
    // Every step locks or unlocks again: repeats change nothing.
    for (int repeat = 0; repeat < 2; ++repeat) {
        EXPECT_EQ(lock().Number(), 1);
        const SDL_Rect* rect = SDL_GetWindowMouseRect(window);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->x, 0);
        EXPECT_EQ(rect->y, 0);
        EXPECT_EQ(rect->w, width);
        EXPECT_EQ(rect->h, height);
    }
    for (int repeat = 0; repeat < 2; ++repeat) {
        EXPECT_EQ(game_.call("display_mouse_unlock").Number(), 1);
        EXPECT_EQ(SDL_GetWindowMouseRect(window), nullptr);
    }
}

}  // namespace
