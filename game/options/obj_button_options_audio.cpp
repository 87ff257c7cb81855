// The options screen's tab button of the audio page.
#include "options/TabButton.h"

namespace {

GAME_OBJECT(obj_button_options_audio, GAME_HANDLER(Create_0, (game::options::TabButtonCreate<1, "ui.settings.audio.audio">)));

}  // namespace
