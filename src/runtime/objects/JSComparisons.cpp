/*
 * Implements the loose, strict, ordering and same-value comparisons of script values. The loose
 * and ordering forms may convert operands, which can fail, so they return a status and write their
 * answer to an out value. The strict and same-value forms convert nothing in place and answer
 * directly. Strings are compared by their text and objects by identity throughout.
 */
#include "runtime/objects/JSComparisons.h"

#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/UTF8.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A string value without a buffer or text reads as "", so it equals an empty string and the
// comparisons below need no null check.
const char* TextOf(const RValue* value) { return value->str && value->str->text ? value->str->text : ""; }

bool SameText(const RValue* left, const RValue* right) { return std::strcmp(TextOf(left), TextOf(right)) == 0; }

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Converts a side in place; a failure other than an unwinding exception is reported.
int Convert(int status, const char* failure) {
    // Only JS_FAILED is reported; the status passes through unchanged, so callers can return it
    // and stop.
    if (status == JS_FAILED) Error_Report("%s", failure);
    return status;
}

}  // namespace

int JS_LooseEquals(RValue* out, const RValue* left, const RValue* right) {
    ScopedValue l(left);
    ScopedValue r(right);
    // Each pass either decides or converts one side and looks at the kinds again. For true == "1"
    // the left side becomes 1, then the string meets a real and becomes 1 too, and the third pass
    // compares two reals.
    for (;;) {
        const uint32_t lk = Value_Kind(l.get());
        const uint32_t rk = Value_Kind(r.get());
        bool equal = false;
        int status = JS_DONE;
        if (lk == rk) {
            switch (lk) {
            // NaN is unequal even to itself here, as the plain double comparison gives.
            case VALUE_REAL: equal = l->real == r->real; break;
            case VALUE_STRING: equal = SameText(l.get(), r.get()); break;
            case VALUE_UNDEFINED:
            case VALUE_NULL: equal = true; break;
            case VALUE_OBJECT: equal = l->object == r->object; break;
            case VALUE_BOOL: equal = l->real == r->real; break;
            default: break;
            }
        } else if ((lk == VALUE_UNDEFINED && rk == VALUE_NULL) || (lk == VALUE_NULL && rk == VALUE_UNDEFINED)) {
            equal = true;
        } else if ((lk == VALUE_REAL && rk == VALUE_STRING) || rk == VALUE_BOOL) {
            // A bool on the right is converted whatever the left side is. With null == false the
            // right side becomes 0, and null against a real then matches no branch, so the answer
            // is false.
            status = Convert(JS_ToNumber(r.get(), r.get(), false), "Failed to convert right-hand-side of == to a number.");
            if (status == JS_DONE) continue;
        } else if ((lk == VALUE_STRING && rk == VALUE_REAL) || lk == VALUE_BOOL) {
            status = Convert(JS_ToNumber(l.get(), l.get(), false), "Failed to convert left-hand-side of == to a number.");
            if (status == JS_DONE) continue;
        } else if ((lk == VALUE_REAL || lk == VALUE_STRING) && rk == VALUE_OBJECT) {
            // An object is reduced to a primitive only against a number or a string; the next pass
            // may still have to turn that primitive into a number.
            status = Convert(F_JS_ToPrimitive(r.get(), r.get(), JS_HINT_DEFAULT),
                             "Failed to convert right-hand-side of == to a primitive.");
            if (status == JS_DONE) continue;
        } else if (lk == VALUE_OBJECT && (rk == VALUE_REAL || rk == VALUE_STRING)) {
            status = Convert(F_JS_ToPrimitive(l.get(), l.get(), JS_HINT_DEFAULT),
                             "Failed to convert left-hand-side of == to a primitive.");
            if (status == JS_DONE) continue;
        }
        // A failed conversion leaves out unwritten. Pairs of kinds that no branch handles arrive
        // here with JS_DONE and compare unequal.
        if (status != JS_DONE) return status;
        Value_SetReal(out, equal ? 1.0 : 0.0);
        return JS_DONE;
    }
}

bool JS_StrictEquals(const RValue* left, const RValue* right) {
    const uint32_t lk = Value_Kind(left);
    const uint32_t rk = Value_Kind(right);
    // Different kinds can be equal only when both are numeric, so a string never equals a number
    // here.
    if (lk != rk && !(Value_IsNumericKind(lk) && Value_IsNumericKind(rk))) return false;
    switch (lk) {
    case VALUE_REAL:
    // The right side may be of another numeric kind, so it is read through Value_ToReal instead of
    // its real field.
    case VALUE_BOOL: return left->real == Value_ToReal(right);
    case VALUE_UNDEFINED:
    case VALUE_NULL: return true;
    case VALUE_STRING: return SameText(left, right);
    case VALUE_OBJECT: return left->object == right->object;
    default: return false;
    }
}

// Writes 1 or 0 to out, or undefined when either number is NaN. Two strings are ordered by text;
// any other pair is ordered as numbers.
int JS_LessThan(RValue* out, const RValue* left, const RValue* right, bool leftFirst) {
    ScopedValue px;
    ScopedValue py;
    const char* failure = "Comparison failed to convert left argument to primitive value.";
    // Converting an object can run script code, so leftFirst fixes which side's effects come
    // first; px still holds the left operand either way. The status tests rely on JS_DONE being
    // zero.
    if (leftFirst) {
        if (int status = Convert(F_JS_ToPrimitive(px.get(), left, JS_HINT_NUMBER), failure)) return status;
        if (int status = Convert(F_JS_ToPrimitive(py.get(), right, JS_HINT_NUMBER), failure)) return status;
    } else {
        if (int status = Convert(F_JS_ToPrimitive(py.get(), right, JS_HINT_NUMBER), failure)) return status;
        if (int status = Convert(F_JS_ToPrimitive(px.get(), left, JS_HINT_NUMBER), failure)) return status;
    }

    if (Value_Kind(px.get()) == VALUE_STRING && Value_Kind(py.get()) == VALUE_STRING) {
        const char* x = TextOf(px.get());
        const char* y = TextOf(py.get());
        // Stays true when x is a proper prefix of y: "ab" is less than "abc". Equal texts are
        // caught by the first test, which gives false.
        bool less = true;
        if (StartsWith(x, y)) {
            less = false;
        } else if (!StartsWith(y, x)) {
            // Neither text is a prefix of the other, so they differ before either ends. Whole code
            // points are compared, not bytes: "abc" against "abd" is decided at 99 < 100.
            for (;;) {
                const int32_t cx = UTF8_DecodeChar(x);
                const int32_t cy = UTF8_DecodeChar(y);
                if (cx == 0 || cy == 0) {
                    Error_Report("I don't think we should get here...");
                    break;
                }
                if (cx != cy) {
                    less = cx < cy;
                    break;
                }
            }
        }
        Value_SetReal(out, less ? 1.0 : 0.0);
        return JS_DONE;
    }

    ScopedValue nx;
    ScopedValue ny;
    if (int status = JS_ToNumber(nx.get(), px.get(), false)) return status;
    if (int status = JS_ToNumber(ny.get(), py.get(), false)) return status;
    const double x = Value_ToReal(nx.get());
    const double y = Value_ToReal(ny.get());
    if (std::isnan(x) || std::isnan(y)) {
        // Undefined is kept apart from false so that a caller deriving <= from the swapped
        // comparison can still answer false for NaN.
        Value_Free(out);
        out->v64 = 0;
        out->flags = 0;
        out->kind = VALUE_UNDEFINED;
        return JS_DONE;
    }
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    bool less;
    // Equality goes first so that two equal infinities are not less; after it, each infinity test
    // can assume that the other side differs.
    if (x == y)
        less = false;
    else if (x == kInfinity)
        less = false;
    else if (y == kInfinity)
        less = true;
    else if (y == -kInfinity)
        less = false;
    else if (x == -kInfinity)
        less = true;
    else
        less = x < y;
    Value_SetReal(out, less ? 1.0 : 0.0);
    return JS_DONE;
}

bool JS_SameValue(const RValue* current, const RValue* value) {
    const uint32_t kind = Value_Kind(current);
    // No conversion between kinds: a real 1 and an int32 1 are different values here.
    if (kind != Value_Kind(value)) return false;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF: return Value_ToReal(current) == Value_ToReal(value);
    case VALUE_STRING: return SameText(current, value);
    case VALUE_UNDEFINED:
    case VALUE_NULL: return true;
    case VALUE_OBJECT: return current->object == value->object;
    default: return false;
    }
}
