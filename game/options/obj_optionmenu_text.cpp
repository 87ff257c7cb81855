// A row's value text, standing still on its offset.
#include "options/OptionRow.h"

namespace {

using namespace game;
using namespace game::options;

void ValueTextDraw(const Code& code) { DrawRowText(code, 0); }

GAME_OBJECT(obj_optionmenu_text, GAME_HANDLER(Other_15, ValueTextDraw));

}  // namespace
