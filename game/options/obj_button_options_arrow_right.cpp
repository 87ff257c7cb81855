// The older panel's right scale arrow: one step up.
#include "options/ScaleArrow.h"

namespace {

using Arrow = game::options::ScaleArrow<game::options::kMostScale>;

GAME_OBJECT(obj_button_options_arrow_right, GAME_HANDLER(Create_0, Arrow::Create), GAME_HANDLER(Other_12, Arrow::Pressed));

}  // namespace
