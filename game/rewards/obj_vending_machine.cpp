// The hub's vending machine, at which gold buys the next potion colour: a violet light and a prompt
// high above it while the player stands at it. A purchase starts its pour: the new colour runs into
// the bottle in its alcove, with a pouring sound a moment in; at the end the colour is handed over
// as a flask above the player and a splash of droplets, and the player may move again.
#include "rewards/HubStand.h"

namespace {

using namespace game;

constexpr int kPlayer = 290, kCutIn = 233, kDroplet = 265;
constexpr int kPotionFrame = 116, kPotionLiquid = 208, kPotionHighlight = 51;
constexpr int kPourSound = 10, kHandOverSound = 5;
constexpr int kPlayfieldView = 3, kWhite = 16777215;
constexpr double kPourStart = 20, kCutInAbovePlayer = 10;
// The droplets of a splash: how many, and their speeds, directions and sizes.
constexpr double kDroplets = 100, kRainbowDroplets = 15;
constexpr double kSpeedLow = 4, kSpeedHigh = 8, kDirectionLow = 0, kDirectionHigh = 360, kScaleLow = 0.5, kScaleHigh = 1;

void MachineCreate(const Code& code) {
    HubStand_Create(code, {193, 75, 255, 120});
    code.Set(Var<"_image_speed">, 0);
    code.Set(Var<"play_animation">, false);
    code.Set(Var<"sprite_potion_frame">, kPotionFrame);
    code.Set(Var<"sprite_potion_liquid">, kPotionLiquid);
    code.Set(Var<"sprite_potion_liquid_highlight">, kPotionHighlight);
    code.Set(Var<"color_liquid">, kWhite);
    code.Set(Var<"color_liquid_highlight">, kWhite);
    code.Set(Var<"timer_pour">, 0);
    code.Set(Var<"pour_start">, kPourStart);
}

void PlaySound(const Code& code, int sound) {
    code.Call<"audio_play_sound">(sound, 100, false, code.Get(Global<"sound_volume">));
}

void MachineTick(const Code& code) {
    HubStand_Tick(code);
    if (!code.Get(Var<"play_animation">).Truth()) return;
    const double poured = code.Get(Var<"timer_pour">).Real() + 1;
    code.Set(Var<"timer_pour">, poured);
    if (Equal(poured, code.Get(Var<"pour_start">).Real())) PlaySound(code, kPourSound);
}

// The colour just unlocked runs through the machine's frames once.
void MachineStartPour(const Code& code) {
    code.Set(Var<"play_animation">, true);
    code.Set(Var<"_image_speed">, 1);
    const Value entry = code.CallScript<"scr_get_last_potion_color_unlocked_struct">();
    code.Set(Var<"color_liquid">, code.GetOn(entry, Var<"potion_1">));
    code.Set(Var<"color_liquid_highlight">, code.GetOn(entry, Var<"potion_2">));
    code.Set(Var<"timer_pour">, 0);
}

void Splash(const Code& code, const Value& x, const Value& y, double droplets, const Value& colour) {
    code.CallScript<"scr_splatter">(kDroplet, x, y, droplets, kSpeedLow, kSpeedHigh, kDirectionLow, kDirectionHigh,
                                    kScaleLow, kScaleHigh, colour);
}

// The rainbow splashes in every other colour of the catalogue, the last of which it is itself.
void HandOver(const Code& code) {
    const Value cutIn = code.Call<"instance_create_layer">(
        code.GetOn(Value(kPlayer), BuiltinVar<"x">),
        code.GetOn(Value(kPlayer), BuiltinVar<"y">).Real() - kCutInAbovePlayer, "GUI", kCutIn);
    const Value x = code.GetOn(cutIn, BuiltinVar<"x">), y = code.GetOn(cutIn, BuiltinVar<"y">);
    if (code.CallScript<"scr_check_if_rainbow_color_last">().Truth()) {
        code.SetOn(cutIn, Var<"color_liquid">, "rainbow");
        code.SetOn(cutIn, Var<"color_liquid_highlight">, code.Call<"make_colour_rgb">(255, 255, 255));
        const double colours = code.Call<"ds_list_size">(code.Get(Global<"list_skin_colors">)).Real();
        for (int i = 0; i <= colours - 2; ++i) {
            Splash(code, x, y, kRainbowDroplets, code.CallScript<"scr_get_skin_color_potion_1_specific">(i));
        }
    } else {
        code.SetOn(cutIn, Var<"color_liquid">, code.Get(Var<"color_liquid">));
        code.SetOn(cutIn, Var<"color_liquid_highlight">, code.Get(Var<"color_liquid_highlight">));
        Splash(code, x, y, kDroplets, code.Get(Var<"color_liquid">));
    }
    PlaySound(code, kHandOverSound);
}

// The end of the pour: the machine rests, and the player is free whether or not there is one.
void MachineEndPour(const Code& code) {
    code.EventInherited();
    code.Set(Var<"play_animation">, false);
    code.Set(Var<"_image_speed">, 0);
    code.Set(Var<"_image_index">, 0);
    if (code.Call<"instance_exists">(kPlayer).Truth()) HandOver(code);
    code.CallScript<"scr_unfreeze_player">();
}

void DrawLayer(const Code& code, const VariableName& sprite, const Value& colour) {
    code.Call<"draw_sprite_ext">(code.Get(sprite), code.Get(Var<"_image_index">), code.Get(BuiltinVar<"x">),
                                 code.Get(BuiltinVar<"y">), code.Get(BuiltinVar<"image_xscale">),
                                 code.Get(BuiltinVar<"image_yscale">), code.Get(BuiltinVar<"image_angle">), colour,
                                 code.Get(BuiltinVar<"image_alpha">));
}

// The bottle in the alcove over the machine, in the frame the machine shows.
void MachineDraw(const Code& code) {
    code.EventInherited();
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    DrawLayer(code, Var<"sprite_potion_frame">, code.Get(BuiltinVar<"image_blend">));
    DrawLayer(code, Var<"sprite_potion_liquid">, code.Get(Var<"color_liquid">));
    DrawLayer(code, Var<"sprite_potion_liquid_highlight">, code.Get(Var<"color_liquid_highlight">));
}

GAME_OBJECT(obj_vending_machine, GAME_HANDLER(Create_0, MachineCreate), GAME_HANDLER(Other_16, TooltipOwner_PlayerAt),
            GAME_HANDLER(Other_12, MachineTick), GAME_HANDLER(Other_17, MachineStartPour),
            GAME_HANDLER(Other_10, MachineEndPour), GAME_HANDLER(Draw_0, MachineDraw));

}  // namespace
