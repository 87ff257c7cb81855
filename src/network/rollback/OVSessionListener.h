#pragma once

#include "network/rollback/SessionListener.h"

#include <cstdint>

// The runner's side of a rollback session: saves and loads the game's state, replays a frame,
// logs and compares states, and turns the session's events into the rollback events that scripts
// receive. It keeps no state of its own: everything lives in RollbackState.
//
// A saved state, little-endian without padding: uint64 current frame, int32 room index, the
// instance section, the last frame's input bytes of every player (as many as the input record
// holds at the time: their length is not stored), then the 72-byte random generator state.
namespace Rollback {

class OVSessionListener final : public SessionListener {
public:
    bool SaveGameState(uint8_t*& buffer, int32_t& length, int32_t*& instanceIds, int32_t& instanceIdsLength) override;
    bool CompressState(const void* data, uint32_t length, void*& compressed, uint32_t& compressedLength) override;
    // A state that is cut short, names a room that does not exist or holds an instance section the
    // checking reader refuses is reported and changes nothing.
    bool LoadGameState(const uint8_t* buffer, int32_t length, const int32_t* instanceIds,
                       int32_t instanceIdsLength) override;
    bool DecompressState(const void* data, uint32_t length, void*& plain, uint32_t& plainLength) override;
    bool LogGameState(const char* name, const uint8_t* buffer, int32_t length) override;
    bool DiffGameStates(const uint8_t* first, int32_t firstLength, const uint8_t* second,
                        int32_t secondLength) override;
    void* AllocateBuffer(uint32_t size) override;
    void FreeBuffer(void* buffer) override;
    bool AdvanceFrame() override;
    bool OnEvent(RollbackEvent* event) override;
    bool PlayersReady() override;
};

}  // namespace Rollback

// The one listener, handed to every session.
Rollback::OVSessionListener* Rollback_GetSessionListener();

// The state's summary on the console: frame, room, size, its instances, inputs and random state.
void Rollback_PrintStateSummary(const uint8_t* buffer, int32_t length);

// The bytes of a saved state before its instance section.
inline constexpr int32_t kRollbackStateHeadBytes = 12;
// The bytes of the random generator state at its end.
inline constexpr int32_t kRollbackRandomBytes = 72;
