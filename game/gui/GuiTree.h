#pragma once

// What the GUI element tree's scripts and objects share: the family's objects, the user events
// that carry the tree's passes and drawing, and the walks over an element's children.
#include "common/GameCode.h"

#include <string>
#include <vector>

namespace game::gui {

constexpr int kNoone = -4;
constexpr int kGuiParent = 143;           // obj_GUI_parent, the base of every element
constexpr int kGuiMenu = 412;             // obj_GUI_menu, the base of every menu root
constexpr int kGuiRadioButton = 471;      // obj_GUI_radiobutton
constexpr int kGuiCustomContainer = 476;  // obj_GUI_custom_container

// User events with fixed meanings in every element.
enum UserEvent {
    kFocusGained = 0,
    kFocusLost = 1,
    kPressed = 2,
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

// Entry k of the latest scr_GUI_create's arguments (0 the name); undefined when no call has ever
// filled it, so that a call with fewer arguments takes what earlier calls left there.
Value CreationArgument(const Code& code, int k);

// Whether the menus may use the mouse now (not while keys are being rebound) and the calling
// element's own mask covers the pointer, which its parent set in the element's frame.
bool PointerOnElement(const Code& code);

// Runs a user event of the instance, when it exists.
void FireUserEvent(const Code& code, const Value& instance, int event);

// The child that the element's child_map holds under the name; noone when the map has no such
// key, so that a name that is no child ends a walk instead of handing on undefined.
Value ChildNamed(const Code& code, const Value& element, const Value& name);

bool IsNoone(const Value& value);

// The element at the GUI path from the calling element; noone, told on the console, when the path
// names none.
Value Find(const Code& code, const Value& path);
void ReportNotFound(const Value& path);

// The child of the name that a `state` or `start_state` walk goes on to; noone, told on the
// console, when the name is no child, so that the walk ends there rather than reading on from
// nothing.
Value ChainChild(const Code& code, const Value& element, const Value& name);

// The elements below the element along its `state` chain, the deepest last; ends early where the
// chain names no child.
std::vector<Value> ActiveChainBelow(const Code& code, const Value& element);

// The element leaves the chain: its parent's state names no child, it is inactive, and then it
// hears User Event 1.
void Deactivate(const Code& code, const Value& element);
// The element joins the chain: its parent's state names it, it is active, and then it hears User
// Event 0.
void Activate(const Code& code, const Value& element);

// Draws every child of self (its User Events 5 and 6) in list order, each at self's absolute
// position for the time of its drawing and with self's alpha.
void DrawChildren(const Code& code);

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
