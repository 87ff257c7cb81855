// The older panel's left scale arrow: one step down.
#include "options/ScaleArrow.h"

namespace {

using Arrow = game::options::ScaleArrow<game::options::kLeastScale>;

GAME_OBJECT(obj_button_options_arrow_left, GAME_HANDLER(Create_0, Arrow::Create), GAME_HANDLER(Other_12, Arrow::Pressed));

}  // namespace
