#pragma once

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/values/Value.h"
#include "debug/profiling/Profiler.h"

#include <cstdint>

struct TVObjectBase;

// Nearly every builtin takes at most this many arguments: those calls borrow them from a fixed
// array in the caller's frame, so the hot path sizes no stack at run time.
inline constexpr int kBuiltinFixedArguments = 6;

// Keeps Builtin_Current right when a builtin raises a script exception as well as on return.
class CurrentBuiltin {
public:
    explicit CurrentBuiltin(const BuiltinFunctionRecord* record) : saved_(Builtin_Current) { Builtin_Current = record; }
    ~CurrentBuiltin() { Builtin_Current = saved_; }
    CurrentBuiltin(const CurrentBuiltin&) = delete;
    CurrentBuiltin& operator=(const CurrentBuiltin&) = delete;

private:
    const BuiltinFunctionRecord* saved_;
};

// Copies the arguments as plain bytes into `borrowed`, which has room for `slots` (at least argc);
// the slots past argc read as undefined, never as stack bytes.
inline void VM_BorrowArguments(RValue* borrowed, int slots, int argc, RValue** args) {
    for (int i = 0; i < argc; ++i) borrowed[i] = *args[i];
    for (int i = argc; i < slots; ++i) borrowed[i] = Value_UndefinedConst;
}

// Releases a call's result and makes it undefined with no payload and no flags.
inline void VM_ReleaseToUndefined(RValue& result) {
    Value_Free(&result);
    result = Value_UndefinedConst;
}

// The rarer builtin calls, out of line: more arguments than the fixed array holds (the array is
// then sized by the call), or a profile being taken (the call opens its marker).
RValue& VM_CallBuiltinOutOfLine(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc, int32_t id,
                                RValue** args);

// Calls builtin [id] from compiled code: the arguments (pointers) are copied as plain bytes into a
// contiguous array on the stack for the builtin to borrow (arguments the builtin declares but the
// call left out read as undefined), the result is released and made undefined, and
// Builtin_Current names the builtin for the length of the call. Neither the id nor the count is
// checked: compiled code only passes ids that resolved at load. Inline, so that the common call
// costs the caller one indirect call and no frame of its own.
inline RValue& VM_CallBuiltin(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc, int32_t id,
                              RValue** args) {
    const BuiltinFunctionRecord* record = &Builtin_Table.records[id];
    const int slots = argc > record->argumentCount ? argc : record->argumentCount;
    if (slots > kBuiltinFixedArguments || ProfilerActive) [[unlikely]]
        return VM_CallBuiltinOutOfLine(self, other, result, argc, id, args);
    RValue borrowed[kBuiltinFixedArguments];
    VM_BorrowArguments(borrowed, slots, argc, args);
    VM_ReleaseToUndefined(result);
    CurrentBuiltin current(record);
    record->function(result, self, other, argc, borrowed);
    return result;
}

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

