// The credits' menu root: it holds the one credits screen and opens a screen another room asked
// for on arrival.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;

constexpr int kScreenCredits = 1082;  // obj_screen_credits

void CreditsMenuPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"start_state">, "Screen_Credits"}}); }

void CreditsMenuCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"sprite_index">, -1);
    code.CallScript<"scr_GUI_create">(kScreenCredits, "Screen_Credits");
}

void CreditsMenuPass13(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_GUI_load_future_screen">();
}

GAME_OBJECT(obj_menu_credits, GAME_HANDLER(PreCreate_0, CreditsMenuPreCreate), GAME_HANDLER(Create_0, CreditsMenuCreate),
            GAME_HANDLER(Other_23, CreditsMenuPass13));

}  // namespace
