/*
 * Boots the game on its real data once, then asks it by script name for sprite and font
 * measurements and names, comparing each answer with a value written down here.
 */
#include "support/GameHarness.h"

#include <gtest/gtest.h>

namespace {

using harness::Value;

// The sizes the game's code asks of its sprites and fonts come from its own data.
TEST(AssetQueriesTest, SpriteAndFontSizesComeFromTheGameData) {
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    struct Case {
        const char* name;
        double index;
        double expected;
    };
    // The indices 100000, -1 and 1000 are the misses: a sprite query answers -1 for them, while
    // font_get_size answers 0.
    const Case cases[] = {
        {"sprite_get_width", 505, 16},  {"sprite_get_height", 505, 24}, {"sprite_get_number", 505, 4},
        {"sprite_get_xoffset", 505, 8}, {"sprite_get_yoffset", 505, 12}, {"font_get_size", 9, 32},
        {"font_get_size", 1, 8},        {"sprite_get_width", 100000, -1}, {"sprite_get_number", -1, -1},
        {"font_get_size", 1000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game.call(c.name, {Value::Of(c.index)}).Number(), c.expected) << c.name << " of " << c.index;
    }
    EXPECT_EQ(game.call("sprite_get_name", {Value::Of(505)}).Text(), "spr_default_idle");
    EXPECT_EQ(game.call("font_get_name", {Value::Of(9)}).Text(), "fnt_huge");
}

}  // namespace
