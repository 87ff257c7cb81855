#include "runtime/code/VMCall.h"

#include "debug/profiling/Profiler.h"

#include <algorithm>

#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/code/ExtensionFunctions.h"
#include "runtime/objects/Method.h"
#include "runtime/code/Script.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"

namespace {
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

// Copies of arguments that hold references, released however the call ends.
class ArgumentCopies {
public:
    ArgumentCopies(RValue* values, int count, RValue** args) : values_(values), count_(count) {
        for (int i = 0; i < count; ++i) Value_InitCopy(&values[i], args[i]);
    }
    // A copy never owns a pointer payload (the original keeps it), so only counted kinds release.
    ~ArgumentCopies() {
        for (int i = 0; i < count_; ++i) Value_Destroy(&values_[i]);
    }
    ArgumentCopies(const ArgumentCopies&) = delete;
    ArgumentCopies& operator=(const ArgumentCopies&) = delete;

private:
    RValue* values_;
    int count_;
};

inline void ReleaseToUndefined(RValue& value) {
    Value_Free(&value);
    value.flags = 0;
    value.kind = VALUE_UNDEFINED;
}

// Nearly every builtin takes at most this many arguments: those calls borrow them from a fixed
// array in the caller's frame, so the hot path sizes no stack at run time.
constexpr int kFixedArguments = 6;

// Copies the arguments as plain bytes into `borrowed`, which has room for `slots`; arguments the
// builtin declares but the call left out read as undefined, never as stack bytes.
inline void BorrowArguments(RValue* borrowed, int slots, int argc, RValue** args) {
    for (int i = 0; i < argc; ++i) borrowed[i] = *args[i];
    for (int i = argc; i < slots; ++i) {
        borrowed[i].v64 = 0;
        borrowed[i].flags = 0;
        borrowed[i].kind = VALUE_UNDEFINED;
    }
}

// Out of line, so that a game without a profile pays only the flag test for its marker.
[[gnu::noinline]] void RunProfiled(const BuiltinFunctionRecord* record, int32_t id, TVObjectBase* self,
                                   TVObjectBase* other, RValue& result, int argc, RValue* borrowed) {
    ProfilerScope profiled(PROFILER_BUILTIN, uint32_t(id));
    record->function(result, self, other, argc, borrowed);
}

inline void RunBuiltin(const BuiltinFunctionRecord* record, int32_t id, TVObjectBase* self, TVObjectBase* other,
                       RValue& result, int argc, RValue* borrowed) {
    ReleaseToUndefined(result);
    CurrentBuiltin current(record);
    if (ProfilerActive) [[unlikely]] {
        RunProfiled(record, id, self, other, result, argc, borrowed);
        return;
    }
    record->function(result, self, other, argc, borrowed);
}

// A call with more arguments than the fixed array holds: the array is sized by the call (never
// zero-length) and still lives on the stack.
[[gnu::noinline]] void RunWide(const BuiltinFunctionRecord* record, int32_t id, TVObjectBase* self,
                               TVObjectBase* other, RValue& result, int argc, int slots, RValue** args) {
    RValue borrowed[slots];
    BorrowArguments(borrowed, slots, argc, args);
    RunBuiltin(record, id, self, other, result, argc, borrowed);
}
}  // namespace

RValue& VM_CallBuiltin(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc, int32_t id, RValue** args) {
    const BuiltinFunctionRecord* record = &Builtin_Table.records[id];
    // The hottest call path allocates nothing: the arguments live in this frame.
    const int slots = std::max(argc, record->argumentCount);
    if (slots > kFixedArguments) [[unlikely]] {
        RunWide(record, id, self, other, result, argc, slots, args);
        return result;
    }
    RValue borrowed[kFixedArguments];
    BorrowArguments(borrowed, slots, argc, args);
    RunBuiltin(record, id, self, other, result, argc, borrowed);
    return result;
}

RValue& VM_CallUnresolved(RValue& result, const char* name) {
    Error_Report("attempting to call unknown builtin function %s", name ? name : "<null>");
    return result;
}

RValue& VM_CallValue(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc, const RValue& target,
                     RValue** args) {
    // A number naming a function is called through an unbound method made for it; the caller's
    // value stays a number.
    RValue callee = target;
    switch (Value_Kind(&target)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
        const int32_t n = Value_ToInt32(&target);
        if (n >= 0 && (n < Builtin_Count() || (n >= CALLABLE_SCRIPT_BASE && Script_GetByIndex(n - CALLABLE_SCRIPT_BASE)))) {
            RValue methodArgs[2];
            methodArgs[0] = Value_UndefinedConst;
            Value_InitReal(&methodArgs[1], n);
            Value_InitUnset(&callee);
            Method_Builtin(callee, self, other, 2, methodArgs);
        } else {
            Error_Report("attempting to call invalid function with script index %d", n);
        }
        break;
    }
    default:
        break;
    }

    if (Value_Kind(&callee) != VALUE_OBJECT || !callee.object || callee.object->objectKind != OBJECT_KIND_METHOD) {
        Error_Report("argument is not a method, unable to call");
        return result;
    }
    auto* method = static_cast<CScriptRef*>(callee.object);
    ReleaseToUndefined(result);
    if (method->compiledFunction) {
        const bool bound = Value_Kind(&method->boundSelf) == VALUE_OBJECT && method->boundSelf.object;
        method->compiledFunction(bound ? method->boundSelf.object : self, other, &result, argc, args);
    } else {
        RValue values[argc > 0 ? argc : 1];
        ArgumentCopies copies(values, argc, args);
        Method_Call(self, other, &result, method, argc, values);
    }
    return result;
}

RValue& VM_CallExtension(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc, int32_t id, RValue** args) {
    // The library gets copies that hold their own references, released however the call ends; an id
    // without a back-end leaves the result as it was.
    RValue values[argc > 0 ? argc : 1];
    ArgumentCopies copies(values, argc, args);
    Extension_Call(self, other, id - CALLABLE_EXTENSION_BASE, argc, values, result);
    return result;
}
