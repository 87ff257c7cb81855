/*
 * Draws an entity from its built-in variables, except that the frame comes from `_image_index`.
 */
#include "entities/EntityBody.h"

namespace game {

namespace {

constexpr int kNone = -1;

}  // namespace

// A one-shot sprite becomes the body's sprite from its first drawing on.
void DrawEntityBody(const Code& code) {
    const Value overwrite = code.Get(Var<"sprite_overwrite">);
    // The request is not cleared here, so it is applied again at each drawing while it is set; -1
    // leaves the current sprite alone.
    if (!Equal(overwrite, Value(kNone))) code.Set(BuiltinVar<"sprite_index">, overwrite);
    const Value sprite = code.Get(BuiltinVar<"sprite_index">);
    // An entity without a sprite draws nothing.
    if (Equal(sprite, Value(kNone))) return;
    code.Call<"draw_sprite_ext">(sprite, code.Get(Var<"_image_index">), code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">),
                                 code.Get(BuiltinVar<"image_xscale">), code.Get(BuiltinVar<"image_yscale">),
                                 code.Get(BuiltinVar<"image_angle">), code.Get(BuiltinVar<"image_blend">),
                                 code.Get(BuiltinVar<"image_alpha">));
}

}  // namespace game
