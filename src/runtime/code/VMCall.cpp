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

}  // namespace

RValue& VM_CallBuiltinOutOfLine(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc, int32_t id,
                                RValue** args) {
    const BuiltinFunctionRecord* record = &Builtin_Table.records[id];
    // Still on the stack, sized by the call (never zero-length): the call allocates nothing.
    const int slots = std::max({argc, record->argumentCount, 1});
    RValue borrowed[slots];
    VM_BorrowArguments(borrowed, slots, argc, args);
    VM_ReleaseToUndefined(result);
    CurrentBuiltin current(record);
    ProfilerScope profiled(PROFILER_BUILTIN, uint32_t(id));
    record->function(result, self, other, argc, borrowed);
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
    VM_ReleaseToUndefined(result);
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
