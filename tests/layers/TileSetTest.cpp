// Tile sets read from the data file: geometry, animation frames, lookups, and the room variables
// that read their size.
#include "LayerWorld.h"

#include "core/variables/BuiltinGlobals.h"
#include "layers/Background.h"
#include "runtime/code/BuiltinVariables.h"

#include <gtest/gtest.h>

namespace {

using datafile::TileSetDef;

// Tests call LoadSets first and then look sets up by their position in the list, so the first set
// given is index 0.
class TileSets : public LayerWorld {
protected:
    // Writes the sets, each pointing at a page entry of 128 x 64 (the first) or 32 x 16.
    void LoadSets(std::vector<TileSetDef> sets) {
        // The sets are captured by value, so the callback holds its own copy. Page entries are
        // written before the tile sets, because the sets need what WriteTexturePageEntries returns
        // to point at them.
        extraChunks = [sets](datafile::DataFileWriter& writer) {
            datafile::PageEntryDef big, small;
            big.originalWidth = 128;
            big.originalHeight = 64;
            small.originalWidth = 32;
            small.originalHeight = 16;
            const auto entries = datafile::WriteTexturePageEntries(writer, {big, small});
            datafile::WriteTileSets(writer, sets, entries);
        };
        // A failed ASSERT returns from this helper alone and the test body goes on, which is why
        // tests check for null after Background_Get.
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({})}));
    }
};

TileSetDef Set(const char* name, int32_t pageEntry = 0) {
    TileSetDef set;
    set.name = name;
    set.pageEntry = pageEntry;
    return set;
}

TEST_F(TileSets, TilesLieInTheirColumnAndRowInsideTheirBorders) {
    TileSetDef walls = Set("walls");
    // A border of 2 on both sides of a 16-pixel tile makes a step of 20. Tile 9 in 8 columns is
    // column 1, row 1, so it starts at 2 + 20 = 22 both ways; tile 7 starts at 2 + 7 * 20 = 142.
    walls.tileHSeparator = walls.tileVSeparator = 2;
    walls.tileColumns = 8;
    walls.tileCount = 16;
    for (uint32_t tile = 0; tile < 16; ++tile) walls.frames.push_back(tile);
    LoadSets({walls});
    const CBackground* set = Background_Get(0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetWidth(), 128);
    EXPECT_EQ(set->GetHeight(), 64);
    struct Case {
        int32_t tile, left, top;
    } cases[] = {{0, 2, 2}, {9, 22, 22}, {7, 142, 2}, {15, 142, 22}};
    for (const Case& c : cases) {
        int32_t left = -1, top = -1, w = 0, h = 0;
        ASSERT_TRUE(set->TileRect(c.tile, &left, &top, &w, &h)) << c.tile;
        EXPECT_EQ(left, c.left) << c.tile;
        EXPECT_EQ(top, c.top) << c.tile;
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 16);
    }
    int32_t left, top, w, h;
    // With 16 tiles the last valid index is 15, so 16 is the first one refused.
    EXPECT_FALSE(set->TileRect(16, &left, &top, &w, &h));
}

TEST_F(TileSets, TheFrameTableChoosesTheTileShownAtEachFrame) {
    TileSetDef animated = Set("animated");
    animated.tileColumns = 4;
    animated.tileCount = 4;
    animated.frameCount = 4;
    animated.frameLength = 100000;
    // Four entries per tile, found at tile * 4 + frame with the fraction of the frame dropped.
    // Tile 3 at 2.7 reads entry 14, which is 11, and at 3.2 entry 15, which is 0.
    animated.frames = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 7, 11, 0};
    LoadSets({animated});
    const CBackground* set = Background_Get(0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->frameLength, 100000);
    EXPECT_EQ(set->FrameTile(3, 2.7), 11u);
    EXPECT_EQ(set->FrameTile(3, 3.2), 0u) << "an entry of 0 shows nothing";
    EXPECT_EQ(set->FrameTile(3, 0), 3u);
    EXPECT_EQ(set->FrameTile(2, 1.5), 2u);
    EXPECT_EQ(set->FrameTile(4, 0), 0u) << "a tile outside the set shows nothing";

    // A cleared set keeps nothing of the data it was read from: its frame table lies in that data.
    CBackground* cleared = Background_Get(0);
    // The table pointer is null after this, so FrameTile has to answer 0 without reading through
    // it.
    cleared->Clear();
    EXPECT_EQ(cleared->tileCount, 0);
    EXPECT_EQ(cleared->frameCount, 0);
    EXPECT_EQ(cleared->frameLength, 0);
    EXPECT_EQ(cleared->frames, nullptr);
    EXPECT_EQ(cleared->FrameTile(3, 2.7), 0u);
}

TEST_F(TileSets, LookupsByIndexAndName) {
    TileSetDef old = Set("old", 1);
    old.version = 1;
    TileSetDef hole;
    // An empty entry still takes up an index: the count is 4 and the second "Walls" sits at 3, not
    // 2.
    hole.empty = true;
    LoadSets({Set("Walls"), old, hole, Set("Walls", 1)});
    ASSERT_EQ(Background_Count(), 4);
    EXPECT_EQ(Background_Find("Walls"), 0) << "the lower index of two with one name";
    EXPECT_EQ(Background_Find("walls"), -1) << "names match case-sensitively";
    EXPECT_EQ(Background_Find("old"), 1);
    EXPECT_FALSE(Background_Exists(2));
    EXPECT_STREQ(Background_GetName(2), "<undefined>");
    EXPECT_STREQ(Background_GetName(9), "<undefined>");
    EXPECT_EQ(Background_Get(-1), nullptr);
    const CBackground* version1 = Background_Get(1);
    ASSERT_NE(version1, nullptr);
    EXPECT_EQ(version1->GetWidth(), 32) << "the page entry is read in every version";
    EXPECT_EQ(version1->tileWidth, 0);
    EXPECT_EQ(version1->tileCount, 0);
    EXPECT_EQ(version1->frameCount, 0);
}

TEST_F(TileSets, BackgroundWidthReadsTheSizeOfTheSetItShows) {
    LoadSets({Set("walls"), Set("small", 1)});
    Start(0);
    ASSERT_NE(Run_Room, nullptr);
    // Room slot 0 is pointed at set 1 by hand, so the expected width is 32 from the small page
    // entry, not 128 from set 0.
    Run_Room->backgrounds[0].index = 1;
    // The lists are filled and initialised before the lookup by name, and Variable_BuiltIn_Free at
    // the end undoes the set-up.
    Runner_SetBuiltinVariableLists();
    Variable_BuiltIn_Init();
    const int32_t id = Variable_BuiltIn_Find("background_width");
    ASSERT_GE(id, 0);
    RValue width;
    Value_InitUnset(&width);
    EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, id, 0, &width));
    EXPECT_EQ(Value_Kind(&width), VALUE_REAL);
    EXPECT_EQ(width.real, 32);
    Variable_BuiltIn_Free();
}

}  // namespace
