// The older panel's left timer arrow: flips the speed-run timer.
#include "options/TimerArrow.h"

namespace {

GAME_OBJECT(obj_button_options_arrow_speedrun_left, TIMER_ARROW_HANDLERS);

}  // namespace
