// draw_path on the offscreen display: a closed square drawn where its points lie and moved to a
// given start, compared with a reviewed golden.
#include "core/BuiltinWorld.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "layers/OpenDisplay.h"
#include "support/ImageCompare.h"
#include "support/MakePath.h"

#include <gtest/gtest.h>

namespace {

class PathDrawTest : public world::BuiltinWorld {
protected:
    void TearDown() override {
        GR_Draw_Set_Alpha(1);
        GR_Draw_Set_Colour(0);
        world::BuiltinWorld::TearDown();
    }
};

// Yellow where the square's points lie, (8.5, 8.5) to (26.5, 26.5); cyan with its start moved to
// (36.5, 20.5). Points on pixel centres make each side one pixel wide. The strip samples the path
// every 4 pixels from its start, so the corners that fall between samples are cut by a diagonal,
// and the closing vertex meets the start again.
TEST_F(PathDrawTest, AClosedSquareDrawsOneStripInTheDrawColour) {
    ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({})}));
    const int32_t square = MakePath({{8.5f, 8.5f, 100}, {26.5f, 8.5f, 100}, {26.5f, 26.5f, 100}, {8.5f, 26.5f, 100}}, true);
    OpenDisplay display;
    display.Frame([&] {
        GR_Draw_Clear(0xFF202020u);
        GR_Draw_Set_Colour(0x00FFFF);
        Call("draw_path", {double(square), 100, 100, 1});
        GR_Draw_Set_Colour(0xFFFF00);
        Call("draw_path", {double(square), 36.5, 20.5, 0});
    });
    EXPECT_TRUE(testimage::MatchesGolden(display.BackBuffer(), "path_square"));
}

}  // namespace
