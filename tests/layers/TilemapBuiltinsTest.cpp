// The tilemap and tile-cell builtins as compiled code calls them: cell words, tilemaps made and
// found on layers, cells read and written by cell and by room pixel, and their faults.
#include "LayerBuiltinWorld.h"

#include "layers/LayerPools.h"
#include "simulation/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using datafile::RoomLayerDef;
using datafile::TileSetDef;

// Each tile's table entry names the tile itself, which gives a still set unless the test replaces
// frames and frameCount.
TileSetDef TileSet(int32_t tileSize, int32_t tileCount) {
    TileSetDef set;
    set.name = "ts";
    set.tileWidth = set.tileHeight = tileSize;
    set.tileCount = tileCount;
    set.tileColumns = 4;
    for (int32_t tile = 0; tile < tileCount; ++tile) set.frames.push_back(uint32_t(tile));
    return set;
}

// The depth follows from the id, so id 1 lies at 10 and id 2 at 20. Cells start at 0, the empty
// tile, and both factors are widened before multiplying so that the product is not formed in 32
// bits.
RoomLayerDef TilesLayer(const char* name, int32_t id, int32_t tileSet, int32_t wide, int32_t high) {
    RoomLayerDef layer;
    layer.name = name;
    layer.id = id;
    layer.type = RoomLayerDef::TILES;
    layer.depth = id * 10;
    layer.tileSet = tileSet;
    layer.tilesWide = wide;
    layer.tilesHigh = high;
    layer.cells.assign(size_t(wide) * size_t(high), 0);
    return layer;
}

class TilemapBuiltins : public LayerBuiltinWorld {
protected:
    // Room layers "Walls" (id 1, a 2 x 2 map of tile set 0) and "Open" (id 2, no elements); tile
    // set 0 has 4 tiles of 16 pixels, tile set 1 8 tiles of 24.
    void EnterRoom() {
        // The sets are handed over before Enter, since the "Walls" layer refers to set 0 by index.
        UseTileSets({TileSet(16, 4), TileSet(24, 8)});
        RoomLayerDef open;
        open.name = "Open";
        open.id = 2;
        open.depth = 20;
        Enter({TilesLayer("Walls", 1, 0, 2, 2), open});
    }
    // A new tilemap on the layer of that id.
    int32_t Create(int32_t layer, double x, double y, int32_t tileSet, int32_t wide, int32_t high) {
        // The arguments go in the builtin's own order: layer, position, tile set, then size in
        // cells. A refused creation comes back as -1, so tests that need the map can check for a
        // negative id.
        return int32_t(Real("layer_tilemap_create", {double(layer), x, y, double(tileSet), double(wide), double(high)}));
    }
};

// The tile index is the low 19 bits of a word, with mirror, flip and rotate at bits 28, 29 and 30.
// Emptying 0xFFFFFFFF clears those 19 bits and leaves 0xFFF80000, which is -524288 as a signed
// word. Index 0x80000 lies just above the field and is still stored.
TEST_F(TilemapBuiltins, CellWordsArePutTogetherAndTakenApartAsSignedWords) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"tile_set_empty", {4294967295.0}, -524288},  // flags kept, read back as a signed word
        {"tile_set_index", {0, 0x80000}, 524288},       // the index is not masked
        {"tile_set_index", {0x10000003, 5}, 0x10000005},
        {"tile_set_mirror", {0, 1}, 0x10000000},
        {"tile_set_flip", {0x20000000, 0.5}, 0},        // a flag of 0.5 or less clears
        {"tile_set_rotate", {1, 0.6}, 0x40000001},
        {"tile_get_empty", {0x10000000}, 1},            // only the index decides
        {"tile_get_empty", {0x80001}, 0},
        {"tile_get_index", {3221225477.0}, 5},
        {"tile_get_mirror", {0x10000000}, 1},
        {"tile_get_flip", {0x10000000}, 0},
        {"tile_get_rotate", {0x40000000}, 1},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        // Words travel as doubles, which hold 32-bit values exactly, so 3221225477 (0xC0000005)
        // arrives whole and yields index 5.
        for (double arg : c.args) args.push_back(Num(arg));
        EXPECT_EQ(Real(c.name, std::move(args)), c.expected) << c.name;
    }
}

TEST_F(TilemapBuiltins, CountFaultsReturnMinusOneWithTheirOwnNames) {
    ReportCapture capture;
    EXPECT_EQ(Real("tile_get_index", {}), -1);
    EXPECT_EQ(Real("tile_set_index", {1}), -1);
    // A wrong count gives a boolean here, whereas the tile_ builtins above give the number -1.
    EXPECT_EQ(Value_Kind(&Call("tilemap_set", {Num(0)})), VALUE_BOOL);
    // The texts are compared exactly: tile_get_index reports under a longer name, and the
    // tilemap_set line ends in two line breaks.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "ERROR!!! :: tilemap_tile_get_index() - wrong number of arguments\n",
                                   "ERROR!!! :: tile_set_index() - wrong number of arguments\n",
                                   "ERROR!!! :: tilemap_set() - wrong number of arguments\n\n",
                               }));
}

TEST_F(TilemapBuiltins, PixelLookupsAddTheLayerOffsetAndRefuseTheFarEdges) {
    EnterRoom();
    // Moving the layer by 20 puts the map's left edge at 100 + 20 = 120. Its 10 x 5 cells of 16
    // pixels then cover x from 120 up to 280 and y from 50 up to 130.
    Real("layer_x", {2, 20});
    const int32_t map = Create(2, 100, 50, 0, 10, 5);
    ASSERT_GE(map, 0);
    ASSERT_EQ(Value_Kind(&Call("tilemap_set", {Num(map), Num(1), Num(0), Num(0)})), VALUE_BOOL);
    // Calls leave their value in result_, so it must be read before the next call replaces it.
    EXPECT_TRUE(result_.real != 0);
    Call("tilemap_set", {Num(map), Num(2), Num(9), Num(4)});
    struct Case {
        // Both far edges are exclusive: 280 and 130 are already outside, while 279.5 is 159.5
        // pixels in, or 9.97 cells, and lands in column 9.
        double x, y, expected;
    } cases[] = {{120, 50, 1}, {279.5, 129.9, 2}, {280, 60, -1}, {119.9, 60, -1}, {130, 130, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Real("tilemap_get_at_pixel", {double(map), c.x, c.y}), c.expected) << c.x << ", " << c.y;
    EXPECT_EQ(Real("tilemap_get_cell_x_at_pixel", {double(map), 279.5, 129.9}), 9);
    EXPECT_EQ(Real("tilemap_get_cell_y_at_pixel", {double(map), 279.5, 129.9}), 4);
}

// The largest single-precision value below 8184 times the single-precision 1/24 rounds to 341.
TEST_F(TilemapBuiltins, AColumnPastTheEdgeInSinglePrecisionIsClampedForCellsOnly) {
    EnterRoom();
    // 341 columns of 24 pixels are 8184 wide, so this x is inside the map although its computed
    // column is 341, one past the last column, 340.
    const int32_t map = Create(2, 0, 0, 1, 341, 1);
    const double x = 8183.99951171875;
    Call("tilemap_set", {Num(map), Num(7), Num(340), Num(0)});
    EXPECT_EQ(Real("tilemap_get_at_pixel", {double(map), x, 0}), 7);
    // The column query gives the unclamped 341, while the cell read above and the write below use
    // column 340. Code that feeds this answer back into tilemap_get would therefore be outside the
    // map.
    EXPECT_EQ(Real("tilemap_get_cell_x_at_pixel", {double(map), x, 0}), 341);
    EXPECT_TRUE(Call("tilemap_set_at_pixel", {Num(map), Num(3), Num(x), Num(0)}).real != 0);
    EXPECT_EQ(Real("tilemap_get", {double(map), 340, 0}), 3);
    // NaN passes the range test; its column converts without a cast and is clamped to 0.
    Call("tilemap_set", {Num(map), Num(5), Num(0), Num(0)});
    // Comparisons with NaN are false, so a test for being outside does not catch it, and casting
    // NaN to an integer is undefined in C++. The 5 written to cell (0, 0) shows which cell was
    // reached.
    EXPECT_EQ(Real("tilemap_get_at_pixel", {double(map), std::numeric_limits<double>::quiet_NaN(), 0}), 5);
}

TEST_F(TilemapBuiltins, WritesTestTheMaskedIndexAgainstTheTileCount) {
    EnterRoom();
    ReportCapture capture;
    const int32_t map = Create(2, 0, 0, 0, 4, 4);
    // Writes cell (1, 1) and tells whether the builtin accepted the word, so the reads between the
    // calls show what a refusal leaves behind.
    const auto set = [&](double data) {
        return Call("tilemap_set", {Num(map), Num(data), Num(1), Num(1)}).real != 0;
    };
    EXPECT_TRUE(set(2));
    EXPECT_TRUE(set(0)) << "the empty tile";
    EXPECT_EQ(Real("tilemap_get", {double(map), 1, 1}), 0);
    // Set 0 has 4 tiles, so the indices 0 to 3 pass and 4 is the first refused.
    EXPECT_FALSE(set(4)) << "an index equal to the tile count";
    EXPECT_EQ(Real("tilemap_get", {double(map), 1, 1}), 0) << "the cell is left";
    // Under mask 7 the word 9 is tested as 9 & 7 = 1, which is below 4 and passes. The mask
    // affects the test but not the stored word, so the cell reads back as 9.
    Real("tilemap_set_mask", {double(map), 7});
    EXPECT_TRUE(set(9)) << "tested as index 1";
    EXPECT_EQ(Real("tilemap_get", {double(map), 1, 1}), 9) << "stored unmasked";
    EXPECT_FALSE(Call("tilemap_set", {Num(map), Num(1), Num(4), Num(0)}).real != 0) << "outside the map";
    // One line for two refusals: the write outside the map returns false without a report.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"tilemap_set() - tile index outside tile set size\n"}));
}

TEST_F(TilemapBuiltins, CellsHoldAllThirtyTwoBitsAndReadBackUnsigned) {
    EnterRoom();
    const int32_t map = Create(2, 0, 0, -1, 2, 2);  // no tile set: no tile-count test
    // The value is 0xC0000005, above the largest signed 32-bit number. It must come back positive,
    // unlike the results of the tile_set_ builtins, which are read as signed words.
    Call("tilemap_set", {Num(map), Num(3221225477.0), Num(1), Num(0)});
    EXPECT_EQ(Real("tilemap_get", {double(map), 1, 0}), 3221225477.0);
    EXPECT_EQ(Real("tilemap_get", {double(map), 2, 0}), -1) << "outside the map";
    // The default global mask is 0x7FFFFFFF, so the top bit is off, while a map's own mask accepts
    // all 32 bits.
    EXPECT_EQ(Real("tilemap_get_global_mask", {}), 2147483647);
    Real("tilemap_set_mask", {double(map), 4294967295.0});
    EXPECT_EQ(Real("tilemap_get_mask", {double(map)}), 4294967295.0);
}

TEST_F(TilemapBuiltins, ResizingToWidthZeroKeepsTheFirstColumn) {
    EnterRoom();
    const int32_t map = Create(2, 0, 0, -1, 3, 2);
    // Fills the map row by row with 1 2 3 and 4 5 6, so that each value tells which cell it came
    // from.
    for (int32_t cell = 0; cell < 6; ++cell)
        Call("tilemap_set", {Num(map), Num(cell + 1), Num(cell % 3), Num(cell / 3)});
    // Width 0 is raised to 1, and the rows have to be moved to the new width: the 4 at (0, 1) was
    // the fourth cell and becomes the second. A plain cut of the cell array would leave 2 there.
    Real("tilemap_set_width", {double(map), 0});
    EXPECT_EQ(Real("tilemap_get_width", {double(map)}), 1);
    EXPECT_EQ(Real("tilemap_get", {double(map), 0, 0}), 1);
    EXPECT_EQ(Real("tilemap_get", {double(map), 0, 1}), 4);
    Real("tilemap_set_height", {double(map), 3});
    EXPECT_EQ(Real("tilemap_get", {double(map), 0, 2}), 0) << "new cells are empty";
}

TEST_F(TilemapBuiltins, ASizeWhoseCellsCannotBeHeldMakesNoTilemap) {
    EnterRoom();
    ReportCapture capture;
    // Taken before the refused calls, to show that they leave no half-made element on the layer.
    const int32_t before = Layer_FindByID(Run_Room, 2)->elements.count;
    EXPECT_EQ(Create(2, 0, 0, 0, -1, 4), -1);
    // 65536 * 65536 is 2 to the power 32, so the product has to be judged in a wider type; in 32
    // bits it would look like an empty map.
    EXPECT_EQ(Create(2, 0, 0, 0, 65536, 65536), -1) << "a count that 32 bits would wrap to 0";
    EXPECT_EQ(Layer_FindByID(Run_Room, 2)->elements.count, before);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "layer_tilemap_create() - invalid tilemap size -1 x 4\n",
                                   "layer_tilemap_create() - invalid tilemap size 65536 x 65536\n",
                               }));
}

TEST_F(TilemapBuiltins, TheTilemapNamedLikeItsLayerIsFoundUnlessAnotherKindComesFirst) {
    EnterRoom();
    CLayer* walls = Layer_FindByID(Run_Room, 1);
    const int32_t dataMap = walls->elements.head->id;
    // The tilemap from the room data carries its layer's name, and the layer is found here by name
    // whatever the letter case.
    EXPECT_EQ(Real("layer_tilemap_get_id", std::vector<RValue>{Text("WALLS")}), dataMap);
    EXPECT_EQ(Real("layer_tilemap_exists", {1, double(dataMap)}), 1);
    EXPECT_EQ(Real("layer_tilemap_get_id", {2}), -1) << "a layer without such an element";

    // Puts an element of another kind, with the same name, at the head of the list. The lookup
    // stops at the first element of that name and then checks its kind, so it gives -1 even though
    // the tilemap is still behind it.
    auto* background = LayerElementPool_Alloc(LAYER_ELEMENT_BACKGROUND);
    background->name = walls->name;
    background->id = Layer_NextElementID++;
    walls->elements.PushFront(background);
    background->layer = walls;
    EXPECT_EQ(Real("layer_tilemap_get_id", {1}), -1) << "the background of the same name comes first";
    EXPECT_EQ(Real("layer_tilemap_exists", {1, double(background->id)}), 0);
    // Unlinked before it goes back to the pool, since the list would otherwise still point at a
    // freed element.
    walls->elements.Remove(background);
    LayerElementPool_Free(background);
}

TEST_F(TilemapBuiltins, DestroyDeletesTheElementOfTheIdWhateverItsKind) {
    EnterRoom();
    CLayer* open = Layer_FindByID(Run_Room, 2);
    const int32_t sprite = Layer_AddElement(Run_Room, open, LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE), true);
    // The answer is -1 even though the element is deleted, so the outcome is read from the lookup
    // and the element count instead.
    EXPECT_EQ(Real("layer_tilemap_destroy", {double(sprite)}), -1);
    EXPECT_EQ(Layer_GetElement(Run_Room, sprite), nullptr);
    EXPECT_EQ(open->elements.count, 0);
}

TEST_F(TilemapBuiltins, MissingTilemapsAndTileSetsAreReportedOnTheirChannels) {
    EnterRoom();
    ReportCapture capture;
    // A tile set index that does not exist does not stop the creation. The fault shows up later,
    // when a builtin needs the size of a tile.
    const int32_t map = Create(2, 0, 0, 99, 2, 2);
    EXPECT_EQ(Real("tilemap_get_at_pixel", {999, 0, 0}), -1);
    EXPECT_EQ(Real("tilemap_get_frame", {999}), -1);
    EXPECT_EQ(Real("tilemap_get_width", {999}), -1) << "silent";
    EXPECT_EQ(Real("tilemap_get_at_pixel", {double(map), 0, 0}), -1);
    EXPECT_EQ(Real("tilemap_get_tile_width", {double(map)}), -1);
    // Five calls give four lines, because tilemap_get_width is silent. A map that is not found and
    // a map without a tile set are reported in different forms.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "tilemap_get_at_pixel() - couldn't find specified tilemap\n",
                                   "tilemap_get_frame() - couldn't find specified tilemap\n",
                                   "ERROR!!! :: tilemap_get_at_pixel() - could not find tileset for this map\n",
                                   "ERROR!!! :: tilemap_get_tile_width() - could not find tileset for this map\n",
                               }));
}

// The frame advances by the frame length at the game's speed and wraps by the frame count; a
// tile set without a frame length leaves it where it is.
TEST_F(TilemapBuiltins, TheStepAnimatesTilemapsByTheirTileSetsTiming) {
    // A frame length of 100000 microseconds is a tenth of a second, so one step advances the frame
    // by 10 / fps. Three steps at 60 per second would give 0.5, and the remainder by 4 keeps the
    // value inside the table.
    TileSetDef animated = TileSet(16, 2);
    animated.frameCount = 4;
    animated.frameLength = 100000;
    animated.frames = {0, 0, 0, 0, 1, 1, 1, 1};
    UseTileSets({animated, TileSet(16, 2)});
    Enter({TilesLayer("Walls", 1, 0, 1, 1), TilesLayer("Still", 2, 1, 1, 1)});
    const double animatedMap = Layer_FindByID(Run_Room, 1)->elements.head->id;
    const double stillMap = Layer_FindByID(Run_Room, 2)->elements.head->id;
    const double fps = GameSpeedClock.GetFPS();
    for (int step = 0; step < 3; ++step) Room_UpdateLayers(Run_Room);
    // Compared in single precision, because the exact double need not survive the steps' rounding.
    EXPECT_FLOAT_EQ(float(Real("tilemap_get_frame", {animatedMap})), float(std::fmod(3 * 10 / fps, 4)));
    EXPECT_EQ(Real("tilemap_get_frame", {stillMap}), 0);
}

TEST_F(TilemapBuiltins, TileSetsAnswerTheirNameAndLayout) {
    TileSetDef animated = TileSet(24, 3);
    animated.name = "ts_lava";
    animated.frameCount = 3;
    animated.frameLength = 250000;
    // Three entries per tile: tile 0 has 0 0 0, tile 1 has 1 1 1 and tile 2 has 2 4 0. A row whose
    // entries are all alike does not count as animated.
    animated.frames = {0, 0, 0, 1, 1, 1, 2, 4, 0};  // only tile 2 animates
    UseTileSets({animated});
    Enter();
    // Call returns a reference to a result that later calls reuse, so the name is checked in full
    // before the next call. The info object further down is likewise read with no other call in
    // between.
    const RValue& name = Call("tileset_get_name", {Num(0)});
    ASSERT_EQ(Value_Kind(&name), VALUE_STRING);
    EXPECT_STREQ(name.str->text, "ts_lava");
    EXPECT_STREQ(Call("tileset_get_name", {Num(5)}).str->text, "<undefined>");
    EXPECT_EQ(Value_Kind(&Call("tileset_get_info", {Num(5)})), VALUE_UNDEFINED);

    const RValue& info = Call("tileset_get_info", {Num(0)});
    ASSERT_EQ(Value_Kind(&info), VALUE_OBJECT);
    const auto member = [&](TVObjectBase* object, const char* key) { return object->FindMemberByName(key); };
    EXPECT_EQ(member(info.object, "tile_width")->real, 24);
    EXPECT_EQ(member(info.object, "tile_count")->real, 3);
    // The set stores microseconds and the script sees milliseconds: 250000 / 1000 = 250.
    EXPECT_EQ(member(info.object, "frame_length_ms")->real, 250);
    EXPECT_EQ(member(info.object, "texture")->real, -1) << "no page entry and no texture of its own";
    TVObjectBase* frames = member(info.object, "frames")->object;
    ASSERT_NE(frames, nullptr);
    // Animated tiles are keyed by their index written as text. Tile 2's row 2 4 0 is cut at its
    // first 0, leaving two items.
    const RValue* row = member(frames, "2");
    ASSERT_TRUE(row && Value_Kind(row) == VALUE_ARRAY);
    EXPECT_EQ(row->array->length, 2) << "up to the first 0";
    EXPECT_EQ(row->array->items[1].real, 4);
    EXPECT_FALSE(frames->HasMemberByName("1")) << "a tile that does not animate has no member";
    EXPECT_FALSE(frames->HasMemberByName("0"));
}

}  // namespace
