/*
 * Exercises the skeleton runtime from its two text inputs to a finished pose, comparing results
 * with numbers worked out from the fixture. The atlas is parsed first and the JSON reader resolves
 * attachment names against it, so the skeleton data rests on the atlas. A Skeleton made from that
 * data is the pose; AnimationState moves time on in Update and writes to the pose in Apply, and
 * world positions and bounds follow from UpdateWorldTransform. Bad input is answered with null,
 * and from the JSON reader also with an error text. The y-down switch on Bone is shared by the
 * whole process, so the fixture puts it back around each test.
 */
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

// The length is passed along with the pointer, so the parser need not rely on a terminating zero.
// "art/" goes in front of the page names: skel.png becomes art/skel.png. A refused text gives
// null.
std::unique_ptr<Atlas> ParseAtlas(const std::string& text) {
    return Atlas::Create(text.data(), text.size(), "art/", nullptr, nullptr);
}

// The runtime on its own: the fixture's atlas and data, read without any engine state.
class SkeletonRuntimeTest : public ::testing::Test {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, which is why the tests use atlas
    // and data without checking them again.
    void SetUp() override {
        // The switch is static, so a value left over from elsewhere would flip the signs of the
        // world y values and rotations expected below.
        Bone::SetYDown(false);
        atlas = ParseAtlas(kSkeletonAtlas);
        ASSERT_NE(atlas, nullptr);
        SkeletonJson json(atlas.get());
        data = json.ReadSkeletonData(kSkeletonJson, std::strlen(kSkeletonJson));
        ASSERT_NE(data, nullptr) << json.Error();
    }
    // TearDown runs even after a failed assertion, so the y-down test, whose loop ends with the
    // switch on, cannot pass that setting to the next test.
    void TearDown() override { Bone::SetYDown(false); }

    // A one-bone skeleton whose bone turns by the keys of `rotate` over `keys` seconds.
    static std::string RotatingSkeleton(const std::string& rotate) {
        // The argument is a JSON list of keys, brackets included. The closing braces end the root
        // entry, the bones map and the animation, then the list and the document.
        return R"({"bones": [{"name": "root"}], "animations": [{"name": "spin", "bones": {"root": {"rotate": )" +
               rotate + "}}}]}";
    }

    // Members are destroyed in reverse order of declaration, so data goes before the atlas it was
    // read against. Keep the atlas first.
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
    // Texture coordinates are fractions of the page, so a region starting 32 pixels down with v at
    // 0.5 lies on a page 64 pixels high.
    EXPECT_FLOAT_EQ(cloth->v, 0.5f);
    EXPECT_FLOAT_EQ(cloth->u2, 0.5f);
    EXPECT_EQ(cloth->originalWidth, 32) << "the packed size when there is no orig";
}

TEST_F(SkeletonRuntimeTest, ADamagedAtlasIsRefused) {
    // Seven texts that must be refused. The limits are tight: 65536 is one more than the largest
    // number accepted, and -1 one less than the smallest. Keys outside the known set are refused
    // rather than skipped, so a new atlas key needs support in the parser first.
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
    // Null therefore means damage and not emptiness: a text of no bytes still yields an atlas,
    // with an empty page list.
    EXPECT_NE(ParseAtlas(""), nullptr) << "an empty atlas has no pages";
}

// A damaged file is refused whole, its error naming the file, the JSON path of the fault and
// what is wrong with it.
TEST_F(SkeletonRuntimeTest, AMalformedFileIsRefusedWithItsPathAndFault) {
    // One 8 by 8 region named r that fills its page. Cases that need a resolvable attachment call
    // it r; the case that needs an unresolvable one asks for q.
    const std::string regions = "page: p.png\nsize: 8,8\nregion: r\nxy: 0,0\nsize: 8,8\n";
    // A bone "a" with a slot "s" on it, then whatever the case adds.
    const auto withSlot = [](const std::string& more) {
        // The text passed in starts with its own comma, and the final brace closes the document.
        // With a single slot the draw order has one place, so an offset of 1 is within the range
        // -1 to 1 but moves the slot off the list, while 0.5 already fails as a number.
        return R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}])" + more + "}";
    };
    // Puts a mesh on slot s in the default skin under the name r. The mesh text completes that
    // attachment's object, and anything in the second argument follows the skins list, which is
    // how the deform cases add animations.
    const auto withMesh = [&](const std::string& mesh, const std::string& more = "") {
        return withSlot(R"(, "skins": [{"name": "default", "attachments": {"s": {"r": {"type": "mesh", )" + mesh +
                        "}}}}]" + more);
    };
    // Three vertices with three uv pairs, so six plain vertex values. A deform of three values
    // from offset 4 would reach index 6, one past the last, and is refused.
    const std::string triangle = R"("uvs": [0, 0, 1, 0, 1, 1], "vertices": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2])";
    // Wraps the keys in a rotate timeline on bone a of animation n, so a fault in key i is
    // reported at $.animations[0].bones.a.rotate[i].
    const auto rotateKey = [](const std::string& key) {
        return R"({"bones": [{"name": "a"}], "animations": [{"name": "n", "bones": {"a": {"rotate": [)" + key + "]}}}]}";
    };
    // A vertices list as long as the uvs holds plain x, y pairs; another length is read as
    // weighted runs of a bone count, then bone index, x, y and weight for each bone. So [1, 7, 0,
    // 0, 1] ties one vertex to bone 7, which a one-bone skeleton lacks, and [2, 0, 0, 0, 1]
    // promises two bones, eight values, where four follow.
    const struct {
        const char* name;
        std::string json;
        // Byte offsets count from zero. The text cut short is 23 bytes long and fails at 23, its
        // end; "{} {}" fails at 3, where the second object opens. Other faults give a path
        // starting at $, with list entries by index and attachments by name.
        const char* error;  // the reader's error after the file name
    } cases[] = {
        {"cut short", R"({"bones": [{"name": "a")", "Invalid JSON at byte 23: the text ends before the skeleton does"},
        {"text after the skeleton", "{} {}", "Invalid JSON at byte 3: unexpected text after the skeleton"},
        {"not an object", "[]", "$: the skeleton is not an object"},
        {"bones that are no list", R"({"bones": {"name": "a"}})", "$.bones: has the wrong type: a list expected"},
        {"a bone that is no object", R"({"bones": [3]})", "$.bones[0]: a bone is not an object"},
        {"a name that is a number", R"({"bones": [{"name": 3}]})", "$.bones[0].name: has the wrong type: text expected"},
        {"a number that is text", R"({"bones": [{"name": "a", "x": "1"}]})", "$.bones[0].x: is not a number"},
        {"a number beyond a float", R"({"bones": [{"name": "a", "x": 1e39}]})", "$.bones[0].x: is out of range"},
        {"a flag that is a number", R"({"bones": [{"name": "a", "skin": 1}]})",
         "$.bones[0].skin: has the wrong type: a flag expected"},
        {"two bones of one name", R"({"bones": [{"name": "a"}, {"name": "a"}]})",
         "$.bones[1].name: another bone has the name \"a\""},
        {"a missing parent", R"({"bones": [{"name": "a", "parent": "x"}]})", "$.bones[0].parent: parent bone not found: x"},
        {"a parent listed after its child", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})",
         "$.bones[0].parent: parent bone b is listed after its child"},
        {"a bone its own parent", R"({"bones": [{"name": "a", "parent": "a"}]})",
         "$.bones[0].parent: the bone is its own ancestor (a cycle through a)"},
        {"a cycle of bones", R"({"bones": [{"name": "a", "parent": "c"}, {"name": "b", "parent": "a"}, {"name": "c", "parent": "b"}]})",
         "$.bones[0].parent: the bone is its own ancestor (a cycle through c)"},
        {"a slot on no bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})",
         "$.slots[0].bone: slot bone not found: x"},
        {"a bad colour", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "ff00"}]})", "$.slots[0].color: bad colour \"ff00\""},
        {"a constraint naming a missing bone", withSlot(R"(, "ik": [{"name": "k", "bones": ["x"], "target": "a"}])"),
         "$.ik[0].bones[0]: constraint bone not found: x"},
        {"a constraint with a missing target", withSlot(R"(, "transform": [{"name": "k", "bones": ["a"], "target": "y"}])"),
         "$.transform[0].target: target bone not found: y"},
        {"a constraint targeting its own bone", withSlot(R"(, "ik": [{"name": "k", "bones": ["a"], "target": "a"}])"),
         "$.ik[0].target: the target is one of the bones it moves"},
        {"an IK pair that is not parent and child",
         R"({"bones": [{"name": "a"}, {"name": "b"}, {"name": "t"}], "ik": [{"name": "k", "bones": ["a", "b"], "target": "t"}]})",
         "$.ik[0].bones: the second bone is not a child of the first"},
        {"a path on a missing slot", withSlot(R"(, "path": [{"name": "k", "bones": ["a"], "target": "x"}])"),
         "$.path[0].target: target slot not found: x"},
        {"an unknown rotate mode", withSlot(R"(, "path": [{"name": "k", "bones": ["a"], "target": "s", "rotateMode": "spin"}])"),
         "$.path[0].rotateMode: unknown value \"spin\""},
        {"a skin entry for no slot", R"({"skins": [{"name": "k", "attachments": {"s": {"r": {}}}}]})",
         "$.skins[0].attachments.s: skin slot not found: s"},
        {"a skin turning on a missing constraint", withSlot(R"(, "skins": [{"name": "k", "ik": ["nope"]}])"),
         "$.skins[0].ik[0]: not found: nope"},
        {"a region missing from the atlas", withSlot(R"(, "skins": [{"name": "k", "attachments": {"s": {"q": {}}}}])"),
         "$.skins[0].attachments.s.q: Region not found in atlas: q (region attachment: q)"},
        {"a triangle beyond the vertices", withMesh(R"("uvs": [0, 0, 1, 0, 1, 1], "vertices": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 3])"),
         "$.skins[0].attachments.s.r.triangles[2]: a triangle index outside the mesh's 3 vertices"},
        {"vertices that do not pair with the uvs", withMesh(R"("uvs": [0, 0, 1, 0, 1, 1], "vertices": [0, 0], "triangles": [0, 1, 2])"),
         "$.skins[0].attachments.s.r.vertices: holds 2 values, not the 6 of 3 vertices nor weighted runs for them"},
        {"a weight on a missing bone", withMesh(R"("uvs": [0, 0], "vertices": [1, 7, 0, 0, 1], "triangles": [])"),
         "$.skins[0].attachments.s.r.vertices[0]: a weighted vertex names no bone"},
        {"weights for more bones than listed", withMesh(R"("uvs": [0, 0], "vertices": [2, 0, 0, 0, 1], "triangles": [])"),
         "$.skins[0].attachments.s.r.vertices[0]: a vertex's bone count is not a whole number of bones the list holds"},
        {"weighted values left over", withMesh(R"("uvs": [0, 0], "vertices": [1, 0, 0, 0, 1, 5], "triangles": [])"),
         "$.skins[0].attachments.s.r.vertices: more vertex values than the attachment's vertices take"},
        {"a path too short", withSlot(R"(, "skins": [{"name": "k", "attachments": {"s": {"p": {"type": "path", "vertices": [0, 0, 1, 1, 2, 2], "lengths": [1]}}}}])"),
         "$.skins[0].attachments.s.p.vertexCount: a path's vertices are in, point and out handles of two points or more"},
        {"a timeline on no bone", R"({"animations": [{"name": "n", "bones": {"x": {"rotate": []}}}]})",
         "$.animations[0].bones.x: animation target not found: x"},
        {"a timeline on no slot", R"({"animations": [{"name": "n", "slots": {"x": {"color": []}}}]})",
         "$.animations[0].slots.x: animation target not found: x"},
        {"an unknown timeline", R"({"bones": [{"name": "a"}], "animations": [{"name": "n", "bones": {"a": {"spin": []}}}]})",
         "$.animations[0].bones.a.spin: unknown timeline: spin"},
        {"a timeline of a missing constraint", R"({"animations": [{"name": "n", "ik": {"nope": []}}]})",
         "$.animations[0].ik.nope: constraint not found: nope"},
        {"an event that was never declared", R"({"animations": [{"name": "n", "events": [{"time": 0, "name": "e"}]}]})",
         "$.animations[0].events[0].name: event not found: e"},
        {"key times that go back", rotateKey(R"({"time": 1}, {"time": 0})"),
         "$.animations[0].bones.a.rotate[1].time: key times go back"},
        {"a curve of the wrong type", rotateKey(R"({"time": 0, "curve": true})"),
         "$.animations[0].bones.a.rotate[0].curve: is not a number"},
        {"an unknown curve", rotateKey(R"({"time": 0, "curve": "bouncy"})"),
         "$.animations[0].bones.a.rotate[0].curve: unknown curve \"bouncy\""},
        {"a curve running back in time", rotateKey(R"({"time": 0, "curve": [2, 0, 0.5, 1]})"),
         "$.animations[0].bones.a.rotate[0].curve: a Bezier curve's x controls lie within 0 to 1"},
        {"a curve list of three", rotateKey(R"({"time": 0, "curve": [0, 0, 1]})"),
         "$.animations[0].bones.a.rotate[0].curve: a Bezier curve is four numbers"},
        {"a deform past the vertices", withMesh(triangle, R"(, "animations": [{"name": "n", "deform": {"default": {"s": {"r": [{"time": 0, "offset": 4, "vertices": [1, 2, 3]}]}}}}])"),
         "$.animations[0].deform.default.s.r[0].vertices: more than the attachment's 6 values"},
        {"a deform of an attachment the skin lacks", withMesh(triangle, R"(, "animations": [{"name": "n", "deform": {"default": {"s": {"q": []}}}}])"),
         "$.animations[0].deform.default.s.q: the skin has no attachment q there"},
        {"a draw-order move off the list", withSlot(R"(, "animations": [{"name": "n", "drawOrder": [{"time": 0, "offsets": [{"slot": "s", "offset": 1}]}]}])"),
         "$.animations[0].drawOrder[0]: the offsets are not in slot order, move a slot off the list or put two in one place"},
        {"a draw-order offset that is no whole number", withSlot(R"(, "animations": [{"name": "n", "drawOrder": [{"time": 0, "offsets": [{"slot": "s", "offset": 0.5}]}]}])"),
         "$.animations[0].drawOrder[0].offsets[0].offset: is not a whole number from -1 to 1"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Atlas> pages = ParseAtlas(regions);
        SkeletonJson json(pages.get());
        // The third argument is the name that errors begin with; the other tests leave it out.
        EXPECT_EQ(json.ReadSkeletonData(c.json.data(), c.json.size(), "hero.json"), nullptr) << c.name;
        // The comparison is exact, so rewording a message or changing a path in the reader means
        // changing the table too.
        EXPECT_EQ(json.Error(), std::string("hero.json: ") + c.error) << c.name;
    }
}

TEST_F(SkeletonRuntimeTest, EveryCutOfTheTextsIsReadWithinItsBytes) {
    // Each cut is copied to a block of its own size, so that a read past its end is caught.
    const std::string json = kSkeletonJson, pages = kSkeletonAtlas;
    int read = 0;
    // The loop includes the full length, so the last cut is the whole text and the one that may
    // succeed. Length 0 is covered as well, where the vector's data pointer may be null.
    for (size_t length = 0; length <= json.size(); ++length) {
        const std::vector<char> cut(json.begin(), json.begin() + std::ptrdiff_t(length));
        SkeletonJson reader(atlas.get());
        read += reader.ReadSkeletonData(cut.data(), cut.size()) != nullptr;
    }
    // A count above one would mean that a shortened text passed for a whole skeleton. It also
    // needs the fixture's text to end at its closing brace, since a cut that loses trailing space
    // alone would still be complete.
    EXPECT_EQ(read, 1) << "only the whole text";
    for (size_t length = 0; length <= pages.size(); ++length) {
        const std::vector<char> cut(pages.begin(), pages.begin() + std::ptrdiff_t(length));
        // The result is not checked, because a cut atlas can be valid in itself, as the empty one
        // is. What matters here is that parsing stays inside the block, which a memory checker can
        // observe.
        Atlas::Create(cut.data(), cut.size(), "", nullptr, nullptr);
    }
}

TEST_F(SkeletonRuntimeTest, ARotatedBoneChainFollowsTheYDownSwitch) {
    Skeleton pose(*data);
    pose.x = 100;
    pose.y = 50;
    // Changes the local rotation only. World values stay as they were until UpdateWorldTransform
    // runs.
    pose.FindBone("arm")->rotation = 90;
    for (const bool yDown : {false, true}) {
        // The switch has to be set before the world transform is computed, because the pose's
        // world values are taken from it there. Only y and the sense of rotation change; x stays
        // 110 both times.
        Bone::SetYDown(yDown);
        pose.UpdateWorldTransform();
        const Bone& hand = *pose.FindBone("hand");
        const float flip = yDown ? -1.0f : 1.0f;
        // The arm turned a quarter carries the hand 20 along its own x, which is the world's y.
        EXPECT_NEAR(hand.worldX, 110, 1e-4) << yDown;
        EXPECT_NEAR(hand.worldY, 50 + flip * 20, 1e-4) << yDown;
        // The arm's 90 and the hand's own setup rotation of 30 add up to 120, negated when y
        // points down.
        EXPECT_NEAR(hand.WorldRotationX(), flip * 120, 1e-3) << yDown;
        EXPECT_NEAR(hand.WorldScaleX(), 1, 1e-5);
        float localX, localY;
        // Goes from world to local space and back. The point is 3 away from the bone's origin
        // because the origin itself would map to zero and prove little, and the hand's 120 degree
        // turn makes both local axes take part.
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
    // A mix has a direction: this sets walk to wave, lasting one second, and the check below finds
    // wave to walk still at the default 0.
    mixes.SetMix(walk, wave, 1);
    EXPECT_EQ(mixes.GetMix(wave, walk), 0) << "pairs never set take the default";
    AnimationState state(mixes);
    Skeleton pose(*data);
    state.SetAnimation(0, walk, false);
    // Walk turns the arm from 0 to 90 in one second, so half a second gives 45.
    state.Update(0.5f);
    state.Apply(pose);
    ASSERT_NEAR(pose.FindBone("arm")->rotation, 45, 1e-4);
    // Because a mix is set for this pair, the old entry is kept as mixingFrom and goes on being
    // applied while the new one fades in.
    TrackEntry* entry = state.SetAnimation(0, wave, true);
    ASSERT_NE(entry->mixingFrom, nullptr);
    // Half a second on, half the mix: walk holds the arm at its end, 90; the hand, which walk
    // leaves at its setup 30, is halfway toward wave's 30 - 15.
    state.Update(0.5f);
    // Starts from the setup pose so that the values checked come from this Apply alone and not
    // from the earlier one at 45 degrees.
    pose.SetBonesToSetupPose();
    state.Apply(pose);
    EXPECT_NEAR(pose.FindBone("arm")->rotation, 90, 1e-3) << "only walk keys the arm";
    EXPECT_NEAR(pose.FindBone("hand")->rotation, 22.5f, 1e-3);
    // The mix has now run 0.5 + 0.6 = 1.1 seconds, past its length of 1. No Apply comes before the
    // check, so Update by itself must let go of the old entry.
    state.Update(0.6f);
    EXPECT_EQ(entry->mixingFrom, nullptr) << "the mix is over";
}

TEST_F(SkeletonRuntimeTest, AnEventFiresOncePerLoop) {
    AnimationStateData mixes(*data);
    AnimationState state(mixes);
    // The listener captures nothing, so the counter has to be static, and it is reset by hand
    // because a static keeps its value when the test is repeated in one process.
    static int fired;
    fired = 0;
    state.listener = [](AnimationState*, int32_t kind, TrackEntry* entry, const Event* event) {
        // Checked on each call, so a notice of another kind, such as a loop completing, would fail
        // the test if it came to this listener.
        EXPECT_EQ(kind, EVENT_KIND_EVENT);
        EXPECT_EQ(entry->trackIndex, 0);
        EXPECT_EQ(event->data->name, "step");
        EXPECT_EQ(event->intValue, 3) << "the event takes its data's values";
        ++fired;
    };
    Skeleton pose(*data);
    state.SetAnimation(0, data->FindAnimation("walk"), true);
    // Twelve steps of 0.25 make exactly 3 seconds; a quarter has an exact binary form, so no
    // rounding shifts the loop boundaries.
    for (int frame = 0; frame < 12; ++frame) {
        state.Update(0.25f);
        state.Apply(pose);
    }
    EXPECT_EQ(fired, 3) << "three loops of one second";
    // One long step over two loops still fires once, and going back fires nothing.
    state.Update(2.0f);
    state.Apply(pose);
    EXPECT_EQ(fired, 4);
    // Moves the track from 5.0 back to about 4.1 without an Update, so Apply meets a time earlier
    // than the one it last applied.
    state.GetCurrent(0)->trackTime -= 0.9f;
    state.Apply(pose);
    EXPECT_EQ(fired, 4);
}

TEST_F(SkeletonRuntimeTest, SteppedKeysHoldWhereLinearKeysMove) {
    // The curve belongs to the first key and shapes the stretch up to the second. A quarter of the
    // way from 0 to 100 is 25 when linear; a stepped key stays at 0 until the next key's time.
    const struct {
        const char* name;
        const char* curve;
        float expected;
    } cases[] = {{"linear", "", 25}, {"stepped", R"(, "curve": "stepped")", 0}};
    for (const auto& c : cases) {
        const std::string text =
            RotatingSkeleton(std::string(R"([{"time": 0, "angle": 0)") + c.curve + R"(}, {"time": 1, "angle": 100}])");
        // No atlas is needed, since this skeleton has no attachments to look up.
        SkeletonJson json(nullptr);
        std::unique_ptr<SkeletonData> spin = json.ReadSkeletonData(text.data(), text.size());
        ASSERT_NE(spin, nullptr) << json.Error();
        Skeleton pose(*spin);
        spin->animations[0]->Apply(pose, -1, 0.25f, false, nullptr, 1);
        EXPECT_NEAR(pose.bones[0].rotation, c.expected, 1e-4) << c.name;
        // At 5 seconds, without looping, the one-second animation holds its last key, for the
        // stepped curve as well.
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
    // Looks the setup attachments up again, now through the chosen skin. The grip shows the
    // gauntlet after this call.
    pose.SetSlotsToSetupPose();
    EXPECT_EQ(pose.FindSlot("grip")->attachment->path, "gauntlet") << "the skin's own before the default's";
    EXPECT_EQ(pose.FindSlot("body")->attachment->path, "torso");
    // Starts empty, so its two entries after AddSkin are those of armour. The torso is not among
    // them, which is why the body slot above falls back on the default skin.
    Skin mixed("mixed");
    mixed.AddSkin(*data->FindSkin("armour"));
    EXPECT_EQ(mixed.Entries().size(), 2u) << "the gauntlet fist and Arm_b";

    // Bounds are built from world positions, so the transform must be brought up to date first.
    pose.UpdateWorldTransform();
    SkeletonBounds bounds;
    bounds.Update(pose, true);
    // Two slots, hit and guard, show bounding boxes. The overall box is their union: guard spans x
    // -20 to -10 and y -20 to 20, hit spans x 10 to 30 and y -5 to 5, giving x -20 to 30 and y -20
    // to 20.
    ASSERT_EQ(bounds.polygons.size(), 2u);
    EXPECT_FLOAT_EQ(bounds.minX, -20) << "guard shows the default skin's arm_a, the name its setup asks for";
    EXPECT_FLOAT_EQ(bounds.maxX, 30);
    EXPECT_FLOAT_EQ(bounds.minY, -20);
    EXPECT_FLOAT_EQ(bounds.maxY, 20);
}

}  // namespace
