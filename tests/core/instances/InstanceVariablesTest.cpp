/*
 * Built-in instance variables are written by name on one live instance of a running room and read
 * back, either through the same variable or through another that the write should change. The
 * fixture looks up a name's row id, then sets or gets that row. Reads share one result value, so a
 * reference from an earlier read shows the newest one. Some tests also look past the variables at
 * the instance's own fields, the layers' element lists and the queue of depth changes.
 */
#include "core/GameWorld.h"

#include "core/variables/BuiltinGlobals.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/startup/BuiltinRegistration.h"
#include "functions/BuiltinCalls.h"
#include "runtime/ValueBuilders.h"
#include "runtime/instances/InstanceIdMap.h"
#include "layers/LayerTypes.h"
#include "layers/Layers.h"
#include "runtime/ReportCapture.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Array.h"
#include "runtime/values/Value.h"
#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The instance variables as the runner registers them, on one instance of a running room; sprite
// 0 is a 16 x 16 box sprite of 4 frames with its origin at (2, 3).
class InstanceVariablesTest : public world::GameWorld {
protected:
    // The result value is initialised before the ASSERT lines because a fatal failure there skips
    // the test body but still runs TearDown, which frees it. The sprite is loaded before the room
    // starts, yet the instance begins without one, so tests that need it write sprite_index first.
    void SetUp() override {
        GameWorld::SetUp();
        Runner_SetBuiltinVariableLists();
        Variable_BuiltIn_Init();
        Value_InitUnset(&result_);
        datafile::SpriteDef sprite = BoxSprite("spr_box", 16);
        sprite.frameCount = 4;
        sprite.originX = 2;
        sprite.originY = 3;
        ASSERT_TRUE(Sprites_LoadInto(spriteBytes_, {sprite}));
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({0})}));
        Start();
        self_ = Run_Room->activeList.head;
        ASSERT_NE(self_, nullptr);
    }
    // The base world goes last, after the value, the variable table and the sprites that were set
    // up on top of it.
    void TearDown() override {
        Value_Free(&result_);
        Variable_BuiltIn_Free();
        Sprite_Free();
        GameWorld::TearDown();
    }

    // EXPECT is used because an ASSERT cannot return from a function with a result. An unknown
    // name therefore fails the test but still hands its negative id to the caller.
    static int32_t Id(const char* name) {
        const int32_t id = Variable_BuiltIn_Find(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // A null self means the fixture's own instance. The returned reference points at result_, so
    // finish with it or copy it before the next Get or Real.
    const RValue& Get(const char* name, int32_t index = ARRAY_NO_INDEX, TVObjectBase* self = nullptr) {
        // Compiled code hands any self over as it is, a struct too.
        CInstance* as = self ? reinterpret_cast<CInstance*>(self) : self_;
        EXPECT_TRUE(Variable_BuiltIn_Get(as, Id(name), index, &result_))
            << name;
        return result_;
    }
    // A row of another kind is reported as a failure, though its real member is still returned.
    double Real(const char* name, int32_t index = ARRAY_NO_INDEX) {
        const RValue& value = Get(name, index);
        EXPECT_EQ(Value_Kind(&value), VALUE_REAL) << name;
        return value.real;
    }
    // The write is expected to succeed, so a test of a read-only row has to call Variable_SetValue
    // itself.
    void Set(const char* name, double number, int32_t index = ARRAY_NO_INDEX) {
        RValue value;
        Value_InitReal(&value, number);
        EXPECT_TRUE(Variable_SetValue(self_, Id(name), index, &value)) << name;
    }

    CInstance* self_ = nullptr;
    RValue result_;
    // Held as a member so that the bytes outlive the Sprite_Free call in TearDown.
    std::vector<uint8_t> spriteBytes_;
};

// Offsets are chained from x at 0: depth is 21, bbox_left 22, timeline_loop 52 and async_load 53.
// The later rows are tied to webgl_enabled instead, and drawn_by_sequence must be the last one,
// since the count is its id plus one.
TEST_F(InstanceVariablesTest, RowsSitInTheirOrder) {
    EXPECT_EQ(Id("x"), 0);
    EXPECT_EQ(Id("depth"), Id("x") + 21);
    EXPECT_EQ(Id("bbox_left"), Id("depth") + 1);
    EXPECT_EQ(Id("timeline_loop"), Id("bbox_left") + 30);
    EXPECT_EQ(Id("async_load"), Id("timeline_loop") + 1);
    EXPECT_EQ(Id("layer"), Id("webgl_enabled") + 1);
    EXPECT_EQ(Id("drawn_by_sequence"), Id("layer") + 3);
    EXPECT_EQ(Variable_BuiltIn_InstanceCount(), Id("drawn_by_sequence") + 1);
}

TEST_F(InstanceVariablesTest, StoredNumbersFollowTheirRows) {
    struct Case {
        const char* name;
        int32_t index;
        double written;
        // The name read may differ from the one written: with no vertical speed, an hspeed of 3
        // must also read as a speed of 3.
        const char* readName;
        int32_t readIndex;
        double read;
    };
    // An alarm index of 12 or -1 lands on slot 0. Alarm values lose their fraction toward zero, so
    // 2.9 gives 2 and -2.9 gives -2, while a mask_index of 1e30 stops at INT32_MAX. Directions
    // wrap into one turn, so -90 reads 270 and 720 reads 0.
    const Case cases[] = {
        {"alarm", 12, 5, "alarm", 0, 5},
        {"alarm", 3, 2.9, "alarm", -1, 5},
        {"alarm", 3, 2.9, "alarm", 3, 2},
        {"alarm", 4, -2.9, "alarm", 4, -2},
        {"alarm", 5, NAN, "alarm", 5, double(INT32_MIN)},
        {"solid", ARRAY_NO_INDEX, 0.4, "solid", ARRAY_NO_INDEX, 0},
        {"solid", ARRAY_NO_INDEX, 0.6, "solid", ARRAY_NO_INDEX, 1},
        {"visible", ARRAY_NO_INDEX, -1, "visible", ARRAY_NO_INDEX, 1},
        {"visible", ARRAY_NO_INDEX, 0.5, "visible", ARRAY_NO_INDEX, 0},
        {"persistent", ARRAY_NO_INDEX, 2, "persistent", ARRAY_NO_INDEX, 1},
        {"hspeed", ARRAY_NO_INDEX, 3, "speed", ARRAY_NO_INDEX, 3},
        {"direction", ARRAY_NO_INDEX, -90, "direction", ARRAY_NO_INDEX, 270},
        {"direction", ARRAY_NO_INDEX, 720, "direction", ARRAY_NO_INDEX, 0},
        {"gravity_direction", ARRAY_NO_INDEX, 45, "gravity_direction", ARRAY_NO_INDEX, 45},
        {"image_index", ARRAY_NO_INDEX, 100, "image_index", ARRAY_NO_INDEX, 100},
        {"image_single", ARRAY_NO_INDEX, 3, "image_index", ARRAY_NO_INDEX, 3},
        {"image_single", ARRAY_NO_INDEX, 3, "image_speed", ARRAY_NO_INDEX, 0},
        {"image_single", ARRAY_NO_INDEX, -1, "image_speed", ARRAY_NO_INDEX, 1},
        {"image_single", ARRAY_NO_INDEX, -1, "image_index", ARRAY_NO_INDEX, 3},
        {"image_blend", ARRAY_NO_INDEX, 0xff8000, "image_blend", ARRAY_NO_INDEX, 0xff8000},
        {"mask_index", ARRAY_NO_INDEX, 2.5, "mask_index", ARRAY_NO_INDEX, 2},
        {"mask_index", ARRAY_NO_INDEX, 1e30, "mask_index", ARRAY_NO_INDEX, INT32_MAX},
        {"path_position", ARRAY_NO_INDEX, 7, "path_position", ARRAY_NO_INDEX, 1},
        {"path_endaction", ARRAY_NO_INDEX, 2.5, "path_endaction", ARRAY_NO_INDEX, 2},
        {"timeline_running", ARRAY_NO_INDEX, 0.5, "timeline_running", ARRAY_NO_INDEX, 0},
        {"timeline_running", ARRAY_NO_INDEX, 1.5, "timeline_running", ARRAY_NO_INDEX, 1},
        {"timeline_loop", ARRAY_NO_INDEX, 1, "timeline_loop", ARRAY_NO_INDEX, 1},
        {"timeline_index", ARRAY_NO_INDEX, NAN, "timeline_index", ARRAY_NO_INDEX, 0},
    };
    // The instance is not reset between cases, so their order matters: the second alarm case reads
    // the 5 stored by the first, and the last image_single case still finds the image_index of 3
    // set before it.
    for (const Case& c : cases) {
        Set(c.name, c.written, c.index);
        EXPECT_EQ(Real(c.readName, c.readIndex), c.read) << c.name << " = " << c.written << ", read " << c.readName;
    }
}

TEST_F(InstanceVariablesTest, PathAndTimelineRowsReadDefaultsUntilTheStateIsMade) {
    EXPECT_EQ(Real("path_scale"), 1);
    EXPECT_EQ(Real("path_index"), -1);
    EXPECT_EQ(Real("timeline_speed"), -1);
    EXPECT_EQ(Real("timeline_position"), -1);
    // This one path write also changes what the timeline rows read: timeline_speed goes from -1 to
    // 1 although no timeline variable was set. The default checks above must therefore come first.
    Set("path_speed", 4);
    EXPECT_EQ(Real("path_scale"), 0) << "a new path state starts with scale 0";
    EXPECT_EQ(Real("timeline_speed"), 1);
    EXPECT_EQ(Real("timeline_index"), -1);
}

TEST_F(InstanceVariablesTest, SpriteRows) {
    EXPECT_EQ(Real("sprite_width"), 0) << "no sprite";
    EXPECT_EQ(Real("image_number"), 0);
    Set("sprite_index", 0);
    Set("image_xscale", 2);
    // Size and offset both scale by axis: 16 * 2 = 32 wide and 2 * 2 = 4 for the x offset, while
    // the unscaled y axis keeps 16 and 3.
    EXPECT_EQ(Real("sprite_width"), 32);
    EXPECT_EQ(Real("sprite_height"), 16);
    EXPECT_EQ(Real("sprite_xoffset"), 4);
    EXPECT_EQ(Real("sprite_yoffset"), 3);
    EXPECT_EQ(Real("image_number"), 4);
    Set("image_index", 3.5);
    // Only sprite 0 is loaded, so index 9 has no frames, and the 3.5 that was valid among four
    // frames falls back to 0.
    Set("sprite_index", 9);
    EXPECT_EQ(Real("image_index"), 0) << "a frame beyond the new sprite's starts again";
    EXPECT_EQ(Real("image_single"), -1) << "an animating image";
}

TEST_F(InstanceVariablesTest, TheBoxFollowsTheInstance) {
    Set("sprite_index", 0);
    Set("x", 100);
    Set("y", 50);
    // The origin (2, 3) is taken off the position: 100 - 2 = 98 and 50 - 3 = 47. The far edges are
    // 16 further on, at 114 and 63.
    EXPECT_EQ(Real("bbox_left"), 98);
    EXPECT_EQ(Real("bbox_top"), 47);
    EXPECT_EQ(Real("bbox_right"), 114);
    EXPECT_EQ(Real("bbox_bottom"), 63);
    Set("x", 120);
    EXPECT_EQ(Real("bbox_left"), 118) << "moved";
    // With x at 120 the origin's 2 pixels now lie to the right, giving 120 + 2 = 122, and the
    // other edge is 122 - 16 = 106. Left stays the smaller number.
    Set("image_xscale", -1);
    EXPECT_EQ(Real("bbox_left"), 106) << "mirrored about the origin";
    EXPECT_EQ(Real("bbox_right"), 122);
    // Unchanged values leave the box valid.
    self_->instanceFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    // The flag has just been cleared by hand, so if it is set afterwards, one of these two
    // repeated writes did it.
    Set("x", 120);
    Set("image_xscale", -1);
    EXPECT_FALSE(self_->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY);
}

TEST_F(InstanceVariablesTest, DepthChangesWaitForTheDeferredChanges) {
    Set("depth", self_->depth);
    EXPECT_EQ(DepthChangeList.count, 0) << "the same depth";
    Set("depth", 10);
    // A second write before the queue is applied must not add a second entry, while the variable
    // already reads the newest depth.
    Set("depth", 20);
    EXPECT_EQ(DepthChangeList.count, 1);
    EXPECT_EQ(Real("depth"), 20);
    // The queue lives outside the fixture, so the test drops the entry it made.
    DepthChangeList.Clear();
}

TEST_F(InstanceVariablesTest, IdentityAndLayerRows) {
    // This refers to the shared result, so both checks on it must come before the struct's id is
    // read into the same place.
    const RValue& id = Get("id");
    EXPECT_EQ(Value_Kind(&id), VALUE_REF);
    // The instance id is the low 32 bits of the reference, so the cast drops the upper half before
    // comparing.
    EXPECT_EQ(int32_t(uint32_t(id.v64)), self_->id);
    TVObjectBase* plain = Struct_CreateBase();
    const RValue& structId = Get("id", ARRAY_NO_INDEX, plain);
    EXPECT_EQ(Value_Kind(&structId), VALUE_REAL);
    EXPECT_EQ(structId.real, -1) << "a plain struct's method";
    Layer_RemoveInstance(Run_Room, self_);
    EXPECT_EQ(Real("layer"), -1) << "on no layer";
    // The field takes the truncated 5, but a read looks for that layer in the room and gives -1
    // when there is none.
    Set("layer", 5.7);
    EXPECT_EQ(self_->layer, 5) << "stored though the room has no such layer";
    EXPECT_EQ(Real("layer"), -1) << "and on no layer";
    EXPECT_EQ(Value_Kind(&Get("sequence_instance")), VALUE_UNDEFINED);
    EXPECT_EQ(Real("drawn_by_sequence"), 1);
    Set("drawn_by_sequence", 0);
    EXPECT_EQ(Real("drawn_by_sequence"), 0);
}

TEST_F(InstanceVariablesTest, LayerReadsAndMovesSelfsLayer) {
    CLayer* first = Layer_CreateNamed(Run_Room, 10, "first");
    CLayer* second = Layer_CreateNamed(Run_Room, 20, "second");
    // Taken off its present layer first, so that the instance is not listed on two layers at once.
    Layer_RemoveInstance(Run_Room, self_);
    Layer_AddInstanceToLayer(Run_Room, first, self_);
    EXPECT_EQ(Real("layer"), first->id);

    Set("layer", second->id);
    EXPECT_EQ(Real("layer"), second->id);
    EXPECT_EQ(self_->depth, 20) << "at the new layer's depth";
    EXPECT_EQ(first->elements.count, 0);
    // Fatal, because the next line takes the head of this list and reads it as an instance
    // element.
    ASSERT_EQ(second->elements.count, 1);
    const auto* element = static_cast<const CLayerInstanceElement*>(second->elements.head);
    EXPECT_EQ(element->instance, self_) << "listed on the new layer";

    Layer_RemoveInstance(Run_Room, self_);
    // The field and the variable part ways here: the instance stores the dynamic layer's id, but
    // the variable reads -1.
    CLayer* dynamic = Layer_CreateDynamic(Run_Room, 30);
    Layer_AddInstanceToLayer(Run_Room, dynamic, self_);
    EXPECT_EQ(self_->layer, dynamic->id);
    EXPECT_EQ(Real("layer"), -1) << "a layer made for a depth is not named";
}

// What a script writes as instance_create_layer(x, y, layer, obj): the new instance joins the
// caller's layer.
TEST_F(InstanceVariablesTest, ACreationOnTheCallersLayerJoinsIt) {
    CLayer* layer = Layer_CreateNamed(Run_Room, 15, "callers");
    Layer_RemoveInstance(Run_Room, self_);
    Layer_AddInstanceToLayer(Run_Room, layer, self_);
    // The function table must be filled before the call by name below, and it is freed again at
    // the end of the test.
    Runner_RegisterBuiltins();
    std::vector<RValue> args{RealValue(4), RealValue(6), Get("layer"), RealValue(self_->objectIndex)};
    RValue created;
    Value_InitUnset(&created);
    CallBuiltinByName(created, "instance_create_layer", args, self_);
    CInstance* instance = Instance_FindById(int32_t(uint32_t(created.v64)));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->layer, layer->id);
    EXPECT_EQ(layer->elements.count, 2) << "both on the layer";
    Value_Free(&created);
    Code_Function_FreeAll();
}

TEST_F(InstanceVariablesTest, ReadOnlyRowsReportAndKeepTheirValues) {
    const char* const rows[] = {"object_index", "id", "managed", "path_index", "in_collision_tree", "bbox_left"};
    for (const char* name : rows) {
        // A new capture for each name means the last line checked below was reported by this
        // name's write.
        ReportCapture capture;
        const int32_t objectIndex = self_->objectIndex, id = self_->id;
        RValue value;
        Value_InitReal(&value, 77);
        EXPECT_FALSE(Variable_SetValue(self_, Id(name), ARRAY_NO_INDEX, &value)) << name;
        // Fatal, because taking the last line of an empty list is undefined.
        ASSERT_FALSE(capture.Lines().empty()) << name;
        EXPECT_NE(capture.Lines().back().find("unable to set built in variable " + std::string(name)), std::string::npos)
            << capture.Lines().back();
        EXPECT_EQ(self_->objectIndex, objectIndex);
        EXPECT_EQ(self_->id, id);
    }
}

}  // namespace
