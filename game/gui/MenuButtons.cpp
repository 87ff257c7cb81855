#include "gui/MenuButtons.h"

namespace game::gui {

namespace {

constexpr int kMenuClick = 3;
constexpr int kPriority = 100;

}  // namespace

void PlayMenuClick(const Code& code, const Value& gain) { code.Call<"audio_play_sound">(kMenuClick, kPriority, false, gain); }

void PlayMenuClick(const Code& code) { PlayMenuClick(code, code.Get(Global<"sound_volume">)); }

void TitleButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"x_start">, code.Get(BuiltinVar<"x">));
    code.Set(Var<"timer_active">, 0);
    code.Set(Var<"timer_max">, 20);
    code.Set(Var<"tween">, 0);
    code.Set(Var<"shoot_out_distance">, 20);
}

void TitleButtonPress(const Code& code) {
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    PlayMenuClick(code, gain);
}

// One step nearer to fully out while the button has the focus, nearer to rest otherwise, with a
// quadratic ease-out; `x` follows from the resting place each pass, so nothing else moves it.
void TitleButtonStep(const Code& code, const TitleButton& button) {
    const Value self = code.Get(BuiltinVar<"id">);
    code.EventInherited();
    if (!code.Call<"instance_exists">(self).Truth()) return;
    const Value most = code.Get(Var<"timer_max">);
    const Value target = code.Get(Var<"active">).Truth() ? most : Value(0);
    const Value timer = code.CallScript<"Approach">(code.Get(Var<"timer_active">), target, 1);
    code.Set(Var<"timer_active">, timer);
    const Value tween = code.CallScript<"tween_quadratic_out_output_01">(timer, 0, most);
    code.Set(Var<"tween">, tween);
    code.Set(BuiltinVar<"x">, code.Get(Var<"x_start">).Real() +
                                  button.direction * tween.Real() * code.Get(Var<"shoot_out_distance">).Real());
}

}  // namespace game::gui
