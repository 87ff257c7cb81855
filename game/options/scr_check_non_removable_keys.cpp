// Whether a binding may be cleared from an action: one key and one pad button of each menu action
// stay, so that the menus can always be driven (and the bindings restored) with either device.
#include "common/GameCode.h"

namespace {

using namespace game;

struct Kept {
    double action;
    double code;
};

const Kept kKept[] = {
    {9, 32},  {9, 32769},  {8, 27},  {8, 32770},  {10, 38}, {10, 32781}, {12, 40},    {12, 32782},
    {11, 37}, {11, 32783}, {13, 39}, {13, 32784}, {18, 9},  {18, 32777}, {14, 32773}, {15, 32774},
};

Value scr_check_if_removable_keys(const Script& s) {
    for (const Kept& kept : kKept) {
        if (Equal(s.Real(0), kept.action) && Equal(s.Real(1), kept.code)) return false;
    }
    return true;
}

GAME_SCRIPT_ASSET(scr_check_non_removable_keys, GAME_FUNCTION(scr_check_if_removable_keys));

}  // namespace
