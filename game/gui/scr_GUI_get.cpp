// Resolves a GUI path from the calling element: "|" first is the root of its tree, ".." at the
// start climbs to the parent, an empty component goes one level down the active chain, and a name
// is a child's. A relative path's first name is looked for at the caller and then at each
// ancestor; every later name at the current element and then down its active chain. Paths that
// end nowhere give noone; the failures past the first name are told on the console, and the game
// goes on.
#include "gui/GuiTree.h"

#include <string>
#include <vector>

namespace {

using namespace game;
using namespace game::gui;

Value ParentOf(const Code& code, const Value& element) { return code.GetOn(element, Var<"parent">); }

// The element's active child, or its start child when none is active; noone for neither.
Value OneLevelDown(const Code& code, const Value& element) {
    const Value state = code.GetOn(element, Var<"state">);
    const Value name = Equal(state, Value(kNoChild)) ? code.GetOn(element, Var<"start_state">) : state;
    return ChildNamed(code, element, name);
}

bool HasChild(const Code& code, const Value& element, const std::string& name) {
    return code.Call<"ds_map_exists">(code.GetOn(element, Var<"child_map">), name).Truth();
}

// The path's components between its "/" separators, empty ones included.
std::vector<std::string> Components(const Code& code, const Value& path) {
    const Value list = code.CallScript<"string_split">(path, "/");
    std::vector<std::string> components;
    for (int i = 0; Less(i, code.Call<"ds_list_size">(list).Real()); ++i) {
        components.push_back(code.Call<"ds_list_find_value">(list, i).Text());
    }
    code.Call<"ds_list_destroy">(list);
    return components;
}

Value scr_GUI_get(const Script& s) {
    const Value path = s.Arg(0);
    Value current = s.Get(BuiltinVar<"id">);
    if (Equal(path, Value(""))) return current;
    const std::vector<std::string> components = Components(s, path);
    const std::string text = path.Text();
    size_t i = 0;
    if (components[0] == "|") {
        for (Value up = ParentOf(s, current); !IsNoone(up); up = ParentOf(s, current)) current = up;
        i = 1;
    } else {
        for (; i < components.size() && components[i] == ".."; ++i) {
            const Value up = ParentOf(s, current);
            if (IsNoone(up)) {
                s.Call<"show_debug_message">("WARNING: scr_GUI_get reached top of hierarchy");
            } else {
                current = up;
            }
        }
        if (i < components.size() && !components[i].empty()) {
            while (!HasChild(s, current, components[i])) {
                current = ParentOf(s, current);
                if (IsNoone(current)) return kNoone;
            }
            current = ChildNamed(s, current, Value(components[i]));
            ++i;
        }
    }
    for (; i < components.size(); ++i) {
        const std::string& name = components[i];
        if (name.empty()) {
            current = OneLevelDown(s, current);
            if (IsNoone(current)) {
                Log("ERROR: scr_GUI_get reached bottom of hierarchy while skipping down\nPath was: %s", text.c_str());
                return kNoone;
            }
            continue;
        }
        while (!HasChild(s, current, name)) {
            current = OneLevelDown(s, current);
            if (IsNoone(current)) {
                Log("ERROR: scr_GUI_get couldn't find child: %s\nPath was: %s", name.c_str(), text.c_str());
                return kNoone;
            }
        }
        current = ChildNamed(s, current, Value(name));
    }
    return current;
}

GAME_SCRIPT_ASSET(scr_GUI_get, GAME_FUNCTION(scr_GUI_get));

}  // namespace
