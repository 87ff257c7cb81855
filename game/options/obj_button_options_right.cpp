// The right arrow of an options row: one step up, stopped at the row's last option.
#include "options/OptionArrow.h"

namespace {

using RightArrow = game::options::OptionArrow<+1>;

GAME_OBJECT(obj_button_options_right, OPTION_ARROW_HANDLERS(RightArrow));

}  // namespace
