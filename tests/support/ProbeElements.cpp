#include "support/ProbeElements.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/VMCall.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <initializer_list>
#include <vector>

namespace probe {

namespace {

// Calls the builtin as compiled code running in self's event does; its real answer, -1 for none.
double Builtin(const char* name, std::initializer_list<double> reals, TVObjectBase* self) {
    int32_t id = -1;
    if (!Code_Function_IndexOf(name, &id)) return -1;
    std::vector<RValue> args(reals.size());
    std::vector<RValue*> pointers;
    size_t i = 0;
    for (double real : reals) {
        Value_InitReal(&args[i], real);
        pointers.push_back(&args[i++]);
    }
    RValue result;
    Value_InitUnset(&result);
    VM_CallBuiltin(self, self, result, int(args.size()), id, pointers.data());
    const double answer = result.kind == VALUE_UNDEFINED ? -1 : Value_ToReal(&result);
    Value_Free(&result);
    return answer;
}

// Colours as the builtins take them: blue, green, red from the high byte down.
constexpr double kDarkBlue = 0x402010, kRed = 0x0000FF, kGreen = 0x00FF00;

double s_sequenceElement = -1;
int s_steps = 0;

}  // namespace

// Sprite 0 four ways: stretched dark blue across the back layer, a red sprite, a green tile cut
// from it, and sequence 0, which shows it white.
void ElementsCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_elements_Create_0");
    s_steps = 0;
    const double background = Builtin("layer_background_create", {ELEMENTS_BACK_LAYER, 0}, self);
    Builtin("layer_background_blend", {background, kDarkBlue}, self);
    Builtin("layer_background_stretch", {background, 1}, self);
    const double sprite = Builtin("layer_sprite_create", {ELEMENTS_FRONT_LAYER, 8, 24, 0}, self);
    Builtin("layer_sprite_blend", {sprite, kRed}, self);
    const double tile = Builtin("layer_tile_create", {ELEMENTS_FRONT_LAYER, 32, 24, 0, 0, 0, 16, 16}, self);
    Builtin("layer_tile_blend", {tile, kGreen}, self);
    s_sequenceElement = Builtin("layer_sequence_create", {ELEMENTS_FRONT_LAYER, 56, 24, 0}, self);
    g_DebugConsole->Output("probe: elements background %d sprite %d tile %d sequence %d shown %d\n",
                           Builtin("layer_background_exists", {ELEMENTS_BACK_LAYER, background}, self) == 1,
                           Builtin("layer_sprite_exists", {ELEMENTS_FRONT_LAYER, sprite}, self) == 1,
                           Builtin("layer_tile_exists", {ELEMENTS_FRONT_LAYER, tile}, self) == 1,
                           Builtin("layer_sequence_exists", {ELEMENTS_FRONT_LAYER, s_sequenceElement}, self) == 1,
                           Builtin("sequence_instance_exists", {0}, self) == 1);
}

// Pauses the sequence for ten steps, then plays it again; prints its head every step.
void ElementsStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_elements_Step_0");
    ++s_steps;
    if (s_steps == ELEMENTS_PAUSE_STEP) Builtin("layer_sequence_pause", {s_sequenceElement}, self);
    if (s_steps == ELEMENTS_PLAY_STEP) Builtin("layer_sequence_play", {s_sequenceElement}, self);
    g_DebugConsole->Output("probe: elements step %d head %g paused %g\n", s_steps,
                           Builtin("layer_sequence_get_headpos", {s_sequenceElement}, self),
                           Builtin("layer_sequence_is_paused", {s_sequenceElement}, self));
    if (s_steps == ELEMENTS_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

}  // namespace probe
