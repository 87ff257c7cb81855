#pragma once

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/code/CompiledCodeLinkTable.h"

#include <cstdint>

struct RValue;
struct TVObjectBase;

// Calls builtin [id] from compiled code: the arguments (pointers) are copied as plain bytes into a
// contiguous array on the stack for the builtin to borrow, the result is released and made
// undefined, and Builtin_Current names the builtin for the length of the call. Neither the id nor
// the count is checked: compiled code only passes ids that resolved at load.
RValue& VM_CallBuiltin(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc, int32_t id, RValue** args);

// Reports that compiled code called a function whose name did not resolve to a builtin.
RValue& VM_CallUnresolved(RValue& result, const char* name);

// Calls extension function id - 500000 with copies of the arguments.
RValue& VM_CallExtension(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc, int32_t id,
                         RValue** args);

// Calls the builtin that a function reference of compiled code names; a name that an extension
// package provides resolved to the extensions' range of ids and is called there. A name that
// resolved to nothing (its id stayed -1) is refused with a report naming it, never read as a record.
inline RValue& VM_CallBuiltinRef(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc,
                                 const NameIdRecord& function, RValue** args) {
    if (static_cast<uint32_t>(function.id) >= static_cast<uint32_t>(Builtin_Table.count)) [[unlikely]] {
        if (function.id >= CALLABLE_EXTENSION_BASE)
            return VM_CallExtension(self, other, result, argc, function.id, args);
        return VM_CallUnresolved(result, function.name);
    }
    return VM_CallBuiltin(self, other, result, argc, function.id, args);
}

// Calls a value as a function: a method, or a number naming a builtin or a script. Anything else is
// reported and leaves the result as it was.
RValue& VM_CallValue(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc, const RValue& target,
                     RValue** args);

