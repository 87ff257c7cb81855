/*
 * Offers grid, map, stack and list operations as plain functions that turn a handle into a
 * structure and forward to its methods. DS_Lookup is used where a bad handle is to be reported,
 * and a table's Get where the caller reports it itself or stays silent. The map functions that
 * take a text key and a plain value build a temporary RValue and share AddToMap. Functions that
 * take DsMutex hold it from the lookup to the end of the operation.
 */
#include "data/structures/DSDirectEntries.h"

#include "data/structures/CDSGrid.h"
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/CDSStack.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "data/structures/DsMutex.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/code/RuntimeChecks.h"

namespace {

// What an empty stack pops: read only, never released.
RValue s_undefined = {{0.0}, 0, VALUE_UNDEFINED};

// The cell (x, y) of a grid handle, or null. With run-time checks on, a bad handle is reported and
// a cell outside the grid gets the console line with the verb ("reading", "writing").
RValue* GridCell(int32_t handle, int32_t x, int32_t y, const char* verb) {
    // With checks off a bad handle simply gives null, but the bounds test below still runs, so
    // neither mode reaches a cell outside the grid.
    CDS_Grid* grid = RuntimeChecksEnabled ? DS_Lookup(DS_GridTable, handle) : DS_GridTable.Get(handle);
    if (!grid) return nullptr;
    if (!grid->Contains(x, y)) {
        if (RuntimeChecksEnabled)
            g_DebugConsole->Output("Grid %d, index out of bounds %s [%d,%d] - size is [%d,%d]\n", handle, verb, x, y,
                                   grid->width, grid->height);
        return nullptr;
    }
    return grid->Cell(x, y);
}

bool AddToMap(int32_t handle, const char* key, const RValue* value) {
    DsMutexLock lock;
    CDS_Map* map = DS_MapTable.Get(handle);
    if (!map || !key) return false;
    RValue keyValue;
    keyValue.flags = 0;
    Value_InitString(&keyValue, key);
    const bool added = map->Add(&keyValue, value);
    // The temporary key is freed whether or not the pair was added.
    Value_Free(&keyValue);
    return added;
}

}  // namespace

int32_t DS_CreateGrid(int32_t width, int32_t height) {
    // The size is tested before the grid is constructed, so a refused size takes no table entry.
    if (!DS_GridSizeFits(width, height)) {
        Error_Report("ds_grid_create :: a grid of %d x %d cells is too large", width, height);
        return -1;
    }
    return DS_GridTable.Add(new CDS_Grid(width, height));
}

RValue* DS_GridGet(RValue* result, int32_t grid, int32_t x, int32_t y) {
    const RValue* cell = GridCell(grid, x, y, "reading");
    if (cell) {
        Value_Assign(result, cell);
    } else {
        Value_Free(result);
        result->kind = VALUE_UNDEFINED;
    }
    return result;
}

void DS_GridSet(int32_t grid, int32_t x, int32_t y, const RValue* value) {
    // GridCell returns just the cell, so the grid is fetched again for the proxy that Store goes
    // through. This Get needs no null test, because a cell was found through the same handle.
    if (RValue* cell = GridCell(grid, x, y, "writing")) DS_GridTable.Get(grid)->proxy.Store(cell, value);
}

bool DS_MapAdd(int32_t handle, const RValue* key, const RValue* value) {
    DsMutexLock lock;
    CDS_Map* map = DS_MapTable.Get(handle);
    if (!map) {
        Error_Report("Data structure with index %d, does not exist", handle);
        return false;
    }
    return map->Add(key, value);
}

int32_t DS_CreateStack() { return DS_StackTable.Add(new CDS_Stack()); }

RValue* DS_StackPop(int32_t handle) {
    CDS_Stack* stack = DS_Lookup(DS_StackTable, handle);
    if (!stack) return nullptr;
    // Pop lowers the count and leaves the slot untouched, which is why the returned pointer can
    // still be read. A later push may overwrite that slot.
    RValue* top = stack->Pop();
    return top ? top : &s_undefined;
}

void DS_StackPush(int32_t n, RValue** args) {
    CDS_Stack* stack = DS_StackTable.Get(Value_GetArgInt32(args[0], 0));
    if (n < 2 || !stack) {
        Error_ReportText(DS_NO_STRUCTURE);
        return;
    }
    // The last argument ends on top: with n = 4, args[1], args[2] and args[3] are pushed, and
    // args[3] is popped first.
    for (int32_t i = 1; i < n; ++i) stack->Push(args[i]);
}

bool DS_MapAddReal(int32_t map, const char* key, double value) {
    RValue number;
    // A real holds no reference, so this temporary needs no Value_Free, unlike the string in
    // DS_MapAddString.
    Value_InitReal(&number, value);
    return AddToMap(map, key, &number);
}

bool DS_MapAddString(int32_t map, const char* key, const char* value) {
    RValue text;
    text.flags = 0;
    Value_InitString(&text, value);
    const bool added = AddToMap(map, key, &text);
    Value_Free(&text);
    return added;
}

// An int64 keeps its own kind because a double cannot hold every integer above 2^53:
// 9007199254740993 passed as a real would become 9007199254740992.
bool DS_MapAddInt64(int32_t map, const char* key, int64_t value) {
    RValue number;
    Value_InitInt64(&number, value);
    return AddToMap(map, key, &number);
}

int32_t DS_ListCreate() {
    DsMutexLock lock;
    return DS_ListTable.Add(new CDS_List());
}

void DS_MapAddList(int32_t handle, const char* key, int32_t list) {
    DsMutexLock lock;
    CDS_Map* map = DS_Lookup(DS_MapTable, handle);
    if (!map) return;
    RValue keyValue;
    keyValue.flags = 0;
    Value_InitString(&keyValue, key);
    RValue nested;
    Value_InitReal(&nested, list);
    // The handle travels as a real, and the separate mark is what tells a nested list from an
    // ordinary number.
    DS_MapAddNested(map, &keyValue, &nested, DS_MARK_LIST);
    Value_Free(&keyValue);
}

void DS_ListAddMap(int32_t handle, int32_t map) {
    DsMutexLock lock;
    CDS_List* list = DS_Lookup(DS_ListTable, handle);
    if (!list) return;
    RValue value;
    Value_InitReal(&value, map);
    list->Add(&value);
    // The mark goes on the element in the list, not on the local value. Or-ing it in keeps the
    // kind that is already there, so the element still reads as the handle's number.
    if (RValue* last = list->GetItem(list->count - 1)) last->kind |= DS_MARK_MAP;
}

void DS_MapClear(int32_t handle) {
    DsMutexLock lock;
    if (CDS_Map* map = DS_Lookup(DS_MapTable, handle)) map->Clear();
}

void DS_ListClear(int32_t handle) {
    DsMutexLock lock;
    if (CDS_List* list = DS_Lookup(DS_ListTable, handle)) list->Clear();
}

void DS_ListAddInt64(int32_t handle, int64_t value) {
    CDS_List* list = DS_Lookup(DS_ListTable, handle);
    if (!list) return;
    RValue number;
    Value_InitInt64(&number, value);
    list->Add(&number);
}
