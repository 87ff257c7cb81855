#pragma once

#include "runtime/code/CompiledCode.h"

#include <cstdint>

class CScriptRef;
struct RValue;
struct TVObjectBase;

// The "[[Method]]" function object of script id (100000 + script index), made once and kept on the
// script record (or, without one, on the code object of that index); null below 100000 or when
// neither exists. Every compiled script asks for its own on entry.
TVObjectBase* VM_LookUpScriptFunction(int32_t id);

// The latest answers of the look-up, by the id's low bits: a script's entry finds its own with one
// compare instead of a hash probe. Zeroed, every entry answers id 0, whose answer is null.
struct ScriptFunctionCacheEntry {
    int32_t id;
    TVObjectBase* function;
};
inline constexpr uint32_t kScriptFunctionCacheSize = 256;
extern ScriptFunctionCacheEntry VM_ScriptFunctionCache[kScriptFunctionCacheSize];

inline TVObjectBase* VM_GetScriptFunction(int32_t id) {
    const ScriptFunctionCacheEntry& entry = VM_ScriptFunctionCache[uint32_t(id) % kScriptFunctionCacheSize];
    if (entry.id == id) [[likely]] return entry.function;
    return VM_LookUpScriptFunction(id);
}

// Forgets the script function objects and unbound script methods made so far, which belong to the
// game that made them; a game restart must call it along with the collector's reset.
void Method_ResetCaches();

// A new function object: an extensible struct of class "[[Method]]" over the shared method
// prototype, kept alive for the rest of the run.
TVObjectBase* Method_NewFunctionObject();

// Makes value a new method around a compiled function, bound to boundSelf (a struct or instance)
// when that is not null, and linked to its script's function object when the function is a
// script's.
void VM_MakeMethod(RValue* value, ScriptFunction function, TVObjectBase* boundSelf);

// A new method that calls and constructs what source does (same script, native and compiled
// function, class and constructor mark), bound to boundSelf instead.
CScriptRef* Method_CloneBound(const CScriptRef* source, TVObjectBase* boundSelf);

// The builtin `method` (context, function): a method value for a builtin id, a script id or an
// existing method, bound to the context, or unbound for an undefined context.
void Method_Builtin(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);

// The number of the function behind a method value: script index + 100000 for a script, the
// builtin's index for a builtin; -1 when the value is no method or its function is not found.
int32_t Method_GetIndex(const RValue* value);

// The instanceof test of methods: 1 when the method's prototype struct (slot 0) is on the prototype
// chain of value's struct, 0 when not or when value is no struct, 2 when the method has no
// prototype struct.
int Method_HasInstance(CScriptRef* method, const RValue* value);

// The arguments a method bound to an object carries before a call's own: its "[[BoundArgs]]"
// member, an array-like struct; null when it has none.
const RValue* Method_BoundArguments(const CScriptRef* method);
// The arguments a method declares by its "length" member: a call passing fewer gets undefined ones
// up to it. 0 when the member is missing or beyond what a declaration can hold.
int32_t Method_DeclaredArguments(const CScriptRef* method);

// Calls a method object: its bound struct or instance, when it has one, replaces self. Returns 0.
int Method_Call(TVObjectBase* self, TVObjectBase* other, RValue* result, CScriptRef* method, int argc,
                RValue* args);
