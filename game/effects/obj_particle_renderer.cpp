// Draws one of the particle controller's systems at its layer's place, only in the view that the
// controller gives it, so that the system is drawn once a frame and not once per view.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kPlayfieldView = 3;

void RendererCreate(const Code& code) {
    code.Set(Var<"system">, -1);
    code.Set(Var<"view_layer">, kPlayfieldView);
}

// The particles' draw state stays out of the rest of the layer.
void RendererDraw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), code.Get(Var<"view_layer">))) return;
    code.Call<"gpu_push_state">();
    code.Call<"part_system_drawit">(code.Get(Var<"system">));
    code.Call<"gpu_pop_state">();
}

GAME_OBJECT(obj_particle_renderer, GAME_HANDLER(Create_0, RendererCreate), GAME_HANDLER(Draw_0, RendererDraw));

}  // namespace
