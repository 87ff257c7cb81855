#pragma once

#include "common/GameCode.h"

#include <string>

// The slot record's progress: the level map, kept as text in the slot's `levels` field, of one
// stat array per level, and the slot's counters beside it.
namespace game {

// The elements of a level's stat array.
enum LevelStat : int { BEST_TIME, TIME_SPENT, DEATHS, COLLECTABLE, UNLOCKED, GOLD, DIAMOND, KEY };

// Fields of the slot record that the progress scripts read and write.
enum SlotField : int {
    kSlotLevels = 1,
    kSlotTotalTime = 2,
    kSlotTotalDeaths = 3,
    kSlotCurrencyGold = 4,
    kSlotCurrencySouls = 5,
    kSlotSecretKeys = 6,
    kSlotAchievements = 7,
    kSlotHubDoorCosmetics = 8,
    kSlotHubDoorSpeedrun = 9,
    kSlotCompleteAnyPercent = 10,
    kSlotTimeAnyPercent = 11,
    kSlotHubDoorWorld5 = 12,
};

// The key of a level in the level map: the world, "-" and the level number or secret letter.
inline std::string LevelKey(const Code& code, const Value& world, const Value& level) {
    return code.Call<"string">(world).Text() + "-" + code.Call<"string">(level).Text();
}

// A new level's stat array: never finished, nothing spent, no mark.
inline Value NewLevelStats(const Code& code) {
    return code.CallScript<"Array">(-1, 0, 0, false, false, false, false, false);
}

// Whether a level map's entry is a stat array whose element is set; anything else counts nothing.
inline bool StatSet(const Code& code, const Value& entry, LevelStat element) {
    return code.Call<"is_array">(entry).Truth() && code.Call<"array_length">(entry).Real() > int(element) &&
           entry.At(element).Truth();
}

// A field of the slot record, as it stands in memory.
inline Value SlotValue(const Code& code, int field) { return code.Get(Global<"savefile">).At(field); }

// Raises a counter of the slot record by one, in memory.
inline void IncrementSlotField(const Code& code, int field) {
    code.SetAt(Global<"savefile">, field, SlotValue(code, field).Real() + 1);
}

}  // namespace game
