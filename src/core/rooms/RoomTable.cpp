/*
 * Owns the room definitions, indexed by room number, and the order in which the game goes through
 * them. Room_Init empties both, Room_LoadChunk and Room_LoadOrder fill them, and Room_CheckOrder
 * makes sense once both are loaded. A slot of the table can be empty, so a number has to be looked
 * up before use. Rooms added at run time go to the end of the table but get no place in the order.
 */
#include "core/collision/CollisionTree.h"
#include "core/rooms/RoomTable.h"

#include "core/datafile/GameData.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/instances/NewRoom.h"
#include "core/rooms/RoomViews.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::vector<CRoom*> s_rooms;
std::vector<int32_t> s_order;

void FreeRooms() {
    for (CRoom* room : s_rooms) delete room;
    s_rooms.clear();
}

CRoom* NewNamedRoom(int32_t index) {
    auto* room = new CRoom();
    char name[32];
    std::snprintf(name, sizeof name, "__newroom%d", index);
    room->name = MemoryManager_StrDup(name, __FILE__, __LINE__);
    return room;
}

void VisitRunningRoom(InstanceVisitor visit, void* context) {
    if (!Run_Room) return;
    Run_Room->ForEachActive<1>([&](CInstance* instance) { visit(instance, context); });
}

}  // namespace

void Room_Init() {
    FreeRooms();
    s_order.clear();
    // A game loaded after another one ended (-exit) starts without that game's pending change.
    NewRoom = NEW_ROOM_NONE;
    Instance_Lists.visitRoomActive = VisitRunningRoom;
    Instance_Lists.hasRoom = [] { return Run_Room != nullptr; };
    Collision_Init();
}

bool Room_LoadChunk(GameDataChunk& chunk) {
    GameDataView& file = *chunk.file;
    const uint32_t count = chunk.TableCount(0);
    FreeRooms();
    s_rooms.resize(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        // The offsets follow the count, so that of room 2 is at byte 12. An offset of 0 leaves the
        // slot null, and later rooms keep their numbers.
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        if (record == 0) continue;
        auto* room = new CRoom();
        // The table takes the room before it is loaded, so that FreeRooms still deletes it if its
        // record is refused.
        s_rooms[i] = room;
        const char* name = file.String(file.U32(record));
        // The name is set first because LoadFromChunk uses it in its messages.
        room->name = MemoryManager_StrDup(name ? name : "", __FILE__, __LINE__);
        if (!room->LoadFromChunk(file, record)) {
            file.Fail();
            return false;
        }
    }
    return true;
}

void Room_LoadOrder(const std::vector<int32_t>& order) { s_order = order; }

const std::vector<int32_t>& Room_GetOrder() { return s_order; }

bool Room_CheckOrder() {
    if (s_order.empty()) {
        g_DebugConsole->Output("The game has no room to start in\n");
        return false;
    }
    for (int32_t room : s_order) {
        if (Room_Exists(room)) continue;
        g_DebugConsole->Output("The room order names room %d, which does not exist\n", room);
        return false;
    }
    return true;
}

void Room_FreeAll() {
    Run_FreeRunningRooms();
    FreeRooms();
    s_order.clear();
}

CRoom* Room_Get(int32_t index) {
    return index >= 0 && size_t(index) < s_rooms.size() ? s_rooms[size_t(index)] : nullptr;
}

bool Room_Exists(int32_t index) { return Room_Get(index) != nullptr; }

// Empty slots count too: three slots with one empty give 3 here and 2 from Room_CountExisting. The
// result is also the number of the next room added.
int32_t Room_Count() { return int32_t(s_rooms.size()); }

int32_t Room_CountExisting() {
    return int32_t(std::count_if(s_rooms.begin(), s_rooms.end(), [](const CRoom* room) { return room != nullptr; }));
}

const char* Room_GetName(int32_t index) {
    const CRoom* room = Room_Get(index);
    return room && room->name ? room->name : "<undefined>";
}

int32_t Room_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < s_rooms.size(); ++i) {
        if (s_rooms[i] && s_rooms[i]->name && std::strcmp(s_rooms[i]->name, name) == 0) return int32_t(i);
    }
    return -1;
}

int32_t Room_First() { return s_order.empty() ? -1 : s_order.front(); }

int32_t Room_Last() { return s_order.empty() ? -1 : s_order.back(); }

int32_t Room_Next(int32_t room) {
    if (s_order.size() < 2) return -1;
    // The search runs from the back, so for a room listed twice the later place counts: in {3, 5,
    // 3, 8} the room after 3 is 8. The last entry is left out, having no successor.
    for (size_t i = s_order.size() - 1; i-- > 0;) {
        if (s_order[i] == room) return s_order[i + 1];
    }
    return -1;
}

int32_t Room_Previous(int32_t room) {
    if (s_order.size() < 2) return -1;
    // The first entry has no predecessor, so the search starts at 1; in {3, 5, 3, 8} the room
    // before 3 is 5.
    for (size_t i = 1; i < s_order.size(); ++i) {
        if (s_order[i] == room) return s_order[i - 1];
    }
    return -1;
}

int32_t Room_Add() {
    const int32_t index = Room_Count();
    CRoom* room = NewNamedRoom(index);
    room->InitBlank();
    s_rooms.push_back(room);
    return index;
}

int32_t Room_Duplicate(int32_t index) {
    const CRoom* source = Room_Get(index);
    if (!source) return -1;
    const int32_t duplicate = Room_Count();
    CRoom* room = NewNamedRoom(duplicate);
    room->CopyFrom(*source, false, false);
    // CopyFrom has just copied the views with the source's camera ids, so this has to come after
    // it.
    Room_CloneViewCameras(room, nullptr, true);
    s_rooms.push_back(room);
    return duplicate;
}

// A table room never runs (the running room is a copy made on entry), so the target takes the
// source's placed-instance records only: instances made here would join the object lists and step
// in a room that is not running, and entering the room would make them a second time.
bool Room_Assign(int32_t target, int32_t source) {
    if (!Room_Exists(target) || !Room_Exists(source)) return false;
    auto* room = new CRoom();
    // The copy is finished before the old room is deleted, so a room can be assigned to itself.
    // Pointers to the old target room are stale afterwards.
    room->CopyFrom(*s_rooms[size_t(source)], false, false);
    CRoom*& slot = s_rooms[size_t(target)];
    room->name = slot->name;
    // The name block now belongs to the new room; without this the delete below would free it.
    slot->name = nullptr;
    delete slot;
    slot = room;
    return true;
}
