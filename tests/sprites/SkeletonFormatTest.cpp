// The skeleton runtime against small files written for each feature, their poses worked out by hand.

#include "sprites/skeleton/AnimationState.h"
#include "sprites/skeleton/Atlas.h"
#include "sprites/skeleton/Skeleton.h"
#include "sprites/skeleton/SkeletonJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace skeleton;

// One 8 x 8 region "m" for the meshes.
constexpr const char* kAtlas = "page: p.png\nsize: 8,8\nregion: m\nxy: 0,0\nsize: 8,8\n";

class SkeletonFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bone::SetYDown(false);
        atlas_ = Atlas::Create(kAtlas, std::strlen(kAtlas), "", nullptr, nullptr);
        ASSERT_NE(atlas_, nullptr);
    }
    void TearDown() override { Bone::SetYDown(false); }

    std::unique_ptr<SkeletonData> Load(const std::string& text) {
        SkeletonJson json(atlas_.get());
        std::unique_ptr<SkeletonData> data = json.ReadSkeletonData(text.data(), text.size(), "test.json");
        EXPECT_NE(data, nullptr) << json.Error();
        return data;
    }

    std::unique_ptr<Atlas> atlas_;
};

// Where a bone's point (x, y) of its own space lies in the world.
std::pair<float, float> World(const Bone& bone, float x, float y) {
    float wx, wy;
    bone.LocalToWorld(x, y, &wx, &wy);
    return {wx, wy};
}

#define EXPECT_POINT(point, x, y, what)                 \
    do {                                                \
        const auto p_ = (point);                        \
        EXPECT_NEAR(p_.first, (x), 1e-3) << (what);     \
        EXPECT_NEAR(p_.second, (y), 1e-3) << (what);    \
    } while (0)

// A key's curve moves the value from 0 to 100 over a second. The Bezier (1/3, 0), (2/3, 1) keeps
// time linear in its parameter t, so its value is the smoothstep 3t^2 - 2t^3; (0, 0), (1, 1) bends
// time and value alike and so stays linear, which only holds when x is solved for the time.
TEST_F(SkeletonFormatTest, ACurveTableOfKnownValues) {
    const struct {
        const char* name;
        const char* curve;
        float at25, at50, at75;
    } cases[] = {
        {"linear", "", 25, 50, 75},
        {"linear by name", R"(, "curve": "linear")", 25, 50, 75},
        {"stepped", R"(, "curve": "stepped")", 0, 0, 0},
        {"Bezier as numbers", R"(, "curve": 0.33333334, "c2": 0, "c3": 0.6666667, "c4": 1)", 15.625f, 50, 84.375f},
        {"Bezier as a list", R"(, "curve": [0.33333334, 0, 0.6666667, 1])", 15.625f, 50, 84.375f},
        {"a Bezier along the diagonal", R"(, "curve": [0, 0, 1, 1])", 25, 50, 75},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(R"({"bones": [{"name": "root"}], "animations": [{"name": "spin",
            "bones": {"root": {"rotate": [{"time": 0, "angle": 0)") + c.curve +
                                 R"(}, {"time": 1, "angle": 100}]}}}]})";
        std::unique_ptr<SkeletonData> data = Load(text);
        ASSERT_NE(data, nullptr) << c.name;
        Skeleton pose(*data);
        const float expected[] = {c.at25, c.at50, c.at75, 100};
        for (int i = 0; i < 4; ++i) {
            data->animations[0]->Apply(pose, -1, 0.25f * float(i + 1), false, nullptr, 1);
            EXPECT_NEAR(pose.bones[0].rotation, expected[i], 2e-3) << c.name << " at " << 0.25f * float(i + 1);
        }
    }
}

// A skeleton with a timeline of every kind, each value keyed with the smoothstep curve from its
// first key to its second over a second: a quarter of the way in, each has moved 15.625%.
constexpr const char* kEveryKind = R"({
 "bones": [
  {"name": "root"},
  {"name": "upper", "parent": "root", "length": 10},
  {"name": "lower", "parent": "upper", "x": 10, "length": 10},
  {"name": "goal", "parent": "root", "x": 10, "y": 10},
  {"name": "follower", "parent": "root"},
  {"name": "rider", "parent": "root", "length": 10},
  {"name": "extra", "parent": "root", "skin": true}
 ],
 "slots": [
  {"name": "body", "bone": "root", "attachment": "m"},
  {"name": "tinted", "bone": "root", "dark": "000000"},
  {"name": "line", "bone": "root", "attachment": "rail"},
  {"name": "top", "bone": "root"}
 ],
 "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "goal", "skin": true}],
 "transform": [{"name": "follow", "bones": ["follower"], "target": "goal"}],
 "path": [{"name": "ride", "bones": ["rider"], "target": "line"}],
 "skins": [
  {"name": "default", "attachments": {
   "body": {"m": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "vertices": [0, 0, 10, 0, 10, 10],
                  "triangles": [0, 1, 2], "hull": 3}},
   "line": {"rail": {"type": "path", "lengths": [30],
                     "vertices": [0, -10, 0, 0, 0, 10, 0, 20, 0, 30, 0, 40]}}
  }},
  {"name": "armed", "bones": ["extra"], "ik": ["reach"]}
 ],
 "events": [{"name": "ping"}],
 "animations": [{"name": "all",
  "bones": {"upper": {
   "rotate": [{"time": 0, "angle": 0, "curve": [0.33333334, 0, 0.6666667, 1]}, {"time": 1, "angle": 100}],
   "translate": [{"time": 0, "curve": [0.33333334, 0, 0.6666667, 1]}, {"time": 1, "x": 100, "y": 0}],
   "scale": [{"time": 0, "curve": [0.33333334, 0, 0.6666667, 1]}, {"time": 1, "x": 2, "y": 1}],
   "shear": [{"time": 0, "curve": [0.33333334, 0, 0.6666667, 1]}, {"time": 1, "x": 100, "y": 0}]
  }},
  "slots": {
   "body": {"color": [{"time": 0, "color": "ffffff00", "curve": [0.33333334, 0, 0.6666667, 1]},
                      {"time": 1, "color": "ffffffff"}],
            "attachment": [{"time": 0, "name": "m"}]},
   "tinted": {"twoColor": [{"time": 0, "light": "ffffffff", "dark": "000000", "curve": [0.33333334, 0, 0.6666667, 1]},
                           {"time": 1, "light": "ffffffff", "dark": "ff0000"}]}
  },
  "ik": {"reach": [{"time": 0, "mix": 0, "curve": [0.33333334, 0, 0.6666667, 1]},
                   {"time": 1, "mix": 1, "bendPositive": false}]},
  "transform": {"follow": [{"time": 0, "rotateMix": 0, "translateMix": 0, "scaleMix": 0, "shearMix": 0,
                            "curve": [0.33333334, 0, 0.6666667, 1]}, {"time": 1}]},
  "path": {"ride": {
   "position": [{"time": 0, "curve": [0.33333334, 0, 0.6666667, 1]}, {"time": 1, "position": 1}],
   "spacing": [{"time": 0, "curve": [0.33333334, 0, 0.6666667, 1]}, {"time": 1, "spacing": 100}],
   "mix": [{"time": 0, "rotateMix": 0, "translateMix": 0, "curve": [0.33333334, 0, 0.6666667, 1]}, {"time": 1}]
  }},
  "deform": {"default": {"body": {"m": [{"time": 0, "curve": [0.33333334, 0, 0.6666667, 1]},
                                        {"time": 1, "offset": 2, "vertices": [100, 0]}]}}},
  "drawOrder": [{"time": 0.5, "offsets": [{"slot": "top", "offset": -3}]}, {"time": 0.75}],
  "events": [{"time": 0.5, "name": "ping"}]
 }]
})";

TEST_F(SkeletonFormatTest, ASkeletonWithEveryTimelineKindLoadsAndEveryKindCurves) {
    std::unique_ptr<SkeletonData> data = Load(kEveryKind);
    ASSERT_NE(data, nullptr);
    const Animation& all = *data->animations[0];
    std::set<TimelineKind> kinds;
    for (const Timeline& timeline : all.timelines) kinds.insert(timeline.kind);
    EXPECT_EQ(kinds.size(), size_t(TimelineKind::PathMix) + 1) << "every kind";
    EXPECT_FLOAT_EQ(all.duration, 1);

    Skeleton pose(*data);
    all.Apply(pose, -1, 0.25f, false, nullptr, 1);
    const float part = 0.15625f;
    const Bone& upper = *pose.FindBone("upper");
    EXPECT_NEAR(upper.rotation, 100 * part, 1e-3);
    EXPECT_NEAR(upper.x, 100 * part, 1e-3);
    EXPECT_NEAR(upper.scaleX, 1 + part, 1e-5);
    EXPECT_NEAR(upper.shearX, 100 * part, 1e-3);
    EXPECT_NEAR(pose.FindSlot("body")->colour.a, part, 1e-5);
    EXPECT_NEAR(pose.FindSlot("tinted")->darkColour.r, part, 1e-5);
    EXPECT_NEAR(pose.ikConstraints[0].mix, part, 1e-5);
    EXPECT_TRUE(pose.ikConstraints[0].bendPositive) << "flags hold from their key";
    EXPECT_NEAR(pose.transformConstraints[0].translateMix, part, 1e-5);
    EXPECT_NEAR(pose.transformConstraints[0].rotateMix, part, 1e-5);
    EXPECT_NEAR(pose.pathConstraints[0].position, part, 1e-5);
    EXPECT_NEAR(pose.pathConstraints[0].spacing, 100 * part, 1e-3);
    EXPECT_NEAR(pose.pathConstraints[0].rotateMix, part, 1e-5);
    const Slot& body = *pose.FindSlot("body");
    ASSERT_EQ(body.deform.size(), 6u);
    EXPECT_NEAR(body.deform[2], 10 + 100 * part, 1e-3) << "the keyed vertex from its setup place";
    EXPECT_EQ(body.deform[4], 10) << "a vertex no key lists stays";
    EXPECT_EQ(pose.drawOrder[0], &pose.slots[0]) << "before the draw-order key";

    std::vector<const Event*> events;
    all.Apply(pose, 0.25f, 0.6f, false, &events, 1);
    EXPECT_EQ(pose.drawOrder[0], pose.FindSlot("top"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->data->name, "ping");
    all.Apply(pose, 0.6f, 0.8f, false, nullptr, 1);
    EXPECT_EQ(pose.drawOrder[0], &pose.slots[0]) << "a key without offsets is the setup order";
    all.Apply(pose, 0.8f, 1, false, nullptr, 1);
    EXPECT_FALSE(pose.ikConstraints[0].bendPositive);
    pose.UpdateWorldTransform();  // every constraint runs on the keyed values
}

// The two-bone arm: upper (10 long) and lower (10 long, at the upper's end), reaching for the goal.
TEST_F(SkeletonFormatTest, ATwoBoneIkArmReachesItsGoal) {
    const struct {
        const char* name;
        const char* bones;  // the constrained bones
        float goalX, goalY;
        const char* options;
        bool yDown;
        float elbowX, elbowY, tipX, tipY;  // the lower bone's start and end in the world
    } cases[] = {
        {"bent counterclockwise", R"(["upper", "lower"])", 10, 10, "", false, 0, 10, 10, 10},
        {"bent clockwise", R"(["upper", "lower"])", 10, 10, R"(, "bendPositive": false)", false, 10, 0, 10, 10},
        {"out of reach: straight at it", R"(["upper", "lower"])", 30, 0, "", false, 10, 0, 20, 0},
        {"mirrored on a y-down screen", R"(["upper", "lower"])", 10, 10, "", true, 0, -10, 10, -10},
        // Half the mix turns the upper bone 45 degrees, from where the lower already points at it.
        {"half mixed", R"(["upper", "lower"])", 10, 10, R"(, "mix": 0.5)", false, 7.0710678f, 7.0710678f,
         14.142136f, 14.142136f},
        {"one bone turns to it", R"(["lower"])", 10, 10, "", false, 10, 0, 10, 10},
        {"one bone stretches to it", R"(["lower"])", 10, 20, R"(, "stretch": true)", false, 10, 0, 10, 20},
        {"one bone short of it", R"(["lower"])", 10, 20, "", false, 10, 0, 10, 10},
    };
    for (const auto& c : cases) {
        Bone::SetYDown(c.yDown);
        const std::string text = R"({"bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 10},
            {"name": "lower", "parent": "upper", "x": 10, "length": 10},
            {"name": "goal", "parent": "root", "x": )" + std::to_string(c.goalX) + R"(, "y": )" +
                                 std::to_string(c.goalY) + R"(}],
            "ik": [{"name": "arm", "bones": )" + c.bones + R"(, "target": "goal")" + c.options + "}]}";
        std::unique_ptr<SkeletonData> data = Load(text);
        ASSERT_NE(data, nullptr) << c.name;
        Skeleton pose(*data);
        pose.UpdateWorldTransform();
        const Bone& lower = *pose.FindBone("lower");
        EXPECT_POINT(World(lower, 0, 0), c.elbowX, c.elbowY, c.name);
        EXPECT_POINT(World(lower, 10, 0), c.tipX, c.tipY, c.name);
    }
}

// Bones b1 at the origin and b2 at (10, 0) turned a quarter; a triangle weighted to them: v0 all
// b1's at (0, 0); v1 half b1's (5, 0), half b2's (-5, 0); v2 all b2's (0, 10). b2 maps its (x, y)
// to (10 - y, x).
TEST_F(SkeletonFormatTest, AWeightedMeshFollowsItsBonesByTheirWeights) {
    std::unique_ptr<SkeletonData> data = Load(R"({
     "bones": [{"name": "root"}, {"name": "b1", "parent": "root"}, {"name": "b2", "parent": "root", "x": 10}],
     "slots": [{"name": "s", "bone": "root", "attachment": "m"}],
     "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1],
        "vertices": [1, 1, 0, 0, 1,  2, 1, 5, 0, 0.5, 2, -5, 0, 0.5,  1, 2, 0, 10, 1], "triangles": [0, 1, 2]}}}}],
     "animations": [{"name": "lift", "bones": {"b2": {"rotate": [{"time": 0, "angle": 90}]}},
        "deform": {"default": {"s": {"m": [{"time": 0, "offset": 4, "vertices": [0, 2]}]}}}}]
    })");
    ASSERT_NE(data, nullptr);
    Skeleton pose(*data);
    pose.FindBone("b2")->rotation = 90;
    pose.UpdateWorldTransform();
    const Slot& slot = *pose.FindSlot("s");
    ASSERT_EQ(Skeleton::WorldVertexFloats(*slot.attachment), 6u);
    std::vector<float> world;
    Skeleton::ComputeWorldVertices(slot, *slot.attachment, &world);
    const std::vector<float> expected{0, 0, 7.5f, -2.5f, 0, 0};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(world[i], expected[i], 1e-4) << i;

    // The deform moves v1's b2 place to (-5, 2), which b2 carries to (8, -5): v1 at (6.5, -2.5).
    data->animations[0]->Apply(pose, -1, 0, false, nullptr, 1);
    pose.UpdateWorldTransform();
    Skeleton::ComputeWorldVertices(slot, *slot.attachment, &world);
    EXPECT_NEAR(world[2], 6.5f, 1e-4);
    EXPECT_NEAR(world[3], -2.5f, 1e-4);
    EXPECT_NEAR(world[4], 0, 1e-4) << "v2 has no offset";
}

TEST_F(SkeletonFormatTest, DrawOrderKeysMoveSlotsAndTheRestKeepTheirSequence) {
    std::unique_ptr<SkeletonData> data = Load(R"({
     "bones": [{"name": "root"}],
     "slots": [{"name": "a", "bone": "root"}, {"name": "b", "bone": "root"}, {"name": "c", "bone": "root"},
               {"name": "d", "bone": "root"}],
     "animations": [{"name": "shuffle", "drawOrder": [
        {"time": 0, "offsets": [{"slot": "a", "offset": 1}, {"slot": "b", "offset": -1}]},
        {"time": 1, "offsets": [{"slot": "c", "offset": -2}]},
        {"time": 2, "offsets": [{"slot": "a", "offset": 3}]},
        {"time": 3}]}]
    })");
    ASSERT_NE(data, nullptr);
    const struct {
        float time;
        const char* order;
    } cases[] = {{0.5f, "bacd"}, {1, "cabd"}, {2.5f, "bcda"}, {3, "abcd"}};
    Skeleton pose(*data);
    for (const auto& c : cases) {
        data->animations[0]->Apply(pose, -1, c.time, false, nullptr, 1);
        std::string order;
        for (const Slot* slot : pose.drawOrder) order += slot->data->name;
        EXPECT_EQ(order, c.order) << "at " << c.time;
    }
}

// A straight path up the y axis from (0, 0) to (0, 30), its handles a third of the way along so
// that it runs at even speed; two bones 10 long laid along it one after the other.
TEST_F(SkeletonFormatTest, PathConstraintsLayBonesAlongThePath) {
    const struct {
        const char* name;
        const char* options;
        float firstY, secondY;
    } cases[] = {
        {"half way along", R"("position": 0.5)", 15, 25},
        {"a fixed distance along", R"("positionMode": "fixed", "position": 5)", 5, 15},
        {"on past the open end", R"("position": 0.9)", 27, 37},
        {"spaced apart", R"("position": 0, "spacing": 2)", 0, 12},
        {"as a chain", R"("position": 0.5, "rotateMode": "chain")", 15, 25},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(R"({
         "bones": [{"name": "root"}, {"name": "r1", "parent": "root", "length": 10},
                   {"name": "r2", "parent": "root", "length": 10}],
         "slots": [{"name": "line", "bone": "root", "attachment": "rail"}],
         "path": [{"name": "ride", "bones": ["r1", "r2"], "target": "line", )") +
                                 c.options + R"(}],
         "skins": [{"name": "default", "attachments": {"line": {"rail": {"type": "path", "lengths": [30],
            "vertices": [0, -10, 0, 0, 0, 10, 0, 20, 0, 30, 0, 40]}}}}]})";
        std::unique_ptr<SkeletonData> data = Load(text);
        ASSERT_NE(data, nullptr) << c.name;
        Skeleton pose(*data);
        pose.UpdateWorldTransform();
        const Bone& r1 = *pose.FindBone("r1");
        const Bone& r2 = *pose.FindBone("r2");
        EXPECT_POINT(World(r1, 0, 0), 0, c.firstY, c.name);
        EXPECT_POINT(World(r2, 0, 0), 0, c.secondY, c.name);
        EXPECT_NEAR(r1.WorldRotationX(), 90, 1e-3) << c.name;
        EXPECT_NEAR(r2.WorldRotationX(), 90, 1e-3) << c.name;
        EXPECT_NEAR(r1.WorldScaleX(), 1, 1e-4) << c.name;
    }
}

// The follower at the origin moves half way to the target at (10, 5), turned 30 degrees, and
// takes its turn plus 10: from a bone at rest every mode comes to the same place.
TEST_F(SkeletonFormatTest, TransformConstraintsMixTowardTheirTarget) {
    for (const char* mode : {"", R"(, "local": true)", R"(, "relative": true)", R"(, "local": true, "relative": true)"}) {
        const std::string text = std::string(R"({
         "bones": [{"name": "root"}, {"name": "follower", "parent": "root"},
                   {"name": "target", "parent": "root", "x": 10, "y": 5, "rotation": 30},
                   {"name": "child", "parent": "follower", "x": 4}],
         "transform": [{"name": "follow", "bones": ["follower"], "target": "target", "rotation": 10,
                        "translateMix": 0.5, "scaleMix": 0, "shearMix": 0)") +
                                 mode + "}]}";
        std::unique_ptr<SkeletonData> data = Load(text);
        ASSERT_NE(data, nullptr) << mode;
        Skeleton pose(*data);
        pose.UpdateWorldTransform();
        const Bone& follower = *pose.FindBone("follower");
        EXPECT_POINT(World(follower, 0, 0), 5, 2.5f, mode);
        EXPECT_NEAR(follower.WorldRotationX(), 40, 1e-3) << mode;
        EXPECT_NEAR(follower.WorldScaleX(), 1, 1e-4) << mode;
        // The follower's child is posed after the constraint moved it.
        const float turn = 40 * 3.14159265f / 180;
        EXPECT_POINT(World(*pose.FindBone("child"), 0, 0), 5 + 4 * std::cos(turn), 2.5f + 4 * std::sin(turn), mode);
    }
}

// A constraint sets world transforms directly; the local values read back from one must give the
// same world transform again, whatever the turn, scale, flip and shear of the bone and its parent.
TEST_F(SkeletonFormatTest, LocalValuesReadBackFromAWorldTransformRebuildIt) {
    const struct {
        const char* name;
        float rotation, scaleX, scaleY, shearY;
        bool yDown;
    } cases[] = {
        {"turned", 30, 1, 1, 0, false},
        {"scaled unevenly", -120, 2, 0.5f, 0, false},
        {"flipped", 75, 1.5f, -0.5f, 0, false},
        {"sheared", 10, 1, 2, 20, false},
        {"on a y-down screen", 200, 0.75f, 1.25f, -15, true},
    };
    std::unique_ptr<SkeletonData> data = Load(R"({"bones": [{"name": "root", "rotation": 40, "scaleX": 1.5},
        {"name": "bone", "parent": "root", "x": 3, "y": -2}]})");
    ASSERT_NE(data, nullptr);
    for (const auto& c : cases) {
        Bone::SetYDown(c.yDown);
        Skeleton pose(*data);
        Bone& bone = *pose.FindBone("bone");
        bone.rotation = c.rotation, bone.scaleX = c.scaleX, bone.scaleY = c.scaleY, bone.shearY = c.shearY;
        pose.UpdateWorldTransform();
        const float world[6] = {bone.a, bone.b, bone.c, bone.d, bone.worldX, bone.worldY};
        bone.appliedValid = false;
        bone.UpdateAppliedTransform(pose);
        bone.UpdateWorldTransformWith(pose, bone.ax, bone.ay, bone.arotation, bone.ascaleX, bone.ascaleY, bone.ashearX,
                                      bone.ashearY);
        const float again[6] = {bone.a, bone.b, bone.c, bone.d, bone.worldX, bone.worldY};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(again[i], world[i], 1e-4) << c.name << " " << i;
        EXPECT_NEAR(bone.ax, 3, 1e-4) << c.name;
        EXPECT_NEAR(bone.ay, -2, 1e-4) << c.name;
    }
}

// A bone and an IK constraint that only the skin "armed" turns on.
TEST_F(SkeletonFormatTest, SkinsTurnTheirBonesAndConstraintsOn) {
    std::unique_ptr<SkeletonData> data = Load(R"({
     "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 10},
               {"name": "goal", "parent": "root", "y": 10}, {"name": "blade", "parent": "arm", "skin": true},
               {"name": "tip", "parent": "blade"}],
     "ik": [{"name": "aim", "bones": ["arm"], "target": "goal", "skin": true}],
     "skins": [{"name": "default"}, {"name": "armed", "bones": ["blade"], "ik": ["aim"]}]
    })");
    ASSERT_NE(data, nullptr);
    Skeleton pose(*data);
    pose.UpdateWorldTransform();
    EXPECT_NEAR(pose.FindBone("arm")->WorldRotationX(), 0, 1e-4) << "the constraint is off without its skin";
    EXPECT_FALSE(pose.FindBone("blade")->active);
    EXPECT_FALSE(pose.FindBone("tip")->active) << "below an inactive bone";
    ASSERT_TRUE(pose.SetSkinByName("armed"));
    pose.UpdateWorldTransform();
    EXPECT_NEAR(pose.FindBone("arm")->WorldRotationX(), 90, 1e-3);
    EXPECT_TRUE(pose.FindBone("tip")->active);
    // A skin made from others carries their constraints.
    Skin mixed("mixed");
    mixed.AddSkin(*data->FindSkin("armed"));
    pose.SetSkin(&mixed);
    pose.FindBone("arm")->rotation = 0;
    pose.UpdateWorldTransform();
    EXPECT_NEAR(pose.FindBone("arm")->WorldRotationX(), 90, 1e-3);
}

// A long chain of bones (a file can hold one) whose first link a constraint moves toward its last:
// ordering the update walks the whole chain both ways.
TEST_F(SkeletonFormatTest, ADeepChainOfBonesIsOrderedWithoutDeepCalls) {
    constexpr int kBones = 100000;
    std::string text = R"({"bones": [{"name": "b0"})";
    for (int i = 1; i <= kBones; ++i)
        text += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) + R"(", "x": 1})";
    text += R"(], "transform": [{"name": "pull", "bones": ["b1"], "target": "b)" + std::to_string(kBones) +
            R"(", "rotateMix": 0, "translateMix": 0.5, "scaleMix": 0, "shearMix": 0}]})";
    std::unique_ptr<SkeletonData> data = Load(text);
    ASSERT_NE(data, nullptr);
    Skeleton pose(*data);
    pose.UpdateWorldTransform();
    // b1 goes half way to where the chain ended before the move, and the chain follows it.
    const float moved = 1 + (kBones - 1) * 0.5f;
    EXPECT_FLOAT_EQ(pose.bones[1].worldX, moved);
    EXPECT_FLOAT_EQ(pose.bones[kBones].worldX, moved + kBones - 1);
}

}  // namespace
