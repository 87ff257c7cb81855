#pragma once

#include "common/GameCode.h"

// Worlds 1, 3, 4 and 5 share one hub room. Whoever sends the player to a hub sets the manager's
// current world first, so in a shared hub the player is in that world, not in the first world the
// room belongs to: its name, its pause screen and its music follow it.
namespace game {

inline bool IsHubOfCurrentWorld(const Code& code, const Value& room) {
    const Value manager = code.Get(Global<"manager">);
    const Value world = code.GetOn(manager, Var<"current_world">);
    // Any world that is not one of the list's (the super hub's 99 among them) finds undefined.
    return Equal(code.Call<"ds_list_find_value">(code.GetOn(manager, Var<"list_hubs">), world), room);
}

}  // namespace game
