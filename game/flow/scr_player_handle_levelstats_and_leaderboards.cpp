// Ends the level at the goal the player reached; until the level's results are recorded it only
// ends the level, as the level's end does: the goal is set and its sound plays.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kGoalSound = 30;

Value scr_player_handle_levelstats_and_leaderboards(const Script& s) {
    s.Set(Global<"goal">, true);
    s.Call<"audio_play_sound">(kGoalSound, 100, false, s.Get(Global<"sound_volume">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_player_handle_levelstats_and_leaderboards,
                  GAME_FUNCTION(scr_player_handle_levelstats_and_leaderboards));

}  // namespace
