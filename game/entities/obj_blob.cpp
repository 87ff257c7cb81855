// A glowing blob. Blobs placed together start on frames drawn at random so that they do not pulse
// in step; a blob's body is drawn in the edge view and its steady light in the light view.
#include "entities/DecorLights.h"
#include "entities/EntityBody.h"

namespace {

using namespace game;

constexpr int kLightView = 1, kEdgeView = 6;
constexpr int kLightOffset = 11;

void Create(const Code& code) {
    code.EventInherited();
    const Value frames = code.Call<"sprite_get_number">(code.Get(BuiltinVar<"sprite_index">));
    code.Set(Var<"_image_index">, code.Call<"floor">(code.Call<"random">(frames)));
    DecorLightCreate(code, {.red = 205, .green = 55, .blue = 238, .scale = 0.3, .alpha = 0.4});
    code.Set(Var<"light_x_offset">, kLightOffset);
    code.Set(Var<"light_y_offset">, kLightOffset);
}

void Draw(const Code& code) {
    const Value view = code.Get(BuiltinVar<"view_current">);
    if (Equal(view, Value(kEdgeView))) {
        DrawEntityBody(code);
    } else if (Equal(view, Value(kLightView))) {
        code.EventInherited();
    }
}

}  // namespace

GAME_OBJECT(obj_blob, GAME_HANDLER(Create_0, Create), GAME_HANDLER(Draw_0, Draw));
