#pragma once

#include <cstdint>

// What a backend reports to its listener. Events that carry data put it where c begins.
struct RollbackEvent {
    static constexpr int kPayloadBytes = 800;

    int32_t code;  // 1000-1016
    int32_t a;
    int32_t b;
    union {
        int32_t c;
        uint8_t data[kPayloadBytes];
    };
};

// The event codes the local backends send.
enum RollbackEventCode : int32_t {
    ROLLBACK_EVENT_RUNNING = 1003,       // the game starts running
    ROLLBACK_EVENT_CHAT = 1013,          // a: sender, b: target player (-1 everyone), data: text
    ROLLBACK_EVENT_PLAYER_PREFS = 1014,  // a: player, b: size, data: the preference bytes
};

// A chat text is passed on as at most this many bytes.
constexpr int kRollbackChatMaxBytes = 128;
