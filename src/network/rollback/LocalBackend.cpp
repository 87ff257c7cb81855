/*
 * Runs the start, chat and preferences of a game whose players are all in this process, calling
 * the listener directly with one event for each. StartGame and SendPlayerPrefs only set flags on
 * the way to a start; Idle reads them and sends the running event once.
 */
#include "network/rollback/LocalBackend.h"

#include "network/rollback/RollbackEvent.h"
#include "network/rollback/SessionListener.h"

#include <cstring>

static_assert(kRollbackPrefsMaxBytes <= uint32_t(RollbackEvent::kPayloadBytes), "preferences travel in one event");

namespace {

RollbackEvent ZeroEvent(int32_t code) {
    RollbackEvent event;
    std::memset(&event, 0, sizeof event);
    event.code = code;
    return event;
}

}  // namespace

int32_t LocalBackend::Idle() {
    // With manual start or preferences in use, the game waits for StartGame; otherwise the first
    // Idle starts it.
    if (!running_ && ((!manualStart_ && !usePlayerPrefs_) || startRequested_)) {
        RollbackEvent event = ZeroEvent(ROLLBACK_EVENT_RUNNING);
        listener_->OnEvent(&event);
        running_ = true;
    }
    return ROLLBACK_OK;
}

int32_t LocalBackend::StartGame() {
    if (usePlayerPrefs_ && !prefsSet_) return ROLLBACK_NOT_ALLOWED;
    startRequested_ = true;
    return ROLLBACK_OK;
}

int32_t LocalBackend::Chat(const char* text, int32_t toPlayer) {
    RollbackEvent event = ZeroEvent(ROLLBACK_EVENT_CHAT);
    event.a = 0;
    event.b = toPlayer;
    // The copy leaves out the terminator; the zeroed event supplies it for text shorter than the
    // limit.
    if (text) std::memcpy(event.data, text, strnlen(text, kRollbackChatMaxBytes));
    listener_->OnEvent(&event);
    return ROLLBACK_OK;
}

int32_t LocalBackend::SetPlayerPrefs(const uint8_t* data, uint32_t size) {
    return SendPlayerPrefs(data, size, 0);
}

int32_t LocalBackend::SendPlayerPrefs(const uint8_t* data, uint32_t size, int32_t player) {
    if (!usePlayerPrefs_ || running_) return ROLLBACK_NOT_ALLOWED;
    if (size > kRollbackPrefsMaxBytes) return ROLLBACK_PREFS_TOO_LARGE;
    RollbackEvent event = ZeroEvent(ROLLBACK_EVENT_PLAYER_PREFS);
    event.a = player;
    event.b = int32_t(size);
    if (data && size > 0) std::memcpy(event.data, data, size);
    listener_->OnEvent(&event);
    // Lets StartGame through; one accepted call is enough, whichever player it was for.
    prefsSet_ = true;
    return ROLLBACK_OK;
}
