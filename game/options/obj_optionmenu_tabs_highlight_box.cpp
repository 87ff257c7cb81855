// The box that glides to the chosen tab of the options screen, twice as fast as the framework's
// gliding sprites.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void TabsHighlightBoxPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"_speed">, 12}}); }

GAME_OBJECT(obj_optionmenu_tabs_highlight_box, GAME_HANDLER(PreCreate_0, TabsHighlightBoxPreCreate));

}  // namespace
