#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CRoom;

// The running room (a copy of its definition, or a persistent room's stored state) and its index;
// null and -1 before the game starts and after it ends.
extern CRoom* Run_Room;
extern int32_t Run_RoomIndex;

// The game-state values a new game starts with; true.
bool Game_Prepare();
// Starts the game unless it runs already, then enters the main loop's state.
void Run_Start();
// Builds the event lists and enters the first room. A game that cannot enter a room ends here.
void Run_GameStart();
void Run_RoomStart(int32_t roomIndex, bool gameStart);
void Run_RoomEnd(bool gameEnd);
void Run_SwitchRoom(int32_t roomIndex);
void Run_GameEnd();
// Deletes the persistent instances waiting between two rooms (shutdown).
void Run_FreePersistentInstances();
// Deletes every running room, persistent rooms' stored states included; no room is current.
void Run_FreeRunningRooms();
// Whether a persistent instance with that id is being carried into the room being entered.
bool Run_IsCarriedInstance(int32_t id);
// Visits every instance of the running rooms (active and deactivated, stored persistent rooms'
// included) and those carried between two rooms.
void Run_ForEachHeldInstance(void (*visit)(CInstance* instance, void* context), void* context);

// The running-room table, indexed like the room table: its length and the room at an index (null
// when none).
int32_t Run_RunningRoomCount();
CRoom* Run_RunningRoom(int32_t index);
// Replaces every running room with rooms read from a saved game (the table takes them over; null
// entries for none) and makes the one at the index current, its instances entered into the id map,
// their objects' lists, their layers and the collision tree. The instances of the rooms replaced
// go without events.
void Run_InstallSavedRooms(std::vector<CRoom*>& rooms, int32_t currentIndex);
