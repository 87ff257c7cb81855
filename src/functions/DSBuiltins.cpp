/*
 * Gathers the tables of all `ds_*` families into the builtin table and switches the two grid
 * accessors between their checking and non-checking forms. The switch goes by name, so a record's
 * name ties its two forms together.
 */
#include "functions/DSBuiltins.h"
#include "functions/SecureMapBuiltins.h"

#include "data/structures/DSHandleTables.h"
#include "data/structures/DSValue.h"
#include "runtime/code/ArgumentReaders.h"

#include <algorithm>
#include <string_view>

namespace {

void ds_set_precision(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    DS_SetPrecision(Value_GetArgReal(args, 0));
}

// Any handle or type that names no live structure answers 0, without a report.
void ds_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, DS_Exists(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1)) ? 1.0 : 0.0);
}

constexpr BuiltinFunctionRecord kGeneralBuiltins[] = {
    {"ds_set_precision", ds_set_precision, 1},
    {"ds_exists", ds_exists, 2},
};

// Families in registration order.
const std::span<const BuiltinFunctionRecord>* const kFamilies[] = {
    &DS_GeneralBuiltins, &DS_StackBuiltins, &DS_QueueBuiltins, &DS_ListBuiltins,
    &DS_MapBuiltins,     &SecureMap_Builtins,  &DS_PriorityBuiltins, &DS_GridBuiltins,
};

// The checking form of a grid accessor, as registered.
BuiltinFunction CheckedGridAccessor(const char* name) {
    // The checking forms have internal linkage in the grid source, so they are found through their
    // table. Names are compared as text, not as pointers.
    const auto record = std::find_if(DS_GridBuiltins.begin(), DS_GridBuiltins.end(),
                                     [name](const BuiltinFunctionRecord& r) { return std::string_view(r.name) == name; });
    return record->function;
}

}  // namespace

const std::span<const BuiltinFunctionRecord> DS_GeneralBuiltins{kGeneralBuiltins};

void DS_RegisterFunctions() {
    // The spans are read through pointers at call time, so the order in which the source files'
    // globals are initialised does not matter.
    for (const std::span<const BuiltinFunctionRecord>* family : kFamilies) Code_Function_AddAll(*family);
}

void DS_SetGridAccessChecks(bool checksOn) {
    for (const BuiltinFunctionRecord* unchecked : {&DS_GridGetUnchecked, &DS_GridSetUnchecked}) {
        Code_Function_Replace(unchecked->name, checksOn ? CheckedGridAccessor(unchecked->name) : unchecked->function);
    }
}
