// The older panel's right timer arrow: flips the speed-run timer.
#include "options/TimerArrow.h"

namespace {

GAME_OBJECT(obj_button_options_arrow_speedrun_right, TIMER_ARROW_HANDLERS);

}  // namespace
