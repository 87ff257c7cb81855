// The parent of the menus' plain buttons: centred on the point it is created at, with a white
// label over a dark shadow read from its `text_key` in the current language, lit and clicking when
// it gains the focus. Its children set `text_key` before its Create and add their action.
#include "common/VariableDefaults.h"
#include "gui/MenuButtons.h"

namespace {

using namespace game;
using namespace game::gui;

void MenuButtonPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"text_key">, ""}}); }

void MenuButtonParentCreate(const Code& code) { MenuButtonCreate(code, LanguageLabel(code, code.Get(Var<"text_key">))); }

GAME_OBJECT(obj_button_menu_parent, GAME_HANDLER(PreCreate_0, MenuButtonPreCreate), GAME_HANDLER(Create_0, MenuButtonParentCreate),
            GAME_HANDLER(Other_10, MenuButtonGained), GAME_HANDLER(Other_11, MenuButtonLost));

}  // namespace
