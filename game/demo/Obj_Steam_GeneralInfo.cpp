// The demo's information panel: every frame, one line per query of the online service about the
// running application and the signed-in user, each with the query's name and its answer.
#include "demo/ReadOut.h"

namespace {

using namespace game;

constexpr int kButtonFont = 14;

const demo::ReadOutLine kLines[] = {
    {"steam_initialised: ", &Function<"steam_initialised">},
    {"steam_current_game_language: ", &Function<"steam_current_game_language">},
    {"steam_available_languages: ", &Function<"steam_available_languages">},
    {"steam_is_user_logged_on: ", &Function<"steam_is_user_logged_on">},
    {"steam_get_user_steam_id: ", &Function<"steam_get_user_steam_id">},
    {"steam_get_user_account_id: ", &Function<"steam_get_user_account_id">},
    {"steam_get_app_id: ", &Function<"steam_get_app_id">},
    {"steam_is_screenshot_requested: ", &Function<"steam_is_screenshot_requested">},
    {"steam_get_persona_name: ", &Function<"steam_get_persona_name">},
    {"steam_utils_is_steam_running_on_steam_deck: ", &Function<"steam_utils_is_steam_running_on_steam_deck">},
};

void GeneralInfoDraw(const Code& code) {
    code.Call<"draw_set_font">(kButtonFont);
    code.Call<"draw_set_halign">(0);
    code.Call<"draw_set_valign">(0);
    demo::DrawReadOut(code, kLines);
}

GAME_OBJECT(Obj_Steam_GeneralInfo, GAME_HANDLER(Draw_0, GeneralInfoDraw));

}  // namespace
