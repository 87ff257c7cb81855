/*
 * Chooses a body sprite from the player's state and draws the figure by lending the instance a
 * drawing position, scale and sprite for the length of the inherited draw event. Canopy and bubble
 * are drawn before that event, so the body lies over them. The contact and input flags read here
 * come from the control step.
 */
#include "player/PlayerDrawing.h"

namespace game {

namespace {

constexpr int kWhite = 16777215;
constexpr int kCanopy = 321, kCanopyWorld4 = 281, kCanopyWorld = 4;
constexpr double kCanopyHeight = 15;
constexpr int kBubble = 307;

bool Flag(const Code& code, const VariableName& name) { return code.Get(name).Truth(); }
double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }

void DrawCanopy(const Code& code, double x, double y) {
    const bool levelOver = code.Get(Global<"death">).Truth() || code.Get(Global<"goal">).Truth();
    if (!Flag(code, Var<"gliding">) || levelOver) return;
    const Value world = code.GetOn(code.Get(Global<"manager">), Var<"current_world">);
    const int canopy = Equal(world, Value(kCanopyWorld)) ? kCanopyWorld4 : kCanopy;
    // With a `gravflip` of 1 and y at 200 the canopy goes to 185, above the player; flipped, it
    // goes to 215 and is mirrored vertically.
    const double side = Equal(Number(code, Var<"gravflip">), 1) ? 1 : -1;
    code.Call<"draw_sprite_ext">(canopy, 0, x, y - side * kCanopyHeight, 1, side, 0, kWhite, 1);
}

}  // namespace

Value BodySpriteForState(const Code& code, const BodySprites& sprites) {
    const double gravflip = Number(code, Var<"gravflip">), vsp = Number(code, Var<"vsp">);
    const bool upright = Equal(gravflip, 1), flipped = Equal(gravflip, -1);
    const bool grounded = (upright && Flag(code, Var<"ondownwall">)) || (flipped && Flag(code, Var<"onupwall">));
    const bool walking = Flag(code, Var<"input_left">) || Flag(code, Var<"input_right">);
    const bool rising = (upright && Less(vsp, 0)) || (flipped && Greater(vsp, 0));
    // Each state owns two neighbouring entries, plain and hit: falling while hit is 3 * 2 + 1 = 7,
    // the last one.
    const size_t state = grounded ? (walking ? 1 : 0) : (rising ? 2 : 3);
    const size_t hit = Greater(Number(code, Var<"timer_hit">), 0) ? 1 : 0;
    return sprites[state * 2 + hit];
}

void DrawPlayerFigure(const Code& code, const Value& sprite) {
    code.Set(BuiltinVar<"sprite_index">, sprite);
    // Saved because movement and collision tests work from the real position, which must not take
    // on the drawing one. `sprite_index` is not put back.
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    const Value drawX = code.Get(Var<"draw_x">), drawY = code.Get(Var<"draw_y">);
    code.Set(BuiltinVar<"x">, drawX);
    code.Set(BuiltinVar<"y">, drawY);
    code.Set(BuiltinVar<"image_xscale">, code.Get(Var<"facing">));
    code.Set(BuiltinVar<"image_yscale">, code.Get(Var<"gravflip">));
    DrawCanopy(code, drawX.Real(), drawY.Real());
    if (Flag(code, Var<"bubbling">)) code.Call<"draw_sprite_ext">(kBubble, 0, drawX, drawY, 1, 1, 0, kWhite, 1);
    code.EventInherited();
    code.Set(BuiltinVar<"x">, x);
    code.Set(BuiltinVar<"y">, y);
    code.Set(BuiltinVar<"image_angle">, 0);
    code.Set(BuiltinVar<"image_xscale">, 1);
    code.Set(BuiltinVar<"image_yscale">, 1);
}

}  // namespace game
