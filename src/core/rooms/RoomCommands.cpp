#include "core/rooms/RoomCommands.h"

#include "core/datafile/GameData.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/variables/RunnerGlobals.h"
#include "runtime/code/Code.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/NewRoom.h"

#include <vector>

namespace {

// Set while the game-end code runs, so that a game_end inside it does not run it again.
bool s_gameEnding = false;

// The request is the abort before the report: a report that raises a script error must not leave
// a room index that names no room behind.
void Abort(const char* message) {
    NewRoom = NEW_ROOM_ABORT;
    Error_ReportText(message);
}

}  // namespace

void Command_RoomGoto(int32_t room) {
    if (NewRoom == NEW_ROOM_ABORT || NewRoom == NEW_ROOM_GAME_END) {
        g_DebugConsole->Output("Unable to change room when exiting the game\n");
        return;
    }
    g_GameState.transitionKind = 0;
    if (!Room_Exists(room)) {
        NewRoom = NEW_ROOM_ABORT;
        Error_Report("Unexisting room number: %d", room);
        return;
    }
    NewRoom = room;
}

void Command_RoomGotoNext() {
    if (Run_RoomIndex == Room_Last()) return Abort("Moving to next room after the last room.");
    Command_RoomGoto(Room_Next(Run_RoomIndex));
}

void Command_RoomGotoPrevious() {
    if (Run_RoomIndex == Room_First()) return Abort("Moving to previous room before the first room.");
    Command_RoomGoto(Room_Previous(Run_RoomIndex));
}

void Command_RoomRestart() { Command_RoomGoto(Run_RoomIndex); }

void Command_GameRestart() { NewRoom = NEW_ROOM_RESTART; }

void Command_GameEnd() {
    if (!s_gameEnding && !g_GameData.gameEndCode.empty()) {
        s_gameEnding = true;
        const std::vector<int32_t> codeIndices = std::move(g_GameData.gameEndCode);
        g_GameData.gameEndCode.clear();
        for (int32_t codeIndex : codeIndices) {
            CCode code(codeIndex, 0);
            RValue result;
            Value_InitUnset(&result);
            Code_Execute(g_GlobalObject, g_GlobalObject, &code, &result, 0);
            Value_Destroy(&result);
        }
        s_gameEnding = false;
    }
    NewRoom = NEW_ROOM_GAME_END;
}

bool Command_GameEndCodeRunning() { return s_gameEnding; }
