/*
 * Gives two kinds of menu button their behaviour: plain ones that centre themselves, carry a text
 * child and swap sprites with the focus, and title buttons that slide sideways while active.
 * MenuButtonCreate takes a finished label, which LanguageLabel can build from a text key.
 * TitleButtonCreate must run before TitleButtonStep, which works from the resting x and the timer
 * values stored there.
 */
#include "gui/MenuButtons.h"

namespace game::gui {

namespace {

constexpr int kMenuClick = 3;
constexpr int kPriority = 100;
constexpr int kAnchoredText = 241;  // obj_GUI_anchored_text
constexpr int kCentred = 4;
constexpr int kLabelFont = 2;

}  // namespace

void PlayMenuClick(const Code& code, const Value& gain) { code.Call<"audio_play_sound">(kMenuClick, kPriority, false, gain); }

void PlayMenuClick(const Code& code) { PlayMenuClick(code, code.Get(Global<"sound_volume">)); }

MenuButtonLabel LanguageLabel(const Code& code, const Value& key) {
    // Looking up an empty key is fatal; a button without a key carries an empty label.
    const Value text = Equal(key, Value("")) ? key : code.CallScript<"str">(key, Value());
    return {text, -1 + code.CallScript<"scr_get_font_y_offset">().Real(), code.CallScript<"scr_get_font">(kLabelFont)};
}

void MenuButtonCreate(const Code& code, const MenuButtonLabel& label) {
    code.EventInherited();
    // A button 100 wide created at x 200 moves to 150, which puts its middle on the creation point
    // when the sprite's origin is its left edge.
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() - code.Get(BuiltinVar<"sprite_width">).Real() / 2);
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() - code.Get(BuiltinVar<"sprite_height">).Real() / 2);
    code.CallScript<"scr_GUI_create">(kAnchoredText, "Text", 0, label.offsetY, label.text, kCentred,
                                      code.Call<"make_colour_rgb">(255, 255, 255), label.font, code.Call<"make_colour_rgb">(27, 27, 27));
}

void MenuButtonGained(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, kMenuButtonHighlight);
    PlayMenuClick(code);
}

void MenuButtonLost(const Code& code) { code.Set(BuiltinVar<"sprite_index">, kMenuButtonIdle); }

void TitleButtonCreate(const Code& code) {
    code.EventInherited();
    // Taken after the inherited Create, so any change that event makes to x is part of the resting
    // place.
    code.Set(Var<"x_start">, code.Get(BuiltinVar<"x">));
    code.Set(Var<"timer_active">, 0);
    code.Set(Var<"timer_max">, 20);
    code.Set(Var<"tween">, 0);
    code.Set(Var<"shoot_out_distance">, 20);
}

// The key must not be empty, since it is looked up here without the check that LanguageLabel
// makes.
Value TitleButtonLabel(const Code& code, const char* key, const Value& colour) {
    constexpr int kRightMiddle = 5, kBigFont = 1;
    const Value text = code.Call<"string_upper">(code.CallScript<"str">(key));
    return code.CallScript<"scr_GUI_create">(kAnchoredText, "Text", -27, code.CallScript<"scr_get_font_y_offset">().Real() - 1,
                                             text, kRightMiddle, colour, code.CallScript<"scr_get_font">(kBigFont));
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
    // The inherited event may destroy the button, so its id is taken beforehand and the slide is
    // skipped when it is gone.
    if (!code.Call<"instance_exists">(self).Truth()) return;
    const Value most = code.Get(Var<"timer_max">);
    const Value target = code.Get(Var<"active">).Truth() ? most : Value(0);
    // The timer moves by 1 from wherever it stands, so a focus change halfway turns the slide
    // round without a jump.
    const Value timer = code.CallScript<"Approach">(code.Get(Var<"timer_active">), target, 1);
    code.Set(Var<"timer_active">, timer);
    // With timer 10 of 20 the progress is 0.5 and the tween 0.75, so a shoot_out_distance of 20
    // shifts the button 15 pixels.
    const Value tween = code.CallScript<"tween_quadratic_out_output_01">(timer, 0, most);
    code.Set(Var<"tween">, tween);
    code.Set(BuiltinVar<"x">, code.Get(Var<"x_start">).Real() +
                                  button.direction * tween.Real() * code.Get(Var<"shoot_out_distance">).Real());
}

}  // namespace game::gui
