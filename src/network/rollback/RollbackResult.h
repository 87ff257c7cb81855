#pragma once

#include <cstdint>

// The codes every session and backend operation returns.
enum RollbackResult : int32_t {
    ROLLBACK_OK = 0,
    ROLLBACK_NO_SESSION = 1,          // the session has no backend
    ROLLBACK_PLAYER_OUT_OF_RANGE = 3,
    ROLLBACK_UNSUPPORTED = 5,         // not supported by this backend
    ROLLBACK_NOT_RUNNING = 6,         // the game is not running yet: input refused
    ROLLBACK_NOT_ALLOWED = 11,        // not allowed in the current state
    ROLLBACK_PREFS_TOO_LARGE = 14,    // player preferences above kRollbackPrefsMaxBytes
};

// The largest player-preference record a backend passes on.
constexpr uint32_t kRollbackPrefsMaxBytes = 800;
