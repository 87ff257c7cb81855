// Creates the board of every level: the 25 of each of the five worlds, then the four secret levels
// of each of the first four worlds. Made directly, not as requests; the full run's board is not
// among them.
#include "rewards/Leaderboards.h"

#include <string>

namespace {

using namespace game;

constexpr int kWorlds = 5;
constexpr int kLevels = 25;
constexpr int kWorldsWithSecrets = 4;
constexpr int kSecretLevels = 4;

void CreateBoard(const Script& s, int world, const Value& level) {
    const std::string name = "Level " + s.Call<"string">(world).Text() + "-" + s.Call<"string">(level).Text();
    s.CallScript<"scr_steamworks_create_leaderboard">(name);
}

Value scr_steamworks_create_all_leaderboards(const Script& s) {
    for (int world = 1; world <= kWorlds; ++world) {
        for (int level = 1; level <= kLevels; ++level) CreateBoard(s, world, level);
    }
    for (int world = 1; world <= kWorldsWithSecrets; ++world) {
        for (int i = 0; i < kSecretLevels; ++i) CreateBoard(s, world, s.CallScript<"scr_convert_number_to_secret">(i));
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_steamworks_create_all_leaderboards, GAME_FUNCTION(scr_steamworks_create_all_leaderboards));

}  // namespace
