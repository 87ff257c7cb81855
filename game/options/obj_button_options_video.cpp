// The options screen's tab button of the video page.
#include "options/TabButton.h"

namespace {

GAME_OBJECT(obj_button_options_video, GAME_HANDLER(Create_0, (game::options::TabButtonCreate<0, "ui.settings.video.video">)));

}  // namespace
