#pragma once

#include "core/GameWorld.h"
#include "core/datafile/GameOptions.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "simulation/motion/MotionGrid.h"
#include "simulation/motion/MotionPlanning.h"
#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// A room of instances that collide by their sprites: a 16 x 16 box (sprite 0), a 17 x 17 box
// (sprite 1) and a 32 x 32 sprite whose precise mask is its top-left 8 x 8 corner (sprite 2), all
// with their origin at the top-left. Objects: a mover (0), a solid wall (1) and a ghost that is
// not solid (2), each with the 16 x 16 box.
class MotionWorld : public world::GameWorld {
protected:
    static constexpr int32_t kMover = 0, kWall = 1, kGhost = 2;

    void TearDown() override {
        GameWorld::TearDown();
        MotionGrid_DestroyAll();
        g_GameOptions.wholePixelCollision = false;
        const MotionPotentialSettings defaults;
        Motion_PotentialSettings(defaults.maxRotation, defaults.rotationStep, defaults.lookAhead, defaults.turnOnSpot);
    }

    // Enters a room of {object, x, y} instances; the instances in their order.
    std::vector<CInstance*> StartRoom(const std::vector<std::array<int32_t, 3>>& placed) {
        std::vector<std::string> corner(32, std::string(32, '.'));
        for (int32_t v = 0; v < 8; ++v) corner[size_t(v)].replace(0, 8, 8, '#');
        EXPECT_TRUE(Sprites_LoadInto(spriteBytes_, {BoxSprite("spr_box", 16), BoxSprite("spr_wide", 17),
                                                    MaskedSprite("spr_corner", corner)}));
        std::vector<datafile::ObjectDef> objects = {world::ObjectOf("mover"), world::ObjectOf("wall"),
                                                    world::ObjectOf("ghost")};
        for (datafile::ObjectDef& object : objects) object.sprite = 0;
        objects[kWall].solid = true;
        EXPECT_TRUE(Load(objects, {world::RoomAt(placed)}));
        Start();
        std::vector<CInstance*> instances;
        for (CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            instances.push_back(instance);
        return instances;
    }

private:
    std::vector<uint8_t> spriteBytes_;
};
