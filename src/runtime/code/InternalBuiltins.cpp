/*
 * Implements the builtins behind language constructs such as new, instanceof, typeof, self and
 * other, the building of arrays, structs and accessor pairs, and a few print and error functions.
 * Construction has two paths: NewOVLObject makes the struct itself, finds the method, links the
 * prototype and runs the constructor, while New leaves the work to the method's construct hook.
 * CopyStatic relies on the prototype that construction has already given self.
 * Internal_RegisterBuiltins adds the whole table to the runner's builtins.
 */
#include "runtime/code/InternalBuiltins.h"

#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/Array.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/objects/JSErrors.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/code/Script.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/Struct.h"
#include "runtime/code/VMCall.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/code/VariableNames.h"

namespace {

// Argument i, or undefined when the call passed fewer.
const RValue& Arg(int argc, const RValue* args, int i) { return i < argc ? args[i] : Value_UndefinedConst; }

// The value as a method, or null for another kind, a null object or an object that is no method.
// The callers use the null as their type check. The pointer is borrowed from the value.
CScriptRef* AsMethod(const RValue& value) {
    if (Value_Kind(&value) != VALUE_OBJECT || !value.object || !TVObjectBase::IsMethod(value.object)) return nullptr;
    return static_cast<CScriptRef*>(value.object);
}

// The constructor that a script id names: the global variable of the script's name, made from the
// script (unbound) when the global object does not have it yet. Nothing for an id without script.
void ScriptConstructor(RValue* constructor, int32_t scriptId, TVObjectBase* self, TVObjectBase* other) {
    // The constructor is left as it was, so NewOVLObject finds no method in it and reports the
    // error.
    if (!Script_Exists(scriptId)) return;
    const char* name = Script_GetName(scriptId);
    const int32_t id = Variable_Find(name);
    // Looking for the stored global first lets repeated constructions share one method, with its
    // prototype and flags. A global that holds some other value also ends the search here, and the
    // caller then rejects it.
    if (g_GlobalObject && id >= 0 && Variable_GetValue(g_GlobalObject, id, ARRAY_NO_INDEX, constructor, false, false) &&
        Value_Kind(constructor) != VALUE_UNSET) {
        return;
    }
    // The arguments are the object to bind to and the function, and the null object leaves the
    // method unbound. AddValue then stores it under the script's name, where the lookup above
    // finds it next time.
    RValue methodArgs[2];
    Value_InitObject(&methodArgs[0], nullptr);
    Value_InitReal(&methodArgs[1], scriptId);
    Method_Builtin(*constructor, self, other, 2, methodArgs);
    if (g_GlobalObject) g_GlobalObject->AddValue(name, constructor, 0);
}

// Runs the method with the struct under construction as its self. A method bound elsewhere is bound
// to the struct for the call only: the method may be shared (a global function), and later plain
// calls must find it as it was.
void CallConstructor(CScriptRef* method, TVObjectBase* created, TVObjectBase* caller, int argc, RValue* args) {
    class BoundForCall {
    public:
        // The old binding is copied as it is and then overwritten without a release, so whatever
        // it holds passes to saved_ and comes back once in the destructor.
        BoundForCall(CScriptRef* method, TVObjectBase* created) : method_(method), saved_(method->boundSelf) {
            Value_InitObject(&method->boundSelf, created);
        }
        // A destructor, so the old binding also returns when the constructor throws.
        ~BoundForCall() { method_->boundSelf = saved_; }
        BoundForCall(const BoundForCall&) = delete;
        BoundForCall& operator=(const BoundForCall&) = delete;

    private:
        CScriptRef* method_;
        RValue saved_;
    } bound(method, created);

    // VM_CallValue takes a pointer for each argument, while builtins receive one contiguous array.
    // The array has at least one element because a length of zero is not allowed, even for a call
    // without arguments.
    RValue* pointers[argc > 0 ? argc : 1];
    for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
    RValue callee;
    Value_InitObject(&callee, method);
    // Takes the constructor's return value and releases it, since new yields the struct instead.
    ScopedValue dropped;
    VM_CallValue(created, caller, *dropped.get(), argc, callee, pointers);
}

// new: (constructor, its arguments...). The result is the new struct, also when construction fails.
void NewOVLObject(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    // Made before the first argument is examined, so the early returns below already have it in
    // result.
    Struct_Create(&result);
    TVObjectBase* created = result.object;
    ScopedValue constructor;
    if (argc > 0) {
        switch (Value_Kind(&args[0])) {
        case VALUE_OBJECT: Value_Assign(constructor.get(), &args[0]); break;
        case VALUE_UNSET: JS_ThrowReferenceError("Trying to find a constructor which does not exist"); return;
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: {
            const int32_t id = Value_GetArgInt32(args, 0);
            // Ids below the script base are not resolved: 100005 is looked up as a script, while 5
            // leaves no method and is reported below.
            if (id >= CALLABLE_SCRIPT_BASE) ScriptConstructor(constructor.get(), id, self, other);
            break;
        }
        default: break;
        }
    }
    CScriptRef* method = AsMethod(*constructor.get());
    if (!method) {
        Error_Report("Trying to construct something that isn't a function");
        return;
    }
    // The prototype must be in place before the constructor runs, since CopyStatic hangs the
    // static struct on self's prototype and does nothing without one. The barrier tells the
    // collector about the new link.
    if (method->constructionPrototype) {
        created->prototype = method->constructionPrototype;
        GC_WriteBarrier(created, created->prototype);
    }
    const CScript* script = method->script;
    // A method may carry only its compiled function; the script, needed here for its name, is then
    // found through that.
    if (!script && method->compiledFunction) script = Script_FindByFunction(method->compiledFunction);
    if (script) {
        created->className = script->name;
        if (method->constructionPrototype) method->constructionPrototype->className = script->name;
    }
    // Unlike the failures above, this one does not leave the function: if Error_Report returns,
    // the call below still takes place.
    if (!(method->flags & OBJECT_FLAG_CONSTRUCTOR)) Error_Report("target function for 'new' must be a constructor");
    // A method was found, so argc is at least 1. For (constructor, 10, 20) argc is 3, and the
    // constructor gets 2 arguments starting at 10. The self that called new becomes its other.
    CallConstructor(method, created, self, argc - 1, args + 1);
}

// The interpreter's new: (constructor, its arguments...) through the method's construct hook.
void New(RValue& result, TVObjectBase* self, TVObjectBase* /*other*/, int argc, RValue* args) {
    // With no arguments this is undefined, which ends in the last branch, so argc - 1 and args + 1
    // are used only when a first argument exists.
    const RValue& constructor = Arg(argc, args, 0);
    if (CScriptRef* method = AsMethod(constructor)) {
        if (!method->construct) {
            Error_Report("Trying to construct something that does not have a constructor");
            return;
        }
        method->construct(&result, method, self, argc - 1, args + 1);
    } else if (Value_Kind(&constructor) == VALUE_OBJECT) {
        Error_Report("Trying to construct something that isn't a function");
    } else if (Value_Kind(&constructor) == VALUE_UNSET) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
    } else {
        Error_Report("Trying to construct something which isn't an object");
    }
}

// (right-hand value, left-hand value).
void InstanceOf(RValue& result, TVObjectBase* /*self*/, TVObjectBase* /*other*/, int argc, RValue* args) {
    const RValue& right = Arg(argc, args, 0);
    const RValue& left = Arg(argc, args, 1);
    // The left side is tested first, so it is the one named when both are missing.
    if (Value_Kind(&left) == VALUE_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (Value_Kind(&right) == VALUE_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    // From here on result holds false, which the error returns below leave in place.
    Value_SetBool(&result, false);
    if (Value_Kind(&right) != VALUE_OBJECT || !right.object) {
        Error_Report("Trying to look for instances of something which isn't an object");
        return;
    }
    CScriptRef* method = AsMethod(right);
    if (!method) {
        Error_Report("Trying to find instances of something which isn't a function (2)");
        return;
    }
    if (!method->hasInstance) {
        Error_Report("Trying to find instances of something which isn't a function (1)");
        return;
    }
    // The hook answers 1 for an instance and 2 when the left value is not an object; other answers
    // count as false.
    const int answer = method->hasInstance(method, &left);
    if (answer == 2) {
        Error_Report("Left-hand side of instanceof is not an object");
        return;
    }
    Value_SetBool(&result, answer == 1);
}

// Follows JavaScript's typeof, including "object" for null, and counts references as numbers. A
// missing argument gives "undefined" like an unset one. Kinds without a case, arrays among them,
// give "[[unknown]]".
void TypeOf(RValue& result, TVObjectBase* /*self*/, TVObjectBase* /*other*/, int argc, RValue* args) {
    const RValue& value = Arg(argc, args, 0);
    const char* type = "[[unknown]]";
    switch (Value_Kind(&value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF: type = "number"; break;
    case VALUE_STRING: type = "string"; break;
    case VALUE_UNDEFINED:
    case VALUE_UNSET: type = "undefined"; break;
    case VALUE_OBJECT: type = AsMethod(value) ? "function" : "object"; break;
    case VALUE_NULL: type = "object"; break;
    case VALUE_BOOL: type = "boolean"; break;
    default: break;
    }
    Value_SetString(&result, type);
}

// The arguments in order. Nested arrays that have no owner yet are left without one.
void NewOVLArray(RValue& result, TVObjectBase* /*self*/, TVObjectBase* /*other*/, int argc, RValue* args) {
    auto* array = new RefDynamicArrayOfRValue();
    if (argc > 0) {
        array->items = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(argc), __FILE__, __LINE__, true));
        array->length = argc;
        // Arrays take the current self as their owner token, so clearing it during the copy is
        // what keeps nested arrays unowned. The new array stands as the collector's owner
        // meanwhile, and its single push is matched by the pop of one.
        TVObjectBase* savedSelf = Code_SaveSelf(nullptr);
        GC_PushOwner(array);
        for (int i = argc - 1; i >= 0; --i) Value_InitCopy(array->ItemAt(i), &args[i]);
        GC_PopOwners(1);
        Code_RestoreSelf(savedSelf);
    }
    array->AddRef();
    Value_SetArray(&result, array);
}

void This(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue*) { Value_SetObject(&result, self); }
void Other(RValue& result, TVObjectBase*, TVObjectBase* other, int, RValue*) { Value_SetObject(&result, other); }
void Global(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetObject(&result, g_GlobalObject); }
void NullObject(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetObject(&result, nullptr); }

void Null(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // The old value is released before its fields are overwritten by hand, or what it held would
    // be lost.
    Value_Free(&result);
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_NULL;
}

void GetInstance(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    // Without an argument nothing is searched for and the result is a null object.
    Value_SetObject(&result, argc > 0 ? Instance_FindFirstOfObject(self, other, Value_GetArgInt32(args, 0)) : nullptr);
}

// The text of the first argument, or an empty string for a call without arguments, so Print and
// Fail need no check of their own.
const char* TextArgument(int argc, const RValue* args) { return argc > 0 ? Value_GetArgString(args, 0) : ""; }

void Print(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Passing the text through "%s" prints percent signs in it as they stand instead of reading
    // them as format directives.
    g_DebugConsole->Output("%s", TextArgument(argc, args));
}

// Serves four names in the table below: $FAIL, $ERROR, ERROR and testFailed.
void Fail(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) { Error_ReportText(TextArgument(argc, args)); }

// (name, value, name, value, ...): members with all three property flags.
void NewObject(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Struct_Create(&result);
    // The test on i + 1 skips a last name that has no value: of 5 arguments, the pairs at 0 and 2
    // are added and the fifth is ignored.
    for (int i = 0; i + 1 < argc; i += 2) result.object->AddValue(Value_GetArgString(args, i), &args[i + 1], PROPERTY_DATA_FLAGS);
}

// (setter, getter): an accessor pair.
// A constructor's structs reach its static variables: the prototype that new gave self links on
// to the static struct of the script's code.
void CopyStatic(RValue&, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    if (argc < 1 || !self || !self->prototype) return;
    int32_t index = Value_GetArgInt32(args, 0);
    // Takes a script id or a plain index: 100007 and 7 both mean script 7.
    if (index >= CALLABLE_SCRIPT_BASE) index -= CALLABLE_SCRIPT_BASE;
    const CScript* script = Script_GetByIndex(index);
    // Reads the function object without making one, as GetFunctionObject would, so a script whose
    // object does not exist yet links nothing.
    TVObjectBase* statics = script && script->code ? script->code->functionObject : nullptr;
    if (!statics) return;
    // The link goes on the prototype, not on self, so a lookup passes from self to the prototype
    // and on to the statics. Structs that NewOVLObject builds from the same method share that
    // prototype, and with it this link.
    self->prototype->prototype = statics;
    GC_WriteBarrier(self->prototype, statics);
}

void NewProperty(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    TVObjectBase* pair = TVObjectBase::Allocate(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR_PAIR, true);
    // Slot 0 holds the getter and slot 1 the setter, the reverse of the argument order (setter,
    // getter).
    const int sources[2] = {1, 0};
    for (int slot = 0; slot < 2; ++slot) {
        const int source = sources[slot];
        CScriptRef* method = source < argc ? AsMethod(args[source]) : nullptr;
        // A missing argument or one that is no method leaves its slot as Allocate made it, so a
        // call with one argument fills only the setter.
        if (!method) continue;
        pair->slots[slot].object = method;
        pair->slots[slot].flags = 0;
        pair->slots[slot].kind = VALUE_ACCESSOR;
        GC_WriteBarrier(pair, method);
    }
    Value_SetObject(&result, pair);
}

// In registration order, which fixes their ids. The try, throw and catch builtins of the
// interpreter's statements join the table with the interpreter; compiled code throws and catches
// script exceptions natively. `@@delete@@` leaves its argument alone: a
// builtin only borrows its arguments, and the caller releases its own value.
constexpr BuiltinFunctionRecord kInternalBuiltins[] = {
    {"@@NewOVLObject@@", NewOVLObject, 0},
    {"@@NewOVLArray@@", NewOVLArray, 0},
    {"@@This@@", This, 0},
    {"@@Global@@", Global, 0},
    {"$PRINT", Print, 1},
    {"$FAIL", Fail, 1},
    {"$ERROR", Fail, 1},
    {"ERROR", Fail, 1},
    {"testFailed", Fail, 1},
    {"@@typeof@@", TypeOf, 1},
    {"@@new@@", New, 1},
    {"@@delete@@", Runner_DoNothing, 1},
    {"exception_unhandled_handler", Exception_UnhandledHandlerBuiltin, 1},
    {"@@instanceof@@", InstanceOf, 2},
    {"@@Null@@", Null, 0},
    {"@@NullObject@@", NullObject, 0},
    {"@@Other@@", Other, 0},
    {"@@GetInstance@@", GetInstance, 1},
    {"@@GlobalScope@@", Global, 0},
    {"@@NewObject@@", NewObject, 0},
    {"@@NewProperty@@", NewProperty, 0},
    {"@@CopyStatic@@", CopyStatic, 1},
};

}  // namespace

// Ids follow the order of the table, so inserting or moving an entry changes the ids of entries
// after it.
void Internal_RegisterBuiltins() {
    Code_Function_AddAll(kInternalBuiltins);
}
