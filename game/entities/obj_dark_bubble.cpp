// A dark bubble the player can enter: it rests on its first frame under a pulsing light, and plays
// its closing or opening animation once when the player enters or leaves, holding the last frame.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kLight = 177, kClosing = 429, kOpening = 339;

void DarkBubbleCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, 0);
    code.Set(Var<"_image_index">, 0);
    code.Set(Var<"sprite_forwards">, kClosing);
    code.Set(Var<"sprite_backwards">, kOpening);
    code.CallScript<"light_create">(kLight, code.Call<"make_colour_rgb">(255, 100, 255), 0.3, 1, 0.7, 4, 2);
}

void DarkBubbleAnimationEnd(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, 0);
}

}  // namespace

GAME_OBJECT(obj_dark_bubble, GAME_HANDLER(Create_0, DarkBubbleCreate), GAME_HANDLER(Other_10, DarkBubbleAnimationEnd));
