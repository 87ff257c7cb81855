#pragma once

#include <cstdint>

class CInstance;

// The least of objects, dispatch, rooms, room transitions and the deferred changes that start-up
// and the frame loop call, until those are built: no room is ever entered, so the step finds no
// instance.

// Game preparation before the scripts are prepared; true.
bool Game_Prepare();
// Starts the game (the running flag rises) and the frame clocks.
void Run_Start();
void Run_GameStart();
void Run_SwitchRoom(int32_t roomIndex);
void Run_GameEnd();
// The room-end and game-end events after the loop.
void Run_GameEndSequence();

// The changes that the passes of the step defer to their end.
void Run_ApplyDeferredChanges();

// The running room's speed (frames per second), null without a room.
int32_t* Run_CurrentRoomSpeed();
// Takes the instances destroyed so far out of the running room.
void Run_RemoveDestroyedInstances();

// Visits, for one pass of the event (type, subtype), every live instance of every object that
// handles it, in dispatch order, leaving out instances made after the pass value.
using PassVisitor = void (*)(CInstance* instance, void* context);
void Event_ForEachPassInstance(int32_t type, int32_t subtype, int64_t passValue, PassVisitor visit, void* context);
// Runs the event on every instance of one pass (Event_ForEachPassInstance with the next pass value).
void Event_DispatchPass(int32_t type, int32_t subtype);
// The event with the instance as self and other.
void Event_Perform(CInstance* instance, CInstance* other, int32_t type, int32_t subtype);
// The event on every live instance of the running room; nothing while a room change is pending.
void Event_PerformAll(int32_t type, int32_t subtype);
