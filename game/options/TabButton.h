#pragma once

// One tab button of the options screen: its upper-case label centred on it, and its tab.
#include "common/GameCode.h"

namespace game::options {

constexpr int kAnchoredText = 241;  // obj_GUI_anchored_text
constexpr int kTabLabelFont = 3, kCentred = 4;

template <int Tab, FixedName Key>
void TabButtonCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_GUI_create">(kAnchoredText, "Text", 0, code.CallScript<"scr_get_font_y_offset">(),
                                      code.Call<"string_upper">(code.CallScript<"str">(Key.text)), kCentred, code.Get(Var<"color_text">),
                                      code.CallScript<"scr_get_font">(kTabLabelFont));
    code.Set(Var<"tab_number">, Tab);
}

}  // namespace game::options
