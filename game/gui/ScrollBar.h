#pragma once

// What both scroll bars do when they are made: each is an element with one child, its head, a
// slider that shows the bar's value.
#include "gui/GuiTree.h"

namespace game::gui {

// The bar's Create: the extra creation argument (the first after the position) is read before the
// inherited Create and handed on to the head, made as "Head" at (X, Y) and kept in `slider`.
template <int HeadObject, int X, int Y>
void ScrollBarCreate(const Code& code) {
    const Value extra = CreationArgument(code, 3);
    code.EventInherited();
    code.Set(Var<"slider">, code.CallScript<"scr_GUI_create">(HeadObject, "Head", X, Y, extra));
}

}  // namespace game::gui
