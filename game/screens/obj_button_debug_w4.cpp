// "WORLD 4": straight to the first level of world 4.
#include "screens/DebugWorldButtons.h"

namespace {

using namespace game;
using namespace game::screens;

GAME_OBJECT(obj_button_debug_w4, GAME_HANDLER(Create_0, DebugWorldCreate<3>), GAME_HANDLER(Other_12, DebugWorldPress<3>));

}  // namespace
