// The box that glides to the focused row of an options page, twice as fast as the framework's
// gliding sprites.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void HighlightBoxPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"_speed">, 12}}); }

GAME_OBJECT(obj_optionmenu_highlight_box, GAME_HANDLER(PreCreate_0, HighlightBoxPreCreate));

}  // namespace
