/*
 * Switches tabs by moving pages rather than creating or destroying them: the old page goes to the
 * disabled position and the new one to the visible position. The tab box, the focus and the scroll
 * bars then follow. The tab numbers serve as indices into both the container list and the button
 * list, so the two must keep the same order.
 */
#include "options/TabSwitch.h"

#include "gui/GuiTree.h"

#include <string>

namespace game::options {

constexpr int kGameplayTab = 2, kControlsTab = 3;

namespace {

void PlaceAt(const Code& code, const Value& element, const Value& x, const Value& y) {
    code.With(element, [&](const Code& self) {
        self.Set(BuiltinVar<"x">, x);
        self.Set(BuiltinVar<"y">, y);
    });
}

}  // namespace

void PlaceScrollBar(const Code& code, const Value& holder, double x) {
    code.With(holder, [x](const Code& self) {
        self.Set(BuiltinVar<"x">, x);
        self.Set(Var<"pos_x">, x);
        self.Set(Var<"target_x">, x);
    });
}

void ChangeTab(const Code& screen, const Value& oldTab, const Value& newTab, bool instant) {
    if (Equal(oldTab, newTab)) return;
    const Value containers = screen.Get(Var<"list_containers">);
    const Value hidden = screen.Call<"ds_list_find_value">(containers, oldTab);
    PlaceAt(screen, hidden, screen.Get(Var<"container_pos_x_disabled">), screen.Get(Var<"container_pos_y_disabled">));
    const Value shown = screen.Call<"ds_list_find_value">(containers, newTab);
    PlaceAt(screen, shown, screen.Get(Var<"container_pos_x">), screen.Get(Var<"container_pos_y">));
    screen.SetOn(shown, Var<"changed_tab">, true);

    // From here the button and the page come from current_tab, not newTab. The caller must have
    // set it to the new tab already, or the box and the focus would go to the page just hidden.
    const Value current = screen.Get(Var<"current_tab">);
    const Value button = screen.Call<"ds_list_find_value">(screen.Get(Var<"list_tabs_buttons">), current);
    const Value buttonX = screen.GetOn(button, BuiltinVar<"x">), buttonY = screen.GetOn(button, BuiltinVar<"y">);
    const Value box = instant ? screen.CallScript<"scr_GUI_get">("tabs_highlight_box") : Value();
    screen.CallScript<"scr_GUI_movable_sprite_set_target">("tabs_highlight_box", buttonX, buttonY);
    // The target is set in either case; writing the position as well leaves the box no way to
    // travel.
    if (instant) PlaceAt(screen, box, buttonX, buttonY);

    const Value page = screen.Call<"ds_list_find_value">(containers, current);
    const std::string name = screen.CallScript<"scr_GUI_get_name">(page).Text();
    screen.CallScript<"scr_GUI_schedule">(name, screen.Get(BuiltinVar<"id">));
    // The row is found by its path, page name and start_state joined by a slash, so the page must
    // have been laid out before.
    const Value first = screen.CallScript<"scr_GUI_get">(name + "/" + screen.GetOn(page, Var<"start_state">).Text());
    screen.With(first, [](const Code& row) { row.CallScript<"scr_activate_moving_text_instant">(); });

    // Both holders are placed on every switch: going from gameplay to controls sends the first to
    // -10000 and brings the second to 0.
    PlaceScrollBar(screen, screen.Get(Var<"container_scrollbar_gameplay">), Equal(newTab, Value(kGameplayTab)) ? 0 : kHiddenBar);
    PlaceScrollBar(screen, screen.Get(Var<"container_scrollbar_controls">), Equal(newTab, Value(kControlsTab)) ? 0 : kHiddenBar);
}

}  // namespace game::options
