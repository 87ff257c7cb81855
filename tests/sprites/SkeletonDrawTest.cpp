/*
 * Draws a fixture skeleton with the batch captured and compares the vertices with geometry worked
 * out by hand or with a second draw. The sprite's skeleton holds the shared data and can pose
 * itself for one draw, through DrawFrame or DrawTime; a CSkeletonInstance keeps a pose and
 * attachments of its own, which are set up first and then handed to DrawSkeleton or DrawInstance.
 * Collision queries take the wanted pose with each call and answer from the bounding polygons.
 * Triangles empties the capture, so it is called after each draw that is to be looked at alone.
 */
#include "SkeletonFixtures.h"
#include "SpriteWorld.h"

#include "data/structures/CDSList.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSprite.h"
#include "runtime/instances/Instance.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteDrawBuiltins.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The fixture skeleton drawing from one real texture, with the batch captured. Its slots draw
// body (a quad), grip (a quad) and cape (a mesh of two triangles): 18 vertices, one batch.
class SkeletonDrawTest : public SpriteWorld {
protected:
    void SetUp() override {
        texture_ = GR_Texture_Create_Empty(64, 64, false, false, SURFACE_RGBA8);
        datafile::PageEntryDef entry;
        entry.width = entry.height = entry.cropWidth = entry.cropHeight = 64;
        entry.texturePage = int16_t(texture_);
        // The order of the definitions numbers the sprites: the dancer is 0 and the dot 1, and
        // tests below pass these numbers.
        ASSERT_TRUE(Load({SkeletonSpriteDef("spr_dancer"), MaskedSprite("spr_dot", {"....", "....", "....", "...#"})},
                         true, {entry}));
        sprite_ = Sprite_Get(0);
        // Tests use the skeleton without checking it, so a failed load has to stop here.
        ASSERT_TRUE(sprite_->skeleton && sprite_->skeleton->IsLoaded());
    }
    void TearDown() override {
        // A global that one test switches on, cleared here for whichever test comes next.
        g_DrawState.skeletonBlendModes = false;
        SpriteWorld::TearDown();
        GR_Texture_Free_All();
    }

    // The triangle vertices drawn since the last call, in order, whatever runs they came in.
    std::vector<VertexTextured> Triangles() {
        std::vector<VertexTextured> vertices;
        for (const CapturedBatch& batch : capture_.Take()) {
            // The vertices are read as textured ones below, so a batch of another kind or format,
            // such as collision outlines, must be reported.
            EXPECT_EQ(batch.kind, PRIMITIVE_TRIANGLE_LIST);
            EXPECT_EQ(batch.format, VERTEX_FORMAT_TEXTURED);
            for (int32_t i = 0; i < batch.count; ++i) vertices.push_back(batch.At<VertexTextured>(i));
        }
        capture_.Clear();
        return vertices;
    }

    int32_t texture_ = -1;
    CSprite* sprite_ = nullptr;
    BatchCapture capture_;
};

TEST_F(SkeletonDrawTest, AQuarterTurnMovesEachVertexAboutThePosition) {
    sprite_->skeleton->DrawFrame("walk", nullptr, 0, 100, 50, 1, 1, 0, 0xffffff, 1, nullptr);
    const std::vector<VertexTextured> upright = Triangles();
    sprite_->skeleton->DrawFrame("walk", nullptr, 0, 100, 50, 1, 1, 90, 0xffffff, 1, nullptr);
    const std::vector<VertexTextured> turned = Triangles();
    ASSERT_EQ(upright.size(), 18u) << "two quads and a two-triangle mesh";
    ASSERT_EQ(turned.size(), upright.size());
    // The first six vertices are the torso's quad, as body is the first slot drawn. Its extent is
    // taken from all six, so the order of the corners does not matter.
    float left = upright[0].x, right = left, top = upright[0].y, bottom = top;
    for (size_t i = 1; i < 6; ++i) {
        left = std::min(left, upright[i].x), right = std::max(right, upright[i].x);
        top = std::min(top, upright[i].y), bottom = std::max(bottom, upright[i].y);
    }
    EXPECT_NEAR(left, 92, 1e-3) << "the torso, 16 by 24, centred on the position";
    EXPECT_NEAR(right, 108, 1e-3);
    EXPECT_NEAR(top, 38, 1e-3);
    EXPECT_NEAR(bottom, 62, 1e-3);
    // For example the torso's corner (92, 38) is (-8, -12) from the position and lands at (100 -
    // 12, 50 + 8) = (88, 58).
    for (size_t i = 0; i < upright.size(); ++i) {
        const auto a = upright[i];
        const auto b = turned[i];
        // (x + dx, y + dy) lands at (x + dy, y - dx).
        EXPECT_NEAR(b.x, 100 + (a.y - 50), 1e-3) << i;
        EXPECT_NEAR(b.y, 50 - (a.x - 100), 1e-3) << i;
        EXPECT_EQ(a.u, b.u) << i;
        EXPECT_EQ(a.colour, b.colour) << i;
    }
}

TEST_F(SkeletonDrawTest, VertexColoursMultiplySlotDrawColourAndAlpha) {
    CSkeletonInstance skeleton(sprite_->skeleton.get());
    ASSERT_TRUE(skeleton.Update(0, 0, 0, 1, 1, 0, nullptr, sprite_));
    // Changed after Update and shown by DrawSkeleton, which takes the slots as they stand.
    skeleton.skeleton->FindSlot("body")->colour.a = 0.5f;
    sprite_->skeleton->DrawSkeleton(*skeleton.skeleton, 0xffffff, 1, 0, 0, 0);
    const std::vector<VertexTextured> white = Triangles();
    ASSERT_EQ(white.size(), 18u);
    EXPECT_EQ(white[0].colour, 0x7fffffffu) << "alpha 0.5 under white truncates to 127";
    // The packed value reads alpha, blue, green, red from its top byte down, so a slot colour of
    // red ff, green 80, blue 00 appears as ff0080ff.
    EXPECT_EQ(white[6].colour, 0xff0080ffu) << "grip's slot colour ff8000ff";
    sprite_->skeleton->DrawSkeleton(*skeleton.skeleton, 0x0000ff, 0.5f, 0, 0, 0);
    const std::vector<VertexTextured> red = Triangles();
    ASSERT_EQ(red.size(), 18u);
    // 0x0000ff is pure red in this packing. Red stays ff, green 80 * 0 and blue become 0, and
    // alpha 0.5 * 255 = 127.5 is cut to 7f.
    EXPECT_EQ(red[6].colour, 0x7f0000ffu) << "the draw colour keeps red only";
}

TEST_F(SkeletonDrawTest, SlotBlendModesAreUsedOnlyWhileSwitchedOnAndThenRestored) {
    // Both states get a known value first, so that a draw which leaves its own behind is noticed.
    g_RenderStates.SetRenderState(6, 3);
    g_RenderStates.SetRenderState(7, 3);
    sprite_->skeleton->data->slots[0].blendMode = skeleton::BlendMode::Additive;
    sprite_->skeleton->DrawFrame(nullptr, nullptr, 0, 0, 0, 1, 1, 0, 0xffffff, 1, nullptr);
    EXPECT_EQ(g_RenderStates.GetRenderState(6), 3u);
    g_DrawState.skeletonBlendModes = true;
    sprite_->skeleton->DrawFrame(nullptr, nullptr, 0, 0, 0, 1, 1, 0, 0xffffff, 1, nullptr);
    EXPECT_EQ(g_RenderStates.GetRenderState(6), 3u) << "restored after the draw";
    EXPECT_EQ(g_RenderStates.GetRenderState(7), 3u);
    // The mode was written into the data the sprite's skeleton draws from, not into one draw, so
    // it is set back.
    sprite_->skeleton->data->slots[0].blendMode = skeleton::BlendMode::Normal;
}

TEST_F(SkeletonDrawTest, ASpriteDrawWithoutAnInstanceDrawsTheFirstAnimation) {
    // With no current instance there is no pose to borrow, which forces the fallback to the
    // sprite's own first animation.
    Skeleton_CurrentInstance = nullptr;
    sprite_->Draw(45, 10, 10, 1, 1, 0, 0xffffff, 1);
    EXPECT_EQ(Triangles().size(), 18u);
}

// An instance showing the dot asks draw_sprite_ext for the skeleton sprite: the skeleton is not its
// own, so the sprite's first animation is posed at the frame given.
TEST_F(SkeletonDrawTest, AnotherSpritesInstanceDrawsThePoseOfTheFrameGiven) {
    // Shows sprite 1, the dot, while the call below asks for sprite 0. That mismatch is what the
    // test is about.
    CInstance* self = new CInstance(0, 0, 100001, 0, false);
    self->spriteIndex = 1;
    const auto drawExt = [&](double frame) {
        std::vector<RValue> args(9);
        // Sprite, frame, position, scales, angle, colour and alpha: the same values as in the
        // DrawFrame call that gives the expected vertices.
        const double values[9] = {0, frame, 100, 50, 1, 1, 0, 0xffffff, 1};
        for (size_t i = 0; i < args.size(); ++i) Value_SetReal(&args[i], values[i]);
        // Looked up by name in the builtin table, so that the draw starts where a script's call
        // would.
        for (const BuiltinFunctionRecord& record : SpriteDraw_Builtins) {
            RValue result{};
            if (std::strcmp(record.name, "draw_sprite_ext") == 0) record.function(result, self, self, 9, args.data());
        }
        return Triangles();
    };
    const std::vector<VertexTextured> drawn = drawExt(15);
    self->PreFree();
    self->Free(false);
    sprite_->skeleton->DrawFrame("walk", nullptr, 15, 100, 50, 1, 1, 0, 0xffffff, 1, nullptr);
    const std::vector<VertexTextured> expected = Triangles();
    sprite_->skeleton->DrawFrame("walk", nullptr, 0, 100, 50, 1, 1, 0, 0xffffff, 1, nullptr);
    const std::vector<VertexTextured> first = Triangles();
    ASSERT_EQ(drawn.size(), expected.size());
    ASSERT_FALSE(drawn.empty());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].x, expected[i].x) << i;
        EXPECT_EQ(drawn[i].y, expected[i].y) << i;
    }
    // Guards the comparison above: if frames 0 and 15 looked alike, a draw that ignored the frame
    // would pass it too.
    EXPECT_NE(drawn.back().x, first.back().x) << "frame 15 turned the arm";
}

TEST_F(SkeletonDrawTest, CollisionOutlinesDrawTheBoxAndEachPolygonEdge) {
    CSkeletonInstance skeleton(sprite_->skeleton.get());
    ASSERT_TRUE(skeleton.Update(0, 0, 0, 1, 1, 0, nullptr, sprite_));
    // Works from the pose that Update has just set, so the order of the two calls matters.
    skeleton.UpdateBounds();
    ASSERT_EQ(skeleton.bounds->polygons.size(), 2u);
    CSkeletonSprite::DrawBounds(*skeleton.bounds);
    int32_t vertices = 0;
    for (const CapturedBatch& batch : capture_.Take()) {
        if (batch.kind == PRIMITIVE_LINE_LIST) vertices += batch.count;
    }
    // A line list spends two vertices on each edge, so the 12 edges take 24.
    EXPECT_EQ(vertices, 2 * (4 + 4 + 4)) << "four box sides and the four edges of each bounding box";
}

TEST_F(SkeletonDrawTest, TheEndOfAnAnimationInSecondsDrawsItsFirstPose) {
    const auto at = [this](float seconds) {
        sprite_->skeleton->DrawTime("wave", nullptr, seconds, 0, 0, 1, 1, 0, 0xffffff, 1);
        std::vector<float> hand;
        for (const VertexTextured& vertex : Triangles()) hand.push_back(vertex.x), hand.push_back(vertex.y);
        return hand;
    };
    const std::vector<float> start = at(0);
    // 18 vertices with an x and a y each.
    ASSERT_EQ(start.size(), 36u);
    // Exact equality is meant: two seconds at 30 frames each wrap to frame 0 itself, not to a
    // frame near it.
    EXPECT_EQ(at(2), start) << "two seconds of \"wave\" is frame 60, which wraps to 0";
    EXPECT_NE(at(1), start) << "half way the hand has turned";
}

TEST_F(SkeletonDrawTest, DrawnCollisionsOutlineThePosedBounds) {
    // Poses the skeleton on its own, with no Update or UpdateBounds before it, and must give the
    // same 12 edges as the explicit calls in the test above.
    sprite_->skeleton->DrawCollision(nullptr, 0, 0, 0, 1, 1, 0, sprite_);
    int32_t lines = 0;
    for (const CapturedBatch& batch : capture_.Take()) {
        if (batch.kind == PRIMITIVE_LINE_LIST) lines += batch.count / 2;
    }
    EXPECT_EQ(lines, 12);
}

// At frame 0 of "walk", posed at (100, 100), the hit box spans x 110 to 130 and y 95 to 105, the
// guard x 80 to 90 and y 80 to 120.
TEST_F(SkeletonDrawTest, CollisionsMeetTheBoundingPolygons) {
    CSkeletonInstance skeleton(sprite_->skeleton.get());
    const SkeletonPose pose{0, 100, 100, 1, 1, 0};
    EXPECT_TRUE(skeleton.PoseChanged(pose)) << "no box yet";
    float box[4] = {};
    // The box is the union of both polygons: the guard supplies the left edge 80 and the rows 80
    // to 120, the hit box the right edge 130.
    ASSERT_TRUE(skeleton.GetBoundingBox(box, pose)) << "a skeleton never posed gives its box";
    EXPECT_NEAR(box[0], 80, 1e-3);
    EXPECT_NEAR(box[1], 80, 1e-3);
    EXPECT_NEAR(box[2], 130, 1e-3);
    EXPECT_NEAR(box[3], 120, 1e-3);
    // GetBoundingBox remembered the pose it worked for, so asking about the same one finds nothing
    // new.
    EXPECT_FALSE(skeleton.PoseChanged(pose));
    EXPECT_TRUE(skeleton.PoseChanged({5, 100, 100, 1, 1, 0})) << "another frame";
    // Moves the skeleton without making a new box. The remembered box no longer fits the bones, so
    // even the pose it was made for counts as changed.
    skeleton.Update(5, 100, 100, 1, 1, 0, nullptr, sprite_);
    EXPECT_TRUE(skeleton.PoseChanged(pose)) << "posed since the box";

    // Rectangles and ellipses follow different rules: a rectangle meets a polygon only where it
    // crosses an edge, so one lying wholly inside misses, while an ellipse in the same place hits.
    // The turned case maps the hit box's offsets x 10 to 30 and y -5 to 5 by (dx, dy) to (dy,
    // -dx); the scaled one doubles them, 100 + 2 * 10 to 100 + 2 * 30.
    const struct {
        const char* name;
        std::function<bool()> test;
        bool meets;
    } cases[] = {
        {"a point in the hit box", [&] { return skeleton.CollidePoint(pose, 120, 100); }, true},
        {"a point between the polygons", [&] { return skeleton.CollidePoint(pose, 100, 100); }, false},
        {"a line across the hit box", [&] { return skeleton.CollideLine(pose, 100, 100, 140, 100); }, true},
        {"a line above it", [&] { return skeleton.CollideLine(pose, 100, 90, 140, 90); }, false},
        {"a rectangle inside, crossing no edge", [&] { return skeleton.CollideRectangle(pose, 112, 97, 118, 103); }, false},
        {"a rectangle across an edge", [&] { return skeleton.CollideRectangle(pose, 100, 90, 115, 110); }, true},
        {"an ellipse inside", [&] { return skeleton.CollideEllipse(pose, 112, 97, 118, 103); }, true},
        {"an ellipse between the polygons", [&] { return skeleton.CollideEllipse(pose, 92, 90, 108, 110); }, false},
        {"an ellipse whose corner alone reaches in", [&] { return skeleton.CollideEllipse(pose, 128, 103, 148, 123); },
         false},
        {"a turned skeleton: x 95 to 105, y 70 to 90",
         [&] { return skeleton.CollideEllipse({0, 100, 100, 1, 1, 90}, 98, 76, 102, 80); }, true},
        {"a scaled one: the hit box at x 120 to 160",
         [&] { return skeleton.CollidePoint({0, 100, 100, 2, 2, 0}, 150, 100); }, true},
    };
    // Each query brings its own pose, so the frame 5 left by the Update above does not disturb the
    // results. In the corner case the circle has centre (138, 113) and radius 10, while the hit
    // box's nearest corner (130, 105) is about 11.3 away: the rectangle around the circle
    // overlaps, the circle does not.
    for (const auto& c : cases) EXPECT_EQ(c.test(), c.meets) << c.name;
}

// The other skeleton and the one-pixel mask placed against the skeleton posed at (100, 100).
TEST_F(SkeletonDrawTest, SkeletonsMeetSkeletonsAndMasksThroughTheirPolygons) {
    CSkeletonInstance skeleton(sprite_->skeleton.get());
    CSkeletonInstance other(sprite_->skeleton.get());
    const SkeletonPose pose{0, 100, 100, 1, 1, 0};
    // The other's hit box spans x 125 to 145 in the same rows, against 110 to 130 here.
    EXPECT_TRUE(skeleton.CollideSkeleton(pose, &other, {0, 115, 100, 1, 1, 0})) << "the hit boxes overlap";
    // The other's guard covers x 128 to 138 and y 106 to 146. It shares columns with the hit box,
    // which ends at y 105, so a single unit of height separates them.
    EXPECT_FALSE(skeleton.CollideSkeleton(pose, &other, {0, 148, 126, 1, 1, 0}))
        << "the boxes overlap, the other's guard passes under the hit box";
    EXPECT_FALSE(skeleton.CollideSkeleton(pose, &other, {0, 300, 300, 1, 1, 0}));

    const CSprite* dot = Sprite_Get(1);  // 4 by 4, solid at (3, 3) only
    const auto mask = [&](float x, float y, float angle = 0) {
        // Reaches 4 to every side of the position, so it holds the mask both unturned and turned
        // half round, the two angles used here.
        const float box[4] = {x - 4, y - 4, x + 4, y + 4};
        return skeleton.CollideMask(pose, dot, 0, box, {0, x, y, 1, 1, angle});
    };
    EXPECT_TRUE(mask(118, 98)) << "the solid pixel at (121, 101)";
    EXPECT_FALSE(mask(127, 103)) << "the box reaches in, the solid pixel at (130, 106) does not";
    // Without the turn the solid pixel would be at (130, 108), below the hit box, so the hit
    // depends on the angle being applied.
    EXPECT_TRUE(mask(127, 105, 180)) << "turned half round, the solid pixel lies at (124, 102)";
    // With no sprite and no box the answer is a plain miss, and neither pointer is read.
    EXPECT_FALSE(skeleton.CollideMask(pose, nullptr, 0, nullptr, pose));
}

// Twice the signed area of a triangle, and where a point lies in it by weights of its corners.
float Cross(const VertexTextured& a, const VertexTextured& b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}
// Dividing by the triangle's own area cancels its sign, so either winding works. The third weight
// is 1 - w0 - w1, which the last comparison keeps from going negative. The margin of 1e-4 accepts
// points on an edge. A triangle without area gives infinite or undefined weights and so holds no
// point.
bool Holds(const VertexTextured* t, float px, float py) {
    const float area = Cross(t[0], t[1], t[2].x, t[2].y);
    const float w0 = Cross(t[1], t[2], px, py) / area, w1 = Cross(t[2], t[0], px, py) / area;
    return w0 >= -1e-4f && w1 >= -1e-4f && w0 + w1 <= 1 + 1e-4f;
}
// The texture coordinates the triangle gives the point.
std::pair<float, float> UvAt(const VertexTextured* t, float px, float py) {
    const float area = Cross(t[0], t[1], t[2].x, t[2].y);
    // Each weight belongs to the corner opposite the edge it is measured from: edge 1 to 2 gives
    // w0 for corner 0. At corner 0 itself w0 is 1 and the others are 0, so the corner's own u and
    // v come back.
    const float w0 = Cross(t[1], t[2], px, py) / area, w1 = Cross(t[2], t[0], px, py) / area, w2 = 1 - w0 - w1;
    return {t[0].u * w0 + t[1].u * w1 + t[2].u * w2, t[0].v * w0 + t[1].v * w1 + t[2].v * w2};
}

// The window (x 12 to 34 of the root, notched down to 2 from its far edge) clips grip and cape; the
// torso drawn before it stays whole.
TEST_F(SkeletonDrawTest, AClippingAttachmentCutsTheSlotsUpToItsEnd) {
    CSkeletonInstance skeleton(sprite_->skeleton.get());
    ASSERT_TRUE(skeleton.Update(0, 0, 0, 1, 1, 0, nullptr, sprite_));
    const auto draw = [&] {
        sprite_->skeleton->DrawSkeleton(*skeleton.skeleton, 0xffffff, 1, 0, 0, 0);
        return Triangles();
    };
    const std::vector<VertexTextured> plain = draw();
    ASSERT_EQ(plain.size(), 18u);
    // Put in after the plain draw and without another Update, so the clipping is the only
    // difference between the two draws.
    skeleton.SetAttachment("veil", "window");
    const std::vector<VertexTextured> clipped = draw();
    // The torso's six vertices and at least one piece of what the window lets through.
    ASSERT_GE(clipped.size(), 9u);
    ASSERT_EQ(clipped.size() % 3, 0u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(clipped[i].x, plain[i].x) << "torso " << i;

    std::vector<float> window;
    // Gives the window's corners as a flat list of x and y from the same pose as the draw, so
    // drawn vertices can be compared with them directly.
    skeleton::Skeleton::ComputeWorldVertices(*skeleton.skeleton->FindSlot("veil"),
                                             *skeleton.skeleton->FindSlot("veil")->attachment, &window);
    float plainArea = 0, clippedArea = 0;
    // Starts at 6 to leave out the torso, which is not clipped and would hide part of the loss.
    for (size_t t = 6; t < 18; t += 3) plainArea += std::fabs(Cross(plain[t], plain[t + 1], plain[t + 2].x, plain[t + 2].y));
    for (size_t t = 6; t < clipped.size(); t += 3) {
        const VertexTextured* triangle = &clipped[t];
        clippedArea += std::fabs(Cross(triangle[0], triangle[1], triangle[2].x, triangle[2].y));
        // The middle of the piece is tested because its corners may lie right on an edge of the
        // window or of the whole triangle, where rounding could decide.
        const float cx = (triangle[0].x + triangle[1].x + triangle[2].x) / 3;
        const float cy = (triangle[0].y + triangle[1].y + triangle[2].y) / 3;
        // The piece lies in the window (a fan from its first corner, which sees every other) and
        // keeps the texture where the whole triangle had it.
        bool inWindow = false;
        // j trails k by one, so a polygon of five corners would be tried as (0, 1, 2), (0, 2, 3)
        // and (0, 3, 4), stopping at the first triangle that holds the point.
        for (size_t k = 2, j = 1; k < window.size() / 2 && !inWindow; j = k++) {
            const VertexTextured fan[3] = {{0, 0, 0, window[0], window[1], 0},
                                           {0, 0, 0, window[j * 2], window[j * 2 + 1], 0},
                                           {0, 0, 0, window[k * 2], window[k * 2 + 1], 0}};
            inWindow = Holds(fan, cx, cy);
        }
        EXPECT_TRUE(inWindow) << "piece " << t;
        // Finds the unclipped triangle the piece was cut from, whose coordinates are then the
        // measure for the piece's corners.
        const VertexTextured* whole = nullptr;
        for (size_t p = 6; p < 18 && !whole; p += 3)
            if (Holds(&plain[p], cx, cy)) whole = &plain[p];
        ASSERT_NE(whole, nullptr) << "piece " << t << " lies in a drawn triangle";
        // A cut corner must carry the coordinates its place had in the whole triangle; keeping the
        // old corner's values would squeeze the picture into the piece.
        for (int k = 0; k < 3; ++k) {
            const auto [u, v] = UvAt(whole, triangle[k].x, triangle[k].y);
            EXPECT_NEAR(triangle[k].u, u, 1e-4) << t + size_t(k);
            EXPECT_NEAR(triangle[k].v, v, 1e-4) << t + size_t(k);
        }
    }
    EXPECT_GT(clippedArea, 0);
    // At least a tenth of the area must be gone, so a clip that lets nearly everything through
    // fails as surely as one that drops it all.
    EXPECT_LT(clippedArea, plainArea * 0.9f);

    skeleton.skeleton->FindSlot("veil")->attachment->endSlot = 2;  // grip
    const std::vector<VertexTextured> gripOnly = draw();
    // The attachment was changed in place, so the end slot is set back for the draws that follow.
    skeleton.skeleton->FindSlot("veil")->attachment->endSlot = 3;
    ASSERT_GE(gripOnly.size(), 12u);
    // Counted from the end, because the number of pieces the grip is cut into is not fixed, while
    // the cape's six vertices come last.
    for (size_t i = 1; i <= 6; ++i) EXPECT_EQ(gripOnly[gripOnly.size() - i].x, plain[18 - i].x) << "the cape after the end";
    skeleton::Attachment& clip = *skeleton.skeleton->FindSlot("veil")->attachment;
    const std::vector<float> shape = clip.vertices;
    // Coordinates are stored as x and y in turn, so four numbers are two points, too few to
    // enclose anything.
    clip.vertices.resize(4);
    EXPECT_EQ(draw().size(), 18u) << "a clipping polygon of two points clips nothing";
    clip.vertices = shape;
    skeleton.SetAttachment("veil", nullptr);
    // The earlier draws ended with the clip in force; none of it may reach a draw whose clipping
    // slot is empty.
    const std::vector<VertexTextured> again = draw();
    ASSERT_EQ(again.size(), 18u) << "clipping ends with the skeleton";
}

// Draw order: body, grip, cape, hit. The hit box (x 10 to 30) overlaps the grip's fist (about x 26
// to 34) and the cape's cloth (x 10 to 20).
TEST_F(SkeletonDrawTest, SlotsUnderAPointAreListedTopmostFirst) {
    CDS_List list;
    const auto names = [&](float px, float py) {
        // Each call fills the same list, so names left from the previous point would show in the
        // result.
        sprite_->skeleton->FindSlotsAtPoint(nullptr, nullptr, nullptr, 0, 0, 0, 1, 1, 0, px, py, &list);
        std::vector<std::string> found;
        for (int32_t i = 0; i < list.Size(); ++i) found.push_back(Value_GetArgString(list.items, i));
        return found;
    };
    // The hit box is listed although it draws nothing. It comes last in the draw order and so
    // first here; the cape's cloth ends at x 20 and is missed.
    EXPECT_EQ(names(28, 0), (std::vector<std::string>{"hit", "grip"}));
    EXPECT_EQ(names(0, 0), (std::vector<std::string>{"body"}));
    EXPECT_EQ(names(200, 0), (std::vector<std::string>{})) << "the list is cleared first";
}

TEST(SkeletonVertexBufferTest, GrowsInPowersOfTwoAligned) {
    float* small = Skeleton_EnsureVertexBuffer(5);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 128, 0u);
    // The buffer is kept between calls, so a smaller request gets the same address back.
    EXPECT_EQ(Skeleton_EnsureVertexBuffer(3), small) << "never shrunk";
    float* large = Skeleton_EnsureVertexBuffer(1000);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 128, 0u);
    // 1000 floats are rounded up to 1024, which makes 1023 the last valid index. A request for
    // exactly 1024 must then fit without another growth.
    large[1023] = 1;  // room for the next power of two
    EXPECT_EQ(Skeleton_EnsureVertexBuffer(1024), large);
}

// A posed source with a custom attachment in one slot and another slot emptied.
std::unique_ptr<CSkeletonInstance> DressedSource(const CSkeletonSprite& sprite, int32_t texture) {
    auto source = std::make_unique<CSkeletonInstance>(&sprite);
    const SkeletonCustomRegion region{"patch", "spr_patch", texture, 4, 4, 0.25f, 0.25f, 0.5f, 0.5f};
    // Added first, as SetAttachment below refers to the patch by this name.
    EXPECT_TRUE(source->AddCustomAttachment(region, SkeletonPlacement{}, false));
    source->SetAnimation("walk", true, nullptr);
    source->SetSkin("armour");
    source->SetAttachment("grip", "patch");
    source->SetAttachment("cape", nullptr);
    // Posed last, at frame 10 and y 30, so that a copy left in its starting pose would differ from
    // the source.
    source->Update(10, 0, 30, 1, 1, 0, nullptr, nullptr);
    return source;
}

TEST_F(SkeletonDrawTest, ACopyTakesThePoseSkinAndCustomAttachments) {
    // A static switch on the bones, set before the source is posed so that source and copy are
    // worked out the same way.
    skeleton::Bone::SetYDown(true);
    const std::unique_ptr<CSkeletonInstance> source = DressedSource(*sprite_->skeleton, texture_);
    // Made without a sprite, so whatever skeleton it has afterwards was set up by CopyFrom.
    CSkeletonInstance copy(nullptr);
    copy.CopyFrom(*source);
    ASSERT_TRUE(copy.skeleton);
    EXPECT_EQ(copy.GetAnimationName(0), "walk");
    EXPECT_EQ(copy.GetSkinName(), "armour");
    EXPECT_EQ(copy.GetSlotAttachment("grip"), "patch");
    EXPECT_EQ(copy.GetSlotAttachment("cape"), "cloth") << "a slot empty in the source keeps the copy's own";
    EXPECT_NE(copy.skeleton->FindSlot("grip")->attachment, source->skeleton->FindSlot("grip")->attachment)
        << "the copy holds its own custom attachment";
    ASSERT_EQ(copy.skeleton->bones.size(), source->skeleton->bones.size());
    // Besides the local rotation the world position and matrix terms are compared: the copy has to
    // be fully posed without an Update of its own. Bones are paired by index, hence the size check
    // before.
    for (size_t i = 0; i < copy.skeleton->bones.size(); ++i) {
        const skeleton::Bone& a = copy.skeleton->bones[i];
        const skeleton::Bone& b = source->skeleton->bones[i];
        EXPECT_FLOAT_EQ(a.rotation, b.rotation) << i;
        EXPECT_FLOAT_EQ(a.worldX, b.worldX) << i;
        EXPECT_FLOAT_EQ(a.worldY, b.worldY) << i;
        EXPECT_FLOAT_EQ(a.a, b.a) << i;
        EXPECT_FLOAT_EQ(a.c, b.c) << i;
    }
}

TEST_F(SkeletonDrawTest, AnInstanceDrawShowsTheSourcesSlots) {
    const std::unique_ptr<CSkeletonInstance> source = DressedSource(*sprite_->skeleton, texture_);
    // Frame 0 is asked for while the source stands at frame 10: the animation and frame come from
    // the call, the slots' attachments from the source.
    sprite_->skeleton->DrawInstance(*source, "walk", nullptr, 0, 100, 50, 1, 1, 0, 0xffffff, 1);
    const std::vector<VertexTextured> vertices = Triangles();
    ASSERT_EQ(vertices.size(), 12u) << "the torso and the patch; the cape is empty as in the source";
    float smallestU = 1;
    // Vertices 6 to 11 are the patch in the grip's place. Their smallest u is its left edge, 0.25
    // as given to its region.
    for (size_t i = 6; i < 12; ++i) smallestU = std::min(smallestU, vertices[i].u);
    EXPECT_FLOAT_EQ(smallestU, 0.25f) << "the patch's own region";
}

}  // namespace
