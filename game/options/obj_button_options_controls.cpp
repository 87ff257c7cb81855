// The options screen's tab button of the controls page.
#include "options/TabButton.h"

namespace {

GAME_OBJECT(obj_button_options_controls, GAME_HANDLER(Create_0, (game::options::TabButtonCreate<3, "ui.settings.controls.controls">)));

}  // namespace
