// Makes the record of a new slot: every level and secret level with a fresh stat entry and only
// the first level unlocked, no achievements, no cosmetics. Writes no file.
#include "common/GameCode.h"
#include "foundation/SaveRecord.h"
#include "data/structures/DSValue.h"

#include <string>

namespace {

using namespace game;

// Builds the level, achievement, skin and colour maps as texts first, then sets them with plain
// starting values into one array in global savefile. After that it empties the savemap, and
// unlocks level 0 of world 0 last, once the new record is in place.
constexpr int kAchievements = 27;

std::string LevelKey(const Code& code, const Value& world, const Value& level) {
    return code.Call<"string">(world).Text() + "-" + code.Call<"string">(level).Text();
}

// The eight values match the length scr_load_savefile demands of a stat entry; it builds the same
// array for repairs, so change both together.
Value NewStatEntry(const Code& code) {
    return code.CallScript<"Array">(-1, 0, 0, false, false, false, false, false);
}

// Keys join world and level counted from 0, so the first is "0-0"; secret levels get their level
// part from scr_convert_number_to_secret.
Value LevelMapText(const Code& code) {
    const Value map = code.Call<"ds_map_create">();
    for (int w = 0; w < code.CallScript<"scr_get_worldcount">().Real(); ++w) {
        for (int l = 0; l < code.CallScript<"scr_get_levelcount">(w).Real(); ++l) {
            code.Call<"ds_map_add">(map, LevelKey(code, w, l), NewStatEntry(code));
        }
    }
    for (int w = 0; w < code.CallScript<"scr_get_worldcount">().Real(); ++w) {
        for (int l = 0; l < code.CallScript<"scr_get_levelcount_secrets">(w).Real(); ++l) {
            code.Call<"ds_map_add">(map, LevelKey(code, w, code.CallScript<"scr_convert_number_to_secret">(l)),
                                    NewStatEntry(code));
        }
    }
    const Value text = code.Call<"ds_map_write">(map);
    // A ds_map lives until it is destroyed, and the text already holds its content.
    code.Call<"ds_map_destroy">(map);
    return text;
}

Value AchievementMapText(const Code& code) {
    const Value map = code.Call<"ds_map_create">();
    // Keys are the int64 numbers 0 to 26.
    for (int k = 0; k < kAchievements; ++k) code.Call<"ds_map_add">(map, code.Call<"int64">(k), false);
    const Value text = code.Call<"ds_map_write">(map);
    code.Call<"ds_map_destroy">(map);
    return text;
}

Value scr_new_savefile(const Script& s) {
    const Value levels = LevelMapText(s);
    const Value achievements = AchievementMapText(s);
    const Value skins = LockedMapText(s, Global<"list_skin_sprites">);
    const Value colors = LockedMapText(s, Global<"list_skin_colors">);
    // The order must follow savefile_names: levels at index 1, achievements at 7, skins at 13 and
    // colours at 14.
    s.Set(Global<"savefile">, s.CallScript<"Array">("0-0", levels, 0, 0, 0, 0, 0, achievements, false, false, false,
                                                    -1, false, skins, colors, false));
    const Value savemap = s.Get(Global<"savemap">);
    if (s.Call<"ds_exists">(savemap, DS_TYPE_MAP).Truth()) {
        s.Call<"ds_map_clear">(savemap);
    } else {
        s.Set(Global<"savemap">, s.Call<"ds_map_create">());
    }
    s.CallScript<"scr_unlock_level">(0, 0);
    return Value();
}

GAME_SCRIPT_ASSET(scr_new_savefile, GAME_FUNCTION(scr_new_savefile));

}  // namespace
