/*
 * Puts each line on screen as a GUI element named Text1 and returns nothing, so callers get no
 * handle.
 */
#include "screens/CreditsText.h"

namespace game::credits {

namespace {

constexpr int kAnchoredText = 241;  // obj_GUI_anchored_text
constexpr int kTopCentred = 1;

}  // namespace

void Line(const Code& code, double x, double y, const Value& text, int colour, int font) {
    code.CallScript<"scr_GUI_create">(kAnchoredText, "Text1", x, y, text, kTopCentred, colour, font);
}

}  // namespace game::credits
