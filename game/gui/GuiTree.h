#pragma once

// What the GUI element tree's scripts and objects share: the family's objects, the user events
// that carry the tree's passes and drawing, and the walks over an element's children.
#include "common/GameCode.h"

#include <string>

namespace game::gui {

constexpr int kNoone = -4;
constexpr int kGuiParent = 143;  // obj_GUI_parent, the base of every element
constexpr int kGuiMenu = 412;    // obj_GUI_menu, the base of every menu root

// User events with fixed meanings in every element.
enum UserEvent {
    kDrawSelf = 5,
    kDrawChildren = 6,
    kInactiveStep = 11,
    kActiveStep = 12,
    kPass13 = 13,
    kPass14 = 14,
    kPass15 = 15,
};

// The "state"/"start_state" value and map key that names no child.
inline const char* const kNoChild = "noone";

// Runs a user event of the instance, when it exists.
void FireUserEvent(const Code& code, const Value& instance, int event);

// The child that the element's child_map holds under the name; noone when the map has no such
// key, so that a name that is no child ends a walk instead of handing on undefined.
Value ChildNamed(const Code& code, const Value& element, const Value& name);

// Runs the body with each child id of self's child_list, the size read anew for each index so that
// children appended during the walk are visited and a child that leaves moves the later ones down.
// The walk ends when self is destroyed by one of them, its list going with it.
template <class Body>
void ForEachChild(const Code& code, Body&& body) {
    const Value self = code.Get(BuiltinVar<"id">);
    for (int i = 0;; ++i) {
        if (!code.Call<"instance_exists">(self).Truth()) return;
        const Value list = code.Get(Var<"child_list">);
        if (!Less(i, code.Call<"ds_list_size">(list).Real())) return;
        body(code.Call<"ds_list_find_value">(list, i));
    }
}

}  // namespace game::gui
