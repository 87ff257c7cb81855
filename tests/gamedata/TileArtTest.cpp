// The wall tile sets' pictures: every style draws each autotiler shape with the silhouette the
// shape needs, and its variants keep that silhouette.
#include "gamedata/Images.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32_t kColumns = 40, kSize = 16, kTiles = 440;

bool Opaque(const gamedata::Image& set, int32_t tile, int32_t x, int32_t y) {
    return set.Alpha((tile % kColumns) * kSize + x, (tile / kColumns) * kSize + y) != 0;
}

TEST(TileArt, EveryStyleDrawsTheWallShapesWhereTheAutotilerPutsThem) {
    // The outer corners (tiles 52-55) and the lone cell (41) are rounded off at their open corners;
    // every other shape fills its whole square.
    const struct {
        int32_t tile;
        bool nw, ne, sw, se;  // whether that corner pixel is drawn
    } kShapes[] = {
        {40, true, true, true, true},    {41, false, false, false, false}, {43, true, true, true, true},
        {44, true, true, true, true},    {48, true, true, true, true},     {52, false, true, true, true},
        {53, true, false, true, true},   {54, true, true, false, true},    {55, true, true, true, false},
        {60, false, false, true, true},  {61, true, true, false, false},   {62, false, true, false, true},
        {63, true, false, true, false},  {64, true, true, true, true},
    };
    for (const char* name : {"plain", "bricks", "earth", "basalt", "regolith", "crypt"}) {
        SCOPED_TRACE(name);
        int32_t style = -1;
        ASSERT_TRUE(gamedata::ParseTileStyle(name, style));
        const gamedata::Image set = gamedata::DrawTileSet(kTiles, kColumns, kSize, 0xff607080, true, style);
        ASSERT_EQ(set.width, kColumns * kSize);
        ASSERT_EQ(set.height, kTiles / kColumns * kSize);
        for (int32_t y = 0; y < kSize; ++y) {
            for (int32_t x = 0; x < kSize; ++x) ASSERT_FALSE(Opaque(set, 0, x, y)) << "tile 0 is empty";
        }
        for (const auto& shape : kShapes) {
            SCOPED_TRACE(shape.tile);
            // The second variant, a row below, keeps the silhouette.
            for (const int32_t tile : {shape.tile, shape.tile + kColumns}) {
                EXPECT_TRUE(Opaque(set, tile, kSize / 2, kSize / 2));
                EXPECT_EQ(Opaque(set, tile, 0, 0), shape.nw);
                EXPECT_EQ(Opaque(set, tile, kSize - 1, 0), shape.ne);
                EXPECT_EQ(Opaque(set, tile, 0, kSize - 1), shape.sw);
                EXPECT_EQ(Opaque(set, tile, kSize - 1, kSize - 1), shape.se);
            }
        }
    }
}

TEST(TileArt, ASetWithoutWallsIsItsMaterialEdgeToEdge) {
    int32_t lava = -1;
    ASSERT_TRUE(gamedata::ParseTileStyle("lava", lava));
    int32_t unknown = -1;
    EXPECT_FALSE(gamedata::ParseTileStyle("marble", unknown));
    const gamedata::Image set = gamedata::DrawTileSet(80, kColumns, kSize, 0xffe05010, false, lava);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) ASSERT_TRUE(Opaque(set, 1, x, y)) << x << "," << y;
    }
}

}  // namespace
