/*
 * Turns the running game into one flat run of bytes and back, so that a session can rewind and
 * replay it. Saving writes its parts in the order loading reads them, and loading checks the whole
 * layout before it touches the game. Memory handed out comes from malloc and returns through
 * FreeBuffer. Replayed frames take the same path as live ones, through Rollback_RunManagedFrame.
 */
#include "network/rollback/OVSessionListener.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "functions/Random.h"
#include "network/RollbackState.h"
#include "network/rollback/ManagedFrame.h"
#include "network/rollback/RollbackDeserializer.h"
#include "network/rollback/RollbackInput.h"
#include "network/rollback/RollbackSerializer.h"
#include "network/rollback/RollbackStateDiff.h"
#include "network/rollback/RunnerRollback.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cstdlib>
#include <cstring>

// The state is copied byte for byte both ways, while loading checks lengths with the constant, so
// the two must agree.
static_assert(sizeof(RandomState) == kRollbackRandomBytes, "the generator state is stored as it lies in memory");

namespace Rollback {

namespace {

// A new byte array holding a copy of the bytes, for the frame store to hand back through FreeBuffer.
void* CopyOut(const void* bytes, size_t length) {
    // At least one byte is allocated, so an empty list still gives a non-null pointer.
    // LoadGameState treats null ids as a different kind of load, so the two must stay apart.
    void* copy = std::malloc(length > 0 ? length : 1);
    if (length > 0) std::memcpy(copy, bytes, length);
    return copy;
}

// Runs a zlib pass of IBuffer over a copy of the data; false when it gives no bytes.
template <typename Pass>
bool Transform(const void* data, uint32_t length, void*& out, uint32_t& outLength, Pass pass) {
    out = nullptr;
    outLength = 0;
    // The upper limit also keeps the length within the int that IBuffer takes.
    if (!data || length == 0 || length > uint32_t(Buffer_MaxSize)) return false;
    IBuffer buffer(int(length), buffer_fixed, 1);
    buffer.WriteBytes(data, 1, int(length));
    int resultLength = 0;
    uint8_t* result = pass(buffer, resultLength);
    if (!result) return false;
    if (resultLength > 0) {
        // The pass's result belongs to the memory manager, but FreeBuffer calls free, so the bytes
        // move to a malloc copy and the original is released here.
        out = CopyOut(result, size_t(resultLength));
        outLength = uint32_t(resultLength);
    }
    MemoryManager_Free(result);
    return outLength > 0;
}

// A growable buffer grows by exactly what each write needs: a state's buffer starts at the size of
// the last state saved, which the next one seldom passes, so that saving does not copy the state
// over and over as it grows.
int32_t s_lastStateBytes = 128;

}  // namespace

bool OVSessionListener::SaveGameState(uint8_t*& buffer, int32_t& length, int32_t*& instanceIds,
                                      int32_t& instanceIdsLength) {
    IBuffer state(s_lastStateBytes, buffer_grow, 1);
    const uint64_t frame = uint64_t(g_RollbackState.currentFrame);
    const int32_t room = Run_RoomIndex;
    // These 8 bytes and the room's 4 make the 12 of kRollbackStateHeadBytes, where loading expects
    // the instance section.
    state.WriteBytes(&frame, sizeof frame, 1);
    state.WriteBytes(&room, sizeof room, 1);
    int32_t* ids = nullptr;
    int32_t idsLength = 0;
    const bool saved = Rollback_SaveInstances(&state, ids, idsLength);
    if (!saved) {
        delete[] ids;
        return false;
    }
    const ByteBuffer& inputs = RollbackInput_SavedInputs();
    if (inputs.size() > 0) state.WriteBytes(inputs.data(), 1, inputs.size());
    RandomState random;
    // Reads the engine generator, which holds the simulation's state while the step hook is
    // stepping the game.
    Random_SaveState(&random);
    state.WriteBytes(&random, sizeof random, 1);

    // A state of 5000 bytes makes the next buffer start at 5000, one of 90 bytes at 128.
    s_lastStateBytes = state.usedSize > 128 ? state.usedSize : 128;
    buffer = static_cast<uint8_t*>(CopyOut(state.data, size_t(state.usedSize)));
    length = state.usedSize;
    // The ids came from new[], so they too are copied into memory that free accepts; idsLength is
    // used as a count of bytes.
    instanceIds = static_cast<int32_t*>(CopyOut(ids, size_t(idsLength)));
    instanceIdsLength = idsLength;
    delete[] ids;
    return true;
}

bool OVSessionListener::LoadGameState(const uint8_t* buffer, int32_t length, const int32_t* instanceIds,
                                      int32_t instanceIdsLength) {
    if (!buffer || length < kRollbackStateHeadBytes) {
        g_DebugConsole->Output("Rollback state of %d bytes is too short (malformed input?).\n", length);
        return false;
    }
    uint64_t frame;
    int32_t room;
    // Copied out rather than read through a cast, as the buffer need not be aligned for a uint64.
    std::memcpy(&frame, buffer, sizeof frame);
    std::memcpy(&room, buffer + sizeof frame, sizeof room);
    if (!Room_Exists(room)) {
        g_DebugConsole->Output("Rollback state names room %d, which does not exist (malformed input?).\n", room);
        return false;
    }
    // Everything the load reads is checked before the room changes.
    const int64_t section = Rollback_CheckInstanceSection(buffer + kRollbackStateHeadBytes,
                                                          length - kRollbackStateHeadBytes, instanceIds,
                                                          instanceIdsLength);
    if (section < 0) return false;
    ByteBuffer& inputs = RollbackInput_SavedInputs();
    const int64_t tail = int64_t(inputs.size()) + kRollbackRandomBytes;
    // With 4 input bytes the tail is 76, so a 200-byte state has room for a section of at most 200
    // - 12 - 76 = 112 bytes. Bytes beyond the tail are accepted and ignored.
    if (length - kRollbackStateHeadBytes - section < tail) {
        g_DebugConsole->Output("Rollback state ends before its inputs and random state (malformed input?).\n");
        return false;
    }

    g_RollbackState.currentFrame = int64_t(frame);
    Run_SetRollbackFrame(int64_t(frame));
    // Without an id list, the state's room is entered and its managed instances are deleted before
    // the saved ones are read. With a list, the current room and its instances stay in place.
    if (!instanceIds) {
        if (room != Run_RoomIndex) Run_SwitchRoom(room);
        if (Run_Room) Run_Room->DeleteManagedInstances();
    }
    IBuffer state(length, buffer_fixed, 1);
    state.WriteBytes(buffer, 1, length);
    // Writing moved the position to the end; reading has to start at the instance section.
    state.position = kRollbackStateHeadBytes;
    if (!Rollback_LoadInstances(&state, instanceIds, instanceIdsLength)) return false;
    // Found from the checked section length, not from where the instance reader stopped.
    const uint8_t* rest = buffer + kRollbackStateHeadBytes + section;
    if (inputs.size() > 0) std::memcpy(inputs.data(), rest, size_t(inputs.size()));
    RandomState random;
    std::memcpy(&random, rest + inputs.size(), sizeof random);
    // Restored last, so random numbers drawn while the instances load cannot shift the replayed
    // sequence.
    Random_RestoreState(&random);
    return true;
}

bool OVSessionListener::CompressState(const void* data, uint32_t length, void*& compressed,
                                      uint32_t& compressedLength) {
    return Transform(data, length, compressed, compressedLength, [length](IBuffer& buffer, int& size) {
        return buffer.Compress(0, int(length), &size);
    });
}

bool OVSessionListener::DecompressState(const void* data, uint32_t length, void*& plain, uint32_t& plainLength) {
    return Transform(data, length, plain, plainLength,
                     [](IBuffer& buffer, int& size) { return buffer.Decompress(&size); });
}

bool OVSessionListener::LogGameState(const char*, const uint8_t* buffer, int32_t length) {
    g_DebugConsole->Output("--------------------------\n");
    Rollback_PrintStateSummary(buffer, length);
    g_DebugConsole->Output("\n");
    // A 70-byte state prints two lines of 32 bytes and one of 6; a null buffer prints none.
    for (int32_t i = 0; buffer && i < length; ++i) {
        g_DebugConsole->Output("%02x ", buffer[i]);
        if ((i + 1) % 32 == 0) g_DebugConsole->Output("\n");
    }
    g_DebugConsole->Output("\n--------------------------\n");
    return false;
}

bool OVSessionListener::DiffGameStates(const uint8_t* first, int32_t firstLength, const uint8_t* second,
                                       int32_t secondLength) {
    RollbackStateDiff().Compare(first, firstLength, second, secondLength);
    return true;
}

// A request for 0 bytes still gets a block of its own, so null means that the allocation failed.
void* OVSessionListener::AllocateBuffer(uint32_t size) { return std::malloc(size > 0 ? size : 1); }

void OVSessionListener::FreeBuffer(void* buffer) { std::free(buffer); }

bool OVSessionListener::AdvanceFrame() { return Rollback_RunManagedFrame(); }

bool OVSessionListener::PlayersReady() {
    const RollbackState& state = g_RollbackState;
    if (state.gameRunning) return true;
    // Every player object needs a player record and an avatar sprite larger than 1 by 1. With no
    // player objects the loop does not run and the answer is true.
    for (const auto& entry : state.playerObjects) {
        const auto info = state.playerInfo.find(entry.first);
        if (info == state.playerInfo.end()) return false;
        const CSprite* sprite = Sprite_Get(info->second.avatarSprite);
        if (!sprite || (sprite->width == 1 && sprite->height == 1)) return false;
    }
    return true;
}

}  // namespace Rollback

Rollback::OVSessionListener* Rollback_GetSessionListener() {
    // Built on the first call and kept until the program ends, so sessions may hold the pointer
    // but must not delete it.
    static Rollback::OVSessionListener listener;
    return &listener;
}
