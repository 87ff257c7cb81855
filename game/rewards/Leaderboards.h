#pragma once

#include "common/GameCode.h"

#include <array>
#include <string>

// The game's leaderboard calls to the online service. A caller never makes one itself: it makes a
// request of a kind with the call's arguments, and the request makes the call on a later frame,
// retrying while the service refuses it. The controller keeps, by kind, the script that makes the
// call, the id of the call accepted last (by which answers are recognised) and the answer stored
// last.
namespace game {

enum LeaderboardRequest {
    kUploadScore = 0,
    kDownloadRange = 1,
    kDownloadAroundUser = 2,
    kEntryCount = 3,
    kDownloadFriends = 4,
};

// The script's first Count arguments, in order.
template <int Count>
std::array<Value, Count> LeaderboardArguments(const Script& s) {
    std::array<Value, Count> args;
    for (int i = 0; i < Count; ++i) args[size_t(i)] = s.Arg(i);
    return args;
}

// A requester: one request of the kind that carries the script's arguments unchanged.
template <LeaderboardRequest Kind, int Count>
Value RequestLeaderboard(const Script& s) {
    const std::array<Value, Count> args = LeaderboardArguments<Count>(s);
    s.CallScript<"scr_steamworks_create_request">(int(Kind), s.CallScriptValue(s.Get(Global<"Array">), args));
    return Value();
}

// An executor: the service's function called with the script's arguments; its result (the call's
// id when the service accepted it) is the script's.
template <FixedName Call, int Count>
Value ExecuteLeaderboardCall(const Script& s) {
    const std::array<Value, Count> args = LeaderboardArguments<Count>(s);
    return s.CallBuiltin(Function<Call>, args);
}

// One of the controller's maps, found through the global that names the controller.
Value ControllerMap(const Code& code, const VariableName& map);

// Stores the entries of a download answer as the latest of its kind, when the answer is the one
// to the call of that kind accepted last and it succeeded; anything else leaves the stored entries.
void StoreDownloadAnswer(const Code& code, LeaderboardRequest kind);

// A level's board name after the prefix: world and level counted from 1, a secret level by its
// letter ("1-1", "3-B").
Value LeaderboardLevelName(const Script& s, const std::string& prefix);

}  // namespace game
