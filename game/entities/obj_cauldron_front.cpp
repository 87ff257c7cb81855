// The front piece of a cauldron: the pot with the letter of its secret level hanging in it and the
// rim drawn over the letter, from a layer in front of the player. It is a cauldron itself, with a
// letter of its own that a room may set; the letter it shows is the one its cauldron gives it. It
// has no mask of its own, so the player only ever enters the cauldron behind it.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

constexpr int kPotSprite = 320, kRimSprite = 213;
constexpr int kPlayfieldView = 3;

void CauldronFrontPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"secret_level">, "a"}}); }

void CauldronFrontCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"x_letter_offset">, -4);
    code.Set(Var<"y_letter_offset">, -20);
}

void DrawPart(const Code& code, const Value& sprite, double x, double y) {
    code.Call<"draw_sprite_ext">(sprite, code.Get(Var<"_image_index">), x, y, code.Get(BuiltinVar<"image_xscale">),
                                 code.Get(BuiltinVar<"image_yscale">), code.Get(BuiltinVar<"image_angle">),
                                 code.Get(BuiltinVar<"image_blend">), code.Get(BuiltinVar<"image_alpha">));
}

void CauldronFrontDraw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    DrawPart(code, Value(kPotSprite), x, y);
    DrawPart(code, code.Get(Var<"sprite_letter">), x + code.Get(Var<"x_letter_offset">).Real(),
             y + code.Get(Var<"y_letter_offset">).Real());
    DrawPart(code, Value(kRimSprite), x, y);
}

}  // namespace

GAME_OBJECT(obj_cauldron_front, GAME_HANDLER(PreCreate_0, CauldronFrontPreCreate),
            GAME_HANDLER(Create_0, CauldronFrontCreate), GAME_HANDLER(Draw_0, CauldronFrontDraw));
