#include "SkeletonFixtures.h"

#include "sprites/skeleton/AnimationState.h"
#include "sprites/skeleton/Atlas.h"
#include "sprites/skeleton/Skeleton.h"
#include "sprites/skeleton/SkeletonBounds.h"
#include "sprites/skeleton/SkeletonJson.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace skeleton;

std::unique_ptr<Atlas> ParseAtlas(const std::string& text) {
    return Atlas::Create(text.data(), text.size(), "art/", nullptr, nullptr);
}

// The runtime on its own: the fixture's atlas and data, read without any engine state.
class SkeletonRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bone::SetYDown(false);
        atlas = ParseAtlas(kSkeletonAtlas);
        ASSERT_NE(atlas, nullptr);
        SkeletonJson json(atlas.get());
        data = json.ReadSkeletonData(kSkeletonJson, std::strlen(kSkeletonJson));
        ASSERT_NE(data, nullptr) << json.Error();
    }
    void TearDown() override { Bone::SetYDown(false); }

    // A one-bone skeleton whose bone turns by the keys of `rotate` over `keys` seconds.
    static std::string RotatingSkeleton(const std::string& rotate) {
        return R"({"bones": [{"name": "root"}], "animations": [{"name": "spin", "bones": {"root": {"rotate": )" +
               rotate + "}}}]}";
    }

    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

TEST_F(SkeletonRuntimeTest, TheAtlasListsPagesAndRegionsWithTheirPlaces) {
    ASSERT_EQ(atlas->Pages().size(), 2u);
    EXPECT_EQ(atlas->Pages()[0]->imagePath, "art/skel.png");
    EXPECT_EQ(atlas->Pages()[1]->imagePath, "art/skel2.png");
    EXPECT_EQ(atlas->Pages()[0]->width, 64);
    ASSERT_EQ(atlas->Regions().size(), 4u);
    const AtlasRegion* cloth = atlas->FindRegion("cloth");
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->page, atlas->Pages()[1].get()) << "a region belongs to the page above it";
    EXPECT_EQ(cloth->y, 32) << "spaces around keys and numbers are allowed";
    EXPECT_FLOAT_EQ(cloth->v, 0.5f);
    EXPECT_FLOAT_EQ(cloth->u2, 0.5f);
    EXPECT_EQ(cloth->originalWidth, 32) << "the packed size when there is no orig";
}

TEST_F(SkeletonRuntimeTest, ADamagedAtlasIsRefused) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"a region before any page", "region: a\nxy: 0,0\n"},
        {"a line without a key", "page: a.png\nsize 4,4\n"},
        {"a negative number", "page: a.png\nregion: r\nxy: -1,0\n"},
        {"a number beyond 65535", "page: a.png\nregion: r\nsize: 65536,1\n"},
        {"a pair without its comma", "page: a.png\nsize: 4\n"},
        {"an unknown key", "page: a.png\nregion: r\nscale: 2\n"},
        {"a rotate that is no flag", "page: a.png\nregion: r\nrotate: 90\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseAtlas(c.text), nullptr) << c.name;
    EXPECT_NE(ParseAtlas(""), nullptr) << "an empty atlas has no pages";
}

TEST_F(SkeletonRuntimeTest, EveryReferenceAndIndexOfTheDataIsChecked) {
    const std::string regions = "page: p.png\nsize: 8,8\nregion: r\nxy: 0,0\nsize: 8,8\n";
    const struct {
        const char* name;
        std::string json;
        const char* error;  // part of the reader's error
    } cases[] = {
        {"not JSON", "{\"bones\": [", "Invalid JSON"},
        {"text after the skeleton", "{} {}", "after the skeleton"},
        {"a parent listed after its child", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})",
         "parent bone not found: b"},
        {"a slot on no bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})",
         "slot bone not found: x"},
        {"a skin entry for no slot", R"({"skins": [{"name": "k", "attachments": {"s": {"r": {}}}}]})",
         "skin slot not found: s"},
        {"a region missing from the atlas",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": [{"name": "k", "attachments": {"s": {"q": {}}}}]})",
         "Region not found in atlas: q"},
        {"a triangle beyond the vertices",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": [{"name": "k", "attachments": {"s": {"r": {"type": "mesh", "vertices": [0, 0, 1, 0, 1, 1],
             "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 3]}}}}]})",
         "triangle index outside"},
        {"uvs that do not pair with the vertices",
         R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
             "skins": [{"name": "k", "attachments": {"s": {"r": {"type": "mesh", "vertices": [0, 0, 1, 0, 1, 1],
             "uvs": [0, 0], "triangles": [0, 1, 2]}}}}]})",
         "one uv pair per vertex"},
        {"a timeline on no bone", R"({"animations": [{"name": "n", "bones": {"x": {"rotate": []}}}]})",
         "animation target not found: x"},
        {"a timeline on no slot", R"({"animations": [{"name": "n", "slots": {"x": {"color": []}}}]})",
         "animation target not found: x"},
        {"an event that was never declared", R"({"animations": [{"name": "n", "events": [{"time": 0, "name": "e"}]}]})",
         "event not found: e"},
        {"key times that go back",
         R"({"bones": [{"name": "a"}], "animations": [{"name": "n", "bones": {"a": {"rotate": [{"time": 1}, {"time": 0}]}}}]})",
         "key times go back"},
        {"a number that is text", R"({"bones": [{"name": "a", "x": "1"}]})", "not a number"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Atlas> pages = ParseAtlas(regions);
        SkeletonJson json(pages.get());
        EXPECT_EQ(json.ReadSkeletonData(c.json.data(), c.json.size()), nullptr) << c.name;
        EXPECT_NE(json.Error().find(c.error), std::string::npos) << c.name << ": " << json.Error();
    }
}

TEST_F(SkeletonRuntimeTest, EveryCutOfTheTextsIsReadWithinItsBytes) {
    // Each cut is copied to a block of its own size, so that a read past its end is caught.
    const std::string json = kSkeletonJson, pages = kSkeletonAtlas;
    int read = 0;
    for (size_t length = 0; length <= json.size(); ++length) {
        const std::vector<char> cut(json.begin(), json.begin() + std::ptrdiff_t(length));
        SkeletonJson reader(atlas.get());
        read += reader.ReadSkeletonData(cut.data(), cut.size()) != nullptr;
    }
    EXPECT_EQ(read, 1) << "only the whole text";
    for (size_t length = 0; length <= pages.size(); ++length) {
        const std::vector<char> cut(pages.begin(), pages.begin() + std::ptrdiff_t(length));
        Atlas::Create(cut.data(), cut.size(), "", nullptr, nullptr);
    }
}

TEST_F(SkeletonRuntimeTest, ARotatedBoneChainFollowsTheYDownSwitch) {
    Skeleton pose(*data);
    pose.x = 100;
    pose.y = 50;
    pose.FindBone("arm")->rotation = 90;
    for (const bool yDown : {false, true}) {
        Bone::SetYDown(yDown);
        pose.UpdateWorldTransform();
        const Bone& hand = *pose.FindBone("hand");
        const float flip = yDown ? -1.0f : 1.0f;
        // The arm turned a quarter carries the hand 20 along its own x, which is the world's y.
        EXPECT_NEAR(hand.worldX, 110, 1e-4) << yDown;
        EXPECT_NEAR(hand.worldY, 50 + flip * 20, 1e-4) << yDown;
        EXPECT_NEAR(hand.WorldRotationX(), flip * 120, 1e-3) << yDown;
        EXPECT_NEAR(hand.WorldScaleX(), 1, 1e-5);
        float localX, localY;
        hand.WorldToLocal(hand.worldX + 3, hand.worldY, &localX, &localY);
        float backX, backY;
        hand.LocalToWorld(localX, localY, &backX, &backY);
        EXPECT_NEAR(backX, hand.worldX + 3, 1e-4);
        EXPECT_NEAR(backY, hand.worldY, 1e-4);
    }
}

TEST_F(SkeletonRuntimeTest, AMixHalfWayBlendsTheTwoPoses) {
    AnimationStateData mixes(*data);
    const Animation* walk = data->FindAnimation("walk");
    const Animation* wave = data->FindAnimation("wave");
    mixes.SetMix(walk, wave, 1);
    EXPECT_EQ(mixes.GetMix(wave, walk), 0) << "pairs never set take the default";
    AnimationState state(mixes);
    Skeleton pose(*data);
    state.SetAnimation(0, walk, false);
    state.Update(0.5f);
    state.Apply(pose);
    ASSERT_NEAR(pose.FindBone("arm")->rotation, 45, 1e-4);
    TrackEntry* entry = state.SetAnimation(0, wave, true);
    ASSERT_NE(entry->mixingFrom, nullptr);
    // Half a second on, half the mix: walk holds the arm at its end, 90; the hand, which walk
    // leaves at its setup 30, is halfway toward wave's 30 - 15.
    state.Update(0.5f);
    pose.SetBonesToSetupPose();
    state.Apply(pose);
    EXPECT_NEAR(pose.FindBone("arm")->rotation, 90, 1e-3) << "only walk keys the arm";
    EXPECT_NEAR(pose.FindBone("hand")->rotation, 22.5f, 1e-3);
    state.Update(0.6f);
    EXPECT_EQ(entry->mixingFrom, nullptr) << "the mix is over";
}

TEST_F(SkeletonRuntimeTest, AnEventFiresOncePerLoop) {
    AnimationStateData mixes(*data);
    AnimationState state(mixes);
    static int fired;
    fired = 0;
    state.listener = [](AnimationState*, int32_t kind, TrackEntry* entry, const Event* event) {
        EXPECT_EQ(kind, EVENT_KIND_EVENT);
        EXPECT_EQ(entry->trackIndex, 0);
        EXPECT_EQ(event->data->name, "step");
        EXPECT_EQ(event->intValue, 3) << "the event takes its data's values";
        ++fired;
    };
    Skeleton pose(*data);
    state.SetAnimation(0, data->FindAnimation("walk"), true);
    for (int frame = 0; frame < 12; ++frame) {
        state.Update(0.25f);
        state.Apply(pose);
    }
    EXPECT_EQ(fired, 3) << "three loops of one second";
    // One long step over two loops still fires once, and going back fires nothing.
    state.Update(2.0f);
    state.Apply(pose);
    EXPECT_EQ(fired, 4);
    state.GetCurrent(0)->trackTime -= 0.9f;
    state.Apply(pose);
    EXPECT_EQ(fired, 4);
}

TEST_F(SkeletonRuntimeTest, SteppedKeysHoldWhereLinearKeysMove) {
    const struct {
        const char* name;
        const char* curve;
        float expected;
    } cases[] = {{"linear", "", 25}, {"stepped", R"(, "curve": "stepped")", 0}};
    for (const auto& c : cases) {
        const std::string text =
            RotatingSkeleton(std::string(R"([{"time": 0, "angle": 0)") + c.curve + R"(}, {"time": 1, "angle": 100}])");
        SkeletonJson json(nullptr);
        std::unique_ptr<SkeletonData> spin = json.ReadSkeletonData(text.data(), text.size());
        ASSERT_NE(spin, nullptr) << json.Error();
        Skeleton pose(*spin);
        spin->animations[0]->Apply(pose, -1, 0.25f, false, nullptr, 1);
        EXPECT_NEAR(pose.bones[0].rotation, c.expected, 1e-4) << c.name;
        spin->animations[0]->Apply(pose, -1, 5, false, nullptr, 1);
        EXPECT_NEAR(pose.bones[0].rotation, 100, 1e-4) << c.name << ": after the last key";
    }
}

TEST_F(SkeletonRuntimeTest, SkinsAttachmentsAndBoundingBoxes) {
    Skeleton pose(*data);
    EXPECT_EQ(pose.FindSlot("grip")->attachment->path, "fist") << "the default skin serves without a skin";
    EXPECT_NEAR(pose.FindSlot("grip")->colour.g, 128 / 255.0f, 1e-6);
    ASSERT_TRUE(pose.SetSkinByName("armour"));
    EXPECT_FALSE(pose.SetSkinByName("none"));
    EXPECT_EQ(pose.skin->Name(), "armour");
    pose.SetSlotsToSetupPose();
    EXPECT_EQ(pose.FindSlot("grip")->attachment->path, "gauntlet") << "the skin's own before the default's";
    EXPECT_EQ(pose.FindSlot("body")->attachment->path, "torso");
    Skin mixed("mixed");
    mixed.AddSkin(*data->FindSkin("armour"));
    EXPECT_EQ(mixed.Entries().size(), 2u) << "the gauntlet fist and Arm_b";

    pose.UpdateWorldTransform();
    SkeletonBounds bounds;
    bounds.Update(pose, true);
    ASSERT_EQ(bounds.polygons.size(), 2u);
    EXPECT_FLOAT_EQ(bounds.minX, -20) << "guard shows the default skin's arm_a, the name its setup asks for";
    EXPECT_FLOAT_EQ(bounds.maxX, 30);
    EXPECT_FLOAT_EQ(bounds.minY, -20);
    EXPECT_FLOAT_EQ(bounds.maxY, 20);
}

}  // namespace
