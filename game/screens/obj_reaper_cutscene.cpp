// The reaper after a skin was bought at the bell: it fades in walking left to its soul, stands, slashes
// the soul, then turns, hands the new skin to the player, who may move again, and walks off right,
// fading out until it goes. Its timeline counts game ticks, so it waits while the game is paused.
#include "common/GameCode.h"


namespace {

using namespace game;

constexpr int kWalkSprite = 1140, kStandSprite = 1141, kSlashSprite = 1142;
constexpr int kSoul = 1142;       // obj_cutscene_soul
constexpr int kPlayer = 290;
constexpr int kSkinCutIn = 323;   // the cut-in that shows a newly bought skin
constexpr int kUnlockSound = 5;
constexpr double kFade = 0.05, kCutInAbovePlayer = 10;
constexpr double kSoulLeft = 70, kSoulAbove = 20;

// Each point of the timeline, in ticks after the one before it.
struct Timepoint {
    const VariableName* name;
    double after;
};
const Timepoint kTimepoints[] = {
    {&Var<"timepoint_start_walk">, 30}, {&Var<"timepoint_stop_walk">, 40}, {&Var<"timepoint_slash">, 20},
    {&Var<"timepoint_walk_back">, 40},  {&Var<"timepoint_despawn">, 20},
};

void ReaperCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"timer">, 0);
    double at = 0;
    for (const Timepoint& point : kTimepoints) code.Set(*point.name, at += point.after);
    code.Set(Var<"walk_speed">, 1);
    code.Set(Var<"slashing">, false);
    code.Set(Var<"reapers_soul">, code.Call<"instance_create_layer">(code.Get(BuiltinVar<"x">).Real() - kSoulLeft,
                                                                    code.Get(BuiltinVar<"y">).Real() - kSoulAbove,
                                                                    "Objects_Back", kSoul));
    code.Set(BuiltinVar<"sprite_index">, kWalkSprite);
    code.Set(BuiltinVar<"image_xscale">, -1);
    code.Set(BuiltinVar<"image_alpha">, 0);
}

double Number(const Code& code, const VariableName& variable) { return code.Get(variable).Real(); }

void Fade(const Code& code, double target) {
    code.Set(BuiltinVar<"image_alpha">, code.CallScript<"Approach">(code.Get(BuiltinVar<"image_alpha">), target, kFade));
}

void Move(const Code& code, double direction) {
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() + direction * Number(code, Var<"walk_speed">));
}

// The new skin stands above the player; the player moves again whether or not there is one.
void HandOverSkin(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, kWalkSprite);
    code.Set(BuiltinVar<"image_xscale">, 1);
    if (code.Call<"instance_exists">(kPlayer).Truth()) {
        const Value x = code.GetOn(Value(kPlayer), BuiltinVar<"x">);
        const double y = code.GetOn(Value(kPlayer), BuiltinVar<"y">).Real() - kCutInAbovePlayer;
        const Value cutIn = code.Call<"instance_create_layer">(x, y, "GUI", kSkinCutIn);
        const Value skin = code.CallScript<"scr_get_skin_sprite_idle_last">();
        code.With(cutIn, [&](const Code& shown) { shown.Set(BuiltinVar<"sprite_index">, skin); });
        code.Call<"audio_play_sound">(kUnlockSound, 100, false, code.Get(Global<"sound_volume">));
    }
    code.CallScript<"scr_unfreeze_player">();
}

void ReaperTick(const Code& code) {
    const double timer = Number(code, Var<"timer">) + 1;
    code.Set(Var<"timer">, timer);
    if (Less(Number(code, Var<"timepoint_start_walk">), timer) && Less(timer, Number(code, Var<"timepoint_stop_walk">))) {
        Fade(code, 1);
        Move(code, -1);
    }
    if (Equal(timer, Number(code, Var<"timepoint_stop_walk">))) code.Set(BuiltinVar<"sprite_index">, kStandSprite);
    if (Equal(timer, Number(code, Var<"timepoint_slash">))) {
        code.Set(Var<"slashing">, true);
        code.Set(BuiltinVar<"sprite_index">, kSlashSprite);
        code.Set(Var<"_image_index">, 0);
        code.Call<"instance_destroy">(code.Get(Var<"reapers_soul">));
    }
    if (Equal(timer, Number(code, Var<"timepoint_walk_back">))) HandOverSkin(code);
    if (Greater(timer, Number(code, Var<"timepoint_walk_back">))) Move(code, 1);
    if (Greater(timer, Number(code, Var<"timepoint_despawn">))) {
        Fade(code, 0);
        if (Equal(code.Get(BuiltinVar<"image_alpha">).Real(), 0)) code.Call<"instance_destroy">();
    }
}

// The slash plays once; then the reaper stands again.
void ReaperAnimationEnd(const Code& code) {
    code.EventInherited();
    if (!code.Get(Var<"slashing">).Truth()) return;
    code.Set(Var<"slashing">, false);
    code.Set(BuiltinVar<"sprite_index">, kStandSprite);
    code.Set(Var<"_image_index">, 0);
}

GAME_OBJECT(obj_reaper_cutscene, GAME_HANDLER(Create_0, ReaperCreate), GAME_HANDLER(Other_12, ReaperTick),
            GAME_HANDLER(Other_10, ReaperAnimationEnd));

}  // namespace
