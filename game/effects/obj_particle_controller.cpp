// The particle controller: four persistent particle systems, one per depth band of a level (front,
// middle, back, background), each with a renderer on its layer. The runner neither steps nor draws
// them: the controller steps them once per game tick, so they freeze while the game is paused, and
// each renderer draws its system once a frame in the one view that shows it.
#include "common/GameCode.h"

#include <iterator>

namespace {

using namespace game;

constexpr int kRenderer = 357, kSurfaceRenderer = 226;
constexpr int kPlayfieldView = 3;

// By slot: the system's id equals its slot, as the systems are the first the game makes and are
// made in this order. The last one draws into the background-effects surface.
const char* const kLayers[] = {"Pixelate_Front", "Pixelate_Middle", "Pixelate_Back", "Pixelate_Background"};
constexpr int kBackgroundSlot = 3;

double Count(const Code& code, const VariableName& array) { return code.Call<"array_length">(code.Get(array)).Real(); }

void ControllerCreate(const Code& code) {
    code.EventInherited();
    code.Set(Global<"particle_controller">, code.Get(BuiltinVar<"id">));
    for (int slot = 0; slot < int(std::size(kLayers)); ++slot) {
        const char* layer = kLayers[slot];
        code.SetAt(Var<"systems">, slot, code.Call<"part_system_create_layer">(layer, true));
        const bool background = slot == kBackgroundSlot;
        const Value renderer = code.Call<"instance_create_layer">(0, 0, layer, background ? kSurfaceRenderer : kRenderer);
        code.SetAt(Var<"renderer">, slot, renderer);
        code.SetOn(renderer, Var<"system">, code.Get(Var<"systems">).At(slot));
        if (!background) code.SetOn(renderer, Var<"view_layer">, kPlayfieldView);
    }
    for (int i = 0; i < Count(code, Var<"systems">); ++i) {
        const Value system = code.Get(Var<"systems">).At(i);
        code.Call<"part_system_automatic_update">(system, false);
        code.Call<"part_system_automatic_draw">(system, false);
    }
}

void ControllerTick(const Code& code) {
    code.EventInherited();
    for (int i = 0; i < Count(code, Var<"systems">); ++i) code.Call<"part_system_update">(code.Get(Var<"systems">).At(i));
}

// The systems and their emitters stay for the next room; their particles do not.
void ControllerRoomEnd(const Code& code) {
    for (int i = 0; i < Count(code, Var<"systems">); ++i) code.Call<"part_particles_clear">(code.Get(Var<"systems">).At(i));
}

// The entity parent's part frees the emitter list that the inherited creation made.
void ControllerCleanUp(const Code& code) {
    for (int i = 0; i < Count(code, Var<"systems">); ++i) code.Call<"part_system_destroy">(code.Get(Var<"systems">).At(i));
    for (int i = 0; i < Count(code, Var<"renderer">); ++i) code.Call<"instance_destroy">(code.Get(Var<"renderer">).At(i));
    code.EventInherited();
}

GAME_OBJECT(obj_particle_controller, GAME_HANDLER(Create_0, ControllerCreate), GAME_HANDLER(Other_13, ControllerTick),
            GAME_HANDLER(Other_5, ControllerRoomEnd), GAME_HANDLER(CleanUp_0, ControllerCleanUp));

}  // namespace
