// A section divider of the options screen: its sprite's rule under the section's title.
#include "gui/GuiTree.h"
#include "options/OptionRow.h"

namespace {

using namespace game;
using namespace game::options;

constexpr int kAnchoredText = 241;  // obj_GUI_anchored_text
constexpr int kTitleSize = 1;

void LineCreate(const Code& code) {
    code.EventInherited();
    const Value title = gui::CreationArgument(code, 3);
    const double correction = code.CallScript<"scr_get_font_y_offset">().Real();
    code.CallScript<"scr_GUI_create">(kAnchoredText, "Text", 9, -1 + correction, title, kLeftTop, kTitleColour,
                                      code.CallScript<"scr_get_font">(kTitleSize));
}

GAME_OBJECT(obj_optionsmenu_line, GAME_HANDLER(Create_0, LineCreate));

}  // namespace
