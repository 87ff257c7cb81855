/*
 * Checks that both text alignment setters keep 1 and 2 but turn the other values tried, 3 and -1,
 * into 0, then puts the shared state back to 0.
 */
#include "graphics/state/TextDrawState.h"

#include <gtest/gtest.h>

namespace {

TEST(TextDrawStateTest, UnknownAlignmentsBecomeZero) {
    const struct {
        int32_t asked, kept;
    } alignments[] = {{1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto& c : alignments) {
        GR_Text_Set_Halign(c.asked);
        GR_Text_Set_Valign(c.asked);
        EXPECT_EQ(GR_Text_Get_Halign(), c.kept) << c.asked;
        EXPECT_EQ(GR_Text_Get_Valign(), c.kept) << c.asked;
    }
    GR_Text_Set_Halign(0);
    GR_Text_Set_Valign(0);
}

}  // namespace
