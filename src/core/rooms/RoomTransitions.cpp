/*
 * Moves the running game from room to room. Leaving a room fires its end events, collects the live
 * persistent instances in a shared holding list, then stores the room or deletes it; entering one
 * takes the stored state or copies the definition, empties the holding list into it and fires the
 * creation and start events. Run_RoomEnd therefore has to come before Run_RoomStart. Requests for
 * the next room travel in NewRoom, which both functions reset before they fire events. Loading a
 * saved game swaps the whole table of running rooms instead, without events.
 */
#include "core/collision/CollisionTree.h"
#include "core/rooms/RoomTransitions.h"

#include "audio/Voice.h"

#include "core/rooms/DeferredChanges.h"
#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/objects/EventLists.h"
#include "core/frame/FrameLoop.h"
#include "core/datafile/GameData.h"
#include "core/startup/RunnerSettings.h"
#include "debug/profiling/Profiler.h"
#include "core/instances/InstanceCommands.h"
#include "core/instances/InstancePhysics.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/startup/Runner.h"
#include "core/variables/RunnerGlobals.h"
#include "core/frame/Window.h"
#include "core/services/Networking.h"
#include "graphics/effects/EffectsManager.h"
#include "graphics/text/TextDraw.h"
#include "input/VirtualKeys.h"
#include "simulation/FrameClock.h"
#include "layers/Layers.h"
#include "layers/rendering/RoomDrawing.h"
#include "runtime/code/Code.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"
#include "core/rooms/RoomViews.h"
#include "graphics/cameras/CameraManager.h"
#include "simulation/particles/ParticleSystem.h"

#include <algorithm>
#include <vector>

// Points at an entry of s_runningRooms and does not own it: whatever deletes that entry must also
// reset this pointer.
CRoom* Run_Room = nullptr;
int32_t Run_RoomIndex = -1;

namespace {

// The running rooms by room index: the room in use, and the stored states of persistent rooms
// visited before.
std::vector<CRoom*> s_runningRooms;
// Persistent instances carried from the room being left into the next one.
std::vector<CInstance*> s_persistentInstances;

// Persistent, and neither destroyed, deactivated nor held back by the rollback layer.
constexpr uint32_t kCarriedMask = INSTANCE_FLAG_PERSISTENT | INSTANCE_FLAGS_NOT_LIVE;

// Deferred changes go in first, so that the sweep works on the room's lists as those changes leave
// them.
void ApplyAndSweep(CRoom* room, bool includeCurrentFrame) {
    Run_ApplyDeferredChanges();
    room->RemoveDestroyedInstances(includeCurrentFrame);
}

// The list holds bare pointers, so it is cleared together with the release; a pointer left behind
// would be used again on the next room entry.
void ReleasePersistentInstances() {
    for (CInstance* instance : s_persistentInstances) Instance_Release(instance);
    s_persistentInstances.clear();
}

// Walks the active list only: a deactivated instance with the same id is not found, and the
// carried one is then added as an instance of its own.
CInstance* FindActiveById(CRoom* room, int32_t id) {
    for (CInstance* instance = room->activeList.head; instance; instance = instance->roomLink.next) {
        if (instance->id == id) return instance;
    }
    return nullptr;
}

// The object of an instance that comes back from a stored room or from between two rooms, as the
// table has it now: it may have been deleted meanwhile.
CObjectClass* Relink(CInstance* instance) {
    // Assigns as well as returns. When the object is gone, null is stored in the instance too, so
    // callers test the result before using it.
    return instance->object = Object_FindByIndex(instance->objectIndex);
}

// Undoes what Run_RoomEnd did when it stored the room: instances return to their objects' lists
// and to the id map. The in-tree flag dates from a tree that has since been reset, so it is
// cleared before Collision_AddInstance. Run_InstallSavedRooms uses the same path for a room read
// from a save.
void TakeBackStoredRoom(CRoom* room) {
    for (CInstance* instance = room->activeList.head; instance; instance = instance->roomLink.next) {
        if (CObjectClass* object = Relink(instance)) object->AddInstance(instance);
        Instance_RebuildPhysicsBody(instance, room);
        Instance_AddToIdMap(instance);
        instance->instanceFlags &= ~INSTANCE_FLAG_IN_COLLISION_TREE;
        Collision_AddInstance(instance);
    }
    // Deactivated instances get a body and lose the stale flag, but are not entered here into
    // object lists, the id map or the collision tree.
    for (CInstance* instance = room->deactivatedList.head; instance; instance = instance->roomLink.next) {
        Instance_RebuildPhysicsBody(instance, room);
        instance->instanceFlags &= ~INSTANCE_FLAG_IN_COLLISION_TREE;
    }
    Collision_RebuildTree(true);
}

// Empties the holding list into the room. Each carried instance is either merged into an active
// instance with its id and released, or appended to the active list, which then holds it.
void BringInPersistentInstances(CRoom* room) {
    for (CInstance* carried : s_persistentInstances) {
        if (CInstance* placed = FindActiveById(room, carried->id)) {
            // The room's own instance of that id takes the carried state; the carried one goes.
            placed->CopyFrom(carried, true);
            Instance_RebuildPhysicsBody(placed, room);
            // The placed-persistent mark makes CreatePlacedInstances pass over this instance, so
            // that a carried state does not go through creation again. The layer and tree flags
            // describe the room that was left and must be clear before Layer_PrepareRoom runs.
            placed->instanceFlags = (placed->instanceFlags & ~(INSTANCE_FLAG_LAYER_ELEMENT | INSTANCE_FLAG_IN_COLLISION_TREE)) |
                                    INSTANCE_FLAG_PLACED_PERSISTENT;
            Instance_Release(carried);
            continue;
        }
        if (CObjectClass* object = Relink(carried)) {
            object->AddInstance(carried);
            // An object without a collision flag of its own is marked when some ancestor has one.
            // With a chain A, parent B, parent C, where only C has it, A gets the inherited flag
            // and the walk stops at C.
            if (!(object->flags & OBJECT_FLAGS_COLLIDES)) {
                for (const CObjectClass* ancestor = object->parent; ancestor; ancestor = ancestor->parent) {
                    if (!(ancestor->flags & OBJECT_FLAGS_COLLIDES)) continue;
                    object->flags |= OBJECT_FLAG_COLLISION_INHERITED;
                    break;
                }
            }
        }
        // The box is marked stale before the update is queued, since the carried instance arrives
        // with values worked out in another room.
        carried->instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        carried->QueueCollisionUpdate();
        Instance_RebuildPhysicsBody(carried, room);
        room->activeList.Append(carried);
        Instance_AddToIdMap(carried);
        carried->instanceFlags = (carried->instanceFlags & ~(INSTANCE_FLAG_LAYER_ELEMENT | INSTANCE_FLAG_IN_COLLISION_TREE)) |
                                 INSTANCE_FLAG_PLACED_PERSISTENT;
    }
    // By now each pointer has been released or belongs to the room's active list, so clearing
    // drops pointers and frees no instance.
    s_persistentInstances.clear();
}

// Runs code whose return value nobody wants. The result is set up before the call and destroyed
// after it, so that a returned value holding memory does not leak. The same object serves as both
// self and other.
void RunScratch(CCode* code, TVObjectBase* self) {
    RValue result;
    Value_InitUnset(&result);
    Code_Execute(self, self, code, &result, 0);
    Value_Destroy(&result);
}

// Finishes one instance completely before the next: pre-create event, pre-create code, create
// event, creation code. Ids are looked up anew each time, because the code of an earlier instance
// may have removed a later one.
void CreatePlacedInstances(CRoom* room) {
    for (int32_t id : room->madeInstanceIds) {
        CInstance* instance = Instance_FindById(id);
        if (!instance) continue;
        if (instance->instanceFlags & INSTANCE_FLAG_PLACED_PERSISTENT) {
            // The mark works once: it is taken off here, and the instance skips its creation steps
            // in this room.
            instance->instanceFlags &= ~INSTANCE_FLAG_PLACED_PERSISTENT;
            continue;
        }
        if (instance->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_ROLLBACK_DESTROYED)) continue;
        PerformEvent(instance, instance, instance->objectIndex, EVENT_PRECREATE, 0);
        if (instance->preCreateCode) RunScratch(instance->preCreateCode, instance);
        PerformEvent(instance, instance, instance->objectIndex, EVENT_CREATE, 0);
        if (instance->creationCode) RunScratch(instance->creationCode, instance);
        instance->instanceFlags |= INSTANCE_FLAG_CREATED;
    }
    // Swapping with an empty vector gives the memory back, which clear() would not do. The ids are
    // spent: a stored room entered again does not create its instances a second time.
    std::vector<int32_t>().swap(room->madeInstanceIds);
}

// The room's creation code runs on a struct of its own, outside any event.
void RunRoomCreationCode(CCode* code) {
    // The scope object holds this event context until the function returns, so it covers the code
    // run below.
    const EventContextScope context(-1, EVENT_TYPE_ROOM_CREATION, -1);
    const int32_t globals = Variable_GlobalCount();
    const int32_t instances = Variable_InstanceCount();
    // The struct gets as many slots as the larger of the two variable counts: with 40 globals and
    // 65 instance variables it has 65.
    TVObjectBase* self = TVObjectBase::Allocate(uint32_t(std::max(globals, instances)), VALUE_UNSET,
                                                OBJECT_KIND_STRUCT, true);
    RunScratch(code, self);
}

// A game that cannot enter a room has nothing to run: it ends as if game_end had been called.
void EndWithoutRoom(const char* why) {
    // Only clears the running flag. Callers return straight away with this call, so no later start
    // step runs.
    g_DebugConsole->Output("%s", why);
    g_Runner.running = 0;
}

}  // namespace

bool Game_Prepare() {
    if (g_GameData.version2) GameSpeedClock.SetFPS(g_GameData.gameSpeed);
    g_GameState.lives = -1;
    g_GameState.score = 0;
    g_GameState.transitionKind = 0;
    g_GameState.cursorSprite = -1;
    Run_FrameClock.drawnFrameCounter = 0;
    return true;
}

void Run_Start() {
    if (g_Runner.running == 0) {
        // Set before Run_GameStart, which clears it again through EndWithoutRoom on failure.
        // Setting it afterwards would hide that failure.
        g_Runner.running = 1;
        Run_GameStart();
    }
    // A game whose header switches debugging off is never profiled.
    if (!g_GameData.debugDisabled) {
        const std::string& dump = g_RunnerSettings.profileDumpFile;
        Profiler::Start(dump.empty() ? nullptr : dump.c_str(), g_RunnerSettings.profileDumpNumber, g_GameFilePath.c_str(),
                        g_GameData.version2);
    }
    Run_ResetFrameClocks();
    Run_PumpMessages();
    g_ReleaseConsole->Output("**********************************.\n");
    g_ReleaseConsole->Output("Entering main loop.\n");
    g_ReleaseConsole->Output("**********************************.\n");
}

// Effects, event lists and extensions have to be ready before the first room fires events. Each
// failure leaves through EndWithoutRoom, and the remaining steps are skipped.
void Run_GameStart() {
    g_EffectsManager.Init();
    g_ReleaseConsole->Output("Done g_EffectsManager.Init()\n");
    Object_BuildEventLists();
    g_ReleaseConsole->Output("Done ObjectLists\n");
    if (!Extension_Initialize()) return EndWithoutRoom("Extension initialisation failed: the game does not start\n");
    g_ReleaseConsole->Output("Done Extension_Initialize\n");
    s_runningRooms.resize(size_t(Room_Count()), nullptr);
    if (!s_persistentInstances.empty()) {
        g_ReleaseConsole->Output("Doing Persistent Instances\n");
        // Instances carried out of the last game do not live on into the new one.
        ReleasePersistentInstances();
        g_ReleaseConsole->Output("Done Persistent Instances\n");
    }
    if (NewRoom == NEW_ROOM_GAME_END || NewRoom == NEW_ROOM_ABORT)
        return EndWithoutRoom("Game ended before loading first room\n");
    // A room index already in NewRoom is kept as the starting room. Only a restart or no request
    // falls back to the first of the order, which is -1 for an empty order and is caught by the
    // next check.
    if (NewRoom == NEW_ROOM_RESTART || NewRoom == NEW_ROOM_NONE) NewRoom = Room_First();
    if (!Room_Exists(NewRoom)) return EndWithoutRoom("The game has no room to start in\n");
    g_ReleaseConsole->Output("About to startroom\n");
    Run_RoomStart(NewRoom, true);
    // Run_RoomStart cleared NewRoom, so an index found here was asked for by the first room's own
    // code. One such switch is made at once; a request raised during that switch stays in NewRoom.
    if (NewRoom >= 0) Run_SwitchRoom(NewRoom);
}

void Run_RoomStart(int32_t roomIndex, bool gameStart) {
    // Cleared before any event runs, so that whatever NewRoom holds afterwards was requested by
    // the room being entered.
    NewRoom = NEW_ROOM_NONE;
    if (!Room_Exists(roomIndex)) return EndWithoutRoom("The room to enter does not exist\n");
    if (s_runningRooms.size() <= size_t(roomIndex)) s_runningRooms.resize(size_t(roomIndex) + 1, nullptr);
    Run_RoomIndex = roomIndex;
    // A reference into the vector, taken after the resize because growing the table would leave it
    // dangling. Code further down uses the plain pointer instead, since events may run by then.
    CRoom*& entry = s_runningRooms[size_t(roomIndex)];
    // An empty entry means a first visit or a room that was deleted on leaving. If room 3 is not
    // persistent, Run_RoomEnd nulls entry 3 and the next visit builds a fresh copy.
    const bool newRoom = entry == nullptr;
    if (newRoom) {
        entry = new CRoom();
        Run_Room = entry;
        entry->CopyFrom(*Room_Get(roomIndex), false, true);
    } else {
        Run_Room = entry;
        TakeBackStoredRoom(entry);
    }
    Room_CloneViewCameras(entry, Room_Get(roomIndex), false);
    g_CameraManager.RoomStart();
    if (!Collision_Tree()) Collision_RebuildTree(true);
    CRoom* room = Run_Room;
    // Comes before CreatePlacedInstances, which relies on the marks set here, and before
    // Layer_PrepareRoom, which must find the old layer flags cleared.
    BringInPersistentInstances(room);
    Layer_PrepareRoom(room);
    ParticleSystem_RoomStart();
    Draw_ResizeApplicationSurface();
    if (newRoom) CreatePlacedInstances(room);
    ApplyAndSweep(room, false);
    if (gameStart) {
        Event_PerformAll(EVENT_OTHER, EVENT_OTHER_GAME_START);
        ApplyAndSweep(room, false);
    }
    // Runs once per copy of the room: after the instances' creation and any game-start event, but
    // before the room-start event. A stored room entered again skips it.
    if (newRoom && room->creationCode) RunRoomCreationCode(room->creationCode);
    Event_PerformAll(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    g_EffectsManager.BroadcastEvent("room_start", nullptr, false);
    ApplyAndSweep(room, false);
}

void Run_RoomEnd(bool gameEnd) {
    CRoom* room = Run_Room;
    if (!room) return;
    ApplyAndSweep(room, true);
    // The request is set aside while the end events run and put back afterwards, so a room change
    // asked for by those events is dropped.
    const int32_t pending = NewRoom;
    NewRoom = NEW_ROOM_NONE;
    g_EffectsManager.BroadcastEvent("room_end", nullptr, false);
    Event_PerformAll(EVENT_OTHER, EVENT_OTHER_ROOM_END);
    ApplyAndSweep(room, false);
    if (gameEnd) {
        Event_PerformAll(EVENT_OTHER, EVENT_OTHER_GAME_END);
        room->CleanUpPersistentInstances();
        ApplyAndSweep(room, false);
    }
    NewRoom = pending;
    g_CameraManager.RoomEnd();
    // Waiting activation changes are settled before the lists are walked, because the choice of
    // carried instances depends on the flags and on the active list.
    Run_ApplyActivationChanges();
    ParticleSystem_RoomEnd();
    Layer_DetachRoomRuntime(room);

    s_persistentInstances.clear();
    for (CInstance* instance = room->activeList.head; instance; instance = instance->roomLink.next) {
        // Bodies are made again where the instance next enters a room.
        instance->ReleasePhysicsLink();
        // Equality checks two things at once: the persistent bit is set and no not-live bit is. A
        // persistent instance that is also destroyed has an extra bit, differs, and is not
        // carried.
        if ((instance->instanceFlags & kCarriedMask) != INSTANCE_FLAG_PERSISTENT) continue;
        s_persistentInstances.push_back(instance);
        // The tree outlives a room that is not persistent: a carried instance must not stay in it.
        instance->RemoveFromCollision();
    }
    // A stored room must give up the carried instances, or it would still list them while they
    // live on in the next room.
    if (room->persistent && !s_persistentInstances.empty()) {
        for (CInstance* instance : s_persistentInstances) room->DetachInstance(instance);
        ApplyAndSweep(room, false);
    }
    InstanceListChangeMarks[0] = InstanceListChangeMarks[1] = 1;
    if (room->persistent) {
        // The room keeps its instances while it is away, out of their objects' lists and the ids.
        for (CInstance* instance = room->activeList.head; instance; instance = instance->roomLink.next) {
            if (instance->instanceFlags & kCarriedMask) continue;
            // TakeBackStoredRoom makes both entries again when the room returns.
            if (instance->object) instance->object->RemoveInstance(instance);
            Instance_RemoveFromIdMap(instance);
        }
        Collision_ResetTree();
    } else {
        // The entry is emptied before the room goes, so the table never names a deleted room.
        // Run_RoomIndex must still match Run_Room here.
        s_runningRooms[size_t(Run_RoomIndex)] = nullptr;
        delete room;
    }
    // Run_RoomIndex is left alone and keeps the index of the room just left until the next start
    // sets it.
    Run_Room = nullptr;
    ActivationChangeList.Clear();
    VirtualKey_ClearAll();
}

// The index is a copy, so it survives the resets of NewRoom in both calls.
void Run_SwitchRoom(int32_t roomIndex) {
    Run_RoomEnd(false);
    Run_RoomStart(roomIndex, false);
}

// The end events need the running room, so Run_RoomEnd comes before the table is freed. Instances
// left in the holding list stay there until Run_FreePersistentInstances or the next Run_GameStart
// releases them.
void Run_GameEnd() {
    Extension_Finalize();
    Audio_StopAll(true);
    Run_RoomEnd(true);
    Run_FreeRunningRooms();
    GR_Text_Reset();
    g_EffectsManager.Reset();
}

void Run_FreePersistentInstances() { ReleasePersistentInstances(); }

void Run_FreeRunningRooms() {
    for (CRoom*& room : s_runningRooms) {
        delete room;
        room = nullptr;
    }
    s_runningRooms.clear();
    Collision_ResetTree();
    Run_Room = nullptr;
    Run_RoomIndex = -1;
}

int32_t Run_RunningRoomCount() { return int32_t(s_runningRooms.size()); }

CRoom* Run_RunningRoom(int32_t index) {
    return index >= 0 && size_t(index) < s_runningRooms.size() ? s_runningRooms[size_t(index)] : nullptr;
}

// The index must name a non-null entry of the given rooms, as nothing is checked here; ReadRooms
// refuses a save that breaks this.
void Run_InstallSavedRooms(std::vector<CRoom*>& rooms, int32_t currentIndex) {
    // Activation changes still waiting name instances that are about to go.
    ActivationChangeList.Clear();
    if (Run_Room) Layer_DetachRoomRuntime(Run_Room);
    for (CRoom*& room : s_runningRooms) {
        if (!room) continue;
        room->DeleteAllInstances();
        delete room;
        room = nullptr;
    }
    Collision_ResetTree();
    // After the loop the old table holds only nulls, so the swap hands those to the caller and the
    // clear drops them. The caller's vector ends empty and cannot delete the rooms installed here.
    s_runningRooms.swap(rooms);
    rooms.clear();
    InstanceListChangeMarks[0] = InstanceListChangeMarks[1] = 1;
    Run_RoomIndex = currentIndex;
    Run_Room = s_runningRooms[size_t(currentIndex)];
    Draw_ResizeApplicationSurface();
    TakeBackStoredRoom(Run_Room);
    Layer_PrepareRoom(Run_Room);
    g_CameraManager.UpdateViewSlots();
}

// The holding list is filled by Run_RoomEnd and emptied on the next entry, so outside a transition
// this is normally false.
bool Run_IsCarriedInstance(int32_t id) {
    return std::any_of(s_persistentInstances.begin(), s_persistentInstances.end(),
                       [id](const CInstance* instance) { return instance->id == id; });
}

void Run_ForEachHeldInstance(void (*visit)(CInstance* instance, void* context), void* context) {
    auto visitRoom = [&](const CRoom* room) {
        for (const InstanceLinkList* list : {&room->activeList, &room->deactivatedList}) {
            // The next link is read after the visit, so the visitor must not free or unlink the
            // instance it is given.
            for (CInstance* instance = list->head; instance; instance = instance->roomLink.next) visit(instance, context);
        }
    };
    for (const CRoom* room : s_runningRooms) {
        if (room) visitRoom(room);
    }
    // Covers a current room that is not in the table; the search keeps a room that is there from
    // being visited twice.
    if (Run_Room && std::find(s_runningRooms.begin(), s_runningRooms.end(), Run_Room) == s_runningRooms.end())
        visitRoom(Run_Room);
    for (CInstance* instance : s_persistentInstances) visit(instance, context);
}
