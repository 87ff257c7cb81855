// Lists by handle, with the marks that nest maps and lists in them. Only create and clear take
// DsMutex themselves; every list clear (so also destroy and read) takes it inside.

#include "data/structures/CDSList.h"
#include "data/structures/DSDirectEntries.h"
#include "functions/DSBuiltinShapes.h"
#include "functions/DSBuiltins.h"
#include "functions/Random.h"
#include "runtime/diagnostics/Console.h"

namespace {

CDS_List* ArgList(const RValue* args) { return DS_ArgStructure<CDS_List>(args); }

void ds_list_create(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, DS_ListCreate());
}

// A handle outside the table is reported; an empty slot is passed over silently.
void ds_list_destroy(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t handle = Value_GetArgInt32(args, 0);
    if (!DS_ListTable.InRange(handle)) {
        Error_ReportText(DS_NO_STRUCTURE);
        return;
    }
    DS_ListTable.Destroy(handle);
}

// Appends the arguments after the handle in order. Without any, or with a bad handle, the handle
// is reported.
void ds_list_add(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    CDS_List* list = DS_ListTable.Get(Value_GetArgInt32(args, 0));
    if (argc < 2 || !list) {
        Error_ReportText(DS_NO_STRUCTURE);
        return;
    }
    for (int i = 1; i < argc; ++i) list->Add(&args[i]);
}

void ds_list_insert(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_List* list = ArgList(args)) list->Insert(Value_GetArgInt32(args, 1), &args[2]);
}

void ds_list_replace(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_List* list = ArgList(args)) list->Replace(Value_GetArgInt32(args, 1), &args[2]);
}

void ds_list_delete(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_List* list = ArgList(args)) list->Delete(Value_GetArgInt32(args, 1));
}

void ds_list_find_index(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (const CDS_List* list = ArgList(args)) Value_SetReal(&result, list->FindIndex(&args[1]));
}

void ds_list_find_value(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CDS_List* list = ArgList(args);
    if (const RValue* item = list ? list->GetItem(Value_GetArgInt32(args, 1)) : nullptr)
        DS_SetResultUnmarked(result, item);
}

// Whether the item carries the mark; undefined for a position outside the list.
template <uint32_t mark>
void ItemIsMarked(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CDS_List* list = ArgList(args);
    if (const RValue* item = list ? list->GetItem(Value_GetArgInt32(args, 1)) : nullptr)
        Value_SetBool(&result, (item->kind & mark) != 0);
}

// Sets the mark on the item whatever it holds; the result is the item without marks, or -1.
template <uint32_t mark>
void MarkItem(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1.0);
    CDS_List* list = ArgList(args);
    RValue* item = list ? list->GetItem(Value_GetArgInt32(args, 1)) : nullptr;
    if (!item) return;
    item->kind |= mark;
    DS_SetResultUnmarked(result, item);
}

void ds_list_sort(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_List* list = ArgList(args)) list->Sort(Value_GetArgBool(args, 1));
}

void ds_list_shuffle(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_List* list = ArgList(args)) list->Shuffle(Random_IntBelow);
}

// A negative position is a console line here, not a report.
void ds_list_set(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CDS_List* list = ArgList(args);
    if (!list) return;
    const int32_t position = Value_GetArgInt32(args, 1);
    if (position < 0) {
        g_DebugConsole->Output("LIST %d index is negative (%d)\n", Value_GetArgInt32(args, 0), position);
        return;
    }
    list->Set(position, &args[2]);
}

// The result is the item that was at the position.
void ds_list_set_post(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (CDS_List* list = ArgList(args)) list->Set(Value_GetArgInt32(args, 1), &args[2], &result);
}

// The result is the value, also after a negative position was reported.
void ds_list_set_pre(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CDS_List* list = ArgList(args);
    if (!list) return;
    list->Set(Value_GetArgInt32(args, 1), &args[2]);
    Value_Assign(&result, &args[2]);
}

constexpr BuiltinFunctionRecord kListBuiltins[] = {
    {"ds_list_create", ds_list_create, 0},
    {"ds_list_destroy", ds_list_destroy, 1},
    {"ds_list_clear", DS_Locked<DS_Clear<CDS_List>>, 1},
    {"ds_list_copy", DS_Copy<CDS_List>, 2},
    {"ds_list_size", DS_Size<CDS_List, true>, 1},
    {"ds_list_empty", DS_Empty<CDS_List>, 1},
    {"ds_list_add", ds_list_add, -1},
    {"ds_list_insert", ds_list_insert, 3},
    {"ds_list_replace", ds_list_replace, 3},
    {"ds_list_delete", ds_list_delete, 2},
    {"ds_list_find_index", ds_list_find_index, 2},
    {"ds_list_find_value", ds_list_find_value, 2},
    {"ds_list_is_map", ItemIsMarked<DS_MARK_MAP>, 2},
    {"ds_list_is_list", ItemIsMarked<DS_MARK_LIST>, 2},
    {"ds_list_mark_as_list", MarkItem<DS_MARK_LIST>, 2},
    {"ds_list_mark_as_map", MarkItem<DS_MARK_MAP>, 2},
    {"ds_list_sort", ds_list_sort, 2},
    {"ds_list_shuffle", ds_list_shuffle, 1},
    {"ds_list_write", DS_Write<CDS_List>, 1},
    {"ds_list_read", DS_Read<CDS_List, DS_LegacyInt>, 2},
    {"ds_list_set", ds_list_set, 3},
    {"ds_list_set_post", ds_list_set_post, 3},
    {"ds_list_set_pre", ds_list_set_pre, 3},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> DS_ListBuiltins{kListBuiltins};
