// The recipes that draw one of several named things: each spike points where its text says, and a
// bubble's closing ends shut where its opening starts.
#include "gamedata/Images.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gamedata::DrawRecipe;
using gamedata::Image;
using gamedata::Recipe;

constexpr uint32_t kGrey = 0xffb4b4bc;

// The frame as rows of '#' (opaque) and '.' (clear).
std::string Shape(const Image& image) {
    std::string rows;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) rows += image.Alpha(x, y) ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

TEST(RecipeImages, ASpikePointsTheWayItsTextNames) {
    const struct {
        const char* direction;
        int32_t width, height;
        const char* shape;
    } kSpikes[] = {
        {"", 4, 2, ".##.\n####\n"},
        {"up", 4, 2, ".##.\n####\n"},
        {"down", 4, 2, "####\n.##.\n"},
        {"left", 2, 4, ".#\n##\n##\n.#\n"},
        {"right", 2, 4, "#.\n##\n##\n#.\n"},
    };
    for (const auto& s : kSpikes) {
        SCOPED_TRACE(s.direction);
        EXPECT_EQ(Shape(DrawRecipe(Recipe::SPIKE, s.width, s.height, kGrey, 0, 1, s.direction)), s.shape);
    }
    EXPECT_NE(gamedata::RecipeTextFault(Recipe::SPIKE, "sideways"), nullptr);
}

TEST(RecipeImages, ABubbleClosesToWhereItsOpeningStarts) {
    constexpr int32_t kFrames = 6;
    const auto frame = [](const char* state, int32_t index) {
        return DrawRecipe(Recipe::BUBBLE, 24, 24, 0xff8a3cd0, index, kFrames, state).rgba;
    };
    EXPECT_EQ(frame("close", 0), frame("rest", 0));
    EXPECT_EQ(frame("close", kFrames - 1), frame("open", 0));
    EXPECT_EQ(frame("open", kFrames - 1), frame("rest", 0));
    EXPECT_NE(frame("close", 2), frame("rest", 0));
}

}  // namespace
