// The level-clear menu root over a finished level's replay: no sprite of its own, one screen.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;

constexpr int kLevelClearScreen = 1021;

void LevelClearMenuPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"start_state">, "Screen_Levelclear"}}); }

void LevelClearMenuCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"sprite_index">, -1);
    code.CallScript<"scr_GUI_create">(kLevelClearScreen, "Screen_Levelclear");
}

GAME_OBJECT(obj_menu_levelclearmenu, GAME_HANDLER(PreCreate_0, LevelClearMenuPreCreate),
            GAME_HANDLER(Create_0, LevelClearMenuCreate));

}  // namespace
