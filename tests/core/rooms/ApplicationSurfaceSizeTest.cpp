// Each room start sizes the application surface for the room: the extent of its visible views'
// ports when its views are on, else the room's own size.
#include "core/GameWorld.h"

#include "core/rooms/RoomTransitions.h"
#include "graphics/surfaces/ApplicationSurface.h"

#include <gtest/gtest.h>

namespace {

using datafile::RoomDef;
using datafile::RoomViewDef;

// The surface state is a global that outlives a test, so TearDown puts a fresh one back before the
// world goes down and the last room's size does not reach the next test.
class ApplicationSurfaceSizeTest : public world::GameWorld {
protected:
    void TearDown() override {
        g_ApplicationSurface = ApplicationSurfaceState();
        GameWorld::TearDown();
    }
};

RoomViewDef Port(bool visible, int32_t x, int32_t y, int32_t width, int32_t height) {
    RoomViewDef view;
    view.visible = visible;
    view.portX = x, view.portY = y, view.portW = width, view.portH = height;
    return view;
}

TEST_F(ApplicationSurfaceSizeTest, ARoomStartTakesTheExtentOfTheVisiblePortsOrTheRoomsSize) {
    // In the second case the visible ports end at x 100 and 120 + 40 = 160 and at y 50 and 10 + 60
    // = 70, which gives 160 x 70; the hidden 900 x 900 port does not count.
    const struct {
        const char* what;
        bool views;
        std::vector<RoomViewDef> ports;
        int32_t width, height;
    } cases[] = {
        {"no views: the room", false, {Port(true, 0, 0, 50, 50)}, 300, 200},
        {"the right and bottom edges of the visible ports", true,
         {Port(true, 0, 0, 100, 50), Port(false, 0, 0, 900, 900), Port(true, 120, 10, 40, 60)}, 160, 70},
        {"no visible view: 8 x 8", true, {Port(false, 0, 0, 100, 50)}, 8, 8},
        {"a tiny port grows to 8", true, {Port(true, 0, 0, 4, 30)}, 8, 30},
    };
    std::vector<RoomDef> rooms;
    for (const auto& c : cases) {
        // The reference is good only until the next emplace_back, which may move the rooms.
        RoomDef& room = rooms.emplace_back();
        room.name = std::string("rm_") + std::to_string(rooms.size());
        room.width = 300, room.height = 200;
        room.flags = c.views ? 0x1 : 0;  // views enabled
        room.views = c.ports;
    }
    ASSERT_TRUE(Load({}, rooms));
    Start(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Start has already entered room 0; the later cases are reached by switching, so each must
        // also replace the size its predecessor left.
        if (i > 0) Run_SwitchRoom(int32_t(i));
        EXPECT_EQ(g_ApplicationSurface.width, cases[i].width) << cases[i].what;
        EXPECT_EQ(g_ApplicationSurface.height, cases[i].height) << cases[i].what;
    }
}

}  // namespace
