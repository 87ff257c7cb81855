// The closing screen of the demo: thanks, the run's time and its deaths; any of the usual inputs
// leads back to the main menu.
#include "common/GameCode.h"

#include <string>

namespace {

using namespace game;

constexpr int kPotion = 5, kMenuBack = 8, kMenuConfirm = 9;
constexpr int kMouseLeft = 1;
constexpr int kMainMenuMetaRoom = 1;
constexpr int kTextView = 3;
constexpr int kDefaultTextFont = 3;
constexpr int kCentre = 1;

// Asks for the press itself, so an input still held from an earlier room does not count here.
bool Pressed(const Code& code, int action) { return code.CallScript<"scr_action_check_pressed">(action).Truth(); }

// The four checks are joined with ||, so several inputs pressed in the same step still ask for
// just one room change. The target is looked up from its meta number when the press comes.
void OuttroStep(const Code& code) {
    if (Pressed(code, kPotion) || Pressed(code, kMenuConfirm) || Pressed(code, kMenuBack) ||
        code.Call<"mouse_check_button_pressed">(kMouseLeft).Truth()) {
        code.Call<"room_goto">(code.CallScript<"scr_get_meta_room">(kMainMenuMetaRoom));
    }
}

void OuttroDraw(const Code& code) {
    // A draw event runs once for each active view, so this test keeps the text to a single view
    // instead of repeating it in the others.
    if (code.Get(BuiltinVar<"view_current">).Real() != kTextView) return;
    code.Call<"draw_set_font">(kDefaultTextFont);
    code.Call<"draw_set_halign">(kCentre);
    code.Call<"draw_set_valign">(kCentre);
    // Both values become std::string here so that + can join them to their labels below.
    const std::string time = code.CallScript<"scr_ticks_to_timer">(code.Get(Global<"speedrun_timer">)).Text();
    const std::string deaths = code.Call<"string">(code.Get(Global<"death_counter">)).Text();
    const struct {
        double y;
        std::string text;
    } kLines[] = {{230, "Thanks for playing!"},
                  {250, "Look forward to more levels, environments and mechanics in the full version!"},
                  {300, "Time: " + time},
                  {320, "Death Counter: " + deaths}};
    for (const auto& line : kLines) code.Call<"draw_text">(320, line.y, line.text);
    if (code.Get(Global<"flag_skipped">).Truth()) code.Call<"draw_text">(320, 320, ";)");
}

GAME_OBJECT(obj_outtro, GAME_HANDLER(Step_0, OuttroStep), GAME_HANDLER(Draw_0, OuttroDraw));

}  // namespace
