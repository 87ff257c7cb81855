#include "gui/GuiTree.h"

namespace game::gui {

void FireUserEvent(const Code& code, const Value& instance, int event) {
    code.With(instance, [event](const Code& receiver) { receiver.Call<"event_user">(event); });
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

}  // namespace game::gui
