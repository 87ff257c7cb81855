#include "core/startup/BuiltinRegistration.h"
#include "functions/BuiltinCalls.h"
#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

// A 64 x 48 room and window with one obj_sprites at (20, 24), image_speed 0.2, showing a three-frame 16 x 16 sprite
// whose origin is its centre. The texture page's image is a stand-in that does not decode, so
// frames draw white under their blend; their page entries differ in trimmed size and offset, so each frame
// has its own shape: frame 0 the whole square, frame 1 a 12 x 12 square inset by 2, frame 2 an
// 8 x 16 bar inset by 4.
std::string WriteSpriteGame(const std::string& folder) {
    probe::FixtureChanges changes;
    changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        header.windowWidth = 64;
        header.windowHeight = 48;
        ObjectDef sprites;
        sprites.name = "obj_sprites";
        sprites.sprite = 0;
        sprites.events = {{8, 0, probe::SPRITES_DRAW}, {3, 0, probe::SPRITES_STEP}};
        objects = {sprites};
        RoomDef room;
        room.name = "rm_sprites";
        room.width = 64;
        room.height = 48;
        room.speed = 1000;
        datafile::RoomInstanceDef instance;
        instance.object = 0;
        instance.x = 20;
        instance.y = 24;
        instance.imageSpeed = 0.2f;
        room.instances = {instance};
        rooms = {room};
    };
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        std::vector<datafile::PageEntryDef> entries(3);
        const int16_t shapes[3][4] = {{0, 0, 16, 16}, {2, 2, 12, 12}, {4, 0, 8, 16}};  // offset, crop size
        for (size_t f = 0; f < 3; ++f) {
            datafile::PageEntryDef& e = entries[f];
            e.xOffset = shapes[f][0], e.yOffset = shapes[f][1];
            e.width = e.cropWidth = shapes[f][2];
            e.height = e.cropHeight = shapes[f][3];
            e.originalWidth = e.originalHeight = 16;
        }
        const std::vector<datafile::Ref> refs = datafile::WriteTexturePageEntries(writer, entries);
        datafile::TexturePageDef page;
        page.image = {0x66, 0x69, 0x6F, 0x71, 2, 0, 1, 0, 0, 0, 0, 0, 0xBF, 0x40};  // a small embedded image
        datafile::WriteTexturePages(writer, {page});
        datafile::SpriteDef sprite;
        sprite.name = "spr_shapes";
        sprite.width = sprite.height = 16;
        sprite.originX = sprite.originY = 8;
        sprite.frameCount = 3;
        sprite.frameEntries = {0, 1, 2};
        datafile::WriteSprites(writer, {sprite}, true, refs);
    };
    const std::string game = folder + "/data.win";
    EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    return game;
}

// By frame 30, thirty steps of image_speed 0.2 (in single precision, just short of 6) have moved
// the instance to frame 2: draw_self shows the white bar at (20, 24); draw_sprite_ext a green,
// turned, translucent frame 0 about (46, 16) and a red frame 2 cut by the bottom-right corner; the
// draw far outside the room is culled and reports nothing.
TEST(SpriteRunTest, FrameThirtyShowsTheRoomsSprites) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string folder = probe::MakeTestFolder("SpriteRunTest");
    const std::string game = WriteSpriteGame(folder);
    const std::string dump = folder + "/frame30.png";
    const probe::RunResult run = probe::RunRunnerDumpingFrame(game, 30, dump);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Error attempting to draw sprite"), std::string::npos) << run.output;
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(dump, &image)) << run.output;
    EXPECT_TRUE(testimage::MatchesGolden(image, "probe_sprites"));
}

TEST(SpriteRunTest, TheSpriteDrawingBuiltinsRegisterOnceInOrderWithTheirCounts) {
    Runner_RegisterBuiltins();
    const Registration expected[] = {
        {"draw_set_circle_precision", 1}, {"draw_set_font", 1},          {"draw_set_halign", 1},
        {"draw_set_valign", 1},           {"draw_self", 0},              {"draw_sprite", 4},
        {"draw_sprite_ext", 9},           {"draw_sprite_pos", 11},       {"draw_sprite_stretched", 6},
        {"draw_sprite_stretched_ext", 8}, {"draw_sprite_part", 8},       {"draw_sprite_part_ext", 12},
        {"draw_sprite_general", 16},      {"draw_sprite_tiled", 4},      {"draw_sprite_tiled_ext", 8},
        {"draw_set_swf_aa_level", 1},
    };
    ExpectRegisteredOnceInOrder(expected);
    Code_Function_FreeAll();
}

}  // namespace
