/*
 * Turns runtime values into primitives, numbers, text, booleans and 32-bit integers. Primitive
 * kinds are converted directly. A struct is first reduced by F_JS_ToPrimitive, which asks its
 * script methods through JS_OrdinaryToPrimitive and TryConversionMethod, and the primitive then
 * goes through the same conversion again. The integer conversions build on JS_ToNumber by way of
 * NumberOf. Where script may run, results are gathered in a local value first, so a failing status
 * can be passed up with out untouched.
 */
#include "runtime/objects/JSConversions.h"

#include "platform/CLocale.h"
#include "runtime/objects/Accessor.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/DoubleFormat.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/UTF8.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <span>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// UTF8_DecodeChar moves next past the character, so text advances only once that character has
// proved to be white space. The terminator ends the loop and is not passed, which lets callers
// test the result for '\0' to learn that nothing is left.
const char* SkipWhiteSpace(const char* text) {
    for (;;) {
        const char* next = text;
        const int32_t codePoint = UTF8_DecodeChar(next);
        if (codePoint == 0 || !String_IsWhiteSpace(static_cast<uint32_t>(codePoint))) return text;
        text = next;
    }
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Valid only for hexadecimal digits: what is neither 0-9 nor a-f is taken as A-F, so the caller
// checks with String_IsHexDigit first. 'b' gives 98 - 97 + 10 = 11.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The number of a text: white space around it, "0x" and hexadecimal digits, the infinities, or a
// decimal number; anything else is NaN.
void TextToNumber(RValue* out, const char* text, bool keepInt64) {
    const char* p = text ? SkipWhiteSpace(text) : "";
    // A null, empty or all-white text counts as 0, not as NaN.
    if (*p == '\0') {
        Value_SetReal(out, 0.0);
        return;
    }
    double number = kNaN;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        // At least one digit must follow the prefix, so "0x" alone is NaN.
        if (!String_IsHexDigit(*p, 16)) {
            Value_SetReal(out, kNaN);
            return;
        }
        // Unsigned, so that a text too long for 64 bits wraps instead of overflowing.
        uint64_t bits = 0;
        // Each digit moves the earlier ones up by four bits: "0x1F" goes from 0 to 1 to 1 * 16 +
        // 15 = 31.
        for (; String_IsHexDigit(*p, 16); ++p) bits = bits << 4 | static_cast<uint64_t>(HexDigitValue(*p));
        if (*SkipWhiteSpace(p) != '\0') {
            Value_SetReal(out, kNaN);
            return;
        }
        const int64_t whole = static_cast<int64_t>(bits);
        // "0xFF" survives the cast and becomes the real 255. "0xFFFFFFFF" is 4294967295 but casts
        // to -1, so it stays an int64 even when keepInt64 is false, and callers must expect both
        // kinds.
        if (keepInt64 || whole != static_cast<int32_t>(whole)) {
            Value_Free(out);
            Value_InitInt64(out, whole);
        } else {
            Value_SetReal(out, static_cast<double>(whole));
        }
        return;
    }
    if (StartsWith(p, "+Infinity") || StartsWith(p, "Infinity")) {
        number = kInfinity;
        // Only the matched word is stepped over; the rest must still pass the end check below, so
        // "Infinity " is accepted and "Infinityx" is NaN.
        p += *p == '+' ? 9 : 8;
    } else if (StartsWith(p, "-Infinity")) {
        number = -kInfinity;
        p += 9;
    } else if (*p == '+' || *p == '-' || *p == '.' || (*p >= '0' && *p <= '9')) {
        char* end = nullptr;
        number = platform::CLocale_StrToD(p, &end);
        // No progress means that no number was read, as for a lone "+". Otherwise p moves behind
        // the number, so "12px" leaves "px" and fails the end check.
        if (end == p) number = kNaN;
        p = end;
    }
    Value_SetReal(out, *SkipWhiteSpace(p) == '\0' ? number : kNaN);
}

// Unset values and objects are not primitives, so a conversion method that returns an object
// counts as not having answered.
bool IsPrimitive(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_REF: return true;
    default: return false;
    }
}

// Asks the object's method of that name for a primitive; *answered tells whether it gave one. An
// accessor property gives its getter's value as the method to call.
int TryConversionMethod(TVObjectBase* object, const char* name, RValue* out, bool* answered) {
    // This copy only borrows the member's content and is not released. A getter's result is owned
    // by fromGetter, which must outlive the call below because candidate may point to it.
    RValue found;
    JS_GetProperty(object, &found, name);
    RValue fromGetter;
    Value_InitUnset(&fromGetter);
    const RValue* candidate = &found;
    int status = JS_DONE;
    if (Accessor_IsPair(&found)) {
        status = Accessor_Get(object, &fromGetter, &found);
        candidate = &fromGetter;
    }
    // A missing method, or one that returns an object, is no error: the status stays JS_DONE with
    // *answered unchanged, and the caller goes on to the next name.
    if (status == JS_DONE && JS_IsCallable(candidate)) {
        RValue result;
        Value_InitUnset(&result);
        status = Method_Call(object, object, &result, static_cast<CScriptRef*>(candidate->object), 0, nullptr);
        if (status == JS_DONE && IsPrimitive(&result)) {
            Value_Assign(out, &result);
            *answered = true;
        }
        Value_Free(&result);
    }
    Value_Free(&fromGetter);
    return status;
}

// The number of a value for the integer conversions; kinds that have none count as NaN.
int NumberOf(const RValue* value, double* number) {
    RValue converted;
    Value_InitUnset(&converted);
    // A hexadecimal text can give an int64 even though keepInt64 is false, hence the two kinds
    // below. After a failure the number is NaN, so callers must look at the status first.
    const int status = JS_ToNumber(&converted, value, false);
    const uint32_t kind = Value_Kind(&converted);
    *number = kind == VALUE_REAL ? converted.real : kind == VALUE_INT64 ? static_cast<double>(converted.v64) : kNaN;
    Value_Free(&converted);
    return status;
}

}  // namespace

int JS_OrdinaryToPrimitive(TVObjectBase* object, RValue* out, int hint) {
    // Callers ask for a number with 0, 7 or 10; other hints than these and the string hint are the
    // default, which only dates read as a string.
    const bool numberHint = hint == JS_HINT_NUMBER || hint == 7 || hint == 10;
    const bool isDate = object->className && std::strcmp(object->className, "Date") == 0;
    // A date with JS_HINT_DEFAULT is asked toString first; the same date with JS_HINT_NUMBER is
    // asked valueOf alone.
    const bool stringFirst = hint == JS_HINT_STRING || (!numberHint && isDate);
    // The string path asks toString and then valueOf; the number path asks valueOf alone.
    static constexpr const char* kOrder[] = {"toString", "valueOf"};
    const std::span<const char* const> names = stringFirst ? std::span(kOrder) : std::span(kOrder).subspan(1);
    bool answered = false;
    for (const char* name : names) {
        const int status = TryConversionMethod(object, name, out, &answered);
        // Stops at the first answer, and also at a failure or an unwinding exception, so that no
        // further script method runs after it.
        if (status != JS_DONE || answered) return status;
    }
    // Without an answer the two paths differ: the string path fails and leaves out alone, the
    // number path succeeds with NaN.
    if (stringFirst) return JS_FAILED;
    Value_SetReal(out, kNaN);
    return JS_DONE;
}

int F_JS_ToPrimitive(RValue* out, const RValue* value, int hint) {
    if (IsPrimitive(value)) {
        Value_Assign(out, value);
        return JS_DONE;
    }
    if (Value_Kind(value) != VALUE_OBJECT) {
        Error_Report("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(Value_Kind(value)));
        return JS_FAILED;
    }
    // A struct value without an object has nothing to ask; it stands for null.
    if (!value->object) {
        // JS_ToNumber therefore gives 0 for such a value and JS_ToString gives "null".
        Value_Free(out);
        out->v64 = 0;
        out->flags = 0;
        out->kind = VALUE_NULL;
        return JS_DONE;
    }
    return JS_OrdinaryToPrimitive(value->object, out, hint);
}

int JS_ToNumber(RValue* out, const RValue* value, bool keepInt64) {
    switch (Value_Kind(value)) {
    // A bool keeps its number in the same field as a real, so both are read alike.
    case VALUE_REAL:
    case VALUE_BOOL: Value_SetReal(out, value->real); return JS_DONE;
    case VALUE_INT32:
    case VALUE_REF: Value_SetReal(out, value->v32); return JS_DONE;
    case VALUE_INT64:
        if (keepInt64) {
            Value_Free(out);
            Value_InitInt64(out, value->v64);
        } else {
            Value_SetReal(out, static_cast<double>(value->v64));
        }
        return JS_DONE;
    case VALUE_NULL: Value_SetReal(out, 0.0); return JS_DONE;
    case VALUE_UNDEFINED: Value_SetReal(out, kNaN); return JS_DONE;
    case VALUE_STRING: TextToNumber(out, value->str ? value->str->text : nullptr, keepInt64); return JS_DONE;
    case VALUE_OBJECT: {
        // An instance converts to its id without running any script.
        if (value->object && value->object->objectKind == OBJECT_KIND_INSTANCE) {
            Value_SetReal(out, static_cast<const CInstance*>(value->object)->id);
            return JS_DONE;
        }
        RValue primitive;
        Value_InitUnset(&primitive);
        int status = F_JS_ToPrimitive(&primitive, value, JS_HINT_NUMBER);
        // The result is a primitive, so the recursion ends after this one step.
        if (status == JS_DONE) status = JS_ToNumber(out, &primitive, keepInt64);
        Value_Free(&primitive);
        return status;
    }
    // Leaves out as it was. NumberOf starts from an unset value, which is how such kinds come out
    // as NaN there.
    default: return JS_DONE;
    }
}

int JS_ToString(RValue* out, const RValue* value) {
    double number = 0.0;
    switch (Value_Kind(value)) {
    case VALUE_REAL: number = value->real; break;
    case VALUE_INT32:
    case VALUE_REF: number = value->v32; break;
    case VALUE_INT64: number = static_cast<double>(value->v64); break;
    case VALUE_STRING: Value_Assign(out, value); return JS_DONE;
    case VALUE_UNDEFINED: Value_SetString(out, "undefined"); return JS_DONE;
    case VALUE_NULL: Value_SetString(out, "null"); return JS_DONE;
    case VALUE_BOOL: Value_SetString(out, value->real != 0.0 ? "true" : "false"); return JS_DONE;
    case VALUE_OBJECT: {
        RValue primitive;
        Value_InitUnset(&primitive);
        int status = F_JS_ToPrimitive(&primitive, value, JS_HINT_STRING);
        // The inner call gets a primitive and cannot come back to this case; a failed status skips
        // it and is returned after the release.
        if (status == JS_DONE) status = JS_ToString(out, &primitive);
        Value_Free(&primitive);
        return status;
    }
    default: Value_SetString(out, "[[unknown]]"); return JS_DONE;
    }
    // Zero of either sign is "0"; the shortest form writes the other numbers, NaN and the infinities.
    char text[256];
    if (number == 0.0)
        Value_SetString(out, "0");
    else
        Value_SetString(out, Double_FormatShortest(text, number, 0, sizeof text) ? text : "");
    return JS_DONE;
}

bool JS_ToBoolean(const RValue* value) {
    switch (Value_Kind(value)) {
    // NaN differs from 0.0, so it needs its own test to count as false.
    case VALUE_REAL: return value->real != 0.0 && !std::isnan(value->real);
    case VALUE_INT32:
    case VALUE_REF: return value->v32 != 0;
    case VALUE_INT64: return value->v64 != 0;
    case VALUE_OBJECT: return true;
    // The text is not parsed: "0" and "false" are both true, and only a null or empty text is
    // false.
    case VALUE_STRING: return value->str && value->str->text && value->str->text[0] != '\0';
    case VALUE_BOOL: return value->real != 0.0;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return false;
    default:
        Error_Report("unhandled type (%d) for JS_ToBoolean", static_cast<int>(Value_Kind(value)));
        return false;
    }
}

int JS_ToInt32(RValue* out, const RValue* value) {
    double number = 0.0;
    const int status = NumberOf(value, &number);
    if (status != JS_DONE) return status;
    double wrapped = 0.0;
    if (!Double_IsInfOrNaN(number) && number != 0.0) {
        // Exact in double: the truncated value modulo 2^32, then folded above 2^31.
        wrapped = std::fmod(std::trunc(number), 4294967296.0);
        // fmod keeps the sign of the truncated number, so negatives are lifted first: -1 becomes
        // 4294967295 and the next step folds it back to -1. Likewise 3000000000 ends as
        // -1294967296.
        if (wrapped < 0.0) wrapped += 4294967296.0;
        if (wrapped > 2147483648.0) wrapped -= 4294967296.0;
    }
    Value_SetReal(out, wrapped);
    return JS_DONE;
}

int JS_ToUint32(RValue* out, const RValue* value) {
    double number = 0.0;
    const int status = NumberOf(value, &number);
    if (status != JS_DONE) return status;
    const bool zero = Double_IsInfOrNaN(number) || number == 0.0;
    // The cast keeps the low 32 bits: -1 gives 4294967295 and 4294967301 gives 5. NaN and the
    // infinities have no integer value and must be sorted out before it.
    Value_SetReal(out, zero ? 0.0 : static_cast<uint32_t>(Double_TruncToInt64(number)));
    return JS_DONE;
}

bool JS_IsCallable(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    if (kind == VALUE_OBJECT) return value->object && value->object->objectKind == OBJECT_KIND_METHOD;
    // Unset is refused without a report because TryConversionMethod passes on what the property
    // lookup left, which is unset for a missing method.
    if (IsPrimitive(value) || kind == VALUE_UNSET) return false;
    Error_Report("unhandled type for JS_IsCallable %d", static_cast<int>(kind));
    return false;
}
