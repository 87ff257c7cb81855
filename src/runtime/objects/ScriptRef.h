#pragma once

#include "runtime/code/CompiledCode.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

#include <cstdint>

class CScript;
class CScriptRef;

// The instanceof test of a method: 1 when value is an instance of what the method constructs, 0
// when not, 2 when the method has no prototype struct to test against.
using HasInstanceHook = int (*)(CScriptRef* method, const RValue* value);
// A native constructor used by new: (result, the method, self, argument count, arguments).
using ConstructHook = void (*)(RValue* result, CScriptRef* method, TVObjectBase* self, int argc, RValue* args);

// A method value: something callable (interpreted script, native function or compiled function),
// optionally bound to a self. OBJECT_FLAG_CONSTRUCTOR marks a method that new may call.
class CScriptRef : public TVObjectBase {
public:
    CScript* script = nullptr;  // interpreted code run by the call, or null
    BuiltinFunction nativeFunction = nullptr;
    ScriptFunction compiledFunction = nullptr;
    RValue companion;  // a struct carried along and handed to the interpreter's locals
    RValue boundSelf;  // an object when bound, unset when not
    // What new gives as prototype to the structs it builds with this method.
    TVObjectBase* constructionPrototype = nullptr;
    HasInstanceHook hasInstance = nullptr;
    ConstructHook construct = nullptr;

    CScriptRef(uint32_t slotCount, int32_t defaultMemberKind);

    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;
};

// The "[[Method]]" prototype that every method shares, made on the first call: no prototype of its
// own, and a "toString" that gives a method's text form.
TVObjectBase* CScriptRef_GetPrototype();

// True for a method value, and for a number naming a builtin function or an existing script.
bool Value_IsMethodOrFunction(const RValue* value);
