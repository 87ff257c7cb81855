/*
 * Turns one element of a builtin's argument array into a C++ value by switching on its kind. The
 * numeric readers share the ReadNumber template and differ only in the NumberReading they pass, so
 * a change to the switch reaches them all. Texts and methods that have to be made are placed in
 * the scratch arena, because the caller receives a bare pointer. A refused argument is reported
 * first, and the reader then still returns its fallback value.
 */
#include "runtime/code/ArgumentReaders.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/memory/ScratchArena.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/ValueText.h"

#include <cstring>

namespace {

// Readers also serve runner code outside any builtin, where no name is at hand.
const char* BuiltinName() { return Builtin_Current ? Builtin_Current->name : ""; }

// The index is 0-based and the message counts from 1, so index 0 is reported as argument 1. The
// element at that index is read for its kind name, so it must exist.
void Refuse(const RValue* args, int index, const char* expectation) {
    Error_Report("%s argument %d incorrect type (%s) %s", BuiltinName(), index + 1, Value_KindName(&args[index]),
                 expectation);
}

// How one numeric reader turns each reading of a value into its result.
template <typename T>
struct NumberReading {
    // Real arguments are normally converted by the inline readers in the header. This conversion
    // serves bools and the results of JS_ToNumber, so it has to agree with the inline one, or
    // equal numbers would read differently by kind.
    T (*fromReal)(double);
    T (*fromInt64)(int64_t);  // int32 and ref arrive sign-extended
    const char* expectation;
    bool negativeTexts;  // "-" and a digit also starts a number
    bool keepInt64;      // texts and structs may give a 64-bit result
};

constexpr NumberReading<double> kReal = {
    [](double x) { return x; }, [](int64_t n) { return static_cast<double>(n); }, "expecting a Number (TVGR)", false,
    false};
constexpr NumberReading<float> kFloat = {
    [](double x) { return static_cast<float>(x); }, [](int64_t n) { return static_cast<float>(n); },
    "expecting a Number (TVGF)", true, false};
constexpr NumberReading<int32_t> kInt32 = {
    [](double x) { return static_cast<int32_t>(Double_TruncToInt64(x)); },
    [](int64_t n) { return static_cast<int32_t>(n); }, "expecting a Number (TVGI32)", false, false};
// The sign picks the truncation width. 4294967295.0 does not fit a signed 32-bit integer and needs
// the 64-bit path, while -1.5 truncates to -1 and wraps to 4294967295.
constexpr NumberReading<uint32_t> kUInt32 = {
    [](double x) {
        return x < 0.0 ? static_cast<uint32_t>(Double_TruncToInt32(x)) : static_cast<uint32_t>(Double_TruncToInt64(x));
    },
    [](int64_t n) { return static_cast<uint32_t>(n); }, "expecting a Number (TVGU32)", false, false};
constexpr NumberReading<int64_t> kInt64 = {Double_TruncToInt64, [](int64_t n) { return n; }, "expecting a Number",
                                           false, true};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only the start of the text is tested: "12abc" passes and is left to JS_ToNumber, while " 5" and
// ".5" are turned away. "-5" passes only when negativeTexts is set. Reading text[1] stays in
// bounds, since a '-' is followed at least by the terminator.
bool IsNumberText(const RValue* value, bool negativeTexts) {
    const char* text = value->str ? value->str->text : nullptr;
    if (!text) return false;
    return IsDigit(text[0]) || (negativeTexts && text[0] == '-' && IsDigit(text[1]));
}

// Converts through a temporary number and picks the conversion by the kind that came back. The
// result stays zero when JS_ToNumber does not finish with JS_DONE.
template <typename T>
T ThroughNumber(const RValue* value, const NumberReading<T>& reading) {
    RValue number;
    // The temporary needs a valid kind from the start, because it is freed below even when the
    // conversion fails.
    Value_InitUnset(&number);
    T result{};
    if (JS_ToNumber(&number, value, reading.keepInt64) == JS_DONE)
        result = Value_Kind(&number) == VALUE_INT64 ? reading.fromInt64(number.v64) : reading.fromReal(number.real);
    Value_Free(&number);
    return result;
}

// Bools keep their value in the real field and so share the real path. The 32-bit kinds widen to
// 64 bits with their sign, so -1 stays -1 for the signed readers and becomes 4294967295 for the
// unsigned one.
template <typename T>
T ReadNumber(const RValue* args, int index, const NumberReading<T>& reading) {
    const RValue* arg = &args[index];
    switch (Value_Kind(arg)) {
    case VALUE_REAL:
    case VALUE_BOOL: return reading.fromReal(arg->real);
    case VALUE_INT32:
    case VALUE_REF: return reading.fromInt64(arg->v32);
    case VALUE_INT64: return reading.fromInt64(arg->v64);
    case VALUE_STRING:
        // A text that does not begin like a number leaves the switch and is refused, instead of
        // quietly reading as 0.
        if (IsNumberText(arg, reading.negativeTexts)) return ThroughNumber(arg, reading);
        break;
    case VALUE_OBJECT: return ThroughNumber(arg, reading);
    default: break;
    }
    Refuse(args, index, reading.expectation);
    return T{};
}

}  // namespace

namespace argument_detail {

double ReadReal(const RValue* args, int index) { return ReadNumber(args, index, kReal); }
float ReadFloat(const RValue* args, int index) { return ReadNumber(args, index, kFloat); }
int32_t ReadInt32(const RValue* args, int index) { return ReadNumber(args, index, kInt32); }
uint32_t ReadUInt32(const RValue* args, int index) { return ReadNumber(args, index, kUInt32); }
int64_t ReadInt64(const RValue* args, int index) { return ReadNumber(args, index, kInt64); }

// The thresholds differ by kind: a real 0.3 is false, yet a bool holding any nonzero real is true.
// Integers must be positive, so -1 is false.
bool ReadBool(const RValue* args, int index) {
    const RValue& arg = args[index];
    switch (Value_Kind(&arg)) {
    case VALUE_REAL: return arg.real > 0.5;
    case VALUE_BOOL: return arg.real != 0.0;
    case VALUE_PTR:
    case VALUE_OBJECT: return arg.ptr != nullptr;
    case VALUE_INT32:
    case VALUE_REF: return arg.v32 > 0;
    case VALUE_INT64: return arg.v64 > 0;
    case VALUE_UNDEFINED: return false;
    default: Refuse(args, index, "expecting a Boolean (TVGB)"); return false;
    }
}

}  // namespace argument_detail

// A null pointer reads as 0, which keeps it apart from the -1 of a refusal. Bools, texts and
// structs are refused here, unlike in the numeric readers.
intptr_t Value_GetArgPointer(const RValue* args, int index) {
    const RValue& arg = args[index];
    switch (Value_Kind(&arg)) {
    case VALUE_REAL: return Double_TruncToInt64(arg.real);
    case VALUE_PTR:
    case VALUE_INT64: return arg.v64;
    case VALUE_INT32:
    case VALUE_REF: return arg.v32;
    default: Refuse(args, index, "expecting a Number or Pointer"); return -1;
    }
}

void* Value_GetArgPtr(const RValue* args, int index) {
    if (Value_Kind(&args[index]) == VALUE_PTR) return args[index].ptr;
    Refuse(args, index, "expecting a Pointer");
    return nullptr;
}

TVObjectBase* Value_GetArgStruct(const RValue* args, int index) {
    const RValue& arg = args[index];
    // Instances share the object kind with structs, so the objectKind has to be checked too, after
    // the null test.
    if (Value_Kind(&arg) == VALUE_OBJECT && arg.object && arg.object->objectKind != OBJECT_KIND_INSTANCE)
        return arg.object;
    Refuse(args, index, "needs to be a struct");
    return nullptr;
}

const char* Value_GetArgString(const RValue* args, int index) {
    const RValue& arg = args[index];
    switch (Value_Kind(&arg)) {
    // This is the value's own text, not a copy, so it lasts only as long as the string does.
    case VALUE_STRING: return arg.str && arg.str->text ? arg.str->text : "";
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        OwnedTextOutput output;
        Value_AppendText(&output.text, &arg);
        // The start is null when nothing was written, which gives length 0 and an empty text. For
        // "12" the length is 2 and 3 bytes are allocated, the last for the terminator. The copy is
        // needed because output is local to this block.
        const size_t length = output.text.start ? static_cast<size_t>(output.text.position - output.text.start) : 0;
        char* text = static_cast<char*>(ScratchArena_Alloc(length + 1));
        if (length) std::memcpy(text, output.text.start, length);
        text[length] = '\0';
        return text;
    }
    default: Refuse(args, index, "expecting a String (TVGS)"); return "";
    }
}

RefDynamicArrayOfRValue* Value_GetArgArray(const RValue* args, int index, bool mutableArray) {
    const RValue& arg = args[index];
    // A null array has nothing to read or write: it is refused like any other kind.
    if (Value_Kind(&arg) != VALUE_ARRAY || !arg.array) {
        Error_Report("%s :: argument %d is not an array", BuiltinName(), index);
        return nullptr;
    }
    // The flag matters only to callers that mean to write; others may read an immutable array.
    if (mutableArray && (arg.array->arrayFlags & RefDynamicArrayOfRValue::IMMUTABLE)) {
        Error_Report("%s :: argument %d cannot be an immutable array", BuiltinName(), index);
        return nullptr;
    }
    return arg.array;
}

const RValue* Value_GetArgMethod(const RValue* args, int index, TVObjectBase* self, TVObjectBase* other) {
    const RValue& arg = args[index];
    switch (Value_Kind(&arg)) {
    case VALUE_OBJECT:
        if (arg.object && arg.object->objectKind == OBJECT_KIND_METHOD) return &arg;
        break;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        if (Value_IsMethodOrFunction(&arg)) {
            // The leading undefined stands where a bound object would go, so the method comes out
            // unbound; the number itself is the second argument.
            RValue methodArgs[2] = {{{.v64 = 0}, 0, VALUE_UNDEFINED}, arg};
            // The caller keeps the returned pointer, so the method cannot live on this function's
            // stack. It is given a valid kind before Method_Builtin receives it as its result.
            auto* method = static_cast<RValue*>(ScratchArena_Alloc(sizeof(RValue)));
            Value_InitUnset(method);
            method->kind = VALUE_UNDEFINED;
            Method_Builtin(*method, self, other, 2, methodArgs);
            return method;
        }
        break;
    default: break;
    }
    Error_Report("%s :: argument %d is neither a method or a function", BuiltinName(), index);
    return nullptr;
}
