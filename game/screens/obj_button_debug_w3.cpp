// "WORLD 3": straight to the first level of world 3.
#include "screens/DebugWorldButtons.h"

namespace {

using namespace game;
using namespace game::screens;

GAME_OBJECT(obj_button_debug_w3, GAME_HANDLER(Create_0, DebugWorldCreate<2>), GAME_HANDLER(Other_12, DebugWorldPress<2>));

}  // namespace
