#pragma once

#include <cstdint>

struct RollbackEvent;

// How the rollback core reaches the game: the backends save, load, log and compare game states,
// run a frame again and report their events through it. Buffers handed out by SaveGameState
// belong to the core from then on and come back through FreeBuffer.
class SessionListener {
public:
    virtual ~SessionListener() = default;
    virtual bool SaveGameState(uint8_t*& buffer, int32_t& length, int32_t*& instanceIds,
                               int32_t& instanceIdsLength) = 0;
    virtual bool CompressState(const void* data, uint32_t length, void*& compressed, uint32_t& compressedLength) = 0;
    virtual bool LoadGameState(const uint8_t* buffer, int32_t length, const int32_t* instanceIds,
                               int32_t instanceIdsLength) = 0;
    virtual bool DecompressState(const void* data, uint32_t length, void*& plain, uint32_t& plainLength) = 0;
    virtual bool LogGameState(const char* name, const uint8_t* buffer, int32_t length) = 0;
    virtual bool DiffGameStates(const uint8_t* first, int32_t firstLength, const uint8_t* second,
                                int32_t secondLength) = 0;
    virtual void* AllocateBuffer(uint32_t size) = 0;
    virtual void FreeBuffer(void* buffer) = 0;
    virtual bool AdvanceFrame() = 0;
    virtual bool OnEvent(RollbackEvent* event) = 0;
    virtual bool PlayersReady() = 0;
};
