// The general layer builtins and the conventions all layer builtins share: registration, the
// target room, layer arguments by name or id, defaults and messages.
#include "LayerBuiltinWorld.h"

#include "core/objects/EventLists.h"
#include "core/rooms/DeferredChanges.h"
#include "layers/builtins/LayerBuiltins.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/NativeMethod.h"

#include <gtest/gtest.h>

namespace {

using datafile::RoomLayerDef;

// Only the id is filled in and every other field keeps its default. The id has to be one that a
// layer's instance list names, as with 100001 in the tests below, for the instance to turn up
// among that layer's elements.
datafile::RoomInstanceDef Placed(int32_t id) {
    datafile::RoomInstanceDef instance;
    instance.id = id;
    return instance;
}

class LayerBuiltins : public LayerBuiltinWorld {
protected:
    // A value that is no string, or a string value without a body, gives a marker text, so a wrong
    // kind of answer fails the comparison readably instead of reading through a null pointer. The
    // text is returned as a string of its own, so it outlives the next Call, which reuses the
    // result.
    std::string TextOf(const RValue& value) {
        return Value_Kind(&value) == VALUE_STRING && value.str ? value.str->text : "<not a string>";
    }
};

// Two checks work together here: the list is compared in order with what was registered, and its
// length is compared with the module's own tables. A builtin that is added, moved or given another
// number needs the same change in this list.
TEST_F(LayerBuiltins, TheModuleRegistersItsFamiliesInOrderEachOnce) {
    const Registration expected[] = {
        {"layer_get_id", 1}, {"layer_get_id_at_depth", 1}, {"layer_get_depth", 1},
        {"layer_create", 2}, {"layer_destroy", 1}, {"layer_set_visible", 2},
        {"layer_get_visible", 1}, {"layer_exists", 1}, {"layer_x", 2},
        {"layer_y", 2}, {"layer_get_x", 1}, {"layer_get_y", 1},
        {"layer_hspeed", 2}, {"layer_vspeed", 2}, {"layer_get_hspeed", 1},
        {"layer_get_vspeed", 1}, {"layer_script_begin", 2}, {"layer_script_end", 2},
        {"layer_get_script_begin", 1}, {"layer_get_script_end", 1}, {"layer_shader", 2},
        {"layer_get_shader", 1}, {"layer_set_target_room", 1}, {"layer_get_target_room", 0},
        {"layer_reset_target_room", 0}, {"layer_get_all", 0}, {"layer_get_all_elements", 1},
        {"layer_get_name", 1}, {"layer_depth", 2}, {"layer_get_element_layer", 1},
        {"layer_get_element_type", 1}, {"layer_element_move", 2}, {"layer_force_draw_depth", 2},
        {"layer_is_draw_depth_forced", 0}, {"layer_get_forced_depth", 0}, {"layer_add_instance", 2},
        {"layer_has_instance", 2}, {"layer_destroy_instances", 1}, {"layer_background_get_id", 1},
        {"layer_background_exists", 2}, {"layer_background_create", 2}, {"layer_background_destroy", 1},
        {"layer_background_visible", 2}, {"layer_background_htiled", 2}, {"layer_background_vtiled", 2},
        {"layer_background_xscale", 2}, {"layer_background_yscale", 2}, {"layer_background_stretch", 2},
        {"layer_background_blend", 2}, {"layer_background_alpha", 2}, {"layer_background_index", 2},
        {"layer_background_speed", 2}, {"layer_background_sprite", 2}, {"layer_background_change", 2},
        {"layer_background_get_visible", 1}, {"layer_background_get_sprite", 1}, {"layer_background_get_htiled", 1},
        {"layer_background_get_vtiled", 1}, {"layer_background_get_xscale", 1}, {"layer_background_get_yscale", 1},
        {"layer_background_get_stretch", 1}, {"layer_background_get_blend", 1}, {"layer_background_get_alpha", 1},
        {"layer_background_get_index", 1}, {"layer_background_get_speed", 1}, {"layer_sprite_get_id", 2},
        {"layer_sprite_exists", 2}, {"layer_sprite_create", 4}, {"layer_sprite_destroy", 1},
        {"layer_sprite_change", 2}, {"layer_sprite_index", 2}, {"layer_sprite_speed", 2},
        {"layer_sprite_xscale", 2}, {"layer_sprite_yscale", 2}, {"layer_sprite_angle", 2},
        {"layer_sprite_blend", 2}, {"layer_sprite_alpha", 2}, {"layer_sprite_x", 2},
        {"layer_sprite_y", 2}, {"layer_sprite_get_sprite", 1}, {"layer_sprite_get_index", 1},
        {"layer_sprite_get_speed", 1}, {"layer_sprite_get_xscale", 1}, {"layer_sprite_get_yscale", 1},
        {"layer_sprite_get_angle", 1}, {"layer_sprite_get_blend", 1}, {"layer_sprite_get_alpha", 1},
        {"layer_sprite_get_x", 1}, {"layer_sprite_get_y", 1}, {"instance_activate_layer", 1},
        {"instance_deactivate_layer", 1}, {"tile_set_empty", 1}, {"tile_set_index", 2},
        {"tile_set_mirror", 2}, {"tile_set_flip", 2}, {"tile_set_rotate", 2},
        {"tile_get_empty", 1}, {"tile_get_index", 1}, {"tile_get_mirror", 1},
        {"tile_get_flip", 1}, {"tile_get_rotate", 1}, {"layer_tilemap_create", 6},
        {"layer_tilemap_exists", 2}, {"layer_tilemap_get_id", 1}, {"layer_tilemap_destroy", 1},
        {"tilemap_tileset", 2}, {"tilemap_x", 2}, {"tilemap_y", 2},
        {"tilemap_set_width", 1}, {"tilemap_set_height", 1}, {"tilemap_get_tileset", 1},
        {"tilemap_get_tile_width", 1}, {"tilemap_get_tile_height", 1}, {"tilemap_get_width", 1},
        {"tilemap_get_height", 1}, {"tilemap_get_x", 1}, {"tilemap_get_y", 1},
        {"tilemap_get_frame", 1}, {"tilemap_set_mask", 2}, {"tilemap_get_mask", 1},
        {"tilemap_set_global_mask", 1}, {"tilemap_get_global_mask", 0}, {"tilemap_clear", 2},
        {"tilemap_get", 3}, {"tilemap_set", 4}, {"tilemap_get_at_pixel", 3},
        {"tilemap_set_at_pixel", 4}, {"tilemap_get_cell_x_at_pixel", 3}, {"tilemap_get_cell_y_at_pixel", 3},
        {"draw_tilemap", 3}, {"draw_tile", 5}, {"tileset_get_texture", 1},
        {"tileset_get_uvs", 1}, {"tileset_get_name", 1}, {"tileset_get_info", 1},
        {"layer_tile_exists", 2}, {"layer_tile_create", 8}, {"layer_tile_destroy", 1},
        {"layer_tile_change", 2}, {"layer_tile_xscale", 2}, {"layer_tile_yscale", 2},
        {"layer_tile_blend", 2}, {"layer_tile_alpha", 2}, {"layer_tile_x", 2},
        {"layer_tile_y", 2}, {"layer_tile_region", 5}, {"layer_tile_visible", 2},
        {"layer_tile_get_sprite", 1}, {"layer_tile_get_xscale", 1}, {"layer_tile_get_yscale", 1},
        {"layer_tile_get_blend", 1}, {"layer_tile_get_alpha", 1}, {"layer_tile_get_x", 1},
        {"layer_tile_get_y", 1}, {"layer_tile_get_region", 1}, {"layer_tile_get_visible", 1},
        {"layer_instance_get_instance", 1}, {"layer_sequence_create", 4}, {"layer_sequence_destroy", 1},
        {"layer_sequence_exists", 2}, {"layer_sequence_x", 2}, {"layer_sequence_y", 2},
        {"layer_sequence_angle", 2}, {"layer_sequence_xscale", 2}, {"layer_sequence_yscale", 2},
        {"layer_sequence_headpos", 2}, {"layer_sequence_headdir", 2}, {"layer_sequence_pause", 1},
        {"layer_sequence_play", 1}, {"layer_sequence_speedscale", 2}, {"layer_sequence_get_x", 1},
        {"layer_sequence_get_y", 1}, {"layer_sequence_get_angle", 1}, {"layer_sequence_get_xscale", 1},
        {"layer_sequence_get_yscale", 1}, {"layer_sequence_get_headpos", 1}, {"layer_sequence_get_headdir", 1},
        {"layer_sequence_get_speedscale", 1}, {"layer_sequence_get_length", 1}, {"layer_sequence_get_sequence", 1},
        {"layer_sequence_get_instance", 1}, {"layer_sequence_is_paused", 1}, {"layer_sequence_is_finished", 1},
        {"sequence_instance_exists", 1},
    };
    // Guards the list itself, so an entry lost or doubled while editing shows up here before the
    // comparisons that rely on it.
    EXPECT_EQ(std::size(expected), 184u);
    ExpectRegisteredOnceInOrder(expected);
    // Adds up the nine family tables. A record put into one of them without an entry above makes
    // the sum larger than 184. A new family has to be added to this loop as well, or its records
    // are not counted.
    int32_t total = 0;
    for (auto family : {Layer_GeneralBuiltins, Layer_BackgroundBuiltins, Layer_SpriteBuiltins, Layer_ActivationBuiltins,
                        Layer_TilemapBuiltins, Layer_TileSetBuiltins, Layer_TileElementBuiltins,
                        Layer_InstanceElementBuiltins, Layer_SequenceElementBuiltins})
        total += int32_t(family.size());
    EXPECT_EQ(total, int32_t(std::size(expected))) << "every record of the module is in the list above";
}

// The layers are chosen so that the two ways of looking up disagree: the number 5 is the id of
// layer "x", while the text "5" is the name of the layer with id 6. The depths 100 and 200 then
// tell which of the two was found.
TEST_F(LayerBuiltins, AStringFindsALayerByNameAndANumberByIdInTheTargetRoom) {
    Enter({Layer("x", 5, 100), Layer("5", 6, 200), Layer("Lower", 7, 300), Layer("LOWER", 8, 50)});
    EXPECT_EQ(Real("layer_get_depth", std::vector<RValue>{Text("5")}), 200);
    EXPECT_EQ(Real("layer_get_depth", {5}), 100);
    // Names are compared without regard to case, so both "Lower" at depth 300 and "LOWER" at depth
    // 50 match. The list runs from the smaller depth up, which makes id 8 the answer although id 7
    // comes first in the room data.
    EXPECT_EQ(Real("layer_get_id", std::vector<RValue>{Text("lower")}), 8) << "the first in depth order";
    EXPECT_EQ(Real("layer_get_id", {5}), 6) << "layer_get_id takes a number as its text";

    // A target room that names no room: the builtins act on the current room.
    Call("layer_set_target_room", {Num(77)});
    // The target is stored as given, without a check that such a room exists. The fallback to the
    // current room happens at the lookup, so the getter still answers 77.
    EXPECT_EQ(Real("layer_get_target_room", {}), 77);
    EXPECT_EQ(Real("layer_get_depth", {5}), 100);
    Call("layer_reset_target_room", {});
    // -1 is the answer while no target room is set.
    EXPECT_EQ(Real("layer_get_target_room", {}), -1);
}

// Follows one layer through three states: found while room 1 is the target, not found once the
// target is reset and room 0 is searched, and found again under the same id after the switch. The
// layer is therefore kept with the room it was made for and survives the entering of that room.
TEST_F(LayerBuiltins, ALayerMadeForAnotherRoomIsThereWhenItIsEntered) {
    datafile::RoomDef first = world::RoomOf({});
    datafile::RoomDef second = world::RoomOf({});
    first.layers = {Layer("a", 1, 0)};
    second.layers = {Layer("b", 2, 0)};
    ASSERT_TRUE(Load({world::ObjectOf("obj")}, {first, second}));
    Start(0);
    Call("layer_set_target_room", {Num(1)});
    // The depth comes first and the name second. With a name given, none is generated.
    const double made = Real("layer_create", std::vector<RValue>{Num(40), Text("Made")});
    EXPECT_EQ(Real("layer_get_id", std::vector<RValue>{Text("Made")}), made);
    Call("layer_reset_target_room", {});
    EXPECT_EQ(Real("layer_get_id", std::vector<RValue>{Text("Made")}), -1) << "not in the running room";
    Run_SwitchRoom(1);
    EXPECT_EQ(Real("layer_get_id", std::vector<RValue>{Text("Made")}), made);
}

// Covers creation without a room, the numbering after the ids in the room data, and the place of
// new layers among others of the same depth.
TEST_F(LayerBuiltins, CreatedLayersTakeTheNextIdAndAGeneratedName) {
    EXPECT_EQ(Real("layer_create", {100}), -1) << "before the first room there is no room";
    // The counter is a global, so it is set to zero before the room is entered. The 10 expected
    // below then comes from the room data alone: the highest id there is 9, not the 3 of the layer
    // listed last, and the next one is 10.
    Layer_LastLayerID = 0;
    Enter({Layer("", 9, 100), Layer("other", 3, 100)});
    EXPECT_EQ(Real("layer_create", {100}), 10);
    // The endings a and b agree with the ids 10 and 11 written in hexadecimal.
    EXPECT_EQ(TextOf(Call("layer_get_name", {Num(10)})), "_layer_a");
    EXPECT_EQ(Real("layer_create", {100}), 11);
    EXPECT_EQ(TextOf(Call("layer_get_name", {Num(11)})), "_layer_b");
    EXPECT_EQ(TextOf(Call("layer_get_name", {Num(9)})), "") << "a data layer without a name";
    // After every layer of equal depth.
    EXPECT_EQ(Reals("layer_get_all", {}), (std::vector<double>{9, 3, 10, 11}));
    EXPECT_EQ(Reals("layer_get_id_at_depth", {Num(100)}), (std::vector<double>{9, 3, 10, 11}));
}

// An array with the single entry -1 stands for "nothing found", so a script that reads the first
// entry always has one to read. The same array comes back when the argument is left out.
TEST_F(LayerBuiltins, IdsAtADepthNeverListDynamicLayersNorComeBackEmpty) {
    Enter({Layer("a", 1, 10)});
    MakeInstance(55);  // on a dynamic layer at 55
    EXPECT_EQ(Reals("layer_get_id_at_depth", {Num(55)}), (std::vector<double>{-1}));
    // Made only now, so the lines compared below come from the call without arguments and not from
    // the lookup before it.
    ReportCapture capture;
    EXPECT_EQ(Reals("layer_get_id_at_depth", {}), (std::vector<double>{-1})) << "after the count fault too";
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"ERROR!!! :: layer_get_id_at_depth() - takes a single argument\n"}));
}

// Two sorts of fault are mixed: calls without arguments, and calls with an id that nothing has, 9
// for a layer and 999 for an element. The default depends on the builtin, 0 for some and -1 for
// others. The last case is a valid call, which shows that layer_exists does not simply answer 0.
TEST_F(LayerBuiltins, GettersAnswerTheirDefaultsAfterFaults) {
    Enter({Layer("a", 1, 10)});
    ReportCapture capture;
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"layer_get_visible", {}, 0}, {"layer_exists", {}, 0},        {"layer_get_x", {}, 0},
        {"layer_get_vspeed", {}, 0},  {"layer_get_visible", {9}, 0},  {"layer_exists", {9}, 0},
        {"layer_get_hspeed", {9}, 0}, {"layer_get_depth", {9}, -1},   {"layer_get_element_type", {}, -1},
        {"layer_get_element_type", {999}, -1}, {"layer_exists", {1}, 1},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double arg : c.args) args.push_back(Num(arg));
        EXPECT_EQ(Real(c.name, std::move(args)), c.expected) << c.name << " with " << c.args.size() << " arguments";
    }
    // The lines stand in the order of the table. Eight of the eleven cases report; layer_exists
    // and layer_get_hspeed stay silent for the unknown layer 9, and so does the valid call at the
    // end. Reordering the table means reordering these lines.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "ERROR!!! :: layer_get_visible() - wrong number of arguments\n",
                                   "ERROR!!! :: layer_exists() - wrong number of arguments\n",
                                   "ERROR!!! :: layer_get_x() - wrong number of arguments\n",
                                   "ERROR!!! :: layer_get_vspeed() - wrong number of arguments\n",
                                   "layer_get_visible() - could not find specified layer in current room\n",
                                   "layer_get_depth() - layer not found in current room\n",
                                   "ERROR!!! :: layer_get_element_type() - takes a single parameter\n",
                                   "layer_get_element_type() - can't find specified element\n",
                               }));
}

// The list is read straight after the destruction, with no deferred changes applied in between, so
// the element must drop out of the answer at once and not at the end of a step.
TEST_F(LayerBuiltins, DestroyedInstancesAreNoLongerListedAmongTheElements) {
    Enter({Layer("a", 1, 10, {100001})}, {}, {Placed(100001)});
    EXPECT_EQ(Reals("layer_get_all_elements", {Num(1)}).size(), 1u);
    Instance_FindById(100001)->DestroyWithEvent();
    EXPECT_EQ(Reals("layer_get_all_elements", {Num(1)}), std::vector<double>{});
}

// Setting a layer's depth reorders the room's layers, gives the new depth to the layer's instances
// and puts them on DepthChangeList, which is worked off later. The test looks at each of these
// effects and at the case where the depth stays the same.
TEST_F(LayerBuiltins, ANewDepthMovesTheLayerAndListsEachInstanceOnce) {
    Enter({Layer("a", 1, 10, {100001, 100002}), Layer("b", 2, 20)}, {}, {Placed(100001), Placed(100002)});
    CInstance* first = Instance_FindById(100001);
    // Makes the instance differ from its layer's depth of 10. If the next call wrote the depth to
    // the instances although it is unchanged, the 5 would turn into 10.
    first->depth = 5;
    // Drops whatever entering the room may have queued, so the counts below belong to the
    // layer_depth calls alone.
    DepthChangeList.Clear();
    Real("layer_depth", {1, 10});
    EXPECT_EQ(first->depth, 5) << "its own depth changes nothing";
    EXPECT_EQ(DepthChangeList.count, 0);

    // Two moves in a row before the queue is applied: the depth goes from 10 to 30 and then to 40,
    // past layer 2 at 20. Two instances moved twice must give two entries, not four.
    Real("layer_depth", {1, 30});
    Real("layer_depth", {1, 40});
    EXPECT_EQ(Depths(Run_Room), (std::vector<int32_t>{20, 40}));
    EXPECT_EQ(first->depth, 40);
    EXPECT_EQ(Instance_FindById(100002)->depth, 40);
    EXPECT_EQ(DepthChangeList.count, 2);
    // Only after the queue has been worked off can the test tell that a listed instance was not
    // taken off layer 1 because of its new depth.
    Run_ApplyDeferredChanges();
    EXPECT_EQ(first->layer, 1) << "the instances stay on their layer";
}

// One instance serves the scripts of all layers. It is made when the first callable script is set,
// whether for the beginning or the end of a layer, and is reused after that.
TEST_F(LayerBuiltins, ACallableScriptMakesTheSharedScriptInstanceOnce) {
    Enter({Layer("a", 1, 10), Layer("b", 2, 20)});
    ASSERT_EQ(Layer_ScriptInstance, nullptr);
    Call("layer_script_begin", {Num(1), Num(-1)});
    EXPECT_EQ(Layer_ScriptInstance, nullptr) << "-1 is no script";
    RValue method;
    Value_InitObject(&method, Method_CreateNative(Runner_DoNothing, 0, false));
    // Call frees the arguments it is given, so the second call needs a value of its own. Passing
    // the first one twice would free it twice.
    RValue copy;
    Value_InitCopy(&copy, &method);
    Call("layer_script_begin", {Num(1), method});
    CInstance* shared = Layer_ScriptInstance;
    ASSERT_NE(shared, nullptr);
    Call("layer_script_end", {Num(2), copy});
    EXPECT_EQ(Layer_ScriptInstance, shared);
    EXPECT_EQ(Value_Kind(&Call("layer_get_script_begin", {Num(1)})), VALUE_OBJECT);
    // Layer 1 was given a begin script only, and its end script still reads as -1. The end script
    // set above went to layer 2.
    EXPECT_EQ(Real("layer_get_script_end", {1}), -1);
    // It goes before the objects it belongs to.
    Layer_DestroyScriptInstance();
}

// Tries three targets in turn: the element's own layer, a layer by its name, and a layer by its
// id. Only the last one moves the element.
TEST_F(LayerBuiltins, MovingAnElementTakesALayerIdOnly) {
    Enter({Layer("a", 1, 10, {100001}), Layer("b", 2, 20)}, {}, {Placed(100001)});
    ReportCapture capture;
    CInstance* instance = Instance_FindById(100001);
    // The builtin wants the element's id, which is not the instance's id 100001. Layer 1 at depth
    // 10 heads the list before layer 2 at depth 20, and the instance is its only element.
    const int32_t element = Run_Room->layers.head->elements.head->id;
    Real("layer_element_move", {double(element), 1});
    EXPECT_EQ(Elements(Layer_FindByID(Run_Room, 1)), "i100001") << "onto its own layer: nothing";
    // Unlike the lookups tested earlier, this builtin does not find "b" by name. It reports that
    // there is no such layer and leaves layer 2 empty.
    Call("layer_element_move", {Num(element), Text("b")});
    EXPECT_EQ(Elements(Layer_FindByID(Run_Room, 2)), "");
    Real("layer_element_move", {double(element), 2});
    EXPECT_EQ(Elements(Layer_FindByID(Run_Room, 2)), "i100001");
    EXPECT_EQ(Elements(Layer_FindByID(Run_Room, 1)), "");
    // The instance's own layer id follows the element, while its depth stays at 10 although layer
    // 2 lies at 20. Code that needs both to agree has to set the depth itself.
    EXPECT_EQ(instance->layer, 2);
    EXPECT_EQ(instance->depth, 10) << "the depth is kept";
    EXPECT_EQ(Real("layer_get_element_layer", {double(element)}), 2);
    // 2 is the type answered for an element that holds an instance.
    EXPECT_EQ(Real("layer_get_element_type", {double(element)}), 2);
    // A single line for the whole test: the move onto the element's own layer is not reported as a
    // fault.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"layer_element_move() - can't find target layer\n"}));
}

// The depth is held between -16000 and 16000, so 20000 becomes 16000 and -30000 becomes -16000.
// The second call switches forcing off and still stores its depth. Both settings are globals,
// which the fixture's TearDown puts back for the next test.
TEST_F(LayerBuiltins, TheForcedDrawDepthIsClampedAndKeptWhenSwitchedOff) {
    Call("layer_force_draw_depth", {Num(1), Num(20000)});
    EXPECT_EQ(Real("layer_is_draw_depth_forced", {}), 1);
    EXPECT_EQ(Real("layer_get_forced_depth", {}), 16000);
    Call("layer_force_draw_depth", {Num(0), Num(-30000)});
    EXPECT_EQ(Real("layer_is_draw_depth_forced", {}), 0);
    EXPECT_EQ(Real("layer_get_forced_depth", {}), -16000);
}

// Each update adds the speed to the offset once: two updates give 2 x 2.5 = 5 across and 2 x -1 =
// -2 down, starting from 0. The update is called directly, so nothing else of a step takes part.
TEST_F(LayerBuiltins, SpeedsScrollTheLayerOncePerStep) {
    Enter({Layer("a", 1, 10)});
    Real("layer_hspeed", {1, 2.5});
    Real("layer_vspeed", {1, -1});
    Room_UpdateLayers(Run_Room);
    Room_UpdateLayers(Run_Room);
    EXPECT_EQ(Real("layer_get_x", {1}), 5);
    EXPECT_EQ(Real("layer_get_y", {1}), -2);
}

}  // namespace
