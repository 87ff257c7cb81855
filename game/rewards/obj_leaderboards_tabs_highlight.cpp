// The block behind the open tab of a leaderboard panel, gliding from tab to tab.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void TabsHighlightPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"_speed">, 12}}); }

GAME_OBJECT(obj_leaderboards_tabs_highlight, GAME_HANDLER(PreCreate_0, TabsHighlightPreCreate));

}  // namespace
