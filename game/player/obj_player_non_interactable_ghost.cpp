// A figure that shows a recorded position with the player's look in the default skin, and does
// nothing else: no controls, no collisions, no death or goal. Whoever places it feeds it
// `replay_x` and `replay_y`; until then it stands idle where it was made.
#include "common/GameCode.h"
#include "player/PlayerDrawing.h"

#include <initializer_list>
#include <utility>

namespace {

using namespace game;

constexpr int kLightView = 1, kPlayfieldView = 3;
constexpr int kMask = 476;
constexpr int kIndicator = 42;
constexpr int kLightSprite = 177, kWhite = 16777215;
constexpr int kDefaultSkin[] = {505, 571, 83, 653, 530, 248, 139, 130};

void GhostCreate(const Code& code) {
    code.EventInherited();
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    const std::pair<const VariableName*, Value> fields[] = {
        {&Var<"vsp">, 0},
        {&Var<"mask_normal">, kMask},
        {&Var<"draw_x">, code.Call<"floor">(x)},
        {&Var<"draw_y">, code.Call<"floor">(y)},
        {&Var<"gliding">, false},
        {&Var<"bubbling">, false},
        {&Var<"gravflip">, 1},
        {&Var<"timer_hit">, 0},
        // What its feeder sets; an unfed ghost faces right and stands idle on the floor where it
        // was made.
        {&Var<"replay_x">, x},
        {&Var<"replay_y">, y},
        {&Var<"facing">, 1},
        {&Var<"input_left">, false},
        {&Var<"input_right">, false},
        {&Var<"ondownwall">, true},
        {&Var<"onupwall">, false},
    };
    for (const auto& [name, value] : fields) code.Set(*name, value);
    code.Set(BuiltinVar<"mask_index">, kMask);
    code.Set(Var<"player_indicator">, code.Call<"instance_create_layer">(0, 0, "GUI", kIndicator));
    code.CallScript<"light_create">(kLightSprite, kWhite, 0.4, 0.7);
}

void GhostLateUpdate(const Code& code) {
    const Value x = code.Get(Var<"replay_x">), y = code.Get(Var<"replay_y">);
    code.Set(BuiltinVar<"x">, x);
    code.Set(BuiltinVar<"y">, y);
    code.Set(Var<"draw_x">, code.Call<"floor">(x));
    code.Set(Var<"draw_y">, code.Call<"floor">(y));
}

Value GhostSprite(const Code& code) {
    if (code.Get(Global<"death">).Truth() || code.Get(Global<"goal">).Truth()) return Value(kPlainFigure);
    BodySprites sprites;
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i] = kDefaultSkin[i];
    return BodySpriteForState(code, sprites);
}

void GhostDraw(const Code& code) {
    const Value view = code.Get(BuiltinVar<"view_current">);
    if (Equal(view, Value(kLightView))) {
        code.EventInherited();
    } else if (Equal(view, Value(kPlayfieldView))) {
        code.Set(Var<"_image_speed">, 1);
        code.Set(BuiltinVar<"image_angle">, 0);
        DrawPlayerFigure(code, GhostSprite(code));
    }
}

// The aiming arrow it made would otherwise outlive it.
void GhostCleanUp(const Code& code) {
    code.EventInherited();
    const Value indicator = code.Get(Var<"player_indicator">);
    if (code.Call<"instance_exists">(indicator).Truth()) code.Call<"instance_destroy">(indicator);
}

GAME_OBJECT(obj_player_non_interactable_ghost, GAME_HANDLER(Create_0, GhostCreate), GAME_HANDLER(Other_13, GhostLateUpdate),
            GAME_HANDLER(Draw_0, GhostDraw), GAME_HANDLER(CleanUp_0, GhostCleanUp));

}  // namespace
