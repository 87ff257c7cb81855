// The soul icon beside a world's tally of found souls, in the tint its creator gives.
#include "screens/LevelSelectDress.h"

namespace {

GAME_OBJECT(obj_levelselect_collectable_total, GAME_HANDLER(Create_0, game::level_select::TintedCreate));

}  // namespace
