#include "functions/MathBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/code/Script.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/StringParse.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <cstring>

namespace {

// Tests of the whole kind word: a value that carries marks in its upper bits fails them.
template <uint32_t Kind>
bool HasKindWord(const RValue* value) {
    return value->kind == Kind;
}

bool IsNumeric(const RValue* value) { return Value_IsNumericKind(Value_Kind(value)); }

// The object of a value whose whole kind word is an object, or null.
const TVObjectBase* ObjectOf(const RValue* value) { return value->kind == VALUE_OBJECT ? value->object : nullptr; }

// Struct-like objects count, methods and weak references among them; instances do not.
bool IsStruct(const RValue* value) {
    const TVObjectBase* object = ObjectOf(value);
    return object && object->objectKind != OBJECT_KIND_INSTANCE;
}

bool IsMethod(const RValue* value) {
    const TVObjectBase* object = ObjectOf(value);
    return object && object->objectKind == OBJECT_KIND_METHOD;
}

// The value as a real with error reports held back, as if nothing had been reported.
double QuietReal(const RValue* value) {
    struct Quiet {
        bool suppress = Error_Suppress;
        bool happened = Error_Happened;
        Quiet() { Error_Suppress = true; }
        ~Quiet() {
            Error_Suppress = suppress;
            Error_Happened = happened;
        }
    } quiet;
    return Value_ToReal(value);
}

// A text is a number when one can be read from its start, and that number is not NaN ("nan" reads
// as one).
bool IsNaN(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_STRING: {
        double number = 0.0;
        return !value->str || !value->str->text || !String_ParseNumber(value->str->text, &number) ||
               std::isnan(number);
    }
    case VALUE_ARRAY:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT: return true;
    default: return std::isnan(QuietReal(value));
    }
}

bool IsInfinity(const RValue* value) { return std::isinf(QuietReal(value)); }

template <bool (*Test)(const RValue*)>
void Is(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetBool(&result, Test(&args[0]));
}

void typeof_(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (Value_Kind(&args[0]) == VALUE_UNSET) return Error_ReportText("typeof : argument is unset");
    Value_SetString(&result, Value_KindName(&args[0]));
}

// What made a struct: its prototype's class name (else its own) without the prefix of compiled
// constructors; literals are "struct".
const char* StructMakerName(const TVObjectBase* object) {
    const char* name =
        object->prototype && object->prototype->className ? object->prototype->className : object->className;
    if (!name) return object == g_GlobalObject ? "global" : "<unknown>";
    // The prefix is "ovl_Script_"; a name that stops right after "ovl_Script" loses only that.
    static constexpr char kCompiledPrefix[] = "ovl_Script";
    constexpr size_t prefixLength = sizeof kCompiledPrefix - 1;
    if (std::strncmp(name, kCompiledPrefix, prefixLength) == 0)
        name += name[prefixLength] ? prefixLength + 1 : prefixLength;
    static constexpr char kLiteralPrefix[] = "___struct___";
    if (std::strncmp(name, kLiteralPrefix, sizeof kLiteralPrefix - 1) == 0) return "struct";
    return name;
}

// The names that objects other than structs and instances answer to.
const char* KindName(int32_t objectKind) {
    switch (objectKind) {
    case OBJECT_KIND_ACCESSOR_PAIR: return "accessor";
    case OBJECT_KIND_METHOD: return "function";
    case OBJECT_KIND_WEAKREF: return "weakref";
    default: return nullptr;
    }
}

void instanceof(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc != 1) return Error_ReportText("too many arguments to instanceof");
    if (Value_Kind(&args[0]) != VALUE_OBJECT || !args[0].object) return;
    const TVObjectBase* object = args[0].object;
    const char* name = nullptr;
    switch (object->objectKind) {
    case OBJECT_KIND_STRUCT: name = StructMakerName(object); break;
    case OBJECT_KIND_INSTANCE: name = "instance"; break;
    default: name = KindName(object->objectKind); break;
    }
    if (name) Value_SetString(&result, name);
}

// The script that a method runs, found through its compiled function when it has no script record.
const CScript* ScriptOf(const CScriptRef* method) {
    if (method->script) return method->script;
    return method->compiledFunction ? Script_FindByFunction(method->compiledFunction) : nullptr;
}

// The name of the constructor that argument 1 names: a method's script, a builtin by id, a script
// by id or by code index; null when it names none.
const char* ConstructorName(const RValue* args) {
    const RValue& constructor = args[1];
    if (Value_Kind(&constructor) == VALUE_OBJECT && constructor.object &&
        constructor.object->objectKind == OBJECT_KIND_METHOD) {
        const CScript* script = ScriptOf(static_cast<const CScriptRef*>(constructor.object));
        return script ? script->name : nullptr;
    }
    const int32_t id = Value_GetArgInt32(args, 1);
    if (id == -1) return nullptr;
    const uint32_t low = static_cast<uint32_t>(id) & VALUE_KIND_MASK;
    if (low < static_cast<uint32_t>(Builtin_Count())) return Builtin_Table.records[low].name;
    if (id & 0x01000000) return nullptr;
    const CScript* script =
        id >= CALLABLE_SCRIPT_BASE ? Script_GetByIndex(id - CALLABLE_SCRIPT_BASE) : Script_FindByCodeIndex(id);
    return script ? script->name : nullptr;
}

bool Equal(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

bool IsInstanceOf(const RValue* args) {
    const char* constructor = ConstructorName(args);
    if (!constructor || Value_Kind(&args[0]) != VALUE_OBJECT || !args[0].object) return false;
    const TVObjectBase* object = args[0].object;
    switch (object->objectKind) {
    case OBJECT_KIND_STRUCT:
        for (const TVObjectBase* prototype = object->prototype; prototype; prototype = prototype->prototype)
            if (Equal(prototype->className, constructor)) return true;
        return false;
    case OBJECT_KIND_INSTANCE:
        return Equal(Instance_Lists.objectName(static_cast<const CInstance*>(object)->objectIndex), constructor);
    default: return Equal(KindName(object->objectKind), constructor);
    }
}

void is_instanceof(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetBool(&result, IsInstanceOf(args));
}

void real(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Value_GetRealInline(&args[0]));
}

void bool_(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetBool(&result, Value_ToBool(&args[0]));
}

void int64(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int64_t number = Value_ToInt64(&args[0]);
    Value_Free(&result);
    Value_InitInt64(&result, number);
}

void ptr(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    void* pointer = Value_ToPointer(&args[0]);
    Value_SetPointer(&result, pointer);
}

// Reads its text like every builtin that takes one, and nothing more.
void tvAsm(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) { Value_GetArgString(args, 0); }

constexpr BuiltinFunctionRecord kTypeBuiltins[] = {
    {"is_real", Is<HasKindWord<VALUE_REAL>>, 1},
    {"is_string", Is<HasKindWord<VALUE_STRING>>, 1},
    {"is_array", Is<HasKindWord<VALUE_ARRAY>>, 1},
    {"is_ptr", Is<HasKindWord<VALUE_PTR>>, 1},
    {"is_undefined", Is<HasKindWord<VALUE_UNDEFINED>>, 1},
    {"is_int32", Is<HasKindWord<VALUE_INT32>>, 1},
    {"is_int64", Is<HasKindWord<VALUE_INT64>>, 1},
    {"is_bool", Is<HasKindWord<VALUE_BOOL>>, 1},
    {"is_numeric", Is<IsNumeric>, 1},
    {"is_struct", Is<IsStruct>, 1},
    {"is_method", Is<IsMethod>, 1},
    {"is_callable", Is<Value_IsMethodOrFunction>, 1},
    {"is_nan", Is<IsNaN>, 1},
    {"is_infinity", Is<IsInfinity>, 1},
    {"typeof", typeof_, 1},
    {"instanceof", instanceof, 1},
    {"is_instanceof", is_instanceof, 2},
    {"real", real, 1},
    {"bool", bool_, 1},
    {"int64", int64, 1},
    {"ptr", ptr, 1},
    {"tvAsm", tvAsm, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Math_TypeBuiltins{kTypeBuiltins};
