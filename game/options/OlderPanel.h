#pragma once

// The controls of the older options panel: a window-scale control with two arrows and a picture
// of the scale, a fullscreen switch with its toggle picture, a volume control that moves a slider
// and a speed-run timer switch with two arrows and an on/off picture. No screen of the game makes
// them; a screen that does links them through their link variables, and an unlinked control
// changes no setting.
#include "gui/GuiTree.h"
#include "gui/MenuButtons.h"

namespace game::options {

constexpr int kActionLeft = 2, kActionRight = 3;
// The scale steps stay within 1..5.
constexpr int kLeastScale = 1, kMostScale = 5;

// Runs the body as the linked element, not at all while the link is noone.
template <class Body>
void WithLink(const Code& code, const VariableName& link, Body&& body) {
    const Value element = code.Get(link);
    if (!gui::IsNoone(element)) code.With(element, body);
}

// One step of the window scale toward the end given, never past it, applied at once and shown
// by the calling scale picture.
void StepScale(const Code& picture, double towards);
// Turns the speed-run and level timers both on when the first was off, both off otherwise, and
// shows it on the calling on/off picture.
void FlipTimer(const Code& picture);

// A focusable control's look: its sprite when it has the focus, with the menu click, or without.
template <int FocusedSprite, int IdleSprite>
struct PanelControlLook {
    static void Gained(const Code& code) {
        code.EventInherited();
        code.Set(BuiltinVar<"sprite_index">, FocusedSprite);
        gui::PlayMenuClick(code);
    }
    static void Lost(const Code& code) {
        code.EventInherited();
        code.Set(BuiltinVar<"sprite_index">, IdleSprite);
    }
};

}  // namespace game::options

// The focus handlers of one focusable control.
#define PANEL_CONTROL_LOOK_HANDLERS(Look) GAME_HANDLER(Other_10, Look::Gained), GAME_HANDLER(Other_11, Look::Lost)
