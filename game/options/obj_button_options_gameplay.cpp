// The options screen's tab button of the gameplay page.
#include "options/TabButton.h"

namespace {

GAME_OBJECT(obj_button_options_gameplay, GAME_HANDLER(Create_0, (game::options::TabButtonCreate<2, "ui.settings.gameplay.gameplay">)));

}  // namespace
