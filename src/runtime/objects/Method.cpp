#include "runtime/objects/Method.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/containers/HashMap.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VMBuffer.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/code/Script.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {
using ObjectsById = HashMap<int, TVObjectBase*>;

// Function objects by script id; the answer for a script without one (null) is kept as well.
ObjectsById* s_scriptFunctions = nullptr;
// Unbound methods made by `method` from a script number, so that the same number gives the same
// method every time.
ObjectsById* s_unboundMethods = nullptr;
// The variable ids of "length" and "[[BoundArgs]]", looked up once per game: each game numbers its
// names anew.
int32_t s_lengthId = -1;
int32_t s_boundArgumentsId = -1;

ObjectsById& MapOf(ObjectsById*& map) {
    if (!map) map = new ObjectsById(8);
    return *map;
}

// A declared argument count is a 13-bit field.
constexpr int32_t kMaxDeclaredArguments = 0x1fff;

// Contexts of `method` with a meaning of their own, beside the instance keywords.
constexpr int32_t kContextGlobal = -5;
constexpr int32_t kContextUnbound = -16;
// A function number with this bit set names no function.
constexpr int32_t kNoFunctionBit = 1 << 24;

// The script's function object, made when it has none; a function object that a method makes
// carries the script's name as its class.
TVObjectBase* ScriptFunctionObject(CScript* script, bool named) {
    if (!script->functionObject) {
        script->functionObject = Method_NewFunctionObject();
        if (named) script->functionObject->className = script->name;
    }
    return script->functionObject;
}

CScriptRef* NewMethod(TVObjectBase* boundSelf) {
    auto* method = new CScriptRef(0, VALUE_UNSET);
    method->className = "method";
    if (boundSelf) {
        Value_InitObject(&method->boundSelf, boundSelf);
        GC_WriteBarrier(method, boundSelf);
    }
    return method;
}

// Links a method to its script: the script's function object is what new gives to the structs it
// builds, and the script's constructor mark carries over.
void LinkScript(CScriptRef* method, CScript* script) {
    method->constructionPrototype = ScriptFunctionObject(script, true);
    GC_WriteBarrier(method, method->constructionPrototype);
    if (script->codeIndex & int32_t(0x80000000)) method->flags |= OBJECT_FLAG_CONSTRUCTOR;
}

CScriptRef* NewScriptMethod(CScript* script, TVObjectBase* boundSelf) {
    CScriptRef* method = NewMethod(boundSelf);
    LinkScript(method, script);
    if (script->code) {
        method->script = script;
    } else if (script->compiledEntry) {
        method->compiledFunction = reinterpret_cast<ScriptFunction>(script->compiledEntry->function);
    }
    return method;
}

CScriptRef* NewBuiltinMethod(const BuiltinFunctionRecord& builtin, TVObjectBase* boundSelf) {
    CScriptRef* method = NewMethod(boundSelf);
    method->className = "Function";
    Object_SetStandardHooks(method);
    method->nativeFunction = builtin.function;
    method->AddInt("length", builtin.argumentCount, 0);
    return method;
}

// Code flags: the code keeps its locals object after the call (closures read it later).
constexpr uint32_t kCodeKeepsLocals = 2;

// A method whose script is bytecode: the interpreter runs it in a locals object of its own, whose
// outer scope is the struct the method carries; arguments the method declares beyond those given
// read undefined.
void CallInterpreted(TVObjectBase* self, TVObjectBase* other, RValue* result, CScriptRef* method, int argc,
                     RValue* args) {
    CCode* code = method->script->code;
    TVObjectBase* locals = VM_NewLocals(Variable_MaxLocalCount());
    if (Value_Kind(&method->companion) == VALUE_OBJECT) locals->poolPrevious = method->companion.object;
    const int32_t declared = Method_DeclaredArguments(method);
    // The run moves the arguments back when it ends; the given ones go back to the caller, whose
    // references they are, and the padding is released.
    struct Cleanup {
        TVObjectBase* locals;
        bool freeLocals;
        RValue* given;
        int givenCount;
        std::vector<RValue> padded;
        ~Cleanup() {
            for (size_t i = 0; i < padded.size(); ++i) {
                if (int(i) < givenCount)
                    given[i] = padded[i];
                else
                    Value_Free(&padded[i]);
            }
            if (freeLocals) VM_FreeLocals(locals);
        }
    } cleanup{locals, !(code->codeFlags & kCodeKeepsLocals), args, argc, {}};
    if (declared > argc) {
        RValue undefined;
        undefined.v64 = 0;
        undefined.flags = 0;
        undefined.kind = VALUE_UNDEFINED;
        cleanup.padded.assign(size_t(declared), undefined);
        for (int i = 0; i < argc; ++i) cleanup.padded[size_t(i)] = args[i];
        args = cleanup.padded.data();
        argc = declared;
    }
    VM_Execute(code, self, other, result, locals, argc, args);
}

// The object that a numeric context names, as the instance keywords, object indices and ids read;
// null when it names none.
TVObjectBase* FindContext(int32_t n, TVObjectBase* self, TVObjectBase* other) {
    return n == kContextGlobal ? g_GlobalObject : Instance_FindFirstOfObject(self, other, n);
}
}  // namespace

void Method_ResetCaches() {
    delete s_scriptFunctions;
    s_scriptFunctions = nullptr;
    std::fill(std::begin(VM_ScriptFunctionCache), std::end(VM_ScriptFunctionCache), ScriptFunctionCacheEntry{});
    delete s_unboundMethods;
    s_unboundMethods = nullptr;
    s_lengthId = -1;
    s_boundArgumentsId = -1;
}

TVObjectBase* Method_NewFunctionObject() {
    TVObjectBase* object = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    object->flags |= OBJECT_FLAG_EXTENSIBLE;
    object->prototype = CScriptRef_GetPrototype();
    GC_WriteBarrier(object, object->prototype);
    object->className = "[[Method]]";
    object->getOwnProperty = g_ObjectServices.getOwnProperty;
    GC_AddToGlobalContainer(object);
    return object;
}

ScriptFunctionCacheEntry VM_ScriptFunctionCache[kScriptFunctionCacheSize];

TVObjectBase* VM_LookUpScriptFunction(int32_t id) {
    if (id < CALLABLE_SCRIPT_BASE) return nullptr;
    ObjectsById& known = MapOf(s_scriptFunctions);
    ScriptFunctionCacheEntry& cached = VM_ScriptFunctionCache[uint32_t(id) % kScriptFunctionCacheSize];
    if (const auto* found = known.Find(id)) {
        cached = {id, found->value};
        return found->value;
    }

    const int32_t index = id - CALLABLE_SCRIPT_BASE;
    TVObjectBase* function = nullptr;
    if (CScript* script = Script_GetByIndex(index)) {
        function = ScriptFunctionObject(script, false);
    } else {
        for (CCode* code = Code_List.head; code; code = code->next) {
            if (code->index == index) {
                function = code->GetFunctionObject();
                break;
            }
        }
    }
    known.Insert(id, function);
    cached = {id, function};
    return function;
}

void VM_MakeMethod(RValue* value, ScriptFunction function, TVObjectBase* boundSelf) {
    CScriptRef* method = NewMethod(boundSelf);
    method->compiledFunction = function;
    if (CScript* script = Script_FindByFunction(function)) LinkScript(method, script);
    Value_InitObject(value, method);
}

CScriptRef* Method_CloneBound(const CScriptRef* source, TVObjectBase* boundSelf) {
    CScriptRef* method = NewMethod(boundSelf);
    method->script = source->script;
    method->nativeFunction = source->nativeFunction;
    method->compiledFunction = source->compiledFunction;
    method->className = source->className;
    // The collector's own bits stay the new object's.
    constexpr uint32_t kCopied = OBJECT_FLAG_EXTENSIBLE | OBJECT_FLAG_CONSTRUCTOR;
    method->flags = (method->flags & ~kCopied) | (source->flags & kCopied);
    method->constructionPrototype = source->constructionPrototype;
    if (method->constructionPrototype) GC_WriteBarrier(method, method->constructionPrototype);
    method->hasInstance = source->hasInstance;
    method->construct = source->construct;
    method->getOwnProperty = source->getOwnProperty;
    method->deleteProperty = source->deleteProperty;
    method->defineOwnProperty = source->defineOwnProperty;
    // A builtin's method carries its argument count.
    const int32_t length = Variable_Find("length");
    if (const RValue* value = length >= 0 ? source->FindMember(length) : nullptr) method->AddValue("length", value, 0);
    return method;
}

void Method_Builtin(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    // Both arguments are read; a call that passes fewer has nothing to bind.
    if (argc < 2) return;

    TVObjectBase* context = nullptr;
    switch (Value_Kind(&args[0])) {
    case VALUE_UNDEFINED:
        break;
    case VALUE_OBJECT:
        context = args[0].object;
        break;
    default: {
        const int32_t n = Value_ToInt32(&args[0]);
        context = FindContext(n, self, other);
        if (!context && n != kContextUnbound) {
            Error_Report("Unable to find instance for id %d", n);
            return;
        }
    }
    }

    const RValue& function = args[1];
    if (Value_Kind(&function) == VALUE_OBJECT) {
        if (!function.object || function.object->objectKind != OBJECT_KIND_METHOD) return;
        auto* given = static_cast<CScriptRef*>(function.object);
        CScript* script = given->script;
        if (!script && given->compiledFunction) script = Script_FindByFunction(given->compiledFunction);
        if (script) {
            Value_InitObject(&result, NewScriptMethod(script, context));
        } else {
            Value_InitCopy(&result, &function);
        }
        return;
    }

    switch (Value_Kind(&function)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        break;
    default:
        return;
    }
    const int32_t n = Value_ToInt32(&function);
    if (!context) {
        if (const auto* cached = MapOf(s_unboundMethods).Find(n)) {
            Value_InitObject(&result, cached->value);
            return;
        }
    }
    if (n == -1) return;
    if (const int32_t builtin = n & (kNoFunctionBit - 1); builtin < Builtin_Count()) {
        Value_InitObject(&result, NewBuiltinMethod(Builtin_Table.records[builtin], context));
        return;
    }
    if (n & kNoFunctionBit) return;
    CScript* script = n >= CALLABLE_SCRIPT_BASE ? Script_GetByIndex(n - CALLABLE_SCRIPT_BASE) : nullptr;
    if (!script) {
        Value_InitObject(&result, nullptr);
        return;
    }
    CScriptRef* method = NewScriptMethod(script, context);
    if (!context) {
        MapOf(s_unboundMethods).Insert(n, method);
        GC_AddToGlobalContainer(method);
    }
    Value_InitObject(&result, method);
}

const RValue* Method_BoundArguments(const CScriptRef* method) {
    if (Value_Kind(&method->boundSelf) != VALUE_OBJECT || !method->boundSelf.object || !method->members) return nullptr;
    if (s_boundArgumentsId < 0) s_boundArgumentsId = Variable_Find("[[BoundArgs]]");
    const RValue* bound = s_boundArgumentsId >= 0 ? method->FindMember(s_boundArgumentsId) : nullptr;
    return bound && Value_Kind(bound) == VALUE_OBJECT && bound->object ? bound : nullptr;
}

int32_t Method_DeclaredArguments(const CScriptRef* method) {
    if (s_lengthId < 0) s_lengthId = Variable_Find("length");
    const RValue* length = s_lengthId >= 0 ? method->FindMember(s_lengthId) : nullptr;
    const int32_t declared = length ? Value_ToInt32(length) : 0;
    return declared <= kMaxDeclaredArguments ? declared : 0;
}

int32_t Method_GetIndex(const RValue* value) {
    if (Value_Kind(value) != VALUE_OBJECT || !value->object || value->object->objectKind != OBJECT_KIND_METHOD)
        return -1;
    const auto* method = static_cast<const CScriptRef*>(value->object);
    // Scripts are searched from the last one down, as are builtins, so that a later record that
    // shares a function wins.
    if (method->script || method->compiledFunction) {
        for (int32_t i = Script_Main_number - 1; i >= 0; --i) {
            const CScript* script = Script_Main_items[i];
            if (!script) continue;
            const bool matches = script->code ? script == method->script
                                              : script->compiledEntry && reinterpret_cast<ScriptFunction>(
                                                                             script->compiledEntry->function) ==
                                                                             method->compiledFunction;
            if (matches) return i + CALLABLE_SCRIPT_BASE;
        }
        return -1;
    }
    for (int32_t i = Builtin_Count() - 1; i >= 0; --i) {
        if (Builtin_Table.records[i].function == method->nativeFunction) return i;
    }
    return -1;
}

int Method_HasInstance(CScriptRef* method, const RValue* value) {
    if (Value_Kind(value) != VALUE_OBJECT || !value->object) return 0;
    const RValue* prototype = method->slots && method->slotCount > 0 ? &method->slots[0] : nullptr;
    if (!prototype || Value_Kind(prototype) != VALUE_OBJECT || !prototype->object) return 2;
    for (const TVObjectBase* link = value->object->prototype; link; link = link->prototype) {
        if (link == prototype->object) return 1;
    }
    return 0;
}

int Method_Call(TVObjectBase* self, TVObjectBase* other, RValue* result, CScriptRef* method, int argc,
                RValue* args) {
    if (Value_Kind(&method->boundSelf) == VALUE_OBJECT && method->boundSelf.object) self = method->boundSelf.object;

    // The callee's stores go into self until it returns or an exception passes.
    struct Owner {
        explicit Owner(TVObjectBase* object) { GC_PushOwner(object); }
        ~Owner() { GC_PopOwners(1); }
    } owner(self);

    if (method->script && method->script->code && method->script->code->bytecode) {
        CallInterpreted(self, other, result, method, argc, args);
    } else if (method->nativeFunction) {
        method->nativeFunction(*result, self, other, argc, args);
    } else if (method->compiledFunction) {
        RValue* pointers[argc > 0 ? argc : 1];
        for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
        method->compiledFunction(self, other, result, argc, pointers);
    }
    return 0;
}
