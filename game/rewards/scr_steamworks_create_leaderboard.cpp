// Creates a board on the service, ranked fastest first and shown as a time in milliseconds; what
// the service answers is not looked at.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

constexpr int kSortAscending = 1;
constexpr int kDisplayMilliseconds = 3;

Value scr_steamworks_create_leaderboard(const Script& s) {
    s.Call<"steam_create_leaderboard">(s.Arg(0), kSortAscending, kDisplayMilliseconds);
    return Value();
}

GAME_SCRIPT_ASSET(scr_steamworks_create_leaderboard, GAME_FUNCTION(scr_steamworks_create_leaderboard));

}  // namespace
