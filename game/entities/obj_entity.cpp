// The common parent of the player and the level's entities: its own frame counter in place of the
// runner's animation, an optional light, and the particle emitters the entity owns.
#include "common/GameCode.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

constexpr int kWhite = 16777215;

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
    code.Set(Var<"list_emitters">, code.Call<"ds_list_create">());
}

void EntityCleanUp(const Code& code) {
    code.CallScript<"particles_destroy">();
    code.Call<"ds_list_destroy">(code.Get(Var<"list_emitters">));
}

GAME_OBJECT(obj_entity, GAME_HANDLER(Create_0, EntityCreate), GAME_HANDLER(CleanUp_0, EntityCleanUp));

}  // namespace
