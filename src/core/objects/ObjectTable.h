#pragma once

#include <cstdint>
#include <vector>

class CObjectClass;
struct GameDataChunk;

// The objects of the game by index: those of the data file, the internal object after them, and
// those added at run time. An index below ObjectCount may still name no object (a hole).
extern int32_t ObjectCount;
// The object of the runner's own internal instances (effect hosts, layers, sequences, cameras).
extern int32_t InternalObjectIndex;
// Set when an object of the data file is managed by the rollback layer.
extern bool Object_HasManagedObjects;

// An empty table; also installs how instances meet their objects.
void Object_InitTable();
// The "OBJT" chunk: every object record, then preparation, then the internal object. False for a
// damaged chunk, code the game does not have, or parents that make a cycle.
bool Object_Load(GameDataChunk& chunk);
// "Preparing %d objects:" on the start-up log; true.
bool Object_LogCount();
// Links parents and children, copies inherited handlers in and spreads collision handlers.
void Object_Prepare();

CObjectClass* Object_FindByIndex(int32_t index);
bool Object_Exists(int32_t index);
// "<undefined>" for no such object.
const char* Object_GetName(int32_t index);
// The first object of that exact name, in table order; -1 when none.
int32_t Object_FindByName(const char* name);
// A new internal-style object with no events; returns its index.
int32_t Object_Add();
// Destroys the object; true also when there was none. It leaves the table at once; while a hold
// is on, its memory and its instances' links stay until the last hold ends.
bool Object_Delete(int32_t index);
// Objects deleted while a hold was on, kept until the last hold ends, and the holds on now. The
// table owns both; they are visible only so that a hold, which every handler run takes, costs no call.
extern std::vector<CObjectClass*> Object_Deleted;
extern int32_t Object_DeleteHolds;
// Frees the objects waiting in Object_Deleted; only for the last hold's end.
void Object_FreeDeleted();
// Held while an object's record may be in use further up the stack: one of its handlers runs, or
// a walk over its instance list is under way.
inline void Object_HoldDeleted() { ++Object_DeleteHolds; }
inline void Object_ReleaseDeleted() {
    if (--Object_DeleteHolds == 0 && !Object_Deleted.empty()) Object_FreeDeleted();
}
class ObjectDeleteHold {
public:
    ObjectDeleteHold() { Object_HoldDeleted(); }
    ~ObjectDeleteHold() { Object_ReleaseDeleted(); }
    ObjectDeleteHold(const ObjectDeleteHold&) = delete;
    ObjectDeleteHold& operator=(const ObjectDeleteHold&) = delete;
};
void Object_ClearAllInstanceLists();
// Raised whenever an object's handlers or the table of objects change: a handler looked up under
// an older version may be stale.
extern uint32_t Object_HandlersVersion;
inline void Object_HandlersChanged() { ++Object_HandlersVersion; }
void Object_FreeAll();
