/*
 * Draws according to the view being rendered: the light view runs the inherited draw event alone,
 * the playfield view the whole figure, and other views nothing. BodySprite picks the sprite and,
 * on the way, may draw the scarf; DrawPlayerFigure then puts the body over it. Fetching the sprite
 * is therefore also a drawing step, and it has to come first.
 */
#include "player/PlayerDraw.h"

#include "player/PlayerDrawing.h"

namespace game {

namespace {

constexpr int kLightView = 1, kPlayfieldView = 3;
constexpr int kScarfSkinSlot = 1, kSkinWithScarf = 9;
constexpr int kScarfShader = 5;
constexpr double kScarfStartWidth = 4, kScarfEndWidth = 5;

// The order must match BodySprites, because BodySpriteForState picks an entry by its index.
const VariableName* const kSprites[] = {&Var<"sprite_idle">, &Var<"sprite_idle_hit">, &Var<"sprite_walk">,
                                        &Var<"sprite_walk_hit">, &Var<"sprite_jump">, &Var<"sprite_jump_hit">,
                                        &Var<"sprite_fall">, &Var<"sprite_fall_hit">};

// The scarf's two strips in the skin's blues: the inner colour inside the strip's middle, the outer
// one along its edges and its end.
void DrawScarf(const Code& code) {
    code.Call<"shader_set">(kScarfShader);
    code.CallScript<"shader_set_uniform_color">(code.Call<"shader_get_uniform">(kScarfShader, "color_in"),
                                                code.Call<"make_colour_rgb">(0, 152, 220));
    code.CallScript<"shader_set_uniform_color">(code.Call<"shader_get_uniform">(kScarfShader, "color_out"),
                                                code.Call<"make_colour_rgb">(0, 57, 109));
    code.Call<"shader_set_uniform_f">(code.Call<"shader_get_uniform">(kScarfShader, "inner_uvs"), 0, 0.2, 0.95, 0.8);
    code.CallScript<"trail_draw">(code.Get(Var<"scarf1">), kScarfStartWidth, kScarfEndWidth);
    code.CallScript<"trail_draw">(code.Get(Var<"scarf2">), kScarfStartWidth, kScarfEndWidth);
    // Without the reset, the canopy, bubble and body drawn next would go through the scarf's
    // shader too.
    code.Call<"shader_reset">();
}

Value BodySprite(const Code& code) {
    const bool plain = code.Get(Global<"goal">).Truth() || code.Get(Global<"death">).Truth() ||
                       code.Get(Var<"dark_bubbling">).Truth();
    // Returning here also leaves out the scarf, which is drawn further down.
    if (plain) return Value(kPlainFigure);
    if (Equal(code.Get(Global<"savefile_global">).At(kScarfSkinSlot), Value(kSkinWithScarf))) DrawScarf(code);
    BodySprites sprites;
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i] = code.Get(*kSprites[i]);
    return BodySpriteForState(code, sprites);
}

}  // namespace

void PlayerDraw(const Code& code) {
    const Value view = code.Get(BuiltinVar<"view_current">);
    if (Equal(view, Value(kLightView))) {
        code.EventInherited();
    } else if (Equal(view, Value(kPlayfieldView))) {
        DrawPlayerFigure(code, BodySprite(code));
    }
}

}  // namespace game
