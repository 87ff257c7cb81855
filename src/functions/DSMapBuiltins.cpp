// Maps by handle. Every map builtin holds DsMutex from start to end, so that other holders of the
// lock (async producers, extensions) never see a map half changed.

#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSArray.h"
#include "data/structures/DSMapServices.h"
#include "functions/DSBuiltinShapes.h"
#include "functions/DSBuiltins.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/gc/GarbageCollector.h"

namespace {

CDS_Map* ArgMap(const RValue* args) { return DS_ArgStructure<CDS_Map>(args); }

// Writes a copy of the value at the index of the array the cell holds, growing the array. A cell
// without an array gets a new one, and an array that the current self does not own is copied
// before the write, as arrays are everywhere.
void SetArrayElement(RValue* cell, int32_t index, const RValue* value) {
    RefDynamicArrayOfRValue* array = Value_Kind(cell) == VALUE_ARRAY ? cell->array : nullptr;
    if (!array || array->owner != Code_CurrentSelf) {
        const int32_t length = array ? array->length : 0;
        RefDynamicArrayOfRValue* copy = DS_NewArray(length);
        if (!copy) return;
        copy->owner = Code_CurrentSelf;
        GC_PushOwner(copy);
        for (int32_t i = 0; i < length; ++i) Value_InitCopy(copy->ItemAt(i), array->ItemAt(i));
        GC_PopOwners(1);
        Value_SetArray(cell, copy);
        array = copy;
    }
    if (index >= array->length) {
        void* grown = MemoryManager_Realloc(array->items, sizeof(RValue) * (size_t(index) + 1), __FILE__, __LINE__);
        if (!grown) return;
        array->items = static_cast<RValue*>(grown);
        array->length = index + 1;
    }
    GC_PushOwner(array);
    Value_Assign(array->ItemAt(index), value);
    GC_PopOwners(1);
}

// An array of every key (or value) in iteration order, appended to the array given as the second
// argument when there is one.
template <bool keys>
void MapToArray(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const CDS_Map* map = ArgMap(args);
    if (!map) return;
    int32_t position = 0;
    if (argc >= 2) {
        if (Value_Kind(&args[1]) != VALUE_ARRAY) {
            Error_Report("expected array got %s\n", Value_KindName(&args[1]));
            return;
        }
        Value_Assign(&result, &args[1]);
        position = result.array ? result.array->length : 0;
    }
    map->ForEachEntry([&](const DS_MapEntry* entry) { SetArrayElement(&result, position++, keys ? &entry->key : &entry->value); });
}

void ds_map_create(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    auto* map = argc == 1 ? new CDS_Map(Value_GetArgInt32(args, 0)) : new CDS_Map();
    Value_SetReal(&result, DS_MapTable.Add(map));
}

void ds_map_destroy(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    DS_DestroyMapByIndex(Value_GetArgInt32(args, 0));
}

void ds_map_add(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0.0);
    if (CDS_Map* map = ArgMap(args)) Value_SetReal(&result, map->Add(&args[1], &args[2]) ? 1.0 : 0.0);
}

void ds_map_set(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_Map* map = ArgMap(args)) map->Set(&args[1], &args[2]);
}

// The result is the value, set before the handle is even looked at.
void ds_map_set_pre(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_Assign(&result, &args[2]);
    if (CDS_Map* map = ArgMap(args)) map->Set(&args[1], &args[2]);
}

// The result is the old value of a present key, else the value.
void ds_map_set_post(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_Map* map = ArgMap(args)) map->Set(&args[1], &args[2], &result);
}

template <uint32_t mark>
void AddNested(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0.0);
    if (CDS_Map* map = ArgMap(args)) Value_SetReal(&result, DS_MapAddNested(map, &args[1], &args[2], mark) ? 1.0 : 0.0);
}

void ds_map_replace(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0.0);
    if (CDS_Map* map = ArgMap(args)) Value_SetReal(&result, map->Replace(&args[1], &args[2]) ? 1.0 : 0.0);
}

// The nested handle is read as a number, and the value keeps its own kind under the mark.
template <uint32_t mark>
void ReplaceNested(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0.0);
    CDS_Map* map = ArgMap(args);
    if (!map) return;
    const int32_t nested = Value_GetArgInt32(args, 2);
    if (mark == DS_MARK_MAP) {
        if (nested == Value_GetArgInt32(args, 0)) {
            Error_ReportText("Unable to use same map for replace");
            return;
        }
        if (!DS_MapTable.Get(nested)) {
            Error_ReportText("Invalid map index for value");
            return;
        }
    } else if (!DS_ListTable.Get(nested)) {
        Error_ReportText("Invalid list index for value");
        return;
    }
    RValue marked = args[2];
    marked.kind = (marked.kind & 0x0FFFFFFFu) | mark;
    Value_SetReal(&result, map->Replace(&args[1], &marked) ? 1.0 : 0.0);
}

void ds_map_delete(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_Map* map = ArgMap(args)) map->Delete(&args[1]);
}

void ds_map_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (const CDS_Map* map = ArgMap(args)) Value_SetReal(&result, map->Exists(&args[1]) ? 1.0 : 0.0);
}

void ds_map_find_value(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CDS_Map* map = ArgMap(args);
    if (const DS_MapEntry* entry = map ? map->Find(&args[1]) : nullptr) DS_SetResultUnmarked(result, &entry->value);
}

// Whether the value of the key carries the mark; undefined for an absent key.
template <uint32_t mark>
void ValueIsMarked(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CDS_Map* map = ArgMap(args);
    if (const DS_MapEntry* entry = map ? map->Find(&args[1]) : nullptr)
        Value_SetBool(&result, (entry->value.kind & mark) != 0);
}

// The key of the entry that a walk in iteration order finds; undefined when it finds none.
template <DS_MapEntry* (CDS_Map::*find)() const>
void FindEnd(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CDS_Map* map = ArgMap(args);
    if (const DS_MapEntry* entry = map ? (map->*find)() : nullptr) DS_SetResultUnmarked(result, &entry->key);
}

template <DS_MapEntry* (CDS_Map::*step)(const RValue*) const>
void FindStep(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CDS_Map* map = ArgMap(args);
    if (const DS_MapEntry* entry = map ? (map->*step)(&args[1]) : nullptr) DS_SetResultUnmarked(result, &entry->key);
}

// A third argument is read, and has no effect: the text decides its own form.
void ds_map_read(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    CDS_Map* map = ArgMap(args);
    if (!map) return;
    const char* text = Value_GetArgString(args, 1);
    if (argc == 3) Value_GetArgInt32(args, 2);
    map->ReadFromString(text);
}

template <BuiltinFunction F>
constexpr BuiltinFunction Locked = DS_Locked<F>;

constexpr BuiltinFunctionRecord kMapBuiltins[] = {
    {"ds_map_create", Locked<ds_map_create>, 0},
    {"ds_map_destroy", Locked<ds_map_destroy>, 1},
    {"ds_map_clear", Locked<DS_Clear<CDS_Map>>, 1},
    {"ds_map_copy", Locked<DS_Copy<CDS_Map>>, 2},
    {"ds_map_size", Locked<DS_Size<CDS_Map>>, 1},
    {"ds_map_empty", Locked<DS_Empty<CDS_Map>>, 1},
    {"ds_map_add", Locked<ds_map_add>, 3},
    {"ds_map_set", Locked<ds_map_set>, 3},
    {"ds_map_set_pre", Locked<ds_map_set_pre>, 3},
    {"ds_map_set_post", Locked<ds_map_set_post>, 3},
    {"ds_map_add_list", Locked<AddNested<DS_MARK_LIST>>, 3},
    {"ds_map_add_map", Locked<AddNested<DS_MARK_MAP>>, 3},
    {"ds_map_replace", Locked<ds_map_replace>, 3},
    {"ds_map_replace_list", Locked<ReplaceNested<DS_MARK_LIST>>, 3},
    {"ds_map_replace_map", Locked<ReplaceNested<DS_MARK_MAP>>, 3},
    {"ds_map_delete", Locked<ds_map_delete>, 2},
    {"ds_map_exists", Locked<ds_map_exists>, 2},
    {"ds_map_keys_to_array", Locked<MapToArray<true>>, -1},
    {"ds_map_values_to_array", Locked<MapToArray<false>>, -1},
    {"ds_map_find_value", Locked<ds_map_find_value>, 2},
    {"ds_map_is_map", Locked<ValueIsMarked<DS_MARK_MAP>>, 2},
    {"ds_map_is_list", Locked<ValueIsMarked<DS_MARK_LIST>>, 2},
    {"ds_map_find_previous", Locked<FindStep<&CDS_Map::FindPrevious>>, 2},
    {"ds_map_find_next", Locked<FindStep<&CDS_Map::FindNext>>, 2},
    {"ds_map_find_first", Locked<FindEnd<&CDS_Map::FindFirst>>, 1},
    {"ds_map_find_last", Locked<FindEnd<&CDS_Map::FindLast>>, 1},
    {"ds_map_write", Locked<DS_Write<CDS_Map>>, 1},
    {"ds_map_read", Locked<ds_map_read>, 2},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> DS_MapBuiltins{kMapBuiltins};
