// The slash between a tally's count and its most, in the tint its creator gives.
#include "screens/LevelSelectDress.h"

namespace {

GAME_OBJECT(obj_levelselect_slash, GAME_HANDLER(Create_0, game::level_select::TintedCreate));

}  // namespace
