// A gravity gate: an animated band whose centre line turns gravity over for the movers that cross
// it (they test it themselves). It is drawn in the playfield view alone, from 16-pixel tiles of its
// band stacked down its height, each a frame further on, so that the stripes run down the gate.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

constexpr int kBandSprite = 134, kTile = 16, kPlayfieldView = 3;

void GravityGateCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"_image_speed">, 4);
}

void GravityGateDraw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    const double frame = code.Get(Var<"_image_index">).Real(), frames = code.Get(BuiltinVar<"image_number">).Real();
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    const double tiles = code.Get(BuiltinVar<"sprite_height">).Real() / kTile;
    for (int i = 0; i < tiles; ++i) {
        code.Call<"draw_sprite">(kBandSprite, std::fmod(frame + i, frames), x, y + kTile * i);
    }
}

}  // namespace

GAME_OBJECT(obj_gravitygate, GAME_HANDLER(Create_0, GravityGateCreate), GAME_HANDLER(Draw_0, GravityGateDraw));
