// The one keeper of the live shockwaves: it ages them each unpaused tick and draws them into the
// distortion view, where they bend the finished picture rather than show as sprites.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kDistortionView = 5;
constexpr int kDoubledMultiply = 3;
constexpr int kShockwaveShader = 14;

void ControllerCreate(const Code& code) {
    code.EventInherited();
    code.Set(Global<"shockwave_control">, code.Get(BuiltinVar<"id">));
    code.Set(Var<"list_shockwaves">, code.Call<"ds_list_create">());
}

void ControllerStep(const Code& code) { code.CallScript<"scr_shockwave_step">(); }

void ControllerDraw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kDistortionView))) return;
    code.Call<"gpu_push_state">();
    code.CallScript<"gpu_blend">(kDoubledMultiply);
    code.Call<"gpu_set_tex_filter">(true);
    code.Call<"shader_set">(kShockwaveShader);
    code.CallScript<"scr_shockwave_draw">();
    code.Call<"shader_reset">();
    code.Call<"gpu_set_tex_filter">(false);
    code.Call<"gpu_pop_state">();
}

void ControllerCleanUp(const Code& code) {
    code.EventInherited();
    code.Call<"ds_list_destroy">(code.Get(Var<"list_shockwaves">));
}

GAME_OBJECT(obj_shockwave_controller, GAME_HANDLER(Create_0, ControllerCreate), GAME_HANDLER(Other_12, ControllerStep),
            GAME_HANDLER(Draw_0, ControllerDraw), GAME_HANDLER(CleanUp_0, ControllerCleanUp));

}  // namespace
