#include "runtime/VMCall.h"

#include "runtime/ErrorReport.h"
#include "runtime/Value.h"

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
}  // namespace

RValue& VM_CallBuiltin(TVObjectBase* self, TVObjectBase* other, RValue& result, int argc, int32_t id, RValue** args) {
    // Sized by the call; a zero-length array is not allowed.
    RValue borrowed[argc > 0 ? argc : 1];
    for (int i = 0; i < argc; ++i) borrowed[i] = *args[i];
    ReleaseToUndefined(result);
    const BuiltinFunctionRecord* record = &Builtin_Table.records[id];
    CurrentBuiltin current(record);
    record->function(result, self, other, argc, borrowed);
    return result;
}

RValue& VM_CallUnresolved(RValue& result, const char* name) {
    Error_Report("attempting to call unknown builtin function %s", name ? name : "<null>");
    return result;
}

RValue& VM_CallExtension(TVObjectBase* /*self*/, TVObjectBase* /*other*/, RValue& result, int argc, int32_t id,
                         RValue** args) {
    RValue values[argc > 0 ? argc : 1];
    ArgumentCopies copies(values, argc, args);
    Error_Report("attempting to call extension function %d, but no extension is loaded", id - CALLABLE_EXTENSION_BASE);
    return result;
}
