/*
 * Calls the skeleton builtins by name as one instance that shows a fixture skeleton, and checks
 * their answers and the skeleton behind them. SetUp writes a data file with three sprites and one
 * object, starts the game and takes the room's first instance as the probe. Named passes that
 * instance as self, and Number and Text read an answer on top of it. Where an answer is not
 * enough, tests reach the instance's own skeleton through Skeleton_Host to look at bones and
 * slots. World positions and bounds depend on a pose, so the tests that read them draw the
 * skeleton or update its box first.
 */
#include "core/BuiltinWorld.h"
#include "core/instances/InstanceSkeleton.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "data/structures/CDSList.h"
#include "data/structures/DSHandleTables.h"
#include "runtime/ReportCapture.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/ValueBuilders.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "sprites/SkeletonSkin.h"
#include "simulation/FrameClock.h"
#include "sprites/SkeletonFixtures.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using world::BuiltinWorld;
using world::ObjectOf;

// Sprite 0 is the fixture skeleton, shown by the one instance, the probe the builtins run as;
// sprite 1 a bitmap for custom attachments; sprite 2 a skeleton without animations. The
// game clock runs at 40 frames per second, so "walk" (a second) has 40 frames.
class SkeletonBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        savedFps_ = GameSpeedClock.fps;
        // Frame counts follow from this number, and the expected values below are worked out for
        // 40. The old speed is kept because the clock is global and TearDown has to restore it.
        GameSpeedClock.fps = 40;
        InstanceSkeleton_Init();
        // The function is stored here and has to be in place before Load builds the data file,
        // since it supplies the texture page entries and the sprites.
        extraChunks = [](datafile::DataFileWriter& writer) {
            // Entry 1 is the bitmap sprite's frame: 16 by 8, uncropped, 2 pixels in from its origin.
            datafile::PageEntryDef patch{8, 4, 16, 8, 2, 2, 16, 8, 16, 8, 0};
            // The position in this list is the entry's number: 0 is a default entry and 1 is the
            // patch that the bitmap sprite names in frameEntries.
            const std::vector<datafile::Ref> entries =
                datafile::WriteTexturePageEntries(writer, {datafile::PageEntryDef{}, patch});
            datafile::SpriteDef bitmap;
            bitmap.name = "spr_patch";
            bitmap.frameEntries = {1};
            datafile::SpriteDef still = SkeletonSpriteDef("spr_still");
            // One bone and nothing else, which makes it a valid skeleton with no animations. The
            // information test uses it to see what an empty list looks like.
            still.skeletonJson = R"({"bones": [{"name": "root"}]})";
            // The order of this list fixes the sprite indexes 0, 1 and 2 used as plain numbers in
            // the tests, so a new sprite belongs at the end.
            datafile::WriteSprites(writer, {SkeletonSpriteDef("spr_dancer"), bitmap, still}, true, entries);
        };
        datafile::ObjectDef dancer = ObjectOf("dancer", {});
        dancer.sprite = 0;
        ASSERT_TRUE(Load({dancer}, {world::RoomOf({0})}));
        Start();
        // The room holds a single instance, so the head of the active list is that instance.
        probe_ = Run_Room->activeList.head;
        ASSERT_NE(probe_, nullptr);
    }
    void TearDown() override {
        // Cleared before the base teardown, so that the global pointer is not left pointing into
        // the world that is being taken down.
        Skeleton_CurrentInstance = nullptr;
        GameSpeedClock.fps = savedFps_;
        BuiltinWorld::TearDown();
    }

    // Hands on the reference that Call returns. The tests finish reading it before they make
    // another call, or copy the value when they need it for longer, as the one for created skins
    // does.
    const RValue& Named(const char* builtin, std::vector<RValue> args) { return Call(builtin, probe_, std::move(args)); }
    double Number(const char* builtin, std::vector<RValue> args) { return Named(builtin, std::move(args)).real; }
    std::string Text(const char* builtin, std::vector<RValue> args) {
        const RValue& answer = Named(builtin, std::move(args));
        return Value_Kind(&answer) == VALUE_STRING ? Value_GetArgString(&answer, 0) : "<not a string>";
    }

    double MapNumber(int32_t map, const char* key) { return Number("ds_map_find_value", {RealValue(map), StringValue(key)}); }
    std::string MapText(int32_t map, const char* key) {
        return Text("ds_map_find_value", {RealValue(map), StringValue(key)});
    }

    CInstance* probe_ = nullptr;
    double savedFps_ = 30;
};

TEST_F(SkeletonBuiltinsTest, AnimationsStartAtOnceWithoutAMix) {
    // Any non-zero frame would do. It makes the return to 0 visible, which shows that the new
    // animation has replaced the old one at once.
    probe_->imageIndex = 7;
    EXPECT_EQ(Number("skeleton_animation_set", {StringValue("wave")}), 1);
    EXPECT_EQ(probe_->imageIndex, 0) << "no mix: the new animation starts at once";
    EXPECT_EQ(Text("skeleton_animation_get", {}), "wave");
    EXPECT_EQ(Text("skeleton_animation_get", {StringValue("x"), StringValue("y")}), "wave") << "two arguments: track 0";
    // Nothing has been set on track 2, and an empty track has an empty name.
    EXPECT_EQ(Text("skeleton_animation_get_ext", {RealValue(2)}), "");
    // The duration is in seconds and the frame count in game frames: "walk" lasts one second,
    // which at 40 frames per second makes 40.
    EXPECT_EQ(Number("skeleton_animation_get_duration", {StringValue("wave")}), 2);
    EXPECT_EQ(Number("skeleton_animation_get_frames", {StringValue("walk")}), 40);
}

TEST_F(SkeletonBuiltinsTest, PositionsWrapIntoTheAnimationsFrames) {
    ASSERT_EQ(Number("skeleton_animation_set", {StringValue("walk")}), 1);
    const struct {
        // Positions are fractions of the animation, and whole turns are dropped before the
        // fraction is multiplied by the 40 frames. 1.25 leaves 0.25 and gives frame 10, -0.25
        // wraps to 0.75 and gives frame 30, and 1 is the same place as 0.
        double position, frame;
    } cases[] = {{1.25, 10}, {-0.25, 30}, {1, 0}, {0.5, 20}};
    for (const auto& c : cases) {
        Named("skeleton_animation_set_position", {RealValue(0), RealValue(c.position)});
        EXPECT_EQ(Number("skeleton_animation_get_frame", {RealValue(0)}), c.frame) << c.position;
        // What comes back is the wrapped position and not the number that was set: after 1.25 it
        // is 10 / 40 = 0.25.
        EXPECT_EQ(Number("skeleton_animation_get_position", {RealValue(0)}), c.frame / 40) << c.position;
    }
    EXPECT_EQ(Number("skeleton_animation_get_position", {RealValue(3)}), -1) << "an empty track";
}

TEST_F(SkeletonBuiltinsTest, SkinsAreSetByName) {
    EXPECT_EQ(Text("skeleton_skin_get", {}), "default");
    // Setting a skin by name answers 1. The test for created skins shows the other case, where a
    // skin object is set and the answer is -1.
    EXPECT_EQ(Number("skeleton_skin_set", {StringValue("armour")}), 1);
    EXPECT_EQ(Text("skeleton_skin_get", {}), "armour");
}

TEST_F(SkeletonBuiltinsTest, BoundsAreReadAfterAPose) {
    // Drawing poses the skeleton, and UpdateBounds then takes the polygons from the posed bones.
    // In the other order the bounds would not belong to the pose drawn here.
    Skeleton_DrawSprite(probe_, *Sprite_Get(0), 0, 100, 100, 1, 1, 0, 0xffffff, 1);
    Skeleton_Host.instanceSkeleton(probe_)->UpdateBounds();
    EXPECT_EQ(Number("skeleton_get_num_bounds", {}), 2);
    const RValue& bounds = Named("skeleton_get_bounds", {RealValue(1)});
    ASSERT_EQ(Value_Kind(&bounds), VALUE_ARRAY);
    // The array starts with the number of points and the name of the box, followed by x and y for
    // each point. Four points make 2 + 4 * 2 = 10 elements.
    ASSERT_EQ(bounds.array->length, 10) << "four points";
    EXPECT_EQ(bounds.array->items[0].real, 4);
    EXPECT_EQ(std::string(Value_GetArgString(bounds.array->items, 1)), "arm_a");
    // A box number that does not exist still gives an array of the same layout, with 0 points and
    // an empty name, so a script can read its first two elements without a check.
    const RValue& missing = Named("skeleton_get_bounds", {RealValue(5)});
    ASSERT_EQ(Value_Kind(&missing), VALUE_ARRAY);
    ASSERT_EQ(missing.array->length, 2);
    EXPECT_EQ(missing.array->items[0].real, 0);
    EXPECT_EQ(std::string(Value_GetArgString(missing.array->items, 1)), "");
    const RValue& box = Named("skeleton_get_minmax", {});
    ASSERT_EQ(box.array->length, 4);
    // Elements 0 and 2 are the two ends of the same axis, the smaller one first.
    EXPECT_LT(box.array->items[0].real, box.array->items[2].real);
}

TEST_F(SkeletonBuiltinsTest, ListingsReportTheSpriteFirstThenTheList) {
    ReportCapture report;
    const auto list = int32_t(Real("ds_list_create", {}));
    Named("skeleton_animation_list", {RealValue(0), RealValue(list)});
    EXPECT_EQ(DS_GetList(list)->Size(), 2);
    // The two failing calls have one bad argument apiece: first a sprite number that names no
    // skeleton together with a good list, then a good sprite with a list that does not exist. One
    // report is expected for each.
    Named("skeleton_bone_list", {RealValue(99), RealValue(list)});
    Named("skeleton_slot_list", {RealValue(0), RealValue(list + 100)});
    ASSERT_EQ(report.Lines().size(), 2u);
    EXPECT_NE(report.Lines()[0].find("skeleton_skin_list: Sprite is not a Skeleton"), std::string::npos);
    EXPECT_NE(report.Lines()[1].find("Data structure with index does not exist."), std::string::npos);
}

TEST_F(SkeletonBuiltinsTest, SlotColoursReadAsColourNumbers) {
    // The number holds alpha in the top byte, then blue, green and red. Opaque alone is
    // 4278190080, and pure red adds 255. The setup colour ff8000ff has red ff, green 80 and blue
    // 00, which adds 255 + 128 * 256 = 33023 and gives 4278223103. These numbers are too large for
    // a signed 32-bit integer, but a double holds them exactly.
    const struct {
        const char* slot;
        double colour, alpha;  // set first when colour is not negative
        double expected;
    } cases[] = {
        {"body", -1, 1, 4294967295.0},           // white, opaque
        {"nothing", -1, 1, 4294967295.0},        // an unknown slot
        {"body", 0x0000ff, 0.25, 4278190335.0},  // pure red; the alpha is not part of the number
        {"grip", -1, 1, 4278223103.0},           // the setup colour ff8000ff
    };
    for (const auto& c : cases) {
        // The rows share one instance and their order counts: "body" is read in its setup colour
        // before the third row paints it.
        if (c.colour >= 0) Named("skeleton_slot_colour_set", {StringValue(c.slot), RealValue(c.colour), RealValue(c.alpha)});
        EXPECT_EQ(Number("skeleton_slot_color_get", {StringValue(c.slot)}), c.expected) << c.slot;
    }
    // This alpha was left by the third row. It is read through its own builtin, as the colour
    // number keeps its top byte at 255.
    EXPECT_EQ(Number("skeleton_slot_alpha_get", {StringValue("body")}), 0.25);
    EXPECT_EQ(Number("skeleton_slot_alpha_get", {StringValue("nothing")}), 1);
    EXPECT_EQ(Text("skeleton_attachment_get", {StringValue("grip")}), "fist");
    EXPECT_EQ(Text("skeleton_attachment_get", {StringValue("nothing")}), "");
    const auto list = int32_t(Real("ds_list_create", {}));
    EXPECT_EQ(Number("skeleton_slot_data_instance", {RealValue(list)}), 1);
    // One map for each of the fixture's six slots has been added to the list. The next call clears
    // the list before it writes its own result.
    EXPECT_EQ(DS_GetList(list)->Size(), 6) << "a map per slot";
    const RValue& found = Named("skeleton_find_slot", {RealValue(probe_->x), RealValue(probe_->y), RealValue(list)});
    // The slots found are delivered in the list, so the call itself has no value to give.
    EXPECT_EQ(Value_Kind(&found), VALUE_UNDEFINED);
    ASSERT_EQ(DS_GetList(list)->Size(), 1) << "cleared, then the torso under the instance's origin";
    EXPECT_EQ(std::string(Value_GetArgString(DS_GetList(list)->items, 0)), "body");
}

TEST_F(SkeletonBuiltinsTest, BonesAreReadAndWrittenThroughMaps) {
    const auto map = int32_t(Real("ds_map_create", {}));
    // These are the setup values of the bone, which need no pose. The state builtins further down
    // read the current pose instead.
    EXPECT_EQ(Number("skeleton_bone_data_get", {StringValue("arm"), RealValue(map)}), 1);
    EXPECT_EQ(MapNumber(map, "length"), 20);
    EXPECT_EQ(MapNumber(map, "x"), 10);
    EXPECT_EQ(MapText(map, "parent"), "root");
    EXPECT_EQ(Number("skeleton_bone_data_get", {StringValue("nobody"), RealValue(map)}), 0);
    // A bone that is not known and a map that does not exist are both answered with 0.
    EXPECT_EQ(Number("skeleton_bone_data_get", {StringValue("arm"), RealValue(map + 50)}), 0) << "no such map";

    // Places the root at (100, 100) without scale or rotation. The arm sits 10 to the right of it,
    // so its world x becomes 100 + 10 = 110.
    Skeleton_DrawSprite(probe_, *Sprite_Get(0), 0, 100, 100, 1, 1, 0, 0xffffff, 1);
    EXPECT_EQ(Number("skeleton_bone_state_get", {StringValue("root"), RealValue(map)}), 1);
    EXPECT_EQ(MapNumber(map, "worldX"), 100);
    // The map still had "root" under this key from the earlier read of the arm. Reading the root
    // has to remove that entry, or the old parent would show.
    EXPECT_EQ(MapText(map, "parent"), "<not a string>") << "the root has no parent entry";
    EXPECT_EQ(Number("skeleton_bone_state_get", {StringValue("arm"), RealValue(map)}), 1);
    EXPECT_EQ(MapNumber(map, "worldX"), 110);
    EXPECT_EQ(MapText(map, "parent"), "root");

    // The world position unchanged: the local position comes from "x" and "y".
    Named("ds_map_replace", {RealValue(map), StringValue("x"), RealValue(4)});
    // The map's world position still equals that of the bone, so the changed local x of 4 is used.
    // The bone's own world position stays as it was until the next pose.
    EXPECT_EQ(Number("skeleton_bone_state_set", {StringValue("arm"), RealValue(map)}), 1);
    skeleton::Bone* arm = Skeleton_Host.instanceSkeleton(probe_)->skeleton->FindBone("arm");
    EXPECT_EQ(arm->x, 4);
    // A world position that moved: turned into the parent's space.
    Named("ds_map_replace", {RealValue(map), StringValue("worldX"), RealValue(130)});
    // Now the world position differs from the bone's and wins over the local values in the map.
    // Seen from the root at (100, 100), the point (130, 100) is 30 to the right and level with it,
    // so x becomes 30 rather than the 4 stored in the map.
    Named("ds_map_replace", {RealValue(map), StringValue("worldY"), RealValue(100)});
    EXPECT_EQ(Number("skeleton_bone_state_set", {StringValue("arm"), RealValue(map)}), 1);
    // The result has gone through the parent's transform in single precision, so it is compared
    // with a tolerance.
    EXPECT_FLOAT_EQ(arm->x, 30);
    EXPECT_FLOAT_EQ(arm->y, 0);
}

TEST_F(SkeletonBuiltinsTest, BoneSetupValuesAreWritten) {
    const auto map = int32_t(Real("ds_map_create", {}));
    // The map holds nothing but the length, which lets the test see what happens to the values it
    // leaves out.
    Named("ds_map_add", {RealValue(map), StringValue("length"), RealValue(35)});
    EXPECT_EQ(Number("skeleton_bone_data_set", {StringValue("arm"), RealValue(map)}), 1);
    // Emptied before the read, so that the 35 found afterwards comes from the bone and is not the
    // number put in above.
    Named("ds_map_clear", {RealValue(map)});
    ASSERT_EQ(Number("skeleton_bone_data_get", {StringValue("arm"), RealValue(map)}), 1);
    EXPECT_EQ(MapNumber(map, "length"), 35);
    EXPECT_EQ(MapNumber(map, "x"), 10) << "keys absent from the map keep their values";
}

TEST_F(SkeletonBuiltinsTest, CreatedSkinsAreSetAsObjects) {
    // The array belongs to this pointer, and the value passed to the builtin refers to it, so it
    // has to live until the calls that use it are done.
    auto names = std::make_unique<RefDynamicArrayOfRValue>();
    FillArray(names.get(), {StringValue("default"), RealValue(3), StringValue("armour")});
    ReportCapture report;
    // Element 1 is a number and not a skin name. It is reported, and the skin is still made. The
    // answer is copied because it is passed on in a later call.
    const RValue created = Named("skeleton_skin_create", {StringValue("mixed"), ArrayValue(names.get())});
    ASSERT_EQ(report.Lines().size(), 1u);
    EXPECT_NE(report.Lines()[0].find("[array element 1] incorrect type"), std::string::npos);
    ASSERT_EQ(Value_Kind(&created), VALUE_OBJECT);
    // The skin is in use even though the answer is -1, as the name read on the next line shows.
    EXPECT_EQ(Number("skeleton_skin_set", {created}), -1) << "a skin object answers -1";
    EXPECT_EQ(Text("skeleton_skin_get", {}), "mixed");

    // The second argument is not an array, so no skin is made and the answer is undefined. The
    // report counts arguments from 1, while array elements are counted from 0.
    EXPECT_EQ(Value_Kind(&Named("skeleton_skin_create", {StringValue("x"), RealValue(1)})), VALUE_UNDEFINED);
    ASSERT_EQ(report.Lines().size(), 2u);
    EXPECT_NE(report.Lines()[1].find("argument 2 incorrect type"), std::string::npos);
}

TEST_F(SkeletonBuiltinsTest, AttachmentsAreShownByName) {
    // The rows build on one another: "body" is emptied by the second one, so "torso" in the third
    // is a real change. The builtin answers 1 even where nothing was changed, which is why the
    // attachment shown afterwards is read as well.
    const struct {
        const char* slot;
        RValue attachment;
        const char* shown;  // afterwards
    } cases[] = {
        {"grip", StringValue("hitbox"), "fist"},  // no skin holds it for that slot: nothing changes
        {"body", RealValue(99), ""},              // a number naming no sprite empties the slot
        {"body", StringValue("torso"), "torso"},
        {"nothing", StringValue("torso"), ""},  // an unknown slot
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Number("skeleton_attachment_set", {StringValue(c.slot), c.attachment}), 1) << c.slot;
        EXPECT_EQ(Text("skeleton_attachment_get", {StringValue(c.slot)}), c.shown) << c.slot;
    }
    // Another skin's attachment is found when the current one has none of that name.
    Named("skeleton_skin_set", {StringValue("armour")});
    // The slot is emptied under the new skin first. When "torso" appears again, it has been looked
    // up afresh and not simply left in place.
    Named("skeleton_attachment_set", {StringValue("body"), RealValue(99)});
    ASSERT_EQ(Text("skeleton_attachment_get", {StringValue("body")}), "");
    Named("skeleton_attachment_set", {StringValue("body"), StringValue("torso")});
    EXPECT_EQ(Text("skeleton_attachment_get", {StringValue("body")}), "torso");
}

TEST_F(SkeletonBuiltinsTest, CustomAttachmentsFollowTheSlotsShowingThem) {
    const auto skeletonOf = [&] { return Skeleton_Host.instanceSkeleton(probe_)->skeleton.get(); };
    // What follows the name in both builtins: sprite 1, its frame 0, then the placement values.
    // Creating and replacing use the same ones, so a difference between the two attachments cannot
    // come from the arguments.
    const std::vector<RValue> placed{RealValue(1), RealValue(0), RealValue(5), RealValue(0),
                                     RealValue(1), RealValue(1), RealValue(0)};
    const auto make = [&](const char* builtin, const char* name) {
        std::vector<RValue> args{StringValue(name)};
        args.insert(args.end(), placed.begin(), placed.end());
        return Number(builtin, std::move(args));
    };
    EXPECT_EQ(make("skeleton_attachment_create", "patch"), 1);
    EXPECT_TRUE(Named("skeleton_attachment_exists", {StringValue("patch")}).real);
    EXPECT_FALSE(Named("skeleton_attachment_exists", {StringValue("torso")}).real) << "held only by skins";
    for (const char* slot : {"body", "grip"}) Named("skeleton_attachment_set", {StringValue(slot), StringValue("patch")});
    // The address is kept to tell the old attachment from its replacement. After the replacement
    // this pointer is compared but no longer followed, since the old attachment may be gone.
    const skeleton::Attachment* first = skeletonOf()->FindSlot("body")->attachment;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "patch");
    EXPECT_EQ(first->x, 3) << "placed from the frame's untrimmed origin";
    EXPECT_EQ(first->width, 16);

    EXPECT_EQ(make("skeleton_attachment_replace", "patch"), 1);
    const skeleton::Attachment* second = skeletonOf()->FindSlot("body")->attachment;
    EXPECT_NE(second, first);
    EXPECT_EQ(skeletonOf()->FindSlot("grip")->attachment, second) << "both slots show the replacement";

    {
        ReportCapture report;
        // A second attachment of the same name is reported and added all the same, so from here on
        // the name is held twice.
        EXPECT_EQ(make("skeleton_attachment_create", "patch"), 1);
        ASSERT_EQ(report.Lines().size(), 1u);
        EXPECT_NE(report.Lines()[0].find("Custom attachment with name 'patch' already exists"), std::string::npos);
    }
    // Removes one of the two attachments and empties the slots that were showing it. The other one
    // keeps the name in existence until the second call.
    Named("skeleton_attachment_destroy", {StringValue("patch")});
    EXPECT_EQ(Text("skeleton_attachment_get", {StringValue("body")}), "");
    EXPECT_EQ(Text("skeleton_attachment_get", {StringValue("grip")}), "");
    EXPECT_TRUE(Named("skeleton_attachment_exists", {StringValue("patch")}).real) << "the duplicate is still there";
    Named("skeleton_attachment_destroy", {StringValue("patch")});
    EXPECT_FALSE(Named("skeleton_attachment_exists", {StringValue("patch")}).real);
}

TEST_F(SkeletonBuiltinsTest, AttachmentsAreMadeFromBitmapSpritesOnly) {
    std::vector<RValue> fromSkeleton{StringValue("odd"), RealValue(0), RealValue(0), RealValue(0), RealValue(0),
                                     RealValue(1),       RealValue(1), RealValue(0)};
    // Sprite 0 is a skeleton and has no bitmap frame to use. The answer is -1, and the name is not
    // taken.
    EXPECT_EQ(Number("skeleton_attachment_create", std::move(fromSkeleton)), -1);
    EXPECT_FALSE(Named("skeleton_attachment_exists", {StringValue("odd")}).real);
    // A sprite index names the sprite's own attachment, made on first use.
    EXPECT_EQ(Number("skeleton_attachment_set", {StringValue("grip"), RealValue(1)}), 1);
    // No attachment was created by hand here. The one made from the sprite index carries the
    // sprite's name and counts as a custom attachment from then on.
    EXPECT_EQ(Text("skeleton_attachment_get", {StringValue("grip")}), "spr_patch");
    EXPECT_TRUE(Named("skeleton_attachment_exists", {StringValue("spr_patch")}).real);
}

TEST_F(SkeletonBuiltinsTest, InstanceCopiesCopyTheirSkeleton) {
    std::vector<RValue> patch{StringValue("patch"), RealValue(1), RealValue(0), RealValue(0),
                              RealValue(0),         RealValue(1), RealValue(1), RealValue(0)};
    // Gives the probe an attachment, an animation and a pose that a newly made skeleton would not
    // have, so that equality below can come from copying alone.
    ASSERT_EQ(Number("skeleton_attachment_create", std::move(patch)), 1);
    Named("skeleton_attachment_set", {StringValue("body"), StringValue("patch")});
    Named("skeleton_animation_set", {StringValue("walk")});
    Skeleton_DrawSprite(probe_, *Sprite_Get(0), 12, 100, 100, 1, 1, 0, 0xffffff, 1);

    const RValue& id = Named("instance_copy", {BoolValue(false)});
    // The instance id is in the low 32 bits of the value, and the cast to uint32_t drops whatever
    // is above them.
    CInstance* copy = Instance_FindById(int32_t(uint32_t(id.v64)));
    ASSERT_NE(copy, nullptr);
    CSkeletonInstance* copied = Skeleton_Host.instanceSkeleton(copy);
    CSkeletonInstance* original = Skeleton_Host.instanceSkeleton(probe_);
    ASSERT_NE(copied, nullptr);
    // The two instances must not share one skeleton, or a change to the copy would also move the
    // original.
    ASSERT_NE(copied, original);
    EXPECT_EQ(copied->GetSlotAttachment("body"), "patch");
    EXPECT_EQ(copied->GetAnimationName(0), "walk");
    // The copy has not been drawn by this test, so matching world values mean that the pose itself
    // was taken over and not just the settings behind it.
    for (size_t i = 0; i < original->skeleton->bones.size(); ++i) {
        EXPECT_FLOAT_EQ(copied->skeleton->bones[i].worldX, original->skeleton->bones[i].worldX) << i;
        EXPECT_FLOAT_EQ(copied->skeleton->bones[i].a, original->skeleton->bones[i].a) << i;
    }
}

// The text of a string member, or of element i of an array member.
std::string TextOf(const RValue* value) {
    // FindMemberByName gives a null pointer for a member that is not there. The marker turns that
    // into a failed comparison with a readable message in place of a crash.
    return value && Value_Kind(value) == VALUE_STRING ? Value_GetArgString(value, 0) : "<not a string>";
}

TEST_F(SkeletonBuiltinsTest, InfoListsTheSkeletonsAtlasAnimationsSkinsBonesAndSlots) {
    const RValue& answer = Named("sprite_get_info", {RealValue(0)});
    ASSERT_EQ(Value_Kind(&answer), VALUE_OBJECT);
    TVObjectBase* info = answer.object;
    EXPECT_EQ(info->FindMemberByName("num_atlas")->real, 2);
    const RValue* textures = info->FindMemberByName("atlas_textures");
    ASSERT_EQ(Value_Kind(textures), VALUE_ARRAY);
    EXPECT_EQ(textures->array->length, 2);
    const RValue* animations = info->FindMemberByName("animation_names");
    ASSERT_EQ(Value_Kind(animations), VALUE_ARRAY);
    ASSERT_EQ(animations->array->length, 2);
    EXPECT_EQ(TextOf(&animations->array->items[0]), "walk");
    EXPECT_EQ(TextOf(&animations->array->items[1]), "wave");

    const RValue* bones = info->FindMemberByName("bones");
    ASSERT_EQ(bones->array->length, 3);
    // The root does have a "parent" member, but it is undefined. This differs from the dark colour
    // below, where the member is missing altogether.
    EXPECT_EQ(Value_Kind(bones->array->items[0].object->FindMemberByName("parent")), VALUE_UNDEFINED) << "the root";
    TVObjectBase* hand = bones->array->items[2].object;
    EXPECT_EQ(TextOf(hand->FindMemberByName("parent")), "arm");
    EXPECT_EQ(hand->FindMemberByName("rotation")->real, 30);

    const RValue* slots = info->FindMemberByName("slots");
    ASSERT_EQ(slots->array->length, 6);
    TVObjectBase* grip = slots->array->items[2].object;
    EXPECT_EQ(TextOf(grip->FindMemberByName("bone")), "hand");
    // The slot's setup colour is ff8000ff, and its blue part is 00.
    EXPECT_EQ(grip->FindMemberByName("blue")->real, 0);
    EXPECT_EQ(grip->FindMemberByName("dark_red"), nullptr) << "no dark colour";
    const RValue* held = grip->FindMemberByName("attachments");
    ASSERT_EQ(Value_Kind(held), VALUE_ARRAY);
    ASSERT_EQ(held->array->length, 1) << "both skins' fist, once";
    EXPECT_EQ(TextOf(&held->array->items[0]), "fist");
    const RValue* guarded = slots->array->items[5].object->FindMemberByName("attachments");
    ASSERT_EQ(Value_Kind(guarded), VALUE_ARRAY);
    ASSERT_EQ(guarded->array->length, 2);
    // The comparison goes by byte values: "A" is 65 and "a" is 97, so the capital comes first even
    // though "a" precedes "b" in the alphabet.
    EXPECT_EQ(TextOf(&guarded->array->items[0]), "Arm_b") << "ascending byte order";
    EXPECT_EQ(TextOf(&guarded->array->items[1]), "arm_a");

    // The second skeleton has no animations. A script that expects an array of names gets the
    // number 0 for it and has to check the kind first.
    const RValue& still = Named("sprite_get_info", {RealValue(2)});
    ASSERT_EQ(Value_Kind(&still), VALUE_OBJECT);
    const RValue* none = still.object->FindMemberByName("animation_names");
    ASSERT_EQ(Value_Kind(none), VALUE_REAL) << "an array never written stays the number 0";
    EXPECT_EQ(none->real, 0);
}

// At frame 0 the hit box runs along the arm, x 10 to 30 and y -5 to 5 of the origin, and the guard
// stands at x -20 to -10, y -20 to 20.
TEST_F(SkeletonBuiltinsTest, SkeletonMasksTakeTheirBoxesFromThePose) {
    // Makes the collision code use the skeleton's polygons. The box is marked as out of date so
    // that the first update works it out under the new kind.
    Sprite_Get(0)->collisionKind = SPRITE_COLLISION_SKELETON;
    probe_->imageIndex = 0;
    probe_->instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    probe_->UpdateBoundingBox(true);
    EXPECT_TRUE(probe_->HasSkeletonMask());
    EXPECT_TRUE(probe_->instanceFlags & INSTANCE_FLAG_PRECISE);
    // The box encloses both polygons: the left, top and bottom edges come from the guard at -20,
    // -20 and 20, and the right edge from the hit box at 30.
    EXPECT_NEAR(probe_->bboxLeft, probe_->x - 20, 1e-3) << "the box of a skeleton never drawn";
    EXPECT_NEAR(probe_->bboxRight, probe_->x + 30, 1e-3);
    EXPECT_NEAR(probe_->bboxTop, probe_->y - 20, 1e-3);
    EXPECT_NEAR(probe_->bboxBottom, probe_->y + 20, 1e-3);
    // The hit box reaches 20 along the arm and 5 to either side, and the arm turns about x 10. At
    // 45 degrees its furthest corner is at 10 + (20 + 5) * 0.707, about 27.7, which is below the
    // 29 checked here.
    probe_->imageIndex = 20;  // the arm turned 45 degrees
    probe_->UpdateBoundingBox(true);
    EXPECT_LT(probe_->bboxRight, probe_->x + 29) << "the box follows the pose without being marked";
    // Back to the straight arm, since the distances tested below are worked out for frame 0.
    probe_->imageIndex = 0;

    const RValue& id = Named("instance_copy", {BoolValue(false)});
    CInstance* other = Instance_FindById(int32_t(uint32_t(id.v64)));
    ASSERT_NE(other, nullptr);
    const RValue object = RealValue(probe_->objectIndex);
    // Moves the other instance to an offset from the probe and then asks about the probe where it
    // stands. Both belong to the object asked for, and the probe does not meet itself, as the case
    // at 100 shows.
    const auto meets = [&](float dx, float dy) {
        other->SetPosition(probe_->x + dx, probe_->y + dy);
        return Named("place_meeting", {RealValue(probe_->x), RealValue(probe_->y), object}).real != 0;
    };
    // Shifted by 15, the other's hit box covers x 25 to 45 and so overlaps the probe's, which ends
    // at 30.
    EXPECT_TRUE(meets(15, 0)) << "the hit boxes overlap";
    // The other's guard now covers x 28 to 38 and y 6 to 46. It shares x 28 to 30 with the probe's
    // hit box, but that ends at y 5, one pixel short. The outer boxes do overlap, so testing them
    // alone would give the wrong answer.
    EXPECT_FALSE(meets(48, 26)) << "the boxes overlap; the other's guard passes under the hit box";
    EXPECT_FALSE(meets(100, 0)) << "apart";

    // The bitmap sprite, precise and without masks: every pixel of its 16 by 16 frame is solid.
    Sprite_Get(1)->collisionKind = SPRITE_COLLISION_PRECISE;
    // From here a skeleton is tested against a bitmap, so one side has polygons and the other has
    // pixels.
    other->SetSpriteIndex(1);
    EXPECT_TRUE(meets(20, 0)) << "over the hit box";
    // A frame starting at x -5 and y 8 lies to the right of the guard, which ends at -10, and
    // below the hit box, which ends at 5.
    EXPECT_FALSE(meets(-5, 8)) << "in the skeleton's box between its polygons";
    // A mask sprite set on the instance takes the place of its own sprite in collisions. The
    // skeleton is still what is drawn, but its polygons no longer count.
    probe_->maskIndex = 1;
    EXPECT_FALSE(probe_->HasSkeletonMask()) << "a mask of its own";
}

}  // namespace
