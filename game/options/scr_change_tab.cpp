// Changes the options screen's tab, its box gliding to the new tab's button.
#include "options/TabSwitch.h"

namespace {

using namespace game;

Value scr_change_tab(const Script& s) {
    options::ChangeTab(s, s.Arg(0), s.Arg(1), false);
    return Value();
}

GAME_SCRIPT_ASSET(scr_change_tab, GAME_FUNCTION(scr_change_tab));

}  // namespace
