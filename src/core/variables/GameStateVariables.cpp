/*
 * Supplies the values behind the constants, the score, lives and health, the game's names and
 * folders, and the active instances of the running room. Getters read the current global state on
 * each call and replace the result's old content. Setting lives or health can also perform an
 * event on the spot, before the setter returns. Two row tables bind the script names to these
 * functions, and a row with a null setter has no way to be assigned.
 */
#include "core/variables/BuiltinGlobals.h"
#include "core/datafile/GameData.h"
#include "core/startup/Runner.h"
#include "core/variables/RunnerGlobals.h"
#include "core/objects/EventDispatch.h"
#include "data/files/SavePaths.h"
#include "data/files/SystemFolders.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/values/Conversions.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/containers/Support.h"
#include "runtime/code/WorkingDirectory.h"

#include <cstring>
#include <limits>

namespace {

constexpr int32_t kOtherEvent = 7;
constexpr int32_t kNoMoreLives = 6;
constexpr int32_t kNoMoreHealth = 9;
constexpr int32_t kNoOne = -4;

bool Folder(RValue* result, const char* path) {
    Value_Free(result);
    // The freed result is reset to unset first, so Value_SetDirectory does not meet the remains of
    // the old value.
    Value_InitUnset(result);
    Value_SetDirectory(result, path);
    return true;
}

// Constants.
bool GetDebugMode(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, (g_GameData.debugDisabled & 1) ? 0 : 1); }

bool GetPointer(RValue* result, void* pointer) {
    Value_SetPointer(result, pointer);
    return true;
}
bool GetPointerInvalid(CInstance*, int32_t, RValue* result) {
    // All bits set, which keeps the invalid pointer distinct from the null one.
    return GetPointer(result, reinterpret_cast<void*>(~uintptr_t(0)));
}
bool GetPointerNull(CInstance*, int32_t, RValue* result) { return GetPointer(result, nullptr); }

bool GetUndefined(CInstance*, int32_t, RValue* result) {
    Value_Free(result);
    result->v64 = 0;
    result->flags = 0;
    result->kind = VALUE_UNDEFINED;
    return true;
}

bool GetNaN(CInstance*, int32_t, RValue* result) {
    Value_Free(result);
    // The bits of a quiet NaN, written directly so that each read gives the same pattern.
    result->v64 = int64_t(0x7ff8000000000000);
    result->flags = 0;
    result->kind = VALUE_REAL;
    return true;
}

bool GetInfinity(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, std::numeric_limits<double>::infinity()); }

// Score, lives and health.
bool GetScore(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_GameState.score); }
bool SetScore(CInstance*, int32_t, const RValue* value) {
    // Halves go to the even neighbour, so 2.5 stores 2 and 3.5 stores 4; numbers beyond int32 stop
    // at its limits.
    g_GameState.score = Variable_RoundToInt32(Value_ToReal(value));
    return true;
}

bool GetLives(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_GameState.lives); }
bool SetLives(CInstance*, int32_t, const RValue* value) {
    const double before = g_GameState.lives;
    g_GameState.lives = Variable_RoundToInt32(Value_ToReal(value));
    // Fires only on the way down from above zero: 1 to 0 performs the event, 0 to -1 does not. The
    // new number is already stored, so handlers that read lives see it.
    if (before > 0 && g_GameState.lives < 1) Event_PerformAll(kOtherEvent, kNoMoreLives);
    return true;
}

bool GetHealth(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_GameState.health); }
bool SetHealth(CInstance*, int32_t, const RValue* value) {
    const double before = g_GameState.health;
    g_GameState.health = Value_ToReal(value);
    // The same crossing rule as for lives, but without Variable_RoundToInt32, and the test is for
    // zero or below.
    if (before > 0 && g_GameState.health <= 0) Event_PerformAll(kOtherEvent, kNoMoreHealth);
    return true;
}

// Game, folders and instances.
bool GetGameId(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_GameData.gameId); }
bool GetDisplayName(CInstance*, int32_t, RValue* result) { return Variable_ResultText(result, g_GameData.displayName.c_str()); }
bool GetProjectName(CInstance*, int32_t, RValue* result) { return Variable_ResultText(result, g_GameData.gameName.c_str()); }
bool GetSaveId(CInstance*, int32_t, RValue* result) { return Folder(result, SavePaths_GetSavePrefix().c_str()); }
bool GetWorkingDirectory(CInstance*, int32_t, RValue* result) { return Folder(result, Runner_GetWorkingDirectory()); }
bool GetTempDirectory(CInstance*, int32_t, RValue* result) { return Folder(result, File_GetTempDirectory().c_str()); }

bool GetProgramDirectory(CInstance*, int32_t, RValue* result) {
    char* folder = Support_GetFilePath(Run_GetExecutablePath().c_str(), false);
    Folder(result, folder);
    // The path buffer belongs to this function and is freed only after Folder has used it.
    MemoryManager_Free(folder);
    return true;
}

// The running room's active instances: their count, or the one at an index.
struct ActiveWalk {
    int32_t wanted;  // index looked for; -1 to count only
    int32_t seen = 0;
    CInstance* found = nullptr;
};

void VisitActive(CInstance* instance, void* context) {
    auto* walk = static_cast<ActiveWalk*>(context);
    // Compares the index before counting the instance. For wanted = 2 the third instance visited
    // is kept; -1 matches none. The walk goes on after a match, so seen ends as the total.
    if (walk->seen++ == walk->wanted) walk->found = instance;
}

bool GetInstanceCount(CInstance*, int32_t, RValue* result) {
    // -1 tells a missing room apart from a room with no active instances, which gives 0.
    if (!Instance_Lists.hasRoom()) return Variable_ResultReal(result, -1);
    ActiveWalk walk{-1};
    Instance_Lists.visitRoomActive(VisitActive, &walk);
    return Variable_ResultReal(result, walk.seen);
}

bool GetInstanceId(CInstance*, int32_t arrayIndex, RValue* result) {
    ActiveWalk walk{arrayIndex};
    // A negative index, no room, or an index at or past the count leaves found null, and the read
    // gives kNoOne rather than an error.
    if (arrayIndex >= 0 && Instance_Lists.hasRoom()) Instance_Lists.visitRoomActive(VisitActive, &walk);
    return Variable_ResultReal(result, walk.found ? walk.found->id : kNoOne);
}

constexpr BuiltinVariableRow kConstantsRows[] = {
    {"debug_mode", GetDebugMode, nullptr},
    {"pointer_invalid", GetPointerInvalid, nullptr},
    {"pointer_null", GetPointerNull, nullptr},
    {"undefined", GetUndefined, nullptr},
    {"NaN", GetNaN, nullptr},
    {"infinity", GetInfinity, nullptr},
};

constexpr BuiltinVariableRow kGameStateRows[] = {
    {"score", GetScore, SetScore},
    {"lives", GetLives, SetLives},
    {"health", GetHealth, SetHealth},
    {"game_id", GetGameId, nullptr},
    {"game_display_name", GetDisplayName, nullptr},
    {"game_project_name", GetProjectName, nullptr},
    {"game_save_id", GetSaveId, nullptr},
    {"working_directory", GetWorkingDirectory, nullptr},
    {"temp_directory", GetTempDirectory, nullptr},
    {"program_directory", GetProgramDirectory, nullptr},
    {"instance_count", GetInstanceCount, nullptr},
    {"instance_id", GetInstanceId, nullptr},
};

}  // namespace

// Kept apart from the game state rows because the room order rows are registered between the two.
void Variable_RegisterConstants() { Variable_BuiltIn_AddRows(kConstantsRows); }

void Variable_RegisterGameState() { Variable_BuiltIn_AddRows(kGameStateRows); }
