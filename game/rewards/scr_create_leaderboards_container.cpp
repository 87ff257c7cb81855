// Gives the calling element a board panel off the right edge, and the board's paging state. The
// panel holds its page text alone until the board's entries come.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kTextContainer = 438;  // obj_scrollcontainer_texts
constexpr int kAnchoredText = 241;
constexpr double kOffScreen = 640;

Value scr_create_leaderboards_container(const Script& s) {
    s.Set(Var<"leaderboards_active">, false);
    s.Set(Var<"leaderboards_page">, 1);
    s.Set(Var<"leaderboards_start">, 1);
    s.Set(Var<"leaderboards_range">, 10);
    s.Set(Var<"leaderboards_type">, 0);
    s.Set(Var<"leaderboards_friends_range">, 15);
    const Value board = s.CallScript<"scr_GUI_create">(kGuiCustomContainer, "Container_Leaderboards", kOffScreen, 0);
    s.Set(Var<"container_leaderboards">, board);
    s.With(board, [](const Code& panel) {
        panel.Set(Var<"target_x">, kOffScreen);
        panel.Set(Var<"lerpspeed">, 0.2);
        const Value texts = panel.CallScript<"scr_GUI_create">(kTextContainer, "Container_Texts_Leaderboards", 0, 0);
        panel.Set(Var<"container_texts_leaderboards">, texts);
        panel.With(texts, [](const Code& on) {
            on.Set(Var<"leaderboards_page">, on.CallScript<"scr_GUI_create">(kAnchoredText, "Text_Page", 0, 0, ""));
        });
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_leaderboards_container, GAME_FUNCTION(scr_create_leaderboards_container));

}  // namespace
