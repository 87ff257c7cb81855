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

std::vector<RValue*> Pointers(std::span<const Value> args) {
    std::vector<RValue*> pointers;
    pointers.reserve(args.size());
    for (const Value& arg : args) pointers.push_back(const_cast<RValue*>(arg.raw()));
    return pointers;
}

}  // namespace

Value Code::Get(const VariableName& variable) const { return Read(self, variable); }

void Code::Set(const VariableName& variable, const Value& value) const {
    Variable_SetValue(self, variable.id(), ARRAY_NO_INDEX, value.raw());
}

void Code::SetAt(const VariableName& variable, int index, const Value& value) const {
    Variable_SetValue(self, variable.id(), index, value.raw());
}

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
    std::vector<RValue*> pointers = Pointers(args);
    Value result;
    // An extension's functions answer to names as builtins do, from a range of ids of their own.
    if (function.id() >= CALLABLE_EXTENSION_BASE) {
        VM_CallExtension(self, other, *result.raw(), int(pointers.size()), function.id(), pointers.data());
    } else {
        VM_CallBuiltinRef(self, other, *result.raw(), int(pointers.size()), function.record(), pointers.data());
    }
    return result;
}

Value Code::CallScriptValue(const Value& function, std::span<const Value> args) const {
    std::vector<RValue*> pointers = Pointers(args);
    Value result;
    const RValue* raw = function.raw();
    if (Value_Kind(raw) == VALUE_OBJECT && raw->object && TVObjectBase::IsMethod(raw->object)) {
        const CScriptRef* method = static_cast<const CScriptRef*>(raw->object);
        const bool boundElsewhere = Value_Kind(&method->boundSelf) == VALUE_OBJECT && method->boundSelf.object &&
                                    method->boundSelf.object != g_GlobalObject;
        if (method->compiledFunction && !boundElsewhere) {
            method->compiledFunction(self, other, result.raw(), int(pointers.size()), pointers.data());
            return result;
        }
    }
    VM_CallValue(self, other, *result.raw(), int(pointers.size()), *raw, pointers.data());
    return result;
}

void Code::EventInherited() const { Call<"event_inherited">(); }

Value Script::Arg(int i) const { return Value(Code_GetArgument(i, argc, args)); }

double Script::Real(int i) const { return Arg(i).Real(); }

}  // namespace game
