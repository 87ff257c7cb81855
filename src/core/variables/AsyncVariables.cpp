/*
 * Exposes Async_LoadMap and Event_DataMap to scripts as numbers; each read takes the global's
 * current value, and the rows carry no setter.
 */
#include "core/objects/EventData.h"
#include "core/variables/BuiltinGlobals.h"
#include "network/AsyncRequest.h"
#include "runtime/code/BuiltinVariables.h"

namespace {

bool GetAsyncLoad(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Async_LoadMap); }
bool GetEventData(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Event_DataMap); }

constexpr BuiltinVariableRow kAsyncRows[] = {
    {"async_load", GetAsyncLoad, nullptr},
    {"event_data", GetEventData, nullptr},
};

}  // namespace

void Variable_RegisterAsyncLoad() { Variable_BuiltIn_AddRows(kAsyncRows); }
