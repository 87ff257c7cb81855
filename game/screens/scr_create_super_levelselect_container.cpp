// Builds the pause screen's level-select panel for a world, replacing the one before: the world's
// level grid, the board panel of the level current at build time, and the back and board hints at
// the bottom corners, which the pause screen fills in from its next step.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kPanel = 294;           // obj_container_super_levelselect
constexpr int kTextContainer = 438;   // obj_scrollcontainer_texts
constexpr int kHintText = 88;
constexpr int kWhite = 16777215;
constexpr int kBottomLeft = 6, kBottomRight = 8;
constexpr int kHintFont = 4;

Value Hint(const Code& texts, const char* name, double x, int alignment) {
    const double y = 350 + texts.CallScript<"scr_get_font_y_offset">().Real();
    return texts.CallScript<"scr_GUI_create">(kHintText, name, x, y, "", alignment, kWhite,
                                              texts.CallScript<"scr_get_font">(kHintFont));
}

// The first build finds no earlier panel, and then nothing is looked for.
Value scr_create_super_levelselect_container(const Script& s) {
    if (!IsNoone(ChildNamed(s, s.Get(BuiltinVar<"id">), "Super_Levelselect"))) s.CallScript<"scr_GUI_destroy">("Super_Levelselect");
    const Value panel = s.CallScript<"scr_GUI_create">(kPanel, "Super_Levelselect", 0, 0);
    s.Set(Var<"container_super_level_select">, panel);
    const Value world = s.Arg(0);
    s.With(panel, [&](const Code& on) {
        on.CallScript<"scr_create_levelselect_container">(world);
        const Value manager = on.Get(Global<"manager">);
        on.CallScript<"scr_create_leaderboards_container">(on.CallScript<"scr_get_leaderboard_level_name">(
            on.GetOn(manager, Var<"current_world">), on.GetOn(manager, Var<"current_level">)));
        const Value texts = on.CallScript<"scr_GUI_create">(kTextContainer, "Container_Texts", 0, 0);
        on.Set(Var<"container_texts">, texts);
        on.With(texts, [](const Code& inside) {
            inside.Set(Var<"input_tooltip_back">, Hint(inside, "Text_Back", 20, kBottomLeft));
            inside.Set(Var<"input_tooltip_leaderboards">, Hint(inside, "Text_Leaderboards", 620, kBottomRight));
            inside.Set(Var<"start_state">, "Text_Back");
        });
        on.Set(Var<"start_state">, "Levelselect");
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_super_levelselect_container, GAME_FUNCTION(scr_create_super_levelselect_container));

}  // namespace
