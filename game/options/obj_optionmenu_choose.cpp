// The wide choice row, for options with long texts: arrows at 198 and 358.
#include "options/ChoiceRow.h"

namespace {

using WideRow = game::options::ChoiceRow<198, 160>;

GAME_OBJECT(obj_optionmenu_choose, CHOICE_ROW_HANDLERS(WideRow));

}  // namespace
