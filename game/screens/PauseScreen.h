#pragma once

// What the pause screen and its panel scripts share: the four panels, where a panel stands shown
// and hidden, and the leaderboard box whose width sets where a board opens.
#include "common/GameCode.h"

namespace game::pause_screen {

inline const char* const kScreenPath = "|/Screen_Pause";

// The panels, by pause_menu_mode.
inline const char* const kPanelPaths[] = {"|/Screen_Pause/Pausemenu", "|/Screen_Pause/Super_Levelselect",
                                          "|/Screen_Pause/Outfitmenu", "|/Screen_Pause/Container_Leaderboards"};

constexpr double kShown = 0;
constexpr double kHidden = 10000;

constexpr int kLeaderboardBox = 446;
constexpr double kGuiWidth = 640;

// Where a leaderboard panel stands open: its box against the right edge of the GUI.
inline double OpenBoardX(const Code& code) {
    return kGuiWidth - code.Call<"sprite_get_width">(kLeaderboardBox).Real();
}

// Runs the body on the pause screen of every menu root, each root the current instance.
template <class Body>
void ForEachPauseScreen(const Script& s, int rootObject, Body&& body) {
    s.With(Value(rootObject), [&](const Code& root) { body(root, root.CallScript<"scr_GUI_get">(kScreenPath)); });
}

// Tells the screen which panel is current and makes it skip the step of the opening press.
inline void SelectPanel(const Code& code, const Value& screen, int mode) {
    code.SetOn(screen, Var<"pause_menu_mode">, mode);
    code.SetOn(screen, Var<"skip_first_step">, true);
    code.CallScript<"scr_move_pausemenu_containers">(mode);
}

}  // namespace game::pause_screen
