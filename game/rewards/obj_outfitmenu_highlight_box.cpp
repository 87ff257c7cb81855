// The box behind the outfit page's chooser that has the focus, gliding from chooser to chooser.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void HighlightBoxPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"_speed">, 12}}); }

GAME_OBJECT(obj_outfitmenu_highlight_box, GAME_HANDLER(PreCreate_0, HighlightBoxPreCreate));

}  // namespace
