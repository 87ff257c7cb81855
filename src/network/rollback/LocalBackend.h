#pragma once

#include "network/rollback/Backend.h"

class SessionListener;

// What the backends that run every player in this process share: the start of the game (at once,
// or on StartGame, or once preferences are set), player preferences and chat, all reported to the
// listener as events.
class LocalBackend : public Backend {
public:
    int32_t Idle() override;
    int32_t StartGame() override;
    int32_t Chat(const char* text, int32_t toPlayer) override;
    // Player 0's preferences.
    int32_t SetPlayerPrefs(const uint8_t* data, uint32_t size) override;

protected:
    LocalBackend(SessionListener* listener, bool manualStart, bool usePlayerPrefs)
        : listener_(listener), manualStart_(manualStart), usePlayerPrefs_(usePlayerPrefs) {}
    // Preferences are taken only when the game uses them and has not started yet.
    int32_t SendPlayerPrefs(const uint8_t* data, uint32_t size, int32_t player);

    SessionListener* listener_;
    bool running_ = false;

private:
    bool manualStart_;
    bool usePlayerPrefs_;
    bool prefsSet_ = false;
    bool startRequested_ = false;
};
