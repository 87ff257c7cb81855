/*
 * Implements lookups, focus changes and drawing for the GUI element tree, working on variables
 * kept in the instances. A parent finds children by name in child_map and walks them in order
 * through child_list, while its state names the child through which the focus runs, or "noone".
 * Activate and Deactivate write one link of that chain, and ActiveChainBelow follows it by way of
 * ChainChild and ChildNamed.
 */
#include "gui/GuiTree.h"

namespace game::gui {

void FireUserEvent(const Code& code, const Value& instance, int event) {
    code.With(instance, [event](const Code& receiver) { receiver.Call<"event_user">(event); });
}

Value CreationArgument(const Code& code, int k) {
    const Value arguments = code.Get(Global<"_argument">);
    // The array test comes first because the length is only meaningful for an array. With three
    // entries, k 2 is the last one read and k 3 gives undefined.
    if (!code.Call<"is_array">(arguments).Truth() || !Less(k, code.Call<"array_length">(arguments).Real())) return Value();
    return arguments.At(k);
}

bool PointerOnElement(const Code& code) {
    return !code.Get(Global<"rebind_screen">).Truth() && code.Get(Global<"mouse_controls">).Truth() &&
           code.Call<"position_meeting">(code.Get(Var<"gui_mouse_x">), code.Get(Var<"gui_mouse_y">), code.Get(BuiltinVar<"id">))
               .Truth();
}

bool IsNoone(const Value& value) { return Equal(value, Value(kNoone)); }

void ReportNotFound(const Value& path) { Log("scr_GUI_get couldn't find %s", path.Text().c_str()); }

Value Find(const Code& code, const Value& path) {
    const Value element = code.CallScript<"scr_GUI_get">(path);
    if (IsNoone(element)) ReportNotFound(path);
    return element;
}

Value ChainChild(const Code& code, const Value& element, const Value& name) {
    const Value child = ChildNamed(code, element, name);
    if (IsNoone(child)) {
        Log("GUI element %s has no child %s", code.GetOn(element, Var<"_name">).Text().c_str(), name.Text().c_str());
    }
    return child;
}

// The element itself is not in the result: if its state is "A", A's state is "B" and B's is
// "noone", the chain is A, B.
std::vector<Value> ActiveChainBelow(const Code& code, const Value& element) {
    std::vector<Value> chain;
    for (Value current = element;;) {
        const Value state = code.GetOn(current, Var<"state">);
        if (Equal(state, Value(kNoChild))) return chain;
        const Value child = ChainChild(code, current, state);
        if (IsNoone(child)) return chain;
        chain.push_back(child);
        current = child;
    }
}

// Only the link to the direct parent changes. Elements further up and below keep their own state
// and active flag, so a caller that moves a whole chain must handle each element.
void Deactivate(const Code& code, const Value& element) {
    code.SetOn(code.GetOn(element, Var<"parent">), Var<"state">, kNoChild);
    code.SetOn(element, Var<"active">, false);
    FireUserEvent(code, element, kFocusLost);
}

void Activate(const Code& code, const Value& element) {
    code.SetOn(code.GetOn(element, Var<"parent">), Var<"state">, code.GetOn(element, Var<"_name">));
    code.SetOn(element, Var<"active">, true);
    FireUserEvent(code, element, kFocusGained);
}

Value ChildNamed(const Code& code, const Value& element, const Value& name) {
    const Value map = code.GetOn(element, Var<"child_map">);
    if (!code.Call<"ds_map_exists">(map, name).Truth()) return kNoone;
    return code.Call<"ds_map_find_value">(map, name);
}

// Children are drawn in list order, each at its parent's absolute position for the time of its
// drawing and with its parent's alpha, so that a screen's alpha governs its whole subtree.
void DrawChildren(const Code& code) {
    ForEachChild(code, [&](const Value& child) {
        // Read while the code still runs as the parent; inside With the same names mean the
        // child's variables.
        const Value alpha = code.Get(BuiltinVar<"image_alpha">);
        const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
        code.With(child, [&](const Code& element) {
            element.Set(BuiltinVar<"image_alpha">, alpha);
            // A parent at x 100 with a child at 20 draws it at 120. The child's own children are
            // drawn while this shift is in place, so one at 5 lands at 125.
            element.Set(BuiltinVar<"x">, element.Get(BuiltinVar<"x">).Real() + x);
            element.Set(BuiltinVar<"y">, element.Get(BuiltinVar<"y">).Real() + y);
            element.Call<"event_user">(kDrawSelf);
            element.Call<"event_user">(kDrawChildren);
            // Subtracting the shift, rather than restoring a saved position, keeps any move the
            // draw events made. The alpha is not put back.
            element.Set(BuiltinVar<"x">, element.Get(BuiltinVar<"x">).Real() - x);
            element.Set(BuiltinVar<"y">, element.Get(BuiltinVar<"y">).Real() - y);
        });
    });
}

}  // namespace game::gui
