// "WORLD 5": straight to the first level of world 5.
#include "screens/DebugWorldButtons.h"

namespace {

using namespace game;
using namespace game::screens;

GAME_OBJECT(obj_button_debug_w5, GAME_HANDLER(Create_0, DebugWorldCreate<4>), GAME_HANDLER(Other_12, DebugWorldPress<4>));

}  // namespace
