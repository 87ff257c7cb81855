/*
 * Saves the state of the game and loads it back in two stages. Saving writes runner values,
 * globals, cameras, running rooms and virtual keys in one fixed order into a buffer, which may
 * then go to a file. A load request only queues its bytes; Game_ApplyQueuedLoad later reads them
 * into a SavedGame off to the side and installs that only if every part was read. Damaged data
 * thus leaves the running game as it was. Reader and writer must keep the same order and field
 * widths.
 */
#include "core/save/GameSave.h"

#include "core/datafile/GameData.h"
#include "core/instances/InstanceCommands.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/variables/GlobalVariableState.h"
#include "core/variables/RunnerGlobals.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/buffers/SaveStream.h"
#include "data/files/LoadSave.h"
#include "functions/DebugOutput.h"
#include "graphics/cameras/CameraManager.h"
#include "input/VirtualKeys.h"
#include "layers/Layers.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Double.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSaveMagic = 852;
// Only the starting size: the file buffer is made with buffer_grow, so a larger save still fits.
constexpr int kSaveBufferSize = 0x20000;

// A load waiting for the next frame: the bytes of a file, owned here, or a script's buffer, held so
// that buffer_delete refuses it meanwhile.
struct QueuedLoad {
    // With queued set, a null file means that the bytes are in the held script buffer. A hold with
    // serial 0 stands for no hold.
    bool queued = false;
    std::unique_ptr<IBuffer> file;
    BufferHold hold{-1, 0};
};
QueuedLoad s_queued;

void Warn(const char* text) { g_DebugConsole->Output("%s", text); }

// The remote debugger hears of saves and queued loads; the hook is set only for a game built for
// debugging with it.
void TellDebugger(const char* text) {
    if (g_GameData.version2 && Debug_DebuggerEcho) Debug_DebuggerEcho(text);
}

void TakeCaption(char** caption, const std::string& text) {
    // The old caption must come from the same memory manager, as it is freed here. An empty text
    // is stored as null.
    MemoryManager_Free(*caption);
    *caption = text.empty() ? nullptr : MemoryManager_StrDup(text.c_str(), __FILE__, __LINE__);
}

// Read here first, so that a failure part way through changes none of the live globals.
struct SavedRunnerState {
    int32_t gameId, roomIndex, pendingRoom, transitionKind;
    int32_t score, lives, cursorSprite, frameCounter;
    double health;
    bool showScore, showScoreChanged, showLives, showHealth, drawEvents;
    std::string captionScore, captionLives, captionHealth;
};

// Everything a save holds, read off to the side. Whatever is still here when it goes was never put
// in place, and goes with it.
struct SavedGame {
    SavedGame() = default;
    // A copy would hold the same room pointers, and both destructors would delete them.
    SavedGame(const SavedGame&) = delete;
    SavedGame& operator=(const SavedGame&) = delete;
    ~SavedGame() {
        cameras.Discard();
        // Run_InstallSavedRooms leaves this vector empty, so after a successful load there is
        // nothing to delete. After a failed read it holds the rooms read so far, a partly read one
        // included.
        for (CRoom* room : rooms) {
            if (!room) continue;
            room->DeleteAllInstances();
            delete room;
        }
    }
    SavedRunnerState runner{};
    SavedGlobals globals;
    CCameraManager cameras;
    int32_t lastInstanceId = 0, lastTileId = 0;
    std::vector<CRoom*> rooms;
    SavedVirtualKeys keys{};
};

// Mirrors Game_WriteRunnerState field by field: a field added, moved or resized there must change
// here too. Read errors are gathered by the reader and tested once at the end.
bool ReadRunnerState(SaveReader& in, SavedRunnerState* out) {
    if (in.S32() != kSaveMagic) return false;
    out->gameId = in.S32();
    out->roomIndex = in.S32();
    out->pendingRoom = in.S32();
    out->transitionKind = in.S32();
    out->score = in.S32();
    out->showScore = in.Bool();
    out->showScoreChanged = in.Bool();
    out->captionScore = in.String();
    out->lives = in.S32();
    out->showLives = in.Bool();
    out->captionLives = in.String();
    out->health = in.F64();
    out->showHealth = in.Bool();
    out->captionHealth = in.String();
    out->cursorSprite = in.S32();
    out->frameCounter = in.S32();
    out->drawEvents = in.Bool();
    // The frame loop acts on the pending change after the load: any value it does not know would
    // stop every later step.
    const int32_t pending = out->pendingRoom;
    const bool known = pending == NEW_ROOM_NONE || pending == NEW_ROOM_GAME_END || pending == NEW_ROOM_RESTART ||
                       Room_Exists(pending);
    return !in.Failed() && known;
}

void InstallRunnerState(const SavedRunnerState& saved) {
    GameStateGlobals& state = g_GameState;
    g_GameData.gameId = saved.gameId;
    // The saved request becomes live again, which is why ReadRunnerState accepts only values it
    // knows.
    NewRoom = saved.pendingRoom;
    state.transitionKind = saved.transitionKind;
    state.score = saved.score;
    state.showScore = saved.showScore;
    state.showScoreChanged = saved.showScoreChanged;
    TakeCaption(&state.captionScore, saved.captionScore);
    state.lives = saved.lives;
    state.showLives = saved.showLives;
    TakeCaption(&state.captionLives, saved.captionLives);
    state.health = saved.health;
    state.showHealth = saved.showHealth;
    TakeCaption(&state.captionHealth, saved.captionHealth);
    state.cursorSprite = saved.cursorSprite;
    state.frameCounter = saved.frameCounter;
    state.drawEventsEnabled = saved.drawEvents;
}

// The rooms part. The table is indexed like the game's rooms: a save that claims more rooms than
// the game has, or whose current room is not among those it holds, is not this game's.
bool ReadRooms(SaveReader& in, int32_t currentIndex, SavedGame* out) {
    const int32_t count = in.Count(4);
    out->lastInstanceId = in.S32();
    out->lastTileId = in.S32();
    // A smaller count is accepted. If the game has 5 rooms and the save 3, the table gets 5
    // entries and the last two stay null; a count of 7 is refused.
    if (in.Failed() || count > Room_Count()) return false;
    out->rooms.assign(size_t(Room_Count()), nullptr);
    for (int32_t index = 0; index < count && !in.Failed(); ++index) {
        if (!in.Bool()) continue;
        CRoom*& room = out->rooms[size_t(index)];
        // The room goes into the table before it is read, so that the destructor of SavedGame
        // frees it if ReadState fails.
        room = new CRoom();
        if (!room->ReadState(in)) return false;
    }
    // Guarantees what Run_InstallSavedRooms takes for granted: the current index lies in the table
    // and names a room.
    if (in.Failed() || currentIndex < 0 || currentIndex >= count) return false;
    return out->rooms[size_t(currentIndex)] != nullptr;
}

bool ReadSavedGame(IBuffer* buffer, SavedGame* out) {
    SaveReader in(buffer);
    // The parts follow the order of WriteState, and the first failure stops the chain, since the
    // position of anything after it could not be relied on.
    return ReadRunnerState(in, &out->runner) && Variable_Global_ReadState(buffer, &out->globals) &&
           out->cameras.Deserialise(buffer) && ReadRooms(in, out->runner.roomIndex, out) &&
           IO_ReadVirtualKeys(in, &out->keys);
}

// No step here reports failure, so everything that can be refused has to be refused in
// ReadSavedGame. The cameras are adopted before the rooms go in, because installing the rooms
// updates the view slots through the camera manager.
void InstallSavedGame(SavedGame* saved) {
    InstallRunnerState(saved->runner);
    Variable_Global_InstallState(&saved->globals);
    g_CameraManager.Adopt(saved->cameras);
    Instance_SetLastId(saved->lastInstanceId);
    Tile_SetLastId(saved->lastTileId);
    Run_InstallSavedRooms(saved->rooms, saved->runner.roomIndex);
    IO_InstallVirtualKeys(saved->keys);
}

void WriteState(IBuffer* buffer) {
    Game_WriteRunnerState(buffer);
    Variable_Global_SaveState(buffer);
    g_CameraManager.Serialise(buffer);
    const int32_t count = Run_RunningRoomCount();
    SaveWrite::S32(buffer, count);
    SaveWrite::S32(buffer, LastInstanceId);
    SaveWrite::S32(buffer, Tile_GetLastId());
    // Each index writes a flag, and room data only when the flag is true. The flags keep the
    // positions, so a room returns to the index it had.
    for (int32_t index = 0; index < count; ++index) {
        CRoom* room = Run_RunningRoom(index);
        SaveWrite::Bool(buffer, room != nullptr);
        if (room) room->WriteState(buffer);
    }
    IO_SaveVirtualKeys(buffer);
    TellDebugger("Save game");
}

// Overwrites what was queued, so callers must first check that nothing is: a hold replaced here
// would never be released.
void Queue(std::unique_ptr<IBuffer> file, BufferHold hold) {
    s_queued.queued = true;
    s_queued.file = std::move(file);
    s_queued.hold = hold;
    TellDebugger("Load game");
}

}  // namespace

void Game_WriteRunnerState(IBuffer* buffer) {
    const GameStateGlobals& state = g_GameState;
    SaveWrite::S32(buffer, kSaveMagic);
    SaveWrite::S32(buffer, g_GameData.gameId);
    SaveWrite::S32(buffer, Run_RoomIndex);
    SaveWrite::S32(buffer, NewRoom);
    SaveWrite::S32(buffer, state.transitionKind);
    // Score and lives are stored as 32-bit integers, so a fraction does not survive a save, while
    // health below keeps its full double.
    SaveWrite::S32(buffer, Double_TruncToInt32(state.score));
    SaveWrite::Bool(buffer, state.showScore);
    SaveWrite::Bool(buffer, state.showScoreChanged);
    SaveWrite::String(buffer, state.captionScore);
    SaveWrite::S32(buffer, Double_TruncToInt32(state.lives));
    SaveWrite::Bool(buffer, state.showLives);
    SaveWrite::String(buffer, state.captionLives);
    SaveWrite::F64(buffer, state.health);
    SaveWrite::Bool(buffer, state.showHealth);
    SaveWrite::String(buffer, state.captionHealth);
    SaveWrite::S32(buffer, state.cursorSprite);
    // The counter runs on past the s32 range; a save keeps its low word.
    SaveWrite::S32(buffer, int32_t(uint32_t(uint64_t(state.frameCounter))));
    SaveWrite::Bool(buffer, state.drawEventsEnabled);
}

void Game_SaveToFile(const char* name) {
    // Owned here, so that a report raised while writing (a physics room) still frees it and no
    // file is written.
    auto buffer = std::make_unique<IBuffer>(kSaveBufferSize, buffer_grow, 1);
    WriteState(buffer.get());
    // After writing, the position is the number of bytes used; the allocated size may be larger.
    if (!LoadSave_WriteSaveFile(name, buffer->data, buffer->position))
        g_DebugConsole->Output("WARNING: Game save failed, cannot write %s\n", name ? name : "");
}

bool Game_SaveToBuffer(int32_t index) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return false;
    // Written into the script's own buffer without moving its position first. A load starts
    // reading at 0, so the save has to begin there to be found.
    WriteState(buffer);
    return true;
}

// The file is read now but applied later, so changes to it after this call do not affect the
// queued load.
void Game_LoadFromFile(const char* name) {
    if (!name) return Warn("WARNING: Game load failed, null filename passed\n");
    const std::string path = LoadSave_ExistingPath(name);
    int size = 0;
    char* bytes = path.empty() ? nullptr : LoadSave_ReadFile(path.c_str(), &size);
    if (!bytes) {
        g_DebugConsole->Output("WARNING: Game load failed, %s not found\n", path.empty() ? name : path.c_str());
        return;
    }
    // One load can wait at a time and the first one wins. The bytes have already been read by this
    // point and must be freed on this way out.
    if (s_queued.queued) {
        MemoryManager_Free(bytes);
        return Warn("WARNING: Load game being ignored due to load game already queued\n");
    }
    auto buffer = std::make_unique<IBuffer>(size, buffer_grow, 1);
    if (size > 0 && buffer->data) std::memcpy(buffer->data, bytes, size_t(size));
    MemoryManager_Free(bytes);
    Queue(std::move(buffer), BufferHold{-1, 0});
}

bool Game_LoadFromBuffer(int32_t index) {
    // Tested before the hold is taken, so a refused request leaves no hold to give back.
    if (s_queued.queued) {
        Warn("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    const BufferHold hold = Buffer_Hold(index);
    if (hold.serial == 0) {
        g_DebugConsole->Output("WARNING: No buffer available for %d\n", index);
        return false;
    }
    Queue(nullptr, hold);
    return true;
}

// True only when a saved game was installed; an empty queue, a missing buffer and damaged data all
// give false.
bool Game_ApplyQueuedLoad() {
    if (!s_queued.queued) return false;
    std::unique_ptr<IBuffer> file = std::move(s_queued.file);
    const BufferHold hold = s_queued.hold;
    // The queue is emptied before anything can fail, so a bad save is tried once and not again
    // every frame.
    s_queued = QueuedLoad();
    IBuffer* buffer = file ? file.get() : Buffer_GetHeld(hold);
    if (!buffer) {
        g_DebugConsole->Output("WARNING: No buffer available for %d\n", hold.index);
        return false;
    }
    if (buffer->position != 0) buffer->Seek(buffer_seek_start, 0);
    SavedGame saved;
    const bool read = ReadSavedGame(buffer, &saved);
    // Released before the result is looked at, so a failed read gives the buffer back too. The
    // hold has to last until reading is done.
    if (!file) Buffer_Release(hold);
    if (!read) {
        Warn("WARNING: Game load failed, save data is damaged\n");
        return false;
    }
    InstallSavedGame(&saved);
    return true;
}

void Game_ForgetQueuedLoad() {
    // Only a script's buffer has a hold to give back; a file's bytes go with the reset below.
    if (s_queued.queued && !s_queued.file) Buffer_Release(s_queued.hold);
    s_queued = QueuedLoad();
}
