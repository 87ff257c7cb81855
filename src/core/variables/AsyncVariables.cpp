#include "core/variables/BuiltinGlobals.h"
#include "network/AsyncRequest.h"
#include "runtime/code/BuiltinVariables.h"

namespace {

bool GetAsyncLoad(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Async_LoadMap); }

constexpr BuiltinVariableRow kAsyncRows[] = {
    {"async_load", GetAsyncLoad, nullptr},
};

}  // namespace

void Variable_RegisterAsyncLoad() { Variable_BuiltIn_AddRows(kAsyncRows); }
