// Changes the options screen's tab with its box already over the new tab's button.
#include "options/TabSwitch.h"

namespace {

using namespace game;

Value scr_change_tab_instant(const Script& s) {
    options::ChangeTab(s, s.Arg(0), s.Arg(1), true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_tab_instant, GAME_FUNCTION(scr_change_tab_instant));

}  // namespace
