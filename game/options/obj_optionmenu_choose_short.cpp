// The short choice row, for on/off settings and numbers: arrows at 316 and 358.
#include "options/ChoiceRow.h"

namespace {

using ShortRow = game::options::ChoiceRow<316, 42>;

GAME_OBJECT(obj_optionmenu_choose_short, CHOICE_ROW_HANDLERS(ShortRow));

}  // namespace
