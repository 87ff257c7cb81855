/*
 * Carries game code's variable accesses and calls into the runtime. Accesses pass the id that a
 * name reference holds at that moment, so they count on the runner having set the ids at load.
 * Reads hand the runtime a fresh undefined Value to fill through raw(), then return it as the
 * caller's own. Calls turn their arguments into a pointer array, then enter a builtin by its
 * record or a function by its value.
 */
#include "common/Code.h"

#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/code/VMCall.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Array.h"

#include <vector>

namespace game {

namespace {

Value Read(TVObjectBase* object, const NameRef& variable) {
    Value value;
    Variable_GetValue(object, variable.id(), ARRAY_NO_INDEX, value.raw(), false, false);
    return value;
}

// A call's arguments as the runtime takes them, a pointer to each: on the stack for the usual
// few, so that a call from game code allocates nothing.
class ArgumentPointers {
public:
    // Stores addresses only, so the argument values must outlive this object. Sixteen arguments
    // still fit onStack_; seventeen size spilled_ first, and pointers_ then takes its buffer.
    // Because of the const_cast, a callee that writes through its args changes the caller's Value.
    explicit ArgumentPointers(std::span<const Value> args) {
        if (args.size() > kOnStack) spilled_.resize(args.size());
        pointers_ = args.size() > kOnStack ? spilled_.data() : onStack_;
        count_ = int(args.size());
        for (size_t i = 0; i < args.size(); ++i) pointers_[i] = const_cast<RValue*>(args[i].raw());
    }
    // A copied pointers_ could still point into the source object's onStack_, so copying is ruled
    // out.
    ArgumentPointers(const ArgumentPointers&) = delete;
    ArgumentPointers& operator=(const ArgumentPointers&) = delete;
    int size() const { return count_; }
    RValue** data() const { return pointers_; }

private:
    static constexpr size_t kOnStack = 16;
    RValue* onStack_[kOnStack];
    std::vector<RValue*> spilled_;
    RValue** pointers_;
    int count_;
};

}  // namespace

Value Code::Get(const VariableName& variable) const { return Read(self, variable); }

void Code::Set(const VariableName& variable, const Value& value) const {
    Variable_SetValue(self, variable.id(), ARRAY_NO_INDEX, value.raw());
}

void Code::SetAt(const VariableName& variable, int index, const Value& value) const {
    Variable_SetValue(self, variable.id(), index, value.raw());
}

// The IsInstance test has to come before the downcast; a null or struct self yields null, which
// the builtin accessors then receive.
CInstance* Code::SelfInstance() const {
    return self && TVObjectBase::IsInstance(self) ? static_cast<CInstance*>(self) : nullptr;
}

Value Code::Get(const BuiltinVariableName& variable) const {
    Value value;
    Variable_BuiltIn_Get(SelfInstance(), variable.id(), ARRAY_NO_INDEX, value.raw());
    return value;
}

void Code::Set(const BuiltinVariableName& variable, const Value& value) const {
    Variable_BuiltIn_Set(SelfInstance(), variable.id(), ARRAY_NO_INDEX, value.raw());
}

Value Code::Get(const GlobalName& variable) const { return Read(g_GlobalObject, variable); }

void Code::Set(const GlobalName& variable, const Value& value) const {
    Variable_SetValue(g_GlobalObject, variable.id(), ARRAY_NO_INDEX, value.raw());
}

void Code::SetAt(const GlobalName& variable, int index, const Value& value) const {
    Variable_SetValue(g_GlobalObject, variable.id(), index, value.raw());
}

Value Code::GetOn(const Value& target, const VariableName& variable) const {
    Value value;
    Variable_GetOnValueSelfOther(target.raw(), variable.id(), ARRAY_NO_INDEX, value.raw(), self, other);
    return value;
}

Value Code::GetOn(const Value& target, const BuiltinVariableName& variable) const {
    Value value;
    Variable_GetOnValueSelfOther(target.raw(), variable.id(), ARRAY_NO_INDEX, value.raw(), self, other);
    return value;
}

void Code::SetOn(const Value& target, const VariableName& variable, const Value& value) const {
    Variable_SetOnValue(target.raw(), variable.id(), ARRAY_NO_INDEX, value.raw());
}

Value Code::CallBuiltin(const FunctionName& function, std::span<const Value> args) const {
    const ArgumentPointers pointers(args);
    Value result;
    VM_CallBuiltinRef(self, other, *result.raw(), pointers.size(), function.record(), pointers.data());
    return result;
}

Value Code::CallScriptValue(const Value& function, std::span<const Value> args) const {
    const ArgumentPointers pointers(args);
    Value result;
    const RValue* raw = function.raw();
    // A method with compiled code that is unbound, or bound to the global object as BindFunctions
    // asks for a script asset's functions, is entered directly, so it runs with this code's self
    // and other. With boundSelf equal to g_GlobalObject, for example, boundElsewhere is false and
    // compiledFunction is called.
    if (Value_Kind(raw) == VALUE_OBJECT && raw->object && TVObjectBase::IsMethod(raw->object)) {
        const CScriptRef* method = static_cast<const CScriptRef*>(raw->object);
        const bool boundElsewhere = Value_Kind(&method->boundSelf) == VALUE_OBJECT && method->boundSelf.object &&
                                    method->boundSelf.object != g_GlobalObject;
        if (method->compiledFunction && !boundElsewhere) {
            method->compiledFunction(self, other, result.raw(), pointers.size(), pointers.data());
            return result;
        }
    }
    // Reached by non-objects, null objects, objects that are not methods, methods without
    // compiledFunction, and methods bound elsewhere.
    VM_CallValue(self, other, *result.raw(), pointers.size(), *raw, pointers.data());
    return result;
}

void Code::EventInherited() const { Call<"event_inherited">(); }

// The pointer constructor makes a counted copy, so destroying the returned Value does not release
// the caller's argument.
Value Script::Arg(int i) const { return Value(Code_GetArgument(i, argc, args)); }

double Script::Real(int i) const { return Arg(i).Real(); }

}  // namespace game
