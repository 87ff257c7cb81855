// The common parent of the player and the level's entities: its own frame counter in place of the
// runner's animation, an optional light that may pulse, the particle emitters the entity owns, and
// its drawing: the light in the light view, the body in the playfield view.
#include "entities/EntityBody.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

constexpr int kWhite = 16777215;
// Marks a setting as absent. Zero cannot serve, because 0 is a valid sprite index.
constexpr int kNone = -1;
constexpr int kLightView = 1, kPlayfieldView = 3;

// A child's Create must run this first and set its own values afterwards, or these defaults
// overwrite them.
void EntityCreate(const Code& code) {
    code.Set(BuiltinVar<"image_speed">, 0);
    const std::pair<const VariableName*, Value> defaults[] = {
        {&Var<"_image_speed">, 1},
        {&Var<"image_speed_multiplier">, 0.17},
        {&Var<"_image_index">, 0},
        {&Var<"sprite_overwrite">, -1},
        {&Var<"light_sprite">, -1},
        {&Var<"light_color">, kWhite},
        {&Var<"light_scale">, 1},
        {&Var<"light_alpha">, 1},
        {&Var<"light_scale_max">, -1},
        {&Var<"light_scale_min">, 1},
        {&Var<"light_scale_duration">, 1},
        {&Var<"light_scale_offset">, 0},
        {&Var<"light_x_offset">, 0},
        {&Var<"light_y_offset">, 0},
        {&Var<"light_x_scale">, 1},
        {&Var<"light_y_scale">, 1},
        {&Var<"light_angle">, 0},
    };
    for (const auto& [name, value] : defaults) code.Set(*name, value);
    // Each instance owns its own list, so a child with its own Clean Up must still run the
    // inherited one, or the list leaks.
    code.Set(Var<"list_emitters">, code.Call<"ds_list_create">());
}

bool IsSet(const Code& code, const VariableName& name) { return !Equal(code.Get(name), Value(kNone)); }

// The end of an animation: a one-shot sprite has been played once.
void EntityAnimationEnd(const Code& code) {
    if (IsSet(code, Var<"sprite_overwrite">)) code.Set(Var<"sprite_overwrite">, kNone);
}

// The frame advances before the pulse check, since the early return would otherwise stop the
// animation of every entity without a pulse.
void EntityStep(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"sprite_index">), Value(kNone))) code.CallScript<"sprite_advance">();
    // Setting the maximum back to -1 ends the pulse but leaves the light at its last computed
    // scale.
    if (!IsSet(code, Var<"light_scale_max">)) return;
    const Value scale = code.CallScript<"Wave">(code.Get(Var<"light_scale_min">), code.Get(Var<"light_scale_max">),
                                                code.Get(Var<"light_scale_duration">), code.Get(Var<"light_scale_offset">));
    // One wave value drives both axes, so a pulsing light loses any separate x and y scales it was
    // given.
    code.Set(Var<"light_x_scale">, scale);
    code.Set(Var<"light_y_scale">, scale);
}

// The offset is added in room pixels, unaffected by the light's scale or angle: at x 100 with an
// offset of 8 the light is drawn at 108.
void DrawLight(const Code& code) {
    if (!IsSet(code, Var<"light_sprite">)) return;
    code.Call<"draw_sprite_ext">(code.Get(Var<"light_sprite">), 0,
                                 code.Get(BuiltinVar<"x">).Real() + code.Get(Var<"light_x_offset">).Real(),
                                 code.Get(BuiltinVar<"y">).Real() + code.Get(Var<"light_y_offset">).Real(),
                                 code.Get(Var<"light_x_scale">), code.Get(Var<"light_y_scale">), code.Get(Var<"light_angle">),
                                 code.Get(Var<"light_color">), code.Get(Var<"light_alpha">));
}

// The Draw event runs once for each visible view, so the view number picks the layer; in other
// views nothing is drawn.
void EntityDraw(const Code& code) {
    const Value view = code.Get(BuiltinVar<"view_current">);
    if (Equal(view, Value(kLightView))) {
        DrawLight(code);
    } else if (Equal(view, Value(kPlayfieldView))) {
        DrawEntityBody(code);
    }
}

void EntityCleanUp(const Code& code) {
    code.CallScript<"particles_destroy">();
    // Destroying a list frees only the list, not the emitters it refers to, so the particle
    // cleanup has to come first.
    code.Call<"ds_list_destroy">(code.Get(Var<"list_emitters">));
}

// Other_10 and Other_11 are user events 0 and 1, which run only when code calls them.
GAME_OBJECT(obj_entity, GAME_HANDLER(Create_0, EntityCreate), GAME_HANDLER(Other_10, EntityAnimationEnd),
            GAME_HANDLER(Other_11, EntityStep), GAME_HANDLER(Draw_0, EntityDraw), GAME_HANDLER(CleanUp_0, EntityCleanUp));

}  // namespace
