/*
 * Checks how the global draw state normalises what it is given. Circle precision is clamped to
 * 4..64 and rounded down to a multiple of four, unknown alignments become 0, and the fringe level
 * is held within 0..1. The state outlives a test, so each one ends by setting known values again.
 */
#include "graphics/state/DrawState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DrawStateTest, CirclePrecisionIsAMultipleOfFourWithClosingTables) {
    const struct {
        int32_t asked, kept;
    } cases[] = {{-5, 4}, {0, 4}, {5, 4}, {7, 4}, {24, 24}, {31, 28}, {64, 64}, {65, 64}, {1000, 64}};
    for (const auto& c : cases) {
        GR_Draw_Set_Circle_Precision(c.asked);
        EXPECT_EQ(GR_Draw_Get_Circle_Precision(), c.kept) << c.asked;
        EXPECT_FLOAT_EQ(g_Circle.cosines[c.kept], 1.0f) << "the last entry closes the circle";
        // Entry i is i / kept of a turn, so with 24 segments the quarter turn is entry 6.
        EXPECT_NEAR(g_Circle.sines[c.kept / 4], 1.0f, 1e-6) << "a quarter turn";
    }
    GR_Draw_Reset_Circle_Precision();
    EXPECT_EQ(GR_Draw_Get_Circle_Precision(), 24);
}

TEST(DrawStateTest, UnknownAlignmentsBecomeZeroAndTheFringeLevelIsClamped) {
    const struct {
        int32_t asked, kept;
    } alignments[] = {{1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto& c : alignments) {
        GR_Text_Set_Halign(c.asked);
        GR_Text_Set_Valign(c.asked);
        EXPECT_EQ(GR_Text_Get_Halign(), c.kept) << c.asked;
        EXPECT_EQ(GR_Text_Get_Valign(), c.kept) << c.asked;
    }
    // NaN fails every ordered comparison, so a plain pair of clamps could let it through.
    const struct {
        float asked, kept;
    } levels[] = {{3, 1}, {-1, 0}, {0.25f, 0.25f}, {NAN, 0}};
    for (const auto& c : levels) {
        GR_Draw_Set_Swf_AA_Level(c.asked);
        EXPECT_EQ(GR_Draw_Get_Swf_AA_Level(), c.kept) << c.asked;
    }
    GR_Draw_Set_Swf_AA_Level(1);
    GR_Text_Set_Halign(0);
    GR_Text_Set_Valign(0);
}

}  // namespace
