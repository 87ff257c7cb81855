// Fades the cover of a revealed secret area: shader 1 thins the cover tiles over the area while
// the extra secret walls and the secret splashes cross-fade with it. It draws nothing itself.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kCoverShader = 1, kExtraShader = 19, kSplashShader = 18;
constexpr double kNoone = -4;
// Easing by a fraction only nears 0, so anything below this is taken as 0 to let the fade finish.
constexpr double kDone = 0.01;

// Writes one shader's uniform between selecting the shader and resetting it.
template <class... Floats>
void SetUniform(const Code& code, int shader, const VariableName& uniform, const Floats&... values) {
    // A uniform is written to the shader that is currently set, so the selection has to come
    // first.
    code.Call<"shader_set">(shader);
    code.Call<"shader_set_uniform_f">(code.Get(uniform), values...);
    code.Call<"shader_reset">();
}

// Attaches a shader to a layer and remembers the layer.
void AttachLayer(const Code& code, const VariableName& layer, const char* name, int shader) {
    code.Set(layer, code.Call<"layer_get_id">(name));
    code.Call<"layer_shader">(code.Get(layer), shader);
}

// The two move against each other: an alpha of 1 gives the extra walls 0 and the splashes 1, an
// alpha of 0.3 gives them 0.7 and 0.3.
void SetAlphas(const Code& code) {
    const double alpha = code.Get(Var<"alpha">).Real();
    SetUniform(code, kExtraShader, Var<"u_alpha_extra">, 1 - alpha);
    SetUniform(code, kSplashShader, Var<"u_alpha_splash">, alpha);
}

// Each uniform handle has to be stored before SetUniform reads it back from its variable, which is
// why SetAlphas comes last, after both of its handles are known.
void ControllerCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"shader">, kCoverShader);
    code.Set(Var<"u_area">, code.Call<"shader_get_uniform">(kCoverShader, "u_area"));
    code.Set(Var<"u_alpha">, code.Call<"shader_get_uniform">(kCoverShader, "u_alpha"));
    code.Set(Var<"alpha_decrease">, 0.05);
    // With no area the tick does nothing; the fade starts once other code puts an instance here.
    code.Set(Var<"area">, kNoone);
    code.Set(Var<"alpha">, 1);
    if (code.Call<"layer_exists">("Tiles_Secret").Truth()) {
        AttachLayer(code, Var<"tile_layer">, "Tiles_Secret", kCoverShader);
    } else {
        code.Call<"show_debug_message">("WARNING: NO SECRET LAYER FOR SECRETAREA ENTERABLE CONTROLLER!!!");
    }
    // An empty rectangle and a full alpha are the starting state, held until an area is chosen.
    SetUniform(code, kCoverShader, Var<"u_area">, 0, 0, 0, 0);
    SetUniform(code, kCoverShader, Var<"u_alpha">, code.Get(Var<"alpha">));
    code.Set(Var<"shader_extra_layer">, kExtraShader);
    code.Set(Var<"u_alpha_extra">, code.Call<"shader_get_uniform">(kExtraShader, "u_alpha"));
    AttachLayer(code, Var<"tile_layer_extra">, "Tiles_Secret_Extra", kExtraShader);
    code.Set(Var<"shader_splash_layer">, kSplashShader);
    code.Set(Var<"u_alpha_splash">, code.Call<"shader_get_uniform">(kSplashShader, "u_alpha"));
    AttachLayer(code, Var<"layer_splash">, "Splash_Secret", kSplashShader);
    SetAlphas(code);
}

void ControllerTick(const Code& code) {
    const Value area = code.Get(Var<"area">);
    // The "no area" value is negative, so this one test covers it.
    if (area.Real() < 0) return;
    double alpha = code.Get(Var<"alpha">).Real();
    // Each tick keeps 95 percent of the alpha: 1, 0.95, 0.9025 and so on, falling below kDone
    // after 90 ticks, when it snaps to 0.
    if (alpha > 0) alpha = code.Call<"lerp">(alpha, 0, code.Get(Var<"alpha_decrease">)).Real();
    if (alpha < kDone) alpha = 0;
    code.Set(Var<"alpha">, alpha);
    // The right and bottom bounds get 1 added so that the last pixel column and row count as
    // inside: an area from 32 to 47 is passed as 32 to 48.
    SetUniform(code, kCoverShader, Var<"u_area">, code.GetOn(area, BuiltinVar<"bbox_left">),
               code.GetOn(area, BuiltinVar<"bbox_top">), code.GetOn(area, BuiltinVar<"bbox_right">).Real() + 1,
               code.GetOn(area, BuiltinVar<"bbox_bottom">).Real() + 1);
    SetUniform(code, kCoverShader, Var<"u_alpha">, alpha);
    SetAlphas(code);
}

}  // namespace

GAME_OBJECT(obj_secretarea_enterable_controller, GAME_HANDLER(Create_0, ControllerCreate),
            GAME_HANDLER(Other_12, ControllerTick));
