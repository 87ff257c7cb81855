// The left arrow of an options row: one step down, stopped at option 0.
#include "options/OptionArrow.h"

namespace {

using LeftArrow = game::options::OptionArrow<-1>;

GAME_OBJECT(obj_button_options_left, OPTION_ARROW_HANDLERS(LeftArrow));

}  // namespace
