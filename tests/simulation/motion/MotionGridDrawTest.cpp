// mp_grid_draw on the offscreen display: a small grid's cells filled red where blocked and green
// where free, compared with a reviewed golden.
#include "core/BuiltinWorld.h"
#include "graphics/drawing/ShapeDraw.h"
#include "layers/OpenDisplay.h"
#include "simulation/motion/MotionGrid.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

namespace {

class MotionGridDrawTest : public world::BuiltinWorld {
protected:
    void TearDown() override {
        MotionGrid_DestroyAll();
        world::BuiltinWorld::TearDown();
    }
};

// Four columns and three rows of 12 x 12 from (6, 4) on a dark grey frame: the top-left cell, the
// middle of the second row and the bottom-right cell blocked. Neighbouring cells share their edges.
TEST_F(MotionGridDrawTest, BlockedCellsAreRedAndFreeCellsGreen) {
    ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({})}));
    ASSERT_EQ(Real("mp_grid_create", {6, 4, 4, 3, 12, 12}), 0);
    for (const auto& [h, v] : {std::pair{0, 0}, {1, 1}, {2, 1}, {3, 2}}) Call("mp_grid_add_cell", {0, double(h), double(v)});
    OpenDisplay display;
    display.Frame([&] {
        GR_Draw_Clear(0xFF202020u);
        Call("mp_grid_draw", {0});
    });
    EXPECT_TRUE(testimage::MatchesGolden(display.BackBuffer(), "mp_grid_cells"));
}

}  // namespace
