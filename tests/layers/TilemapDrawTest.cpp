// Tilemaps and single tiles drawn into the vertex batch: which cells are visited for a view, how the
// transform bits and masks turn a tile's texture, animation through the frame table, and the draw
// builtins' depth and faults.
#include "LayerBuiltinWorld.h"
#include "OpenDisplay.h"

#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TextureTable.h"
#include "layers/Background.h"
#include "layers/rendering/TilemapDraw.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using datafile::PageEntryDef;
using datafile::TileSetDef;

// Kept as floats so that the divisions in UV are not done in integers.
constexpr float kPageWidth = 256, kPageHeight = 128;
// These are the top three bits below the sign bit, far above the 19-bit tile index, so a word is
// built by OR-ing them onto an index.
constexpr uint32_t kMirror = 0x10000000, kFlip = 0x20000000, kRotate = 0x40000000;

// Four 16 x 16 tiles in two columns, cut from a 32 x 32 entry at (32, 16) of a 256 x 128 page.
// Tile 1 animates through 1, 2, nothing, 3; the others show themselves.
TileSetDef FourTiles() {
    TileSetDef set;
    set.name = "ts";
    set.pageEntry = 0;
    set.tileColumns = 2;
    set.tileCount = 4;
    set.frameCount = 4;
    // Rows of four entries, read at tile * 4 + frame. The 0 in tile 1's row is a frame that draws
    // nothing, not a reference to tile 0.
    set.frames = {0, 0, 0, 0, 1, 2, 0, 3, 2, 2, 2, 2, 3, 3, 3, 3};
    return set;
}

PageEntryDef Untrimmed() {
    PageEntryDef entry;
    entry.x = 32;
    entry.y = 16;
    // Stored, cropped and original sizes agree, which makes the image untrimmed. Trimmed images
    // are drawn in a different way, so a test that wants one changes these fields first.
    entry.width = entry.height = entry.cropWidth = entry.cropHeight = entry.originalWidth = entry.originalHeight = 32;
    return entry;
}

// The texture corners of tile n of FourTiles.
struct TileUV {
    float left, top, right, bottom;
};
TileUV UV(uint32_t tile) {
    // Works out the expected corners independently of the drawing code. Tile 3 is column 1, row 1:
    // left is (32 + 16) / 256 = 0.1875 and top is (16 + 16) / 128 = 0.25.
    const float left = (32 + 16 * float(tile % 2)) / kPageWidth, top = (16 + 16 * float(tile / 2)) / kPageHeight;
    return {left, top, left + 16 / kPageWidth, top + 16 / kPageHeight};
}

// A test loads the set, fills map_ through Map, draws it, and reads the result back through Quads.
// The map, its cells and the capture are members, so they must be thought of as carried over
// between the draws of one test.
class TilemapDraw : public LayerBuiltinWorld {
protected:
    // The tile set on a page texture made first, which the entry names.
    void LoadSet(PageEntryDef entry = Untrimmed()) {
        // The texture has to exist before the data is written, because its id is stored in the
        // page entry.
        entry.texturePage =
            int16_t(GR_Texture_Create_Empty(int32_t(kPageWidth), int32_t(kPageHeight), false, false, SURFACE_RGBA8));
        ASSERT_GE(entry.texturePage, 0);
        // The entry is captured by value with its texture id already filled in, and the page
        // entries are written first, as an argument of the tile set writer.
        extraChunks = [entry](datafile::DataFileWriter& writer) {
            datafile::WriteTileSets(writer, {FourTiles()}, datafile::WriteTexturePageEntries(writer, {entry}));
        };
        Enter();
    }
    // Textures, depth, draw colour and alpha are global, so they are put back here, before the
    // base class tears down, to keep one test from colouring the next.
    void TearDown() override {
        GR_Texture_Free_All();
        GR_Depth = 0;
        GR_Draw_Set_Colour(0xFFFFFF);
        GR_Draw_Set_Alpha(1);
        LayerBuiltinWorld::TearDown();
    }

    // A map of w x h cells, all holding `word`.
    CLayerTilemapElement& Map(int32_t w, int32_t h, uint32_t word) {
        // The map points into cells_ rather than owning cells. Calling Map again refills that
        // vector and returns the same map_, so earlier contents are gone. Position, frame and mask
        // are not reset and keep what a test last gave them.
        cells_.assign(size_t(w) * size_t(h), word);
        map_.tileSet = 0;
        map_.width = w;
        map_.height = h;
        map_.cells = cells_.data();
        return map_;
    }

    // The quads drawn, as the six vertices of each, from every run the batch was handed.
    std::vector<std::array<VertexTextured, 6>> Quads() {
        // A quad is two triangles, hence six vertices. Clearing the capture at the end means the
        // next call sees just what was drawn after this one.
        std::vector<std::array<VertexTextured, 6>> quads;
        for (const CapturedBatch& batch : capture_.Take()) {
            EXPECT_EQ(batch.kind, PRIMITIVE_TRIANGLE_LIST);
            EXPECT_EQ(batch.format, VERTEX_FORMAT_TEXTURED);
            EXPECT_EQ(batch.count % 6, 0);
            for (int32_t q = 0; q < batch.count / 6; ++q) {
                std::array<VertexTextured, 6> quad;
                for (int32_t i = 0; i < 6; ++i) quad[size_t(i)] = batch.At<VertexTextured>(q * 6 + i);
                quads.push_back(quad);
            }
        }
        capture_.Clear();
        return quads;
    }

    // A builtin called with `self` as compiled code in that instance's event would call it.
    void CallAs(TVObjectBase* self, const char* name, std::vector<double> reals) {
        // Goes through CallBuiltinByName directly so that the calling instance can be chosen,
        // including none at all.
        std::vector<RValue> args;
        for (double real : reals) args.push_back(Num(real));
        CallBuiltinByName(result_, name, args, self);
    }

    CLayerTilemapElement map_;
    std::vector<uint32_t> cells_;
    BatchCapture capture_;
};

// The end column is the view's right edge divided by 16, rounded down, plus one, and is cut to the
// map. For the inner view, 100 / 16 gives a start of 6 and 420 / 16 gives 26 + 1 = 27. Past the
// right edge, columns 93 to 99 remain, so 7 x 7 quads are drawn.
TEST_F(TilemapDraw, OnlyTheCellsTheViewSeesAreVisitedWithOneCellOfMarginRightAndBelow) {
    LoadSet();
    struct Case {
        const char* name;
        float x, y;
        VisibleBounds view;
        int32_t firstColumn, endColumn, firstRow, endRow;
    } cases[] = {
        {"map at the origin", 0, 0, {0, 0, 320, 240}, 0, 21, 0, 16},
        {"inner view", 0, 0, {100, 50, 420, 290}, 6, 27, 3, 19},
        // Culled from -8: a view starting at 7.5 still sees column 0 (from -8.7 it would start at 1).
        {"fractional negative x", -8.7f, 0, {7.5f, 0, 320, 240}, 0, 21, 0, 16},
        {"view past the right edge", 0, 0, {1500, 1500, 1820, 1740}, 93, 100, 93, 100},
        {"map beside the view", 1000, 0, {0, 0, 320, 240}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Draw_TilemapElement(c.view, nullptr, &Map(100, 100, 1), c.x, c.y, 0);
        const auto quads = Quads();
        const int32_t columns = c.endColumn - c.firstColumn, rows = c.endRow - c.firstRow;
        ASSERT_EQ(int32_t(quads.size()), columns * rows) << c.name;
        // A map outside the view has no first or last quad, so the position checks below must be
        // skipped.
        if (quads.empty()) continue;
        // Row by row, each quad at the exact (uncut) position of its cell.
        EXPECT_FLOAT_EQ(quads.front()[0].x, c.x + 16.0f * float(c.firstColumn)) << c.name;
        EXPECT_FLOAT_EQ(quads.front()[0].y, c.y + 16.0f * float(c.firstRow)) << c.name;
        // The quad after one full row's worth must lie one tile lower, which proves the drawing
        // goes row by row.
        EXPECT_FLOAT_EQ(quads[size_t(columns)][0].y, c.y + 16.0f * float(c.firstRow + 1)) << c.name;
        EXPECT_FLOAT_EQ(quads.back()[5].x, c.x + 16.0f * float(c.endColumn)) << c.name;
        EXPECT_FLOAT_EQ(quads.back()[5].y, c.y + 16.0f * float(c.endRow)) << c.name;
    }
}

TEST_F(TilemapDraw, TransformBitsTurnTheTextureAndTheMasksCanHideThem) {
    LoadSet();
    // Tile 2 is column 0, row 1, so its left, right, top and bottom differ from each other and a
    // wrong turn shows up in the numbers.
    const TileUV t = UV(2);
    struct Corners {
        float tlU, tlV, trU, trV, blU, blV, brU, brV;
    };
    // Expected corners are written in screen order. A clockwise quarter turn brings the texture's
    // bottom-left to the top-left; when mirrored first, that corner holds the right edge, so the
    // result starts at right, bottom.
    const Corners plain{t.left, t.top, t.right, t.top, t.left, t.bottom, t.right, t.bottom};
    struct Case {
        const char* name;
        uint32_t word, globalMask;
        Corners expected;
    } cases[] = {
        {"plain", 2, 0x7FFFFFFF, plain},
        {"mirror", 2 | kMirror, 0x7FFFFFFF, {t.right, t.top, t.left, t.top, t.right, t.bottom, t.left, t.bottom}},
        {"flip", 2 | kFlip, 0x7FFFFFFF, {t.left, t.bottom, t.right, t.bottom, t.left, t.top, t.right, t.top}},
        {"rotate", 2 | kRotate, 0x7FFFFFFF, {t.left, t.bottom, t.left, t.top, t.right, t.bottom, t.right, t.top}},
        // Mirrored first, then turned a quarter clockwise.
        {"mirror and rotate", 2 | kMirror | kRotate, 0x7FFFFFFF,
         {t.right, t.bottom, t.right, t.top, t.left, t.bottom, t.left, t.top}},
        {"global mask hides the bits", 2 | kMirror | kFlip | kRotate, 0x7FFFF, plain},
    };
    for (const Case& c : cases) {
        // The mask 0x7FFFF keeps the 19 index bits and drops the transform bits, so the tile is
        // drawn plain.
        Tilemap_GlobalMask = c.globalMask;
        Draw_TilemapElement({0, 0, 64, 64}, nullptr, &Map(1, 1, c.word), 10, 20, 0);
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), 1u) << c.name;
        const auto& v = quads[0];
        const Corners& e = c.expected;
        // Vertex order: top-left, top-right, bottom-left, bottom-left, top-right, bottom-right.
        EXPECT_FLOAT_EQ(v[0].u, e.tlU) << c.name;
        EXPECT_FLOAT_EQ(v[0].v, e.tlV) << c.name;
        EXPECT_FLOAT_EQ(v[1].u, e.trU) << c.name;
        EXPECT_FLOAT_EQ(v[1].v, e.trV) << c.name;
        EXPECT_FLOAT_EQ(v[2].u, e.blU) << c.name;
        EXPECT_FLOAT_EQ(v[2].v, e.blV) << c.name;
        EXPECT_FLOAT_EQ(v[5].u, e.brU) << c.name;
        EXPECT_FLOAT_EQ(v[5].v, e.brV) << c.name;
        // The two triangles share a diagonal, so vertices 3 and 4 must repeat 2 and 1 byte for
        // byte.
        EXPECT_EQ(std::memcmp(&v[3], &v[2], sizeof v[2]), 0) << c.name;
        EXPECT_EQ(std::memcmp(&v[4], &v[1], sizeof v[1]), 0) << c.name;
        EXPECT_FLOAT_EQ(v[0].x, 10);
        // The transform bits move texture corners and not the quad: it spans (10, 20) to (26, 36)
        // in all the cases.
        EXPECT_FLOAT_EQ(v[5].x, 26);
        EXPECT_FLOAT_EQ(v[5].y, 36);
        EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    }
    // The global mask outlives the test, so its usual value is restored. This also leaves the
    // element's own mask as the one thing at work below.
    Tilemap_GlobalMask = 0x7FFFFFFF;
    CLayerTilemapElement& masked = Map(1, 1, 2);
    // This mask clears the low four bits, so index 2 becomes 0, the empty tile.
    masked.mask = 0x7FFF0;
    Draw_TilemapElement({0, 0, 64, 64}, nullptr, &masked, 0, 0, 0);
    EXPECT_TRUE(Quads().empty()) << "the element's mask clears the index";
    masked.mask = 0x7FFFFFFF;
}

TEST_F(TilemapDraw, AnimatedTilesFollowTheFrameTableAndAZeroEntryBlinksOut) {
    LoadSet();
    struct Case {
        // The fraction is dropped: 2.9 still reads frame 2, whose entry is 0, and nothing is drawn
        // until frame 3.
        float frame;
        int32_t shown;  // -1: nothing drawn
    } cases[] = {{0, 1}, {1, 2}, {2, -1}, {2.9f, -1}, {3, 3}};
    for (const Case& c : cases) {
        CLayerTilemapElement& map = Map(1, 1, 1);
        map.frame = c.frame;
        Draw_TilemapElement({0, 0, 64, 64}, nullptr, &map, 0, 0, 0);
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), c.shown < 0 ? 0u : 1u) << c.frame;
        if (c.shown >= 0) {
            EXPECT_FLOAT_EQ(quads[0][0].u, UV(uint32_t(c.shown)).left) << c.frame;
        }
    }
    // Map does not reset the frame, so it is put back by hand.
    map_.frame = 0;

    // A single tile takes its frame modulo the frames per tile, in the draw colour and alpha.
    GR_Draw_Set_Colour(0x102030);
    GR_Draw_Set_Alpha(0.5f);
    const CBackground* set = Background_Get(0);
    struct TileCase {
        int32_t frame;
        // Frame 5 wraps to 1 and shows tile 2, and 6 wraps to 2, the blank entry. Frame -1 wraps
        // up to 3, where a bare C++ remainder would stay at -1 and index before the row.
        int32_t shown;
    } tileCases[] = {{5, 2}, {-1, 3}, {6, -1}};
    for (const TileCase& c : tileCases) {
        // The view is empty and the position lies outside it, so a quad here proves that a single
        // tile is not culled.
        Draw_Tile({0, 0, 0, 0}, set, 1 | kFlip, c.frame, 500, 600, 7);
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), c.shown < 0 ? 0u : 1u) << c.frame;
        if (c.shown < 0) continue;
        EXPECT_FLOAT_EQ(quads[0][0].u, UV(uint32_t(c.shown)).left) << c.frame;
        EXPECT_FLOAT_EQ(quads[0][0].v, UV(uint32_t(c.shown)).bottom) << "flipped, and drawn far outside the view";
        EXPECT_FLOAT_EQ(quads[0][0].x, 500);
        EXPECT_FLOAT_EQ(quads[0][5].y, 616);
        EXPECT_FLOAT_EQ(quads[0][0].z, 7);
        // Alpha 0.5 becomes 0.5 * 255 = 127.5, cut to 127 or 0x7F, in the top byte above the
        // colour.
        EXPECT_EQ(quads[0][0].colour, 0x7F102030u);
    }
}

TEST_F(TilemapDraw, OnALayerTheMapSitsAtItsPositionPlusTheOffsetAndAtTheDrawDepth) {
    LoadSet();
    CLayer layer;
    layer.x = 100;
    layer.y = 50;
    CLayerTilemapElement& map = Map(2, 1, 3);
    map.x = 4;
    map.y = 6;
    GR_Depth = 250;
    // With a layer given, the map sits at 100 + 4 = 104 and 50 + 6 = 56. The second cell follows
    // 16 further right, at 120.
    Draw_TilemapElement({0, 0, 640, 480}, &layer, &map, 0, 0, 0);
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0][0].x, 104);
    EXPECT_FLOAT_EQ(quads[0][0].y, 56);
    EXPECT_FLOAT_EQ(quads[1][0].x, 120);
    EXPECT_FLOAT_EQ(quads[1][0].z, 250);

    map.tileSet = 9;
    Draw_TilemapElement({0, 0, 640, 480}, &layer, &map, 0, 0, 0);
    EXPECT_TRUE(Quads().empty()) << "a missing tile set draws nothing";
}

TEST_F(TilemapDraw, EmptyCellsHandTheirReservedVerticesBack) {
    LoadSet();
    // A checkerboard in a 320 x 240 view: 21 x 16 cells visited, half of them drawn.
    CLayerTilemapElement& map = Map(100, 100, 0);
    for (int32_t row = 0; row < 100; ++row)
        for (int32_t column = (row & 1); column < 100; column += 2) cells_[size_t(row * 100 + column)] = 2;
    Draw_TilemapElement({0, 0, 320, 240}, nullptr, &map, 0, 0, 0);
    const auto& batches = capture_.Take();
    // A single batch of 168 quads, or 1008 vertices, shows that the empty cells left neither gaps
    // nor extra draws.
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].count, 21 * 16 / 2 * 6);
    capture_.Clear();
}

TEST_F(TilemapDraw, TheDeviceDrawsAVisibleMapInAsFewBatchesAsItsReservationsFit) {
    OpenDisplay display;
    LoadSet();
    struct Case {
        const char* name;
        VisibleBounds view;
        bool checkerboard;
        uint64_t draws;
        // The large view covers 121 x 68 = 8228 cells, which is 3 * 2730 + 38. The last draw
        // therefore holds 2768 quads.
        uint32_t lastVertices;
    } cases[] = {
        {"320 x 240", {0, 0, 320, 240}, false, 1, 21 * 16 * 6},
        {"320 x 240, half of the cells empty", {0, 0, 320, 240}, true, 1, 21 * 16 / 2 * 6},
        // Blocks of 2730 quads: three fill a batch each, the fourth's 38 quads join the third.
        {"1920 x 1080", {0, 0, 1920, 1080}, false, 3, (2730 + 38) * 6},
    };
    for (const Case& c : cases) {
        CLayerTilemapElement& map = Map(1000, 1000, 1);
        // Column plus row decides the colour of the square, and cells with an odd sum are emptied.
        // Of the 336 cells in view 168 remain.
        if (c.checkerboard)
            for (size_t i = 0; i < cells_.size(); ++i) cells_[i] = ((i % 1000 + i / 1000) & 1) ? 0 : 1;
        // Counted inside the frame: presenting draws too.
        display.Frame([&] {
            const uint64_t before = display.Draws();
            Draw_TilemapElement(c.view, nullptr, &map, 0, 0, 0);
            // Flushed before the counters are read, since vertices still waiting in the batch
            // would not have been counted as a draw.
            GR_VertexBuilder_Flush();
            EXPECT_EQ(display.Draws() - before, c.draws) << c.name;
            EXPECT_EQ(uint32_t(platform::DisplayDevice_GetDrawCounters().vertexCount), c.lastVertices) << c.name;
        });
        capture_.Clear();
    }
}

TEST_F(TilemapDraw, ATrimmedImageDrawsEveryCellAsAPartOfItsUntrimmedImage) {
    PageEntryDef trimmed = Untrimmed();
    // Two columns are trimmed from the left of the 32-pixel image, leaving 30 stored.
    trimmed.xOffset = 2;
    trimmed.cropWidth = 30;
    LoadSet(trimmed);
    CLayerTilemapElement& map = Map(3, 2, 2);
    cells_[1] = 0;
    // The view sees none of it: a trimmed image has no grid to cull by.
    Draw_TilemapElement({1000, 1000, 1100, 1100}, nullptr, &map, 8, 4, 0);
    const auto quads = Quads();
    // Six cells less the one emptied above; the view far away takes none of them off.
    ASSERT_EQ(quads.size(), 5u);
    float left = 1e9f, top = 1e9f;
    for (const auto& quad : quads)
        for (const VertexTextured& v : quad) left = std::min(left, v.x), top = std::min(top, v.y);
    // Tile 2 begins at the image's left edge, where two columns are not stored. Its quad starts 2
    // pixels into the cell, at 10, rather than stretching what is left.
    EXPECT_FLOAT_EQ(left, 8 + 2) << "tile 2 begins in the trimmed border: the part starts at the stored edge";
    EXPECT_FLOAT_EQ(top, 4);
}

TEST_F(TilemapDraw, TheDrawBuiltinsTakeTheForcedOrTheCallersDepthAndReportTheirFaults) {
    LoadSet();
    Real("layer_create", {100});
    const int32_t id = int32_t(Real("layer_tilemap_create", {double(Layer_LastLayerID), 0, 0, 0, 2, 2}));
    ASSERT_GE(id, 0);
    // One cell of four is filled, so draw_tilemap gives one quad, at 40 + 16 = 56 across.
    Call("tilemap_set", {Num(double(id)), Num(1), Num(1), Num(1)});
    CInstance* self = MakeInstance(-40);
    struct Case {
        const char* name;
        bool forced;
        float forcedDepth;
        TVObjectBase* self;
        float depth;
    } cases[] = {
        {"instance depth", false, 0, self, -40},
        {"forced depth", true, 300, self, 300},
        {"no instance: the draw depth", false, 0, nullptr, 12},
    };
    GR_Depth = 12;
    const VisibleBounds savedBounds = g_VisibleBounds;
    // The builtins take no view argument, so the global bounds have to cover the place where the
    // map is drawn. They are saved and restored because later tests share them.
    g_VisibleBounds = {0, 0, 320, 240};
    for (const Case& c : cases) {
        Layer_ForceDrawDepth = c.forced;
        Layer_ForcedDrawDepth = c.forcedDepth;
        CallAs(c.self, "draw_tilemap", {double(id), 40, 30});
        auto quads = Quads();
        ASSERT_EQ(quads.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(quads[0][0].x, 56) << "cell (1, 1) from (40, 30), the map's own place unused";
        EXPECT_FLOAT_EQ(quads[0][0].z, c.depth) << c.name;
        CallAs(c.self, "draw_tile", {0, 3, 0, 1, 2});
        quads = Quads();
        ASSERT_EQ(quads.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(quads[0][0].z, c.depth) << c.name;
    }
    // Switched off before leaving, or the forced 300 would apply to later draws.
    Layer_ForceDrawDepth = false;
    g_VisibleBounds = savedBounds;

    ReportCapture report;
    EXPECT_EQ(Real("draw_tilemap", {double(id) + 50, 0, 0}), -1);
    EXPECT_EQ(Real("draw_tile", {7, 1, 0, 0, 0}), -1);
    // The set has 4 tiles, so index 4 is the first one refused. Set 7 in the call above does not
    // exist, yet its report speaks of a tilemap.
    EXPECT_EQ(Real("draw_tile", {0, 4, 0, 0, 0}), -1);
    EXPECT_TRUE(Quads().empty());
    EXPECT_EQ(report.Lines(), (std::vector<std::string>{
                                  "draw_tilemap() - couldn't find specified tilemap\n",
                                  "draw_tile() - couldn't find specified tilemap\n",
                                  "draw_tile() - tile index outside tile set count\n",
                              }));
}

}  // namespace
