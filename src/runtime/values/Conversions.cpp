/*
 * Turns a script value into a plain C number, bool or pointer by switching on its kind and reading
 * the payload field that kind uses. Strings go through ParseString, except for pointers, which
 * read hexadecimal; the numeric conversions send objects through ViaNumber, which asks for a
 * number and calls the same conversion on it. Kinds left over reach Refuse, which picks a message
 * from the conversion's RefusalTexts, and the caller then returns its fallback. Hashing and the
 * decoding of typed stack fields stand beside these and use none of those helpers.
 */
#include "runtime/values/Conversions.h"

#include "platform/CLocale.h"
#include "runtime/containers/CRC32.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/JSConversions.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// What a conversion reports for the kinds it cannot read. A null entry falls back on `other`, which
// takes the kind's name when `otherNamesKind` is set and its number otherwise.
struct RefusalTexts {
    const char* array;
    const char* undefined;
    const char* unset;
    const char* other;
    bool otherNamesKind;
};

// Null array and undefined entries send those kinds to the general text with the kind's name. The
// flag must match the format: %s needs true and %d false, because Refuse passes a name or an int
// accordingly.
constexpr RefusalTexts kRealRefusals = {nullptr, nullptr, "REAL argument is unset", "REAL argument incorrect type %s", true};
constexpr RefusalTexts kInt32Refusals = {"I32 argument is array", "I32 argument is undefined", "I32 argument is unset",
                                         "I32 argument incorrect type %d", false};
constexpr RefusalTexts kInt64Refusals = {"INT64 argument is array", "I64 argument is undefined", "I64 argument is unset",
                                         "I64 argument incorrect type %d", false};
// No text for undefined: Value_ToBool answers false for it before Refuse is reached.
constexpr RefusalTexts kBoolRefusals = {"bool argument is array", nullptr, "bool argument is unset",
                                        "bool argument incorrect type %d", false};
// Arrays need no text, since Value_ToPointer returns their pointer.
constexpr RefusalTexts kPointerRefusals = {nullptr, "PTR argument is undefined", "PTR argument is unset",
                                           "PTR argument incorrect type %d", false};

void Refuse(const RefusalTexts& texts, const RValue* value) {
    const char* text = nullptr;
    switch (Value_Kind(value)) {
    case VALUE_ARRAY: text = texts.array; break;
    case VALUE_UNDEFINED: text = texts.undefined; break;
    case VALUE_UNSET: text = texts.unset; break;
    default: break;
    }
    if (text)
        Error_Report("%s", text);
    else if (texts.otherNamesKind)
        Error_Report(texts.other, Value_KindName(value));
    else
        Error_Report(texts.other, static_cast<int>(Value_Kind(value)));
}

// The text of a string value, or null for a null record or text.
const char* TextOf(const RValue* value) { return value->str ? value->str->text : nullptr; }

// Parses a string value with `parse`; a failure reports "unable to convert string ... to <target>".
template <typename T>
T ParseString(const RValue* value, bool (*parse)(const char*, T*), const char* target) {
    const char* text = TextOf(value);
    T result{};
    // A null text skips the parser and gives T{} without a report; a failed parse is reported, and
    // whatever it left in result is discarded.
    if (text && !parse(text, &result)) {
        Error_Report("unable to convert string \"%s\" to %s", text, target);
        return T{};
    }
    return result;
}

// Structs and methods: their number (through valueOf), converted again. A null object reads as the
// null value would, since there is nothing to ask.
template <typename T>
T ViaNumber(const RValue* value, T (*convert)(const RValue*)) {
    if (!value->object) return T{};
    RValue number;
    Value_InitUnset(&number);
    if (JS_ToNumber(&number, value, false) != JS_DONE) return T{};
    const T result = convert(&number);
    // The result is already a plain C value, so the temporary can be released before returning.
    Value_Free(&number);
    return result;
}

// Slot fields need not be aligned.
template <typename T>
T Load(const unsigned char* data) {
    T field;
    std::memcpy(&field, data, sizeof field);
    return field;
}

}  // namespace

double Value_ToReal(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: return value->real;
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    // Magnitudes above 2^53 may round: 9007199254740993 becomes 9007199254740992.
    case VALUE_INT64: return static_cast<double>(value->v64);
    case VALUE_STRING: return ParseString<double>(value, String_ParseNumber, "number");
    case VALUE_OBJECT: return ViaNumber<double>(value, Value_ToReal);
    default: Refuse(kRealRefusals, value); return 0.0;
    }
}

int32_t Value_ToInt32(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: return Double_TruncToInt32(value->real);
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    case VALUE_INT64:
    // Keeps the low half: 4294967301 (2^32 + 5) gives 5.
    case VALUE_PTR: return static_cast<int32_t>(value->v64);
    case VALUE_STRING: return ParseString<int32_t>(value, String_ParseInt32, "integer");
    case VALUE_OBJECT: return ViaNumber<int32_t>(value, Value_ToInt32);
    default: Refuse(kInt32Refusals, value); return 0;
    }
}

int64_t Value_ToInt64(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        const double real = value->real;
        // Must come before the truncation, which would turn NaN into INT64_MIN.
        if (std::isnan(real)) return 0;
        // Only the infinity saturates; a finite 1e19 falls through and gives INT64_MIN.
        if (real == std::numeric_limits<double>::infinity()) return INT64_MAX;
        return Double_TruncToInt64(real);  // -infinity lands on the most negative, as out of range
    }
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    case VALUE_INT64:
    case VALUE_PTR: return value->v64;
    case VALUE_STRING: return ParseString<int64_t>(value, String_ParseInt64, "int64");
    case VALUE_OBJECT: return ViaNumber<int64_t>(value, Value_ToInt64);
    default: Refuse(kInt64Refusals, value); return 0;
    }
}

bool Value_ToBool(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    // 0.5 itself is false, 0.51 true; negatives and NaN fail the comparison and are false too.
    case VALUE_BOOL: return value->real > 0.5;
    case VALUE_INT32:
    case VALUE_REF: return value->v32 > 0;
    case VALUE_INT64: return value->v64 > 0;
    case VALUE_PTR:
    // The pointer alone decides, so an object is not asked for a number here.
    case VALUE_OBJECT: return value->ptr != nullptr;
    case VALUE_UNDEFINED: return false;
    case VALUE_STRING: return ParseString<bool>(value, String_ParseBool, "bool");
    default: Refuse(kBoolRefusals, value); return false;
    }
}

void* Value_ToPointer(const RValue* value) {
    int64_t address = 0;
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: address = Double_TruncToInt64(value->real); break;
    case VALUE_INT32:
    // Sign extension happens here: an int32 of -1 becomes the 64-bit -1, all bits set.
    case VALUE_REF: address = value->v32; break;
    case VALUE_INT64:
    case VALUE_PTR:
    case VALUE_ARRAY:
    case VALUE_OBJECT: return value->ptr;
    case VALUE_STRING:
        // The text "1F" gives 31; a null text leaves address 0 without a report.
        if (const char* text = TextOf(value)) address = static_cast<int64_t>(platform::CLocale_StrToULL(text, nullptr, 16));
        break;
    default: Refuse(kPointerRefusals, value); break;
    }
    return reinterpret_cast<void*>(static_cast<intptr_t>(address));
}

int32_t Value_Hash(const RValue* value) {
    switch (Value_Kind(value)) {
    // 2.0 and 2.9 both give 2, so equal hashes do not prove equal values.
    case VALUE_REAL: return Double_TruncToInt32(value->real);
    case VALUE_STRING: return value->str ? static_cast<int32_t>(CRC32_CalculateString(value->str->text)) : 0;
    case VALUE_ARRAY:
        // The item block's address, cut to 32 bits: a Resize that moves the block changes the
        // hash.
        return value->array ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(value->array->items)) : 0;
    case VALUE_UNDEFINED: return 1;
    case VALUE_UNSET: Error_Report("HASH argument is unset"); return 0;
    default: return value->v32;
    }
}

const unsigned char* Value_FromTypedSlot(RValue* value, int type, const unsigned char* data) {
    switch (type) {
    case 0: Value_InitReal(value, Load<double>(data)); return data + 8;
    case 1: Value_InitReal(value, Load<float>(data)); return data + 4;
    case 2: Value_InitReal(value, Load<int32_t>(data)); return data + 4;
    case 3: Value_InitReal(value, static_cast<double>(Load<int64_t>(data))); return data + 8;
    case 4: Value_InitBool(value, Load<int32_t>(data) != 0); return data + 4;
    case 5: std::memcpy(static_cast<void*>(value), data, sizeof(RValue)); return data + sizeof(RValue);
    // Raw bytes, so no reference is counted for whatever the value holds.
    case 6:
        value->str = Load<CountedString*>(data);
        value->flags = 0;
        value->kind = VALUE_STRING;
        return data + 8;
    case 9:
        value->v64 = 0;
        value->flags = 0;
        value->kind = VALUE_UNDEFINED;
        return data;
    // The value stays as it was and the position does not move, so a caller must not take value as
    // initialised.
    default: return data;
    }
}
