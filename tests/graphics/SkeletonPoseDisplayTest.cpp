#include "DisplayFixture.h"

#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/skeleton/Skeleton.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// One 32 x 16 page: a 16 x 16 checker of two greens for the arm's skin, an 8 x 8 red square and an
// 8 x 8 blue one.
constexpr const char* kAtlas =
    "page: arm.png\nsize: 32,16\n"
    "region: skin\nxy: 0,0\nsize: 16,16\n"
    "region: red\nxy: 16,0\nsize: 8,8\n"
    "region: blue\nxy: 24,0\nsize: 8,8\n";

// A two-bone arm (upper and lower, 10 long each) that IK bends toward a goal up and to the right,
// wearing a strip mesh weighted to both bones (the middle vertices half to each, so the elbow
// bends smoothly); below it a red and a blue square that overlap. "rest" leaves the setup; "swap"
// keys the arm's bend the other way and the blue square's slot under the red one.
constexpr const char* kSkeleton = R"({
 "bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 10},
           {"name": "lower", "parent": "upper", "x": 10, "length": 10}, {"name": "goal", "parent": "root", "x": 10, "y": 10}],
 "slots": [{"name": "arm", "bone": "root", "attachment": "skin"}, {"name": "a", "bone": "root", "attachment": "red"},
           {"name": "b", "bone": "root", "attachment": "blue"}],
 "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "goal"}],
 "skins": [{"name": "default", "attachments": {
  "arm": {"skin": {"type": "mesh", "uvs": [0, 1, 0, 0, 0.5, 1, 0.5, 0, 1, 1, 1, 0],
    "vertices": [1, 1, 0, -3, 1,  1, 1, 0, 3, 1,
                 2, 1, 10, -3, 0.5, 2, 0, -3, 0.5,  2, 1, 10, 3, 0.5, 2, 0, 3, 0.5,
                 1, 2, 10, -3, 1,  1, 2, 10, 3, 1],
    "triangles": [0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5]}},
  "a": {"red": {"x": -2, "y": -10, "width": 8, "height": 8}},
  "b": {"blue": {"x": 2, "y": -10, "width": 8, "height": 8}}
 }}],
 "animations": [{"name": "rest"},
  {"name": "swap", "ik": {"reach": [{"time": 0, "bendPositive": false}]},
   "drawOrder": [{"time": 0, "offsets": [{"slot": "b", "offset": -1}]}]}]
})";

std::vector<uint32_t> PagePixels() {
    std::vector<uint32_t> pixels(32 * 16, 0);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            uint32_t& p = pixels[size_t(y * 32 + x)];
            if (x < 16)
                p = ((x / 4 + y / 4) & 1) ? 0xff00e000u : 0xff006000u;
            else if (y < 8)
                p = x < 24 ? 0xff0000ffu : 0xffff0000u;
        }
    }
    return pixels;
}

class SkeletonPoseDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        const std::vector<uint32_t> pixels = PagePixels();
        const int32_t texture = GR_Texture_Create_From_Pixels(
            32, 16, reinterpret_cast<const uint8_t*>(pixels.data()), int32_t(pixels.size() * 4), SURFACE_RGBA8);
        const TexturePageEntry entry{0, 0, 32, 16, 0, 0, 32, 16, 32, 16, int16_t(texture)};
        std::memcpy(record_, &entry, sizeof entry);
        SkeletonPageTable& table = Skeleton_PageTable;
        table.count = 1;
        table.next = 0;
        table.width = {32};
        table.height = {16};
        table.entry = {record_};
        skeleton_ = std::make_unique<CSkeletonSprite>();
        skeleton_->BuildFromTexts(kAtlas, std::strlen(kAtlas), kSkeleton, std::strlen(kSkeleton), "", nullptr);
        table.count = 0;
        ASSERT_TRUE(skeleton_->IsLoaded()) << (skeleton_->json ? skeleton_->json->Error() : "no atlas");
        GR_Draw_Set_Alpha(1);
    }
    void TearDown() override {
        skeleton_.reset();
        DisplayTest::TearDown();
    }

    void Draw(const char* animation, float x, float y) {
        CSkeletonInstance instance(skeleton_.get());
        instance.SetAnimation(animation, true, nullptr);
        instance.Update(0, x, y, 1, 1, 0, nullptr, nullptr);
        skeleton_->DrawSkeleton(*instance.skeleton, 0xffffff, 1, 0, x, y);
    }

    std::unique_ptr<CSkeletonSprite> skeleton_;
    uint8_t record_[TEXTURE_PAGE_ENTRY_BYTES] = {};
};

// Left at rest: the arm goes up, bends at the elbow and reaches right, the blue square over the
// red. Right swapped: the arm goes right first and bends up, the red square over the blue.
TEST_F(SkeletonPoseDisplayTest, AnIkArmOfWeightedSkinAndADrawOrderSwap) {
    skeleton::Bone::SetYDown(true);
    Frame([&] {
        GR_Draw_Clear(0xff303030u);
        Draw("rest", 12, 26);
        Draw("swap", 42, 26);
    });
    EXPECT_TRUE(testimage::MatchesGolden(BackBuffer(), "skeleton_ik_mesh_draw_order", {2, 6}));
}

}  // namespace
