/*
 * Lets runner code build, fill and destroy maps by handle without going through the script
 * builtins. The two typed adders wrap their value and share TryAdd, which finds the map and makes
 * the key. Creation and destruction work on DS_MapTable under DsMutex, while DS_MapAddNested takes
 * no lock itself.
 */
#include "data/structures/DSMapServices.h"

#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "runtime/values/Double.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cstdarg>

namespace {

bool TryAdd(int32_t handle, const char* key, const RValue* value) {
    if (!key) return false;
    CDS_Map* map = DS_GetMap(handle);
    if (!map) return false;
    RValue keyValue;
    keyValue.flags = 0;
    Value_InitString(&keyValue, key);
    map->Add(&keyValue, value);
    Value_Free(&keyValue);
    return true;
}

}  // namespace

int32_t DS_CreateMapFromPairs(int32_t count, ...) {
    auto* map = new CDS_Map();
    va_list args;
    va_start(args, count);
    for (int32_t i = 0; i < count; ++i) {
        // Three separate reads fix the order of each triple; the number must be passed as a
        // double, so 1.0 and not 1.
        const char* key = va_arg(args, const char*);
        const double number = va_arg(args, double);
        const char* valueText = va_arg(args, const char*);
        map->AddKeyValue(key, number, valueText);
    }
    va_end(args);
    DsMutexLock lock;
    return DS_MapTable.Add(map);
}

bool DS_MapTryAddReal(int32_t handle, const char* key, double number) {
    RValue value;
    Value_InitReal(&value, number);
    return TryAdd(handle, key, &value);
}

bool DS_MapTryAddBool(int32_t handle, const char* key, bool flag) {
    RValue value;
    Value_InitBool(&value, flag);
    return TryAdd(handle, key, &value);
}

// The lock spans the delete as well, because destroying nested structures expects DsMutex to be
// held.
void DS_DestroyMapByIndex(int32_t handle) {
    DsMutexLock lock;
    if (!DS_MapTable.InRange(handle)) {
        Error_ReportText(DS_NO_STRUCTURE);
        return;
    }
    DS_MapTable.Destroy(handle);
}

bool DS_MapAddNested(CDS_Map* map, const RValue* key, const RValue* nested, uint32_t mark) {
    const bool isMap = mark == DS_MARK_MAP;
    // Only a plain real names a structure here: no other kind, no mark already on it.
    const bool live = nested->kind == VALUE_REAL &&
                      (isMap ? DS_MapTable.Get(Double_TruncToInt32(nested->real)) != nullptr
                             : DS_ListTable.Get(Double_TruncToInt32(nested->real)) != nullptr);
    if (!live) {
        Error_ReportText(isMap ? "Invalid map index for value" : "Invalid list index for value");
        return false;
    }
    // The mark goes on a copy, leaving the caller's value a plain real; once stored, it makes the
    // map the owner of the nested structure.
    RValue marked = *nested;
    marked.kind |= mark;
    return map->Add(key, &marked);
}
