/*
 * Refreshes the player's sprite variables by walking a table that pairs each variable with the
 * global holding its getter script.
 */
#include "player/PlayerSkin.h"

#include <utility>

namespace game {

namespace {

// A new body sprite needs only a row here, as the loop below handles whatever the table holds.
const std::pair<const VariableName*, const GlobalName*> kSkinSprites[] = {
    {&Var<"sprite_idle">, &Global<"scr_get_skin_sprite_idle">},
    {&Var<"sprite_idle_hit">, &Global<"scr_get_skin_sprite_idle_hit">},
    {&Var<"sprite_walk">, &Global<"scr_get_skin_sprite_walk">},
    {&Var<"sprite_walk_hit">, &Global<"scr_get_skin_sprite_walk_hit">},
    {&Var<"sprite_jump">, &Global<"scr_get_skin_sprite_jump">},
    {&Var<"sprite_jump_hit">, &Global<"scr_get_skin_sprite_jump_hit">},
    {&Var<"sprite_fall">, &Global<"scr_get_skin_sprite_fall">},
    {&Var<"sprite_fall_hit">, &Global<"scr_get_skin_sprite_fall_hit">},
};

}  // namespace

void PlayerReadSkinSprites(const Code& code) {
    // The getter is looked up in its global at every call and run without arguments.
    for (const auto& [field, script] : kSkinSprites) code.Set(*field, code.CallScriptValue(code.Get(*script), {}));
}

}  // namespace game
