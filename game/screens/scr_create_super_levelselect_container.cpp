// Builds the pause screen's level-select panel for a world, replacing the one before. For now the
// panel is empty: a level list with its world and level names, the hints, and the panel's board.
#include "gui/GuiTree.h"

#include <initializer_list>

namespace {

using namespace game;
using namespace game::gui;

constexpr int kTextContainer = 438;  // obj_scrollcontainer_texts
constexpr int kAnchoredText = 241;

// Empty texts made inside a new text container of the calling element, each kept under its name.
void Texts(const Code& code, std::initializer_list<const VariableName*> names) {
    const Value texts = code.CallScript<"scr_GUI_create">(kTextContainer, "Container_Texts", 0, 0);
    code.Set(Var<"container_texts">, texts);
    code.With(texts, [&](const Code& on) {
        for (const VariableName* name : names) on.Set(*name, on.CallScript<"scr_GUI_create">(kAnchoredText, "Text", 0, 0, ""));
    });
}

Value scr_create_super_levelselect_container(const Script& s) {
    const Value old = ChildNamed(s, s.Get(BuiltinVar<"id">), "Super_Levelselect");
    if (!IsNoone(old)) s.CallScript<"scr_GUI_destroy">("Super_Levelselect");
    const Value select = s.CallScript<"scr_GUI_create">(kGuiCustomContainer, "Super_Levelselect", 0, 0);
    s.Set(Var<"container_super_level_select">, select);
    s.With(select, [](const Code& panel) {
        const Value list = panel.CallScript<"scr_GUI_create">(kGuiCustomContainer, "Levelselect", 0, 0);
        panel.Set(Var<"levelselectmenu">, list);
        panel.With(list, [](const Code& on) { Texts(on, {&Var<"text_world_name">, &Var<"text_level_name">}); });
        Texts(panel, {&Var<"input_tooltip_back">, &Var<"input_tooltip_leaderboards">});
        panel.CallScript<"scr_create_leaderboards_container">("");
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_super_levelselect_container, GAME_FUNCTION(scr_create_super_levelselect_container));

}  // namespace
