#include "runtime/values/ValueCompare.h"

#include "runtime/values/Conversions.h"
#include "runtime/values/Double.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/StringParse.h"

#include <cstring>

namespace {

using value_compare::Reals;
using value_compare::Within;

bool IsNumber(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT32 || kind == VALUE_INT64 ||
           kind == VALUE_REF;
}

// What undefined is incomparable with and an array may not meet.
bool IsNumberOrStruct(uint32_t kind) { return IsNumber(kind) || kind == VALUE_OBJECT; }

bool IsComparedWithUnset(uint32_t kind) {
    return IsNumberOrStruct(kind) || kind == VALUE_ARRAY || kind == VALUE_UNSET;
}

int Sign(int64_t x, int64_t y) { return (x > y) - (x < y); }

// A pair that no rule covers.
int Unrelated(uint32_t kindA) { return kindA == VALUE_REAL ? VALUE_COMPARE_BELOW : VALUE_COMPARE_ABOVE; }

bool HoldsDouble(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_BOOL; }

int64_t IntegerOf(const RValue* value) { return Value_Kind(value) == VALUE_INT64 ? value->v64 : value->v32; }

// Two values of number kinds. Integer differences are compared exactly, never overflowing.
int CompareNumbers(const RValue* a, const RValue* b, double epsilon) {
    const uint32_t kindA = Value_Kind(a);
    const uint32_t kindB = Value_Kind(b);
    if (HoldsDouble(kindA) && HoldsDouble(kindB)) return Reals(a->real, b->real, epsilon);

    if (kindA == VALUE_REAL || kindB == VALUE_REAL) {
        const uint32_t other = kindA == VALUE_REAL ? kindB : kindA;
        if (other == VALUE_INT64) {
            const double x = kindA == VALUE_REAL ? a->real : static_cast<double>(a->v64);
            const double y = kindB == VALUE_REAL ? b->real : static_cast<double>(b->v64);
            return Within(x - y, epsilon);
        }
        // Beside an int32 or ref the difference is taken in single precision.
        const float x = kindA == VALUE_REAL ? static_cast<float>(a->real) : static_cast<float>(a->v32);
        const float y = kindB == VALUE_REAL ? static_cast<float>(b->real) : static_cast<float>(b->v32);
        return Within(x - y, epsilon);
    }

    if (kindA == VALUE_BOOL || kindB == VALUE_BOOL) {
        // The bool's double is truncated to the width of the integer it meets.
        const bool wide = (kindA == VALUE_BOOL ? kindB : kindA) == VALUE_INT64;
        auto integer = [wide](const RValue* value) -> int64_t {
            if (Value_Kind(value) != VALUE_BOOL) return IntegerOf(value);
            return wide ? Value_ToInt64(value) : Double_TruncToInt32(value->real);
        };
        return Sign(integer(a), integer(b));
    }

    if (kindA == kindB || kindA == VALUE_INT64 || kindB == VALUE_INT64) return Sign(IntegerOf(a), IntegerOf(b));
    return Unrelated(kindA);  // int32 against ref
}

// A missing text equals a missing or empty one and is above any other.
int CompareStrings(const RValue* a, const RValue* b) {
    if (a->str == b->str) return VALUE_COMPARE_EQUAL;
    const char* x = a->str ? a->str->text : nullptr;
    const char* y = b->str ? b->str->text : nullptr;
    if (x && y) {
        const int order = std::strcmp(x, y);  // compares as unsigned bytes
        return (order > 0) - (order < 0);
    }
    const char* present = x ? x : y;
    return present && *present ? VALUE_COMPARE_ABOVE : VALUE_COMPARE_EQUAL;
}

// The string as a number of the kind it meets: a real beside a real, 0 or 1 beside a bool, the
// int64 parse cut to 32 bits beside an int32 or ref, the int64 parse beside an int64. False when
// the text does not parse (a missing text is the empty text, which does not).
bool ParseAgainst(const RValue* string, uint32_t kind, bool report, RValue* out) {
    const char* text = string->str && string->str->text ? string->str->text : "";
    bool failed = false;
    out->v64 = 0;
    out->flags = 0;
    switch (kind) {
    case VALUE_REAL:
        Value_InitReal(out, String_ToReal(text, report, &failed));
        break;
    case VALUE_INT64:
        Value_InitInt64(out, String_ToInt64(text, report, &failed));
        break;
    case VALUE_BOOL:
        out->v32 = String_ToBool(text, report, &failed) ? 1 : 0;
        out->kind = VALUE_INT32;
        break;
    default:  // int32 or ref
        out->v32 = static_cast<int32_t>(String_ToInt64(text, report, &failed));
        out->kind = kind;
        break;
    }
    return !failed;
}

}  // namespace

int Value_Compare(const RValue* a, const RValue* b, double epsilon, bool report) {
    const uint32_t kindA = Value_Kind(a);
    const uint32_t kindB = Value_Kind(b);

    if ((kindA == VALUE_UNSET && IsComparedWithUnset(kindB)) || (kindB == VALUE_UNSET && IsComparedWithUnset(kindA))) {
        Error_ReportText("Cannot compare unset variables");
        return VALUE_COMPARE_EQUAL;
    }

    if (IsNumber(kindA) && IsNumber(kindB)) return CompareNumbers(a, b, epsilon);

    if (kindA == VALUE_ARRAY || kindB == VALUE_ARRAY) {
        if (kindA == kindB) return a->array && a->array == b->array ? VALUE_COMPARE_EQUAL : VALUE_COMPARE_ABOVE;
        const RValue* array = kindA == VALUE_ARRAY ? a : b;
        const uint32_t other = kindA == VALUE_ARRAY ? kindB : kindA;
        if (other == VALUE_UNDEFINED) return array->array ? VALUE_COMPARE_ABOVE : VALUE_COMPARE_EQUAL;
        if (!IsNumberOrStruct(other)) return Unrelated(kindA);
        if (report) Error_ReportText("Illegal array use");
        return VALUE_COMPARE_ABOVE;
    }

    if (kindA == VALUE_UNDEFINED || kindB == VALUE_UNDEFINED) {
        if (kindA == kindB) return VALUE_COMPARE_EQUAL;
        const uint32_t other = kindA == VALUE_UNDEFINED ? kindB : kindA;
        return IsNumberOrStruct(other) ? VALUE_COMPARE_INCOMPARABLE : Unrelated(kindA);
    }

    if (kindA == VALUE_STRING || kindB == VALUE_STRING) {
        if (kindA == kindB) return CompareStrings(a, b);
        const bool stringLeft = kindA == VALUE_STRING;
        const uint32_t other = stringLeft ? kindB : kindA;
        if (!IsNumber(other)) return Unrelated(kindA);
        RValue parsed;
        if (!ParseAgainst(stringLeft ? a : b, other, report, &parsed)) return VALUE_COMPARE_ABOVE;
        return stringLeft ? CompareNumbers(&parsed, b, epsilon) : CompareNumbers(a, &parsed, epsilon);
    }

    // Pointers and structs are equal only when identical; their order is by address, the lower one
    // counting as above.
    if (kindA == kindB && (kindA == VALUE_PTR || kindA == VALUE_OBJECT)) {
        if (a->ptr == b->ptr) return VALUE_COMPARE_EQUAL;
        return reinterpret_cast<uintptr_t>(a->ptr) < reinterpret_cast<uintptr_t>(b->ptr) ? VALUE_COMPARE_ABOVE
                                                                                          : VALUE_COMPARE_BELOW;
    }

    return Unrelated(kindA);
}
