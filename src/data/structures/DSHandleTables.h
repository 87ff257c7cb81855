#pragma once

#include "data/structures/DSHandleTable.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cstdint>

class CDS_Map;
class CDS_List;
class CDS_Stack;
class CDS_Queue;
class CDS_Grid;
class CDS_Priority;

// The six handle tables, one per structure type, for the whole process. The map and list tables
// are read and changed under DsMutex wherever another thread may reach them.
extern DsHandleTable<CDS_Map> DS_MapTable;
extern DsHandleTable<CDS_List> DS_ListTable;
extern DsHandleTable<CDS_Stack> DS_StackTable;
extern DsHandleTable<CDS_Queue> DS_QueueTable;
extern DsHandleTable<CDS_Grid> DS_GridTable;
extern DsHandleTable<CDS_Priority> DS_PriorityTable;

// The table of each structure type, for code written once for every type.
template <typename T>
DsHandleTable<T>& DS_Table();
template <>
inline DsHandleTable<CDS_Map>& DS_Table<CDS_Map>() { return DS_MapTable; }
template <>
inline DsHandleTable<CDS_List>& DS_Table<CDS_List>() { return DS_ListTable; }
template <>
inline DsHandleTable<CDS_Stack>& DS_Table<CDS_Stack>() { return DS_StackTable; }
template <>
inline DsHandleTable<CDS_Queue>& DS_Table<CDS_Queue>() { return DS_QueueTable; }
template <>
inline DsHandleTable<CDS_Grid>& DS_Table<CDS_Grid>() { return DS_GridTable; }
template <>
inline DsHandleTable<CDS_Priority>& DS_Table<CDS_Priority>() { return DS_PriorityTable; }

// The text of every report of a handle that names no structure.
inline constexpr const char* DS_NO_STRUCTURE = "Data structure with index does not exist.";

// The structure a handle names; otherwise reported and null.
template <typename T>
T* DS_Lookup(const DsHandleTable<T>& table, int32_t handle) {
    T* structure = table.Get(handle);
    if (!structure) Error_ReportText(DS_NO_STRUCTURE);
    return structure;
}

// The list a handle names, for builtins of other modules that fill lists; reported and null
// otherwise. Takes no lock.
CDS_List* DS_GetList(int32_t handle);
// The map a handle names, read under DsMutex; null without a report otherwise.
CDS_Map* DS_GetMap(int32_t handle);

// A map or list handle whose slot the caller fills with a structure of its own: the map slot
// under DsMutex, the list slot without it.
int32_t DS_ReserveMapSlot();
int32_t DS_ReserveListSlot();

// The raw slot arrays, with their counts, for the debugger, the destroy-all pass, the CSV loader
// and the motion-planning grids. No lock.
CDS_Grid** DS_GetGridTable(int32_t* count);
CDS_Priority** DS_GetPriorityTable(int32_t* count);
CDS_Queue** DS_GetQueueTable(int32_t* count);
CDS_Stack** DS_GetStackTable(int32_t* count);

// Live structures of each type, for the memory report; see DsHandleTable::Usage. No lock.
int32_t DS_GetGridUsage(int32_t* highest, int32_t* slotCount);
int32_t DS_GetListUsage(int32_t* highest, int32_t* slotCount);
int32_t DS_GetMapUsage(int32_t* highest, int32_t* slotCount);
int32_t DS_GetPriorityUsage(int32_t* highest, int32_t* slotCount);
int32_t DS_GetQueueUsage(int32_t* highest, int32_t* slotCount);
int32_t DS_GetStackUsage(int32_t* highest, int32_t* slotCount);

// Whether the handle names a live structure of the type (1 to 6), under DsMutex.
bool DS_Exists(int32_t handle, int32_t type);
