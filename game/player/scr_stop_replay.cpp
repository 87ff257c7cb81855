// Ends a replay: the level-clear screen shown over it goes, with the menu's hold on the input, and
// the next player records again.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kLevelClearScreen = 259;

Value scr_stop_replay(const Script& s) {
    if (s.Call<"instance_exists">(kLevelClearScreen).Truth()) {
        s.CallScript<"scr_deactivate_menu">();
        s.With(Value(kLevelClearScreen), [](const Code& screen) { screen.Call<"instance_destroy">(); });
    }
    s.Set(Global<"replay">, false);
    return Value();
}

GAME_SCRIPT_ASSET(scr_stop_replay, GAME_FUNCTION(scr_stop_replay));

}  // namespace
