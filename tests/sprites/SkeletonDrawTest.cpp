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
#include "sprites/SpriteDraw.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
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
        ASSERT_TRUE(Load({SkeletonSpriteDef("spr_dancer")}, true, {entry}));
        sprite_ = Sprite_Get(0);
        ASSERT_TRUE(sprite_->skeleton && sprite_->skeleton->IsLoaded());
    }
    void TearDown() override {
        g_DrawState.skeletonBlendModes = false;
        SpriteWorld::TearDown();
        GR_Texture_Free_All();
    }

    // The triangle vertices drawn since the last call, in order, whatever runs they came in.
    std::vector<VertexTextured> Triangles() {
        std::vector<VertexTextured> vertices;
        for (const CapturedBatch& batch : capture_.Take()) {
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
    float left = upright[0].x, right = left, top = upright[0].y, bottom = top;
    for (size_t i = 1; i < 6; ++i) {
        left = std::min(left, upright[i].x), right = std::max(right, upright[i].x);
        top = std::min(top, upright[i].y), bottom = std::max(bottom, upright[i].y);
    }
    EXPECT_NEAR(left, 92, 1e-3) << "the torso, 16 by 24, centred on the position";
    EXPECT_NEAR(right, 108, 1e-3);
    EXPECT_NEAR(top, 38, 1e-3);
    EXPECT_NEAR(bottom, 62, 1e-3);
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
    skeleton.skeleton->FindSlot("body")->colour.a = 0.5f;
    sprite_->skeleton->DrawSkeleton(*skeleton.skeleton, 0xffffff, 1, 0, 0, 0);
    const std::vector<VertexTextured> white = Triangles();
    ASSERT_EQ(white.size(), 18u);
    EXPECT_EQ(white[0].colour, 0x7fffffffu) << "alpha 0.5 under white truncates to 127";
    EXPECT_EQ(white[6].colour, 0xff0080ffu) << "grip's slot colour ff8000ff";
    sprite_->skeleton->DrawSkeleton(*skeleton.skeleton, 0x0000ff, 0.5f, 0, 0, 0);
    const std::vector<VertexTextured> red = Triangles();
    ASSERT_EQ(red.size(), 18u);
    EXPECT_EQ(red[6].colour, 0x7f0000ffu) << "the draw colour keeps red only";
}

TEST_F(SkeletonDrawTest, SlotBlendModesAreUsedOnlyWhileSwitchedOnAndThenRestored) {
    g_RenderStates.SetRenderState(6, 3);
    g_RenderStates.SetRenderState(7, 3);
    sprite_->skeleton->data->slots[0].blendMode = skeleton::BlendMode::Additive;
    sprite_->skeleton->DrawFrame(nullptr, nullptr, 0, 0, 0, 1, 1, 0, 0xffffff, 1, nullptr);
    EXPECT_EQ(g_RenderStates.GetRenderState(6), 3u);
    g_DrawState.skeletonBlendModes = true;
    sprite_->skeleton->DrawFrame(nullptr, nullptr, 0, 0, 0, 1, 1, 0, 0xffffff, 1, nullptr);
    EXPECT_EQ(g_RenderStates.GetRenderState(6), 3u) << "restored after the draw";
    EXPECT_EQ(g_RenderStates.GetRenderState(7), 3u);
    sprite_->skeleton->data->slots[0].blendMode = skeleton::BlendMode::Normal;
}

TEST_F(SkeletonDrawTest, ASpriteDrawWithoutAnInstanceDrawsTheFirstAnimation) {
    Skeleton_CurrentInstance = nullptr;
    sprite_->Draw(45, 10, 10, 1, 1, 0, 0xffffff, 1);
    EXPECT_EQ(Triangles().size(), 18u);
}

TEST_F(SkeletonDrawTest, CollisionOutlinesDrawTheBoxAndEachPolygonEdge) {
    CSkeletonInstance skeleton(sprite_->skeleton.get());
    ASSERT_TRUE(skeleton.Update(0, 0, 0, 1, 1, 0, nullptr, sprite_));
    skeleton.UpdateBounds();
    ASSERT_EQ(skeleton.bounds->polygons.size(), 1u);
    CSkeletonSprite::DrawBounds(*skeleton.bounds);
    int32_t vertices = 0;
    for (const CapturedBatch& batch : capture_.Take()) {
        if (batch.kind == PRIMITIVE_LINE_LIST) vertices += batch.count;
    }
    EXPECT_EQ(vertices, 2 * (4 + 4)) << "four box sides and the hit box's four edges";
}

TEST_F(SkeletonDrawTest, TheEndOfAnAnimationInSecondsDrawsItsFirstPose) {
    const auto at = [this](float seconds) {
        sprite_->skeleton->DrawTime("wave", nullptr, seconds, 0, 0, 1, 1, 0, 0xffffff, 1);
        std::vector<float> hand;
        for (const VertexTextured& vertex : Triangles()) hand.push_back(vertex.x), hand.push_back(vertex.y);
        return hand;
    };
    const std::vector<float> start = at(0);
    ASSERT_EQ(start.size(), 36u);
    EXPECT_EQ(at(2), start) << "two seconds of \"wave\" is frame 60, which wraps to 0";
    EXPECT_NE(at(1), start) << "half way the hand has turned";
}

TEST_F(SkeletonDrawTest, DrawnCollisionsOutlineThePosedBounds) {
    sprite_->skeleton->DrawCollision(nullptr, 0, 0, 0, 1, 1, 0, sprite_);
    int32_t lines = 0;
    for (const CapturedBatch& batch : capture_.Take()) {
        if (batch.kind == PRIMITIVE_LINE_LIST) lines += batch.count / 2;
    }
    EXPECT_EQ(lines, 8);
}

// At frame 0 of "walk", posed at (100, 100), the hit box spans x 110 to 130 and y 95 to 105.
TEST_F(SkeletonDrawTest, CollisionsMeetTheBoundingPolygonsEdges) {
    CSkeletonInstance skeleton(sprite_->skeleton.get());
    const SkeletonPose pose{0, 100, 100, 1, 1, 0};
    float box[4] = {};
    skeleton.Update(0, 0, 0, 1, 1, 0, nullptr, sprite_);
    ASSERT_TRUE(skeleton.GetBoundingBox(box, pose));
    EXPECT_NEAR(box[0], 110, 1e-3);
    EXPECT_NEAR(box[2], 130, 1e-3);
    EXPECT_NEAR(box[1], 95, 1e-3);
    EXPECT_NEAR(box[3], 105, 1e-3);
    EXPECT_TRUE(skeleton.CollidePoint(pose, 120, 100));
    EXPECT_FALSE(skeleton.CollidePoint(pose, 105, 100));
    EXPECT_TRUE(skeleton.CollideLine(pose, 100, 100, 140, 100));
    EXPECT_FALSE(skeleton.CollideLine(pose, 100, 90, 140, 90));
    EXPECT_FALSE(skeleton.CollideRectangle(pose, 112, 97, 118, 103)) << "inside, crossing no edge";
    EXPECT_TRUE(skeleton.CollideRectangle(pose, 100, 90, 115, 110));
    CSkeletonInstance other(sprite_->skeleton.get());
    EXPECT_TRUE(skeleton.CollideSkeleton(pose, &other, {0, 115, 100, 1, 1, 0}));
    EXPECT_FALSE(skeleton.CollideSkeleton(pose, &other, {0, 300, 300, 1, 1, 0}));
    EXPECT_TRUE(skeleton.CollidePoint({0, 100, 100, 1, 1, 90}, 100, 80)) << "turned a quarter: x 95 to 105, y 70 to 90";
}

// Draw order: body, grip, cape, hit. The hit box (x 10 to 30) overlaps the grip's fist (about x 26
// to 34) and the cape's cloth (x 10 to 20).
TEST_F(SkeletonDrawTest, SlotsUnderAPointAreListedTopmostFirst) {
    CDS_List list;
    const auto names = [&](float px, float py) {
        sprite_->skeleton->FindSlotsAtPoint(nullptr, nullptr, nullptr, 0, 0, 0, 1, 1, 0, px, py, &list);
        std::vector<std::string> found;
        for (int32_t i = 0; i < list.Size(); ++i) found.push_back(Value_GetArgString(list.items, i));
        return found;
    };
    EXPECT_EQ(names(28, 0), (std::vector<std::string>{"hit", "grip"}));
    EXPECT_EQ(names(0, 0), (std::vector<std::string>{"body"}));
    EXPECT_EQ(names(200, 0), (std::vector<std::string>{})) << "the list is cleared first";
}

TEST(SkeletonVertexBufferTest, GrowsInPowersOfTwoAligned) {
    float* small = Skeleton_EnsureVertexBuffer(5);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 128, 0u);
    EXPECT_EQ(Skeleton_EnsureVertexBuffer(3), small) << "never shrunk";
    float* large = Skeleton_EnsureVertexBuffer(1000);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 128, 0u);
    large[1023] = 1;  // room for the next power of two
    EXPECT_EQ(Skeleton_EnsureVertexBuffer(1024), large);
}

// A posed source with a custom attachment in one slot and another slot emptied.
std::unique_ptr<CSkeletonInstance> DressedSource(const CSkeletonSprite& sprite, int32_t texture) {
    auto source = std::make_unique<CSkeletonInstance>(&sprite);
    const SkeletonCustomRegion region{"patch", "spr_patch", texture, 4, 4, 0.25f, 0.25f, 0.5f, 0.5f};
    EXPECT_TRUE(source->AddCustomAttachment(region, SkeletonPlacement{}, false));
    source->SetAnimation("walk", true, nullptr);
    source->SetSkin("armour");
    source->SetAttachment("grip", "patch");
    source->SetAttachment("cape", nullptr);
    source->Update(10, 0, 30, 1, 1, 0, nullptr, nullptr);
    return source;
}

TEST_F(SkeletonDrawTest, ACopyTakesThePoseSkinAndCustomAttachments) {
    skeleton::Bone::SetYDown(true);
    const std::unique_ptr<CSkeletonInstance> source = DressedSource(*sprite_->skeleton, texture_);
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
    sprite_->skeleton->DrawInstance(*source, "walk", nullptr, 0, 100, 50, 1, 1, 0, 0xffffff, 1);
    const std::vector<VertexTextured> vertices = Triangles();
    ASSERT_EQ(vertices.size(), 12u) << "the torso and the patch; the cape is empty as in the source";
    float smallestU = 1;
    for (size_t i = 6; i < 12; ++i) smallestU = std::min(smallestU, vertices[i].u);
    EXPECT_FLOAT_EQ(smallestU, 0.25f) << "the patch's own region";
}

}  // namespace
