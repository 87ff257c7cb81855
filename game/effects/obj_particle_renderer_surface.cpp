// Draws the particle controller's background system into the frame's background-effects surface
// while the background view is drawn. With the surface as the target the particles lie in its own
// pixels, not under the view's camera: they stay put on screen when the camera moves.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kBackgroundView = 0;

void SurfaceRendererCreate(const Code& code) { code.Set(Var<"system">, -1); }

void SurfaceRendererDraw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kBackgroundView))) return;
    code.Call<"surface_set_target">(code.Get(Global<"surf_background_effects">));
    code.Call<"gpu_push_state">();
    code.Call<"part_system_drawit">(code.Get(Var<"system">));
    code.Call<"gpu_pop_state">();
    code.Call<"surface_reset_target">();
}

GAME_OBJECT(obj_particle_renderer_surface, GAME_HANDLER(Create_0, SurfaceRendererCreate),
            GAME_HANDLER(Draw_0, SurfaceRendererDraw));

}  // namespace
