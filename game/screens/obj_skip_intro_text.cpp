// The skip hint alone, for the screen that shows no picture of its own.
#include "screens/SkipHint.h"

namespace {

using namespace game;

GAME_OBJECT(obj_skip_intro_text, GAME_HANDLER(Draw_64, SkipHint_Draw));

}  // namespace
