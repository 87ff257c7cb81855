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

// The panel's page label, which its host keeps current every step while the panel is open:
// "PAGE" in the current language, upper-cased, and the host's page number.
inline void ShowPage(const Code& code, const Value& panel, const Value& page) {
    const Value label = code.GetOn(code.GetOn(panel, Var<"container_texts_leaderboards">), Var<"leaderboards_page">);
    code.SetOn(label, Var<"text">,
               code.Call<"string_upper">(code.CallScript<"str">("ui.menu.page")).Text() + " " + code.Call<"string">(page).Text());
}

}  // namespace game::leaderboard_panel
