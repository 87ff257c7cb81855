// A level-select panel whose "Button_Enter" child takes the focus first.
#include "common/VariableDefaults.h"

namespace {

using namespace game;

void LevelSelectPanelPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"start_state">, "Button_Enter"}}); }

GAME_OBJECT(obj_scrollcontainer_levelselect, GAME_HANDLER(PreCreate_0, LevelSelectPanelPreCreate));

}  // namespace
