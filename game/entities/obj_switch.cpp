// A switch: pressed by a potion's blast, it shows itself pressed and triggers the first leading
// block of its gate. It can be pressed again and again.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

constexpr int kLightSprite = 177, kPressedSprite = 326, kGateBlock = 193;
constexpr int kPressSound = 8;
constexpr int kBurstType = 17, kBurstSystem = 2, kBurstCount = 50;
// The switch's sprite is a 16-pixel square with its origin at the top left.
constexpr double kCentre = 8;

void SwitchPreCreate(const Code& code) { GateDefaults(code); }

void SwitchCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, code.Call<"make_colour_rgb">(10, 30, 200), 0.5, 1);
}

void SwitchPress(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, kPressedSprite);
    code.Call<"audio_play_sound">(kPressSound, 100, false, code.Get(Global<"sound_volume">));
    const double x = code.Get(BuiltinVar<"x">).Real() + kCentre, y = code.Get(BuiltinVar<"y">).Real() + kCentre;
    code.CallScript<"particles_create_burst">(kBurstType, kBurstSystem, kBurstCount, x, y);
    code.CallScript<"scr_shockwave_create">(3, x, y, 0.075, 0.5, 30, 1, 0.25, 0, "switch");
    const Value gate = code.Get(Var<"gate_id">);
    bool found = false;
    code.With(Value(kGateBlock), [&](const Code& block) {
        if (found || !block.Get(Var<"first">).Truth() || !Equal(block.Get(Var<"gate_id">), gate)) return;
        block.Set(Var<"triggered">, true);
        found = true;
    });
}

}  // namespace

GAME_OBJECT(obj_switch, GAME_HANDLER(PreCreate_0, SwitchPreCreate), GAME_HANDLER(Create_0, SwitchCreate),
            GAME_HANDLER(Other_16, SwitchPress));
