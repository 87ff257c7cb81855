/*
 * Keeps the process-wide slot arrays that turn a script's integer handle into a structure pointer,
 * with plain functions for the modules that need them. Single lookups end in DsHandleTable::Get,
 * so a handle out of range and an emptied slot both come out as null. Map lookup, map reservation
 * and DS_Exists hold DsMutex for the call; the list, raw array and usage functions rely on the
 * caller to keep the tables still.
 */
#include "data/structures/DSHandleTables.h"

#include "data/structures/CDSGrid.h"
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/CDSPriority.h"
#include "data/structures/CDSQueue.h"
#include "data/structures/CDSStack.h"
#include "data/structures/DsMutex.h"

DsHandleTable<CDS_Map> DS_MapTable;
DsHandleTable<CDS_List> DS_ListTable;
DsHandleTable<CDS_Stack> DS_StackTable;
DsHandleTable<CDS_Queue> DS_QueueTable;
DsHandleTable<CDS_Grid> DS_GridTable;
DsHandleTable<CDS_Priority> DS_PriorityTable;

CDS_List* DS_GetList(int32_t handle) { return DS_Lookup(DS_ListTable, handle); }

// The lock ends with the return: it covers reading the table, not the later use of the map.
CDS_Map* DS_GetMap(int32_t handle) {
    DsMutexLock lock;
    return DS_MapTable.Get(handle);
}

// The slot counts as empty until it is filled, so a second reservation before that answers the
// same handle.
int32_t DS_ReserveMapSlot() {
    DsMutexLock lock;
    return DS_MapTable.Allocate();
}

int32_t DS_ReserveListSlot() { return DS_ListTable.Allocate(); }

// The array stays valid only until the table grows, since Allocate may move it; entries below
// count can be null.
CDS_Grid** DS_GetGridTable(int32_t* count) {
    *count = DS_GridTable.count;
    return DS_GridTable.slots;
}

CDS_Priority** DS_GetPriorityTable(int32_t* count) {
    *count = DS_PriorityTable.count;
    return DS_PriorityTable.slots;
}

CDS_Queue** DS_GetQueueTable(int32_t* count) {
    *count = DS_QueueTable.count;
    return DS_QueueTable.slots;
}

CDS_Stack** DS_GetStackTable(int32_t* count) {
    *count = DS_StackTable.count;
    return DS_StackTable.slots;
}

int32_t DS_GetGridUsage(int32_t* highest, int32_t* slotCount) { return DS_GridTable.Usage(highest, slotCount); }
int32_t DS_GetListUsage(int32_t* highest, int32_t* slotCount) { return DS_ListTable.Usage(highest, slotCount); }
int32_t DS_GetMapUsage(int32_t* highest, int32_t* slotCount) { return DS_MapTable.Usage(highest, slotCount); }
int32_t DS_GetPriorityUsage(int32_t* highest, int32_t* slotCount) { return DS_PriorityTable.Usage(highest, slotCount); }
int32_t DS_GetQueueUsage(int32_t* highest, int32_t* slotCount) { return DS_QueueTable.Usage(highest, slotCount); }
int32_t DS_GetStackUsage(int32_t* highest, int32_t* slotCount) { return DS_StackTable.Usage(highest, slotCount); }

bool DS_Exists(int32_t handle, int32_t type) {
    DsMutexLock lock;
    switch (type) {
    case DS_TYPE_MAP: return DS_MapTable.Get(handle) != nullptr;
    case DS_TYPE_LIST: return DS_ListTable.Get(handle) != nullptr;
    case DS_TYPE_STACK: return DS_StackTable.Get(handle) != nullptr;
    case DS_TYPE_QUEUE: return DS_QueueTable.Get(handle) != nullptr;
    case DS_TYPE_GRID: return DS_GridTable.Get(handle) != nullptr;
    case DS_TYPE_PRIORITY: return DS_PriorityTable.Get(handle) != nullptr;
    default: return false;
    }
}
