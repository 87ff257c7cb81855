// A line of the options screen with a description alone, in the medium font whatever the language.
#include "gui/GuiTree.h"
#include "options/OptionRow.h"

namespace {

using namespace game;
using namespace game::options;

constexpr int kMediumFont = 15;

void DescriptionRowCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text_description_name">, gui::CreationArgument(code, 3));
    code.Set(Var<"text_description">, code.CallScript<"scr_GUI_create">(kDescriptionText, "Text_Description", 0, 2,
                                                                         code.Get(Var<"text_description_name">), kLeftTop,
                                                                         kWhite, kMediumFont));
}

GAME_OBJECT(obj_optionmenu_button, GAME_HANDLER(Create_0, DescriptionRowCreate));

}  // namespace
