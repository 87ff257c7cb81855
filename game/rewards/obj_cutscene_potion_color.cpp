// The potion colour just bought at the machine, as a filled flask above the player: the glass is the
// object's sprite, the liquid is tinted in the colour (or drawn in its own colours for the rainbow)
// and gleams in the highlight colour. The machine sets both colours right after making it.
#include "rewards/UnlockCutIn.h"

namespace {

using namespace game;

constexpr int kPlayfieldView = 3, kWhite = 16777215;
constexpr int kLiquid = 332, kRainbowLiquid = 59, kHighlight = 145;

void PotionCutInCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"color_liquid">, kWhite);
    code.Set(Var<"color_liquid_highlight">, kWhite);
    UnlockCutIn_Create(code);
}

// Each layer follows the glass in frame, place and shrink.
void DrawLayer(const Code& code, int sprite, const Value& colour) {
    code.Call<"draw_sprite_ext">(sprite, code.Get(Var<"_image_index">), code.Get(BuiltinVar<"x">),
                                 code.Get(BuiltinVar<"y">), code.Get(BuiltinVar<"image_xscale">),
                                 code.Get(BuiltinVar<"image_yscale">), code.Get(BuiltinVar<"image_angle">), colour,
                                 code.Get(BuiltinVar<"image_alpha">));
}

void PotionCutInDraw(const Code& code) {
    code.EventInherited();
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    const Value liquid = code.Get(Var<"color_liquid">);
    if (liquid.IsString() && liquid.Text() == "rainbow") {
        DrawLayer(code, kRainbowLiquid, code.Call<"make_colour_rgb">(255, 255, 255));
    } else {
        DrawLayer(code, kLiquid, liquid);
    }
    DrawLayer(code, kHighlight, code.Get(Var<"color_liquid_highlight">));
}

GAME_OBJECT(obj_cutscene_potion_color, GAME_HANDLER(Create_0, PotionCutInCreate),
            GAME_HANDLER(Other_12, UnlockCutIn_Tick), GAME_HANDLER(Draw_0, PotionCutInDraw));

}  // namespace
