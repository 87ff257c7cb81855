// "WORLD 2": straight to the first level of world 2.
#include "screens/DebugWorldButtons.h"

namespace {

using namespace game;
using namespace game::screens;

GAME_OBJECT(obj_button_debug_w2, GAME_HANDLER(Create_0, DebugWorldCreate<1>), GAME_HANDLER(Other_12, DebugWorldPress<1>));

}  // namespace
