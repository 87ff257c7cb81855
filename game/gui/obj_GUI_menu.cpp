// The menu root: the top of a menu's element tree. It turns the menu actions into navigation key
// states with key repeat, follows the mouse in GUI space, applies the screen change that was
// scheduled last, hands the three GUI passes to its current screen (pass 14 to the top dialog
// while dialogs are open), and draws the screen and then the dialogs.
#include "gui/GuiTree.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

using namespace game;
using namespace game::gui;

// The actions the root tracks, and whether each repeats while held.
struct NavAction {
    int action;
    bool repeats;
};
constexpr NavAction kNavActions[] = {{11, true}, {13, true}, {10, true}, {12, true}, {9, false}, {8, false}};

// Hold times from which a repeating action fires, each with its repeat period (0: no repeat): at
// once, then from 16 steps every 8 steps.
struct RepeatStage {
    int from, period;
};
constexpr RepeatStage kRepeatStages[] = {{0, 0}, {16, 8}};

void MenuCreate(const Code& code) {
    // The root is not made by scr_GUI_create: it names itself, and finds no creator.
    code.SetAt(Global<"_argument">, 0, "MENU_PARENT");
    code.EventInherited();
    code.Set(BuiltinVar<"x">, 0);
    code.Set(BuiltinVar<"y">, 0);
    code.Set(Var<"scheduled_path">, "");
    code.Set(Var<"scheduled_source">, kNoone);

    code.Set(Var<"dialog">, code.Call<"ds_list_create">());
    const Value intervals = code.Call<"ds_list_create">(), repeatTimes = code.Call<"ds_list_create">();
    code.Set(Var<"nav_keys_intervals">, intervals);
    code.Set(Var<"nav_keys_repeat_times">, repeatTimes);
    const Value actions = code.Get(Global<"actions_num">);
    code.Set(Var<"nav_keys">, code.Call<"array_create">(actions, false));
    code.Set(Var<"nav_keys_pressed">, code.Call<"array_create">(actions, false));
    const Value used = code.Call<"ds_list_create">();
    code.Set(Var<"nav_keys_used">, used);
    code.Set(Var<"nav_keys_times">, code.Call<"array_create">(actions, 0));
    for (const RepeatStage& stage : kRepeatStages) {
        code.Call<"ds_list_add">(intervals, stage.from);
        code.Call<"ds_list_add">(repeatTimes, stage.period);
    }
    for (const NavAction& nav : kNavActions) {
        code.Call<"ds_list_add">(used, code.CallScript<"Array">(nav.action, nav.repeats));
    }

    code.Set(Var<"gui_mouse_x">, code.Call<"device_mouse_x_to_gui">(0));
    code.Set(Var<"gui_mouse_y">, code.Call<"device_mouse_y_to_gui">(0));
    code.Set(Var<"mouse_mode">, false);
}

// Whether a repeating action held for `held` earlier steps fires in this step.
bool Fires(const Code& code, double held) {
    const Value intervals = code.Get(Var<"nav_keys_intervals">);
    int stage = -1;
    for (int j = 0; Less(j, code.Call<"ds_list_size">(intervals).Real()); ++j) {
        if (LessEqual(code.Call<"ds_list_find_value">(intervals, j).Real(), held)) stage = j;
    }
    if (stage < 0) return false;
    const double from = code.Call<"ds_list_find_value">(intervals, stage).Real();
    const double period = code.Call<"ds_list_find_value">(code.Get(Var<"nav_keys_repeat_times">), stage).Real();
    if (Equal(period, 0)) return Equal(held, from);
    return Equal(std::fmod(held - from, period), 0);
}

void UpdateNavKeys(const Code& code) {
    const Value used = code.Get(Var<"nav_keys_used">);
    for (int k = 0; Less(k, code.Call<"ds_list_size">(used).Real()); ++k) {
        const Value entry = code.Call<"ds_list_find_value">(used, k);
        const Value action = entry.At(0);
        const int a = int(action.Real());
        const bool pressed = code.CallScript<"scr_action_check_pressed">(action).Truth();
        if (!entry.At(1).Truth()) {
            code.SetAt(Var<"nav_keys">, a, pressed);
            code.SetAt(Var<"nav_keys_pressed">, a, pressed);
            if (pressed) code.Set(Var<"mouse_mode">, false);
            continue;
        }
        if (code.CallScript<"scr_action_check">(action).Truth()) {
            code.Set(Var<"mouse_mode">, false);
            const double held = code.Get(Var<"nav_keys_times">).At(a).Real();
            code.SetAt(Var<"nav_keys">, a, Fires(code, held));
            code.SetAt(Var<"nav_keys_times">, a, held + 1);
        } else {
            code.SetAt(Var<"nav_keys">, a, false);
            code.SetAt(Var<"nav_keys_times">, a, 0);
        }
        code.SetAt(Var<"nav_keys_pressed">, a, pressed);
    }
}

// The request is dropped whatever the activation makes of it, so a failed one is not retried.
void ApplyScheduledChange(const Code& code) {
    const Value source = code.Get(Var<"scheduled_source">);
    if (Equal(source, Value(kNoone))) return;
    code.CallScript<"_scr_GUI_activate">(code.Get(Var<"scheduled_path">), source);
    code.Set(Var<"scheduled_source">, kNoone);
}

Value CurrentScreen(const Code& code) { return ChildNamed(code, code.Get(BuiltinVar<"id">), code.Get(Var<"state">)); }

void MenuPass13(const Code& code) {
    UpdateNavKeys(code);
    ApplyScheduledChange(code);
    FireUserEvent(code, CurrentScreen(code), kPass13);
}

void MenuPass14(const Code& code) {
    ApplyScheduledChange(code);
    const Value oldX = code.Get(Var<"gui_mouse_x">), oldY = code.Get(Var<"gui_mouse_y">);
    const Value mouseX = code.Call<"device_mouse_x_to_gui">(0), mouseY = code.Call<"device_mouse_y_to_gui">(0);
    code.Set(Var<"gui_mouse_x">, mouseX);
    code.Set(Var<"gui_mouse_y">, mouseY);
    code.Call<"event_user">(code.Get(Var<"active">).Truth() ? kActiveStep : kInactiveStep);

    // An open dialog takes the step from the screen: only the top one gets it.
    const Value dialogs = code.Get(Var<"dialog">);
    const double open = code.Call<"ds_list_size">(dialogs).Real();
    const Value target = Equal(open, 0) ? CurrentScreen(code) : code.Call<"ds_list_find_value">(dialogs, open - 1);
    code.With(target, [&](const Code& element) {
        element.Set(Var<"gui_mouse_x">, mouseX);
        element.Set(Var<"gui_mouse_y">, mouseY);
        element.Call<"event_user">(kPass14);
    });
    if (!Equal(mouseX, oldX) || !Equal(mouseY, oldY)) code.Set(Var<"mouse_mode">, true);
}

void MenuPass15(const Code& code) {
    ApplyScheduledChange(code);
    FireUserEvent(code, CurrentScreen(code), kPass15);
}

void DrawTree(const Code& code, const Value& top) {
    FireUserEvent(code, top, kDrawSelf);
    FireUserEvent(code, top, kDrawChildren);
}

// The dialogs lie above the screen, the later ones on top.
void MenuDrawGui(const Code& code) {
    if (!code.Get(Var<"active">).Truth()) return;
    code.Call<"event_user">(kDrawSelf);
    DrawTree(code, CurrentScreen(code));
    const Value dialogs = code.Get(Var<"dialog">);
    for (int i = 0; Less(i, code.Call<"ds_list_size">(dialogs).Real()); ++i) {
        DrawTree(code, code.Call<"ds_list_find_value">(dialogs, i));
    }
}

// Each dialog's own clean-up takes it off the list, so the list is read whole before any goes.
void MenuCleanUp(const Code& code) {
    code.EventInherited();
    const Value dialogs = code.Get(Var<"dialog">);
    std::vector<Value> open;
    for (int i = 0; Less(i, code.Call<"ds_list_size">(dialogs).Real()); ++i) {
        open.push_back(code.Call<"ds_list_find_value">(dialogs, i));
    }
    for (const Value& dialog : open) code.Call<"instance_destroy">(dialog);
    for (const VariableName* list :
         {&Var<"dialog">, &Var<"nav_keys_intervals">, &Var<"nav_keys_repeat_times">, &Var<"nav_keys_used">}) {
        code.Call<"ds_list_destroy">(code.Get(*list));
    }
}

GAME_OBJECT(obj_GUI_menu, GAME_HANDLER(Create_0, MenuCreate), GAME_HANDLER(Other_23, MenuPass13),
            GAME_HANDLER(Other_24, MenuPass14), GAME_HANDLER(Other_25, MenuPass15), GAME_HANDLER(Draw_64, MenuDrawGui),
            GAME_HANDLER(CleanUp_0, MenuCleanUp));

}  // namespace
