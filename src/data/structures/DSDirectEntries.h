#pragma once

#include "runtime/values/Value.h"

#include <cstdint>

// Data-structure operations that compiled scripts call directly, without the builtin table, and
// those that the runner interface hands to extension libraries. They follow the builtins.

// Compiled code. No lock: the script thread alone uses grids and stacks.

// A new grid's handle, or -1 (reported) for sizes whose cells would not fit.
int32_t DS_CreateGrid(int32_t width, int32_t height);
// Cell (x, y) into result, which is returned. With run-time checks on, a bad handle is reported
// and a cell outside the grid gets the console line; either way, and with checks off, the result
// is then undefined.
RValue* DS_GridGet(RValue* result, int32_t grid, int32_t x, int32_t y);
// Stores a copy of the value in cell (x, y); checks and lines as DS_GridGet, with checks off a
// bad handle or cell stores nothing.
void DS_GridSet(int32_t grid, int32_t x, int32_t y, const RValue* value);
// Adds the pair when the key is new, under DsMutex; a handle that names no map is reported with
// its number. Answers whether it added.
bool DS_MapAdd(int32_t map, const RValue* key, const RValue* value);
int32_t DS_CreateStack();
// The removed top, readable in the stack's storage until the stack next changes (the caller
// copies it at once); a shared undefined value for an empty stack; null, reported, for a bad handle.
RValue* DS_StackPop(int32_t stack);
// args[0] is the stack handle; pushes args[1 .. n-1] in order. Fewer than two arguments or a bad
// handle are reported.
void DS_StackPush(int32_t n, RValue** args);

// Extensions (and the networking module). Under DsMutex unless said otherwise.

// Add the key as a string with a real, string or int64 value when it is new; false, unreported,
// when it was present or the handle names no map.
bool DS_MapAddReal(int32_t map, const char* key, double value);
bool DS_MapAddString(int32_t map, const char* key, const char* value);
bool DS_MapAddInt64(int32_t map, const char* key, int64_t value);
// A new list's handle, as `ds_list_create`.
int32_t DS_ListCreate();
// The list handle as a value marked as a nested list, when the key is new and the list is live.
void DS_MapAddList(int32_t map, const char* key, int32_t list);
// Appends the map handle to the list and marks it as a nested map; the map is not checked.
void DS_ListAddMap(int32_t list, int32_t map);
// As `ds_map_clear` and `ds_list_clear`: nested structures are destroyed.
void DS_MapClear(int32_t map);
void DS_ListClear(int32_t list);
// Appends an int64; no lock.
void DS_ListAddInt64(int32_t list, int64_t value);
