/*
 * Draws nine-slice sprites with the batch captured and checks the vertices, each of which tells
 * both a place on the target and the frame pixel shown there. Untiled draws are judged by the
 * captured vertices; tiled ones also by the cachePositions and cacheUVs that Draw fills in the
 * struct and replays later. The tests write the struct's fields directly, past the property
 * accessors, so the ones that count on a rebuild set changed by hand. Captured batches pile up
 * until they are taken, so a test must empty the capture before a draw it wants to see alone.
 */
#include "graphics/device/DeviceTexture.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/CollectorTestSupport.h"
#include "sprites/NineSliceData.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

// A 64 x 64 sprite with borders of 16 on every side, its one frame a page entry covering a 64 x 64
// texture, so that a texture coordinate times 64 is the frame's pixel. Culling is off.
class NineSliceDrawTest : public CollectorTest {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        texture_ = GR_Texture_Create_Empty(64, 64, false, false, SURFACE_RGBA8);
        // Needs texture_ to be made already, because its number goes into the entry.
        SetEntry(0, 0, 64, 64);
        Sprite_Init();
        sprite = Sprite_Get(Sprite_AddEmpty());
        sprite->width = sprite->height = 64;
        sprite->frameCount = 1;
        // The sprite refers to record_ itself and not to a copy, so a later SetEntry changes the
        // frame in place.
        sprite->pageEntries.push_back(record_);
        data = new CNineSliceData();
        data->left = data->top = data->right = data->bottom = 16;
        data->enabled = true;
        sprite->SetNineSliceData(data);
        GR_NoCull = 1;
    }
    void TearDown() override {
        sprite->pageEntries.clear();  // the record is the test's
        Sprite_Free();
        // A global, so it would otherwise carry over into the tests that follow.
        GR_NoCull = 0;
        GR_Texture_Free_All();
        CollectorTest::TearDown();
    }

    // The frame's trimmed image: at (xo, yo) in the frame, cw x ch, at the page's top-left corner.
    void SetEntry(int16_t xo, int16_t yo, int16_t cw, int16_t ch) {
        // The full frame stays 64 by 64 however much is trimmed; the image keeps the size it has
        // on the page.
        const TexturePageEntry entry{0, 0, cw, ch, xo, yo, cw, ch, 64, 64, int16_t(texture_)};
        std::memcpy(record_, &entry, sizeof entry);
    }

    // Empties the capture as it reads, so a call whose result is dropped serves to discard earlier
    // draws.
    std::vector<VertexTextured> Vertices() {
        std::vector<VertexTextured> vertices;
        for (const CapturedBatch& b : capture.Take())
            for (int32_t i = 0; i < b.count; ++i) vertices.push_back(b.At<VertexTextured>(i));
        capture.Clear();
        return vertices;
    }

    // Every (position, frame pixel) pair along one axis of the drawn vertices.
    static std::set<std::pair<float, float>> AxisPairs(const std::vector<VertexTextured>& vertices, bool horizontal) {
        // A set keeps each pair once, which reduces the 54 vertices to the distinct edges of the
        // grid. One position paired with two pixels means that the regions meeting there skip part
        // of the frame, as when the centre has no size.
        std::set<std::pair<float, float>> pairs;
        for (const VertexTextured& v : vertices)
            pairs.insert(horizontal ? std::pair{v.x, v.u * 64} : std::pair{v.y, v.v * 64});
        return pairs;
    }

    // Twice the signed area of each triangle.
    static std::vector<float> Windings(const std::vector<VertexTextured>& v) {
        // The sign gives the winding: corners (0, 0), (2, 0), (0, 3) yield 2 * 3 - 0 * 0 = 6, and
        // swapping the last two yields -6.
        std::vector<float> areas;
        for (size_t i = 0; i + 2 < v.size(); i += 3)
            areas.push_back((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y));
        return areas;
    }

    // The cached quads as {x0, x1, u0 * 64, u1 * 64} from the first and last corner of each, of
    // those whose rows lie between top and bottom.
    std::vector<std::vector<float>> CachedColumns(float top = -1e30f, float bottom = 1e30f) const {
        std::vector<std::vector<float>> quads;
        // cacheCount counts vertices, six to a quad, and q is a vertex number, so its x stands at
        // q * 2 and its y right after. Vertices q and q + 5 are opposite corners and give the
        // whole extent of the quad.
        for (int32_t q = 0; q + 6 <= data->cacheCount; q += 6) {
            const float x0 = data->cachePositions[size_t(q) * 2], x1 = data->cachePositions[size_t(q + 5) * 2];
            const float y0 = data->cachePositions[size_t(q) * 2 + 1], y1 = data->cachePositions[size_t(q + 5) * 2 + 1];
            const float u0 = data->cacheUVs[size_t(q) * 2] * 64, u1 = data->cacheUVs[size_t(q + 5) * 2] * 64;
            // The texture edges are kept in drawn order, not sorted, so a mirrored tile shows as
            // u0 greater than u1.
            if (y0 >= top && y1 <= bottom) quads.push_back({x0, x1, u0, u1});
        }
        return quads;
    }

    BatchCapture capture;
    CSprite* sprite = nullptr;
    CNineSliceData* data = nullptr;
    int32_t texture_ = -1;
    uint8_t record_[TEXTURE_PAGE_ENTRY_BYTES] = {};
};

// The two borders need 32 pixels. Below that, an edge pushed back to the size takes its frame
// pixel back by the same amount, so a border is cut and not squeezed. At size 24 the last edge
// moves from 32 to 24 and its pixel from 64 to 56; at size 8 the edge at 16 moves to 8, turning
// pixels 16 and 48 into 8 and 40.
TEST_F(NineSliceDrawTest, BordersKeepTheirSizeAndGiveWayWhenThereIsNoRoom) {
    const struct {
        const char* what;
        float size;
        std::set<std::pair<float, float>> pairs;  // destination edge, frame pixel
    } cases[] = {
        {"32: the centre has no size", 32, {{0, 0}, {16, 16}, {16, 48}, {32, 64}}},
        {"24: the far border shows its first 8 pixels", 24, {{0, 0}, {16, 16}, {16, 48}, {24, 56}}},
        {"8: only the top-left 8 pixels", 8, {{0, 0}, {8, 8}, {8, 40}}},
        {"128: the centre stretches", 128, {{0, 0}, {16, 16}, {112, 48}, {128, 64}}},
    };
    for (const auto& c : cases) {
        // Width and height are equal, so one expected set serves both axes.
        data->Draw(0, 0, c.size, c.size, 0, 0xffffff, 1, 0, sprite, false);
        const std::vector<VertexTextured> v = Vertices();
        // Nine quads of six vertices: regions without any size are still emitted.
        ASSERT_EQ(v.size(), 54u) << c.what;
        EXPECT_EQ(AxisPairs(v, true), c.pairs) << c.what;
        EXPECT_EQ(AxisPairs(v, false), c.pairs) << c.what;
    }
}

TEST_F(NineSliceDrawTest, MirroredDrawsKeepTheWindingAndTurnAboutTheOrigin) {
    sprite->originX = sprite->originY = 32;
    sprite->Draw(0, 100, 50, 1, 1, 0, 0xffffff, 1);
    const std::vector<VertexTextured> plain = Vertices();
    sprite->Draw(0, 100, 50, -1, 1, 0, 0xffffff, 1);
    const std::vector<VertexTextured> flipped = Vertices();
    sprite->Draw(0, 100, 50, -1, -1, 0, 0xffffff, 1);
    const std::vector<VertexTextured> both = Vertices();
    ASSERT_EQ(plain.size(), 54u);
    ASSERT_EQ(flipped.size(), 54u);
    ASSERT_EQ(both.size(), 54u);
    for (size_t t = 0; t < 18; ++t) {
        // A positive product means equal signs, and also that neither triangle has collapsed to no
        // area.
        EXPECT_GT(Windings(plain)[t] * Windings(flipped)[t], 0) << t;
        EXPECT_GT(Windings(plain)[t] * Windings(both)[t], 0) << t;
    }
    // Flipping both axes is a half turn, which keeps the winding with the corners in the same
    // order, so vertices can be matched by index. One flip alone reverses the winding unless the
    // corners are reordered, which is why that draw is compared by winding only.
    for (size_t i = 0; i < 54; ++i) {
        EXPECT_FLOAT_EQ(both[i].x - 100, -(plain[i].x - 100)) << "the same order, mirrored about the origin " << i;
        EXPECT_FLOAT_EQ(both[i].y - 50, -(plain[i].y - 50)) << i;
        EXPECT_FLOAT_EQ(both[i].u, plain[i].u) << i;
    }
    EXPECT_FLOAT_EQ(plain[0].x, 100 - 32) << "the origin scaled with the size";
    sprite->Draw(0, 100, 50, 1, 1, 90, 0xffffff, 1);
    const std::vector<VertexTextured> turned = Vertices();
    // The corner lies at (-32, -32) from the origin. With y pointing down, a quarter turn takes
    // (dx, dy) to (dy, -dx), here (-32, 32), which puts it at (68, 82).
    EXPECT_NEAR(turned[0].x, 100 - 32, 1e-4) << "a quarter turn counter-clockwise about the origin";
    EXPECT_NEAR(turned[0].y, 50 + 32, 1e-4);
    // The origin is still 32 here, so applying it would give -22 instead of 10.
    sprite->DrawStretched(0, 10, 20, 64, 64, 0xffffff, 1);
    EXPECT_FLOAT_EQ(Vertices()[0].x, 10) << "a stretched draw ignores the origin";
}

TEST_F(NineSliceDrawTest, TheTiledCacheIsRebuiltOnlyWhenItsSourcesChange) {
    data->tilemode[4] = NINESLICE_REPEAT;
    data->Draw(0, 0, 100, 100, 0, 0xffffff, 1, 0, sprite, false);
    EXPECT_FALSE(data->changed);
    ASSERT_GT(data->cacheCount, 0);
    // Lies far outside what a draw of size 100 at 0 can produce. A rebuild overwrites it, so
    // finding it after a draw proves that the old quads were used.
    const float marker = 12345;
    const auto rebuilt = [&] { return data->cachePositions[0] != marker; };
    // The steps run in order, each on the state left by the one before. Going back to 100 after 90
    // therefore rebuilds: only the latest size is remembered, not each size seen.
    const struct {
        const char* what;
        void (*change)(CNineSliceData*);
        float size;
        bool rebuilds;
    } steps[] = {
        {"the same draw", [](CNineSliceData*) {}, 100, false},
        {"enabled written", [](CNineSliceData* d) { d->enabled = true; }, 100, false},
        {"a border written", [](CNineSliceData* d) { d->left = 8, d->changed = true; }, 100, true},
        {"a mode written", [](CNineSliceData* d) { d->tilemode[1] = 2, d->changed = true; }, 100, true},
        {"another size", [](CNineSliceData*) {}, 90, true},
        {"the first size again", [](CNineSliceData*) {}, 100, true},
        {"a mirrored size", [](CNineSliceData*) {}, -100, true},
    };
    for (const auto& step : steps) {
        data->cachePositions[0] = marker;
        step.change(data);
        data->Draw(0, 0, step.size, 100, 0, 0xffffff, 1, 0, sprite, false);
        EXPECT_EQ(rebuilt(), step.rebuilds) << step.what;
    }
    // Drops the batches of the steps, so that the vertices taken below come from one draw.
    Vertices();
    data->cachePositions[0] = marker;
    // Same size as the last step but another position. The cache holds positions relative to the
    // draw's own, so it stays valid, and the marker comes out moved by 5.
    data->Draw(5, 7, -100, 100, 0, 0xffffff, 1, 0, sprite, false);
    const std::vector<VertexTextured> replayed = Vertices();
    ASSERT_EQ(int32_t(replayed.size()), data->cacheCount);
    EXPECT_FLOAT_EQ(replayed[0].x, marker + 5) << "replayed from the cache";
}

TEST_F(NineSliceDrawTest, TiledRegionsRepeatMirrorOrShowOneCopyCutAtTheirEdge) {
    // Only the top region is tiled; its cell runs from x 16 to 16 + 2.5 x 32 = 96.
    const struct {
        const char* what;
        int32_t mode;
        float width;
        std::vector<std::vector<float>> top;  // quads of the top cell: x0, x1, u0, u1
    } cases[] = {
        {"repeat: 3 columns, the last cut in half", NINESLICE_REPEAT, 112,
         {{16, 48, 16, 48}, {48, 80, 16, 48}, {80, 96, 16, 32}}},
        {"mirror: odd columns reversed", NINESLICE_MIRROR, 112, {{16, 48, 16, 48}, {48, 80, 48, 16}, {80, 96, 16, 32}}},
        {"once, in a smaller cell: the region's left part", NINESLICE_ONCE, 48, {{16, 32, 16, 32}}},
        {"an unknown mode draws once", 9, 48, {{16, 32, 16, 32}}},
        {"hidden", NINESLICE_HIDDEN, 112, {}},
    };
    // At width 48 the top cell is 16 wide and the region 32, so drawing once shows pixels 16 to 32
    // at their own size and drops the rest. In the mirrored case the second column runs from pixel
    // 48 back to 16, which makes its edge meet the same pixel in both neighbours.
    for (const auto& c : cases) {
        data->tilemode[1] = c.mode;
        // Set by hand because the mode goes straight into the field, without the accessor that
        // would mark it.
        data->changed = true;
        data->Draw(0, 0, c.width, 64, 0, 0xffffff, 1, 0, sprite, false);
        std::vector<std::vector<float>> top;
        for (const std::vector<float>& quad : CachedColumns(0, 16)) {
            if (quad[0] >= 16 && quad[1] <= c.width - 16) top.push_back(quad);  // not the corners
        }
        EXPECT_EQ(top, c.top) << c.what;
    }
    Vertices();
}

TEST_F(NineSliceDrawTest, AHiddenCentreLeavesAHole) {
    data->tilemode[4] = NINESLICE_HIDDEN;
    data->Draw(0, 0, 100, 100, 0, 0xffffff, 1, 0, sprite, false);
    const std::vector<VertexTextured> v = Vertices();
    EXPECT_EQ(v.size(), 8u * 6) << "the eight other regions";
    for (size_t t = 0; t < v.size(); t += 6) {
        float cx = 0, cy = 0;
        // Two opposite corners occur twice among the six vertices, but they balance about the
        // middle, so the plain average is still the centre of the quad.
        for (size_t i = t; i < t + 6; ++i) cx += v[i].x / 6, cy += v[i].y / 6;
        EXPECT_FALSE(cx > 16 && cx < 84 && cy > 16 && cy < 84) << "no quad inside the centre";
    }
}

TEST_F(NineSliceDrawTest, DegenerateSizesDrawNothingOrFiniteVertices) {
    // 40 + 40 exceeds the frame's 64, which leaves the centre a width of -16 to divide by or scale
    // from.
    data->left = data->right = 40;  // no centre left in the frame
    data->Draw(0, 0, 200, 64, 0, 0xffffff, 1, 0, sprite, false);
    for (const VertexTextured& v : Vertices()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.u));
    data->Draw(0, 0, INFINITY, 64, 0, 0xffffff, 1, 0, sprite, false);
    data->Draw(0, 0, NAN, 64, 0, 0xffffff, 1, 0, sprite, false);
    EXPECT_TRUE(Vertices().empty()) << "a size that is no number draws nothing";
    data->left = data->right = 16;
    data->tilemode[4] = NINESLICE_REPEAT;
    // Tiles of 32 over this width would take about 31 million columns, before counting rows, so
    // the draw has to end at a limit.
    data->Draw(0, 0, 1e9f, 1e9f, 0, 0xffffff, 1, 0, sprite, false);
    EXPECT_GT(data->cacheCount, 0);
    EXPECT_LE(data->cacheCount, 1 << 20) << "the cache stops growing";
    size_t drawn = 0;
    for (const CapturedBatch& b : capture.Take()) drawn += size_t(b.count);
    // Whatever fitted into the cache is still drawn, in however many batches it takes.
    EXPECT_EQ(drawn, size_t(data->cacheCount));
}

TEST_F(NineSliceDrawTest, ATrimmedFrameIsCutToItsImage) {
    SetEntry(8, 8, 48, 48);  // 8 transparent pixels trimmed from every side
    data->Draw(0, 0, 64, 64, 0, 0xffffff, 1, 0, sprite, false);
    const std::set<std::pair<float, float>> pairs = AxisPairs(Vertices(), true);
    // The image covers 8 to 56 of the frame, so the outer edges 0 and 64 move there while 16 and
    // 48 stay. The second number now counts from the image's corner on the page, 8 less than in
    // the frame: edge 16 shows page pixel 8.
    const std::set<std::pair<float, float>> expected = {{8, 0}, {16, 8}, {48, 40}, {56, 48}};
    EXPECT_EQ(pairs, expected) << "edges outside the image move to its border";
    // Sends the second draw through the tiled path, where the same limits are read from the cached
    // quads.
    data->tilemode[1] = NINESLICE_REPEAT;
    data->Draw(0, 0, 64, 64, 0, 0xffffff, 1, 0, sprite, false);
    for (const std::vector<float>& quad : CachedColumns()) {
        EXPECT_GE(quad[0], 8) << "no quad on the trimmed border";
        EXPECT_LE(quad[1], 56);
    }
    Vertices();
}

}  // namespace
