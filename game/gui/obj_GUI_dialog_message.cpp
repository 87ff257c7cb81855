// A dialog that shows one message in the middle of the screen until confirm or back closes it.
// Opened as scr_GUI_dialog (obj_GUI_dialog_message, name, message).
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kAnchoredText = 241;  // obj_GUI_anchored_text
constexpr int kCentre = 4, kWhite = 16777215, kBlack = 0, kDefaultFont = 3;
constexpr double kMiddleX = 320, kMiddleY = 180;
constexpr int kMenuBack = 8, kMenuConfirm = 9;

void MessageCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_GUI_create">(kAnchoredText, "Text", kMiddleX, kMiddleY, CreationArgument(code, 1), kCentre, kWhite,
                                      kDefaultFont, kBlack);
}

// Closing goes through the pass's own destruction, after this step.
void MessageActiveStep(const Code& code) {
    code.EventInherited();
    if (code.CallScript<"nav_input_check_pressed">(kMenuConfirm).Truth() ||
        code.CallScript<"nav_input_check_pressed">(kMenuBack).Truth()) {
        code.Set(Var<"destroy">, true);
    }
}

GAME_OBJECT(obj_GUI_dialog_message, GAME_HANDLER(Create_0, MessageCreate), GAME_HANDLER(Other_22, MessageActiveStep));

}  // namespace
