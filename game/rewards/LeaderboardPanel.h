#pragma once

// What the leaderboard panel's scripts share: the panel's element names, the stored entry lists
// they read and the actions that page and switch its tabs.
#include "common/GameCode.h"

namespace game::leaderboard_panel {

inline const char* const kLevelNamePath = "Container_Leaderboards/Level_Name";
inline const char* const kHighlightPath = "Container_Leaderboards/LB_Tabs_Highlight";

constexpr int kGlobalTab = 0, kFriendsTab = 1;
constexpr double kOffScreen = 640;

// The entry list of a kind stored last: an array of entries, or -1 while none has arrived.
inline Value StoredEntries(const Code& code, int kind) {
    const Value map = code.GetOn(code.Get(Global<"steam_controller">), Var<"steam_object_map">);
    return code.Call<"ds_map_find_value">(map, kind);
}

}  // namespace game::leaderboard_panel
