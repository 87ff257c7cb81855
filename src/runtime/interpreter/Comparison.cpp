/*
 * Carries out the compare instruction, which takes two items off the stack and leaves an int32 0
 * or 1 in their place. Four kind bits in the instruction word choose the path. Kinds 1 to 6 on two
 * finite numbers are settled by one subtraction; other operands of those kinds are read as typed
 * operands and compared by type; kinds from 7 up are read as script values. Where the typed path
 * can order its operands it forms a signed difference, which VM_Holds turns into the answer. If an
 * operand cannot be read or the frame is stopped, the stack pointer goes back unchanged and no
 * result is stored.
 */
#include "runtime/interpreter/Handlers.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/TypedOperands.h"
#include "runtime/interpreter/VariableReference.h"
#include "runtime/interpreter/VMInternal.h"

#include "runtime/objects/JSComparisons.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/JSErrors.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Double.h"
#include "runtime/values/MathEpsilon.h"
#include "runtime/values/StringParse.h"

#include <cmath>
#include <cstring>

namespace {

// The numbers are the kind bits of the instruction word. 7 to 10 have no name here, but
// CompareValues takes them as <, >, <= and >= on script values, so a new name must not reuse them.
enum Kind {
    LESS = 1,
    LESS_EQUAL,
    EQUAL,
    NOT_EQUAL,
    GREATER_EQUAL,
    GREATER,
    IN = 11,
    LOOSE_NOT_EQUAL,
    LOOSE_EQUAL,
    STRICT_EQUAL,
    STRICT_NOT_EQUAL,
};

bool IsNumber(uint32_t type) {
    return type == OPERAND_DOUBLE || type == OPERAND_FLOAT || type == OPERAND_INT32 || type == OPERAND_INT64 ||
           type == OPERAND_BOOL;
}

bool IsDouble(uint32_t type) { return type == OPERAND_DOUBLE || type == OPERAND_FLOAT; }

// Left minus right as a double, for VM_Holds to judge. With a real and a bool, 1.5 against 1
// leaves 0.5, which truncates to 0, so the two count as equal.
double Difference(const TypedOperand& left, const TypedOperand& right) {
    const bool leftDouble = IsDouble(left.type), rightDouble = IsDouble(right.type);
    if (leftDouble || rightDouble) {
        const double a = leftDouble ? left.real : double(left.integer);
        const double b = rightDouble ? right.real : double(right.integer);
        if (leftDouble && rightDouble) {
            // Plain subtraction would give NaN for two NaNs and also for two equal infinities. The
            // first pair gets a difference above the epsilon, the second gets 0.
            if (std::isnan(a) && std::isnan(b)) return 2 * Math_GetEpsilon();
            if (std::isinf(a) && std::isinf(b) && a == b) return 0;
        }
        // A double against a bool item compares their difference truncated to int32.
        if (left.type == OPERAND_BOOL || right.type == OPERAND_BOOL) return Double_TruncToInt32(a - b);
        return a - b;
    }
    // Subtracting before the conversion keeps close large integers apart: 2^53 + 1 against 2^53
    // gives 1, while converting each side first would give 0. The unsigned arithmetic makes an
    // overflow wrap instead of being undefined.
    return double(int64_t(uint64_t(left.integer) - uint64_t(right.integer)));
}

// A string beside a number becomes a number of the number's type; false when it does not parse.
bool StringAsNumber(const TypedOperand& number, TypedOperand* string, bool report) {
    bool failed = false;
    const char* text = VM_OperandText(*string);
    if (IsDouble(number.type)) {
        string->real = String_ToReal(text, report, &failed);
        string->type = OPERAND_DOUBLE;
    } else if (number.type == OPERAND_BOOL) {
        string->integer = String_ToBool(text, report, &failed) ? 1 : 0;
        string->type = OPERAND_BOOL;
    } else {
        string->integer = String_ToInt64(text, report, &failed);
        string->type = OPERAND_INT64;
    }
    // Both number fields are cleared because the type is already changed: the caller may go on to
    // Difference, which then sees a plain 0.
    if (failed) {
        string->real = 0;
        string->integer = 0;
    }
    return !failed;
}

// A missing text equals an empty one. Against a text that is not empty the sign is 1 whichever
// side is missing.
int StringSign(const CountedString* left, const CountedString* right) {
    const char* a = left ? left->text : nullptr;
    const char* b = right ? right->text : nullptr;
    if (!a) return b && *b ? 1 : 0;
    if (!b) return *a ? 1 : 0;
    const int sign = std::strcmp(a, b);
    return sign < 0 ? -1 : sign > 0 ? 1 : 0;
}

bool CompareTyped(VMExecFrame* frame, int kind, TypedOperand& left, TypedOperand& right) {
    // DoSet sends kinds from 7 up to CompareValues, so of its calls only kind 0 is turned away
    // here.
    if (kind < LESS || kind > GREATER) return false;
    const bool equality = kind == EQUAL || kind == NOT_EQUAL;
    if ((left.type == OPERAND_ARRAY || right.type == OPERAND_ARRAY) && !equality) {
        // Ordering an array against undefined is quietly false; any other ordering with an array
        // stops with an error. Equality of arrays goes on to the address comparison below.
        if (left.type == OPERAND_ARRAY && right.type == OPERAND_UNDEFINED) return false;
        VM_Error(frame, "illegal array use");
        return false;
    }
    if (IsNumber(left.type) && right.type == OPERAND_STRING) {
        // A text that does not parse is simply unequal to a number, without a report. For an
        // ordering it is reported and counts as 0, so 5 > "abc" compares 5 with 0.
        if (!StringAsNumber(left, &right, !equality)) return equality ? kind == NOT_EQUAL : VM_Holds(kind, Difference(left, right));
    } else if (left.type == OPERAND_STRING && IsNumber(right.type)) {
        if (!StringAsNumber(right, &left, !equality)) return equality ? kind == NOT_EQUAL : VM_Holds(kind, Difference(left, right));
    }
    if (IsNumber(left.type) && IsNumber(right.type)) return VM_Holds(kind, Difference(left, right));
    if (left.type == OPERAND_STRING && right.type == OPERAND_STRING) return VM_Holds(kind, StringSign(left.string, right.string));
    const bool pointers = (left.type == OPERAND_POINTER || left.type == OPERAND_ARRAY) &&
                          (right.type == OPERAND_POINTER || right.type == OPERAND_ARRAY);
    if (pointers) {
        // Addresses are compared as unsigned and reduced to a sign, since their difference could
        // wrap or lose bits in a double.
        const auto a = uint64_t(left.integer), b = uint64_t(right.integer);
        return VM_Holds(kind, a < b ? -1 : a > b ? 1 : 0);
    }
    if (left.type == OPERAND_UNDEFINED && right.type == OPERAND_UNDEFINED) return VM_Holds(kind, 0);
    // Pairs of types with no common ground, such as undefined and a number, are unequal, and every
    // ordering of them is false.
    return kind == NOT_EQUAL;
}

// The script-object comparisons read both items as values.
bool CompareValues(int kind, uint32_t word, const uint8_t* sp, uint32_t rightSize) {
    RValue right, left;
    Value_InitUnset(&right);
    Value_InitUnset(&left);
    Value_FromTypedSlot(&right, int(Bytecode_Type1(word)), sp);
    Value_FromTypedSlot(&left, int(Bytecode_Type2(word)), sp + rightSize);
    // Frees both values on each return and also when one of the reference errors leaves by
    // exception.
    struct Release {
        RValue* values[2];
        ~Release() {
            for (RValue* value : values) Value_Free(value);
        }
    } release{{&left, &right}};
    if (kind <= 10) {
        if (Value_Kind(&left) == VALUE_UNSET || Value_Kind(&right) == VALUE_UNSET)
            JS_ThrowReferenceError("could not find lhs variable on assignment");
    } else {
        const bool in = kind == IN;
        const bool strict = kind >= STRICT_EQUAL;
        if (Value_Kind(&left) == VALUE_UNSET)
            JS_ThrowReferenceError(in ? "could not find variable before 'in'"
                                   : strict ? "could not find variable before '==='/'!=='"
                                            : "could not find variable before comparison");
        if (Value_Kind(&right) == VALUE_UNSET)
            JS_ThrowReferenceError(in ? "could not find variable after 'in'"
                                   : strict ? "could not find variable after '==='/'!=='"
                                            : "could not find variable after comparison");
    }
    switch (kind) {
    case IN: {
        if (Value_Kind(&right) != VALUE_OBJECT || !right.object) {
            Error_Report("right-hand side of in operator must be an object");
            return false;
        }
        RValue name, found;
        Value_InitUnset(&name);
        Value_InitUnset(&found);
        if (JS_ToString(&name, &left) != JS_DONE || Value_Kind(&name) != VALUE_STRING) {
            Value_Free(&name);
            Error_Report("could not convert left-hand side of in operator to a string");
            return false;
        }
        JS_GetProperty(right.object, &found, name.str && name.str->text ? name.str->text : "");
        // Only a result left unset means the property is missing; one that comes back as undefined
        // still counts as present.
        const bool has = Value_Kind(&found) != VALUE_UNSET;
        Value_Free(&name);
        Value_Free(&found);
        return has;
    }
    case LOOSE_NOT_EQUAL:
    case LOOSE_EQUAL: {
        RValue out;
        Value_InitUnset(&out);
        JS_LooseEquals(&out, &left, &right);
        const bool equal = Value_Kind(&out) != VALUE_UNSET && Value_ToReal(&out) != 0;
        Value_Free(&out);
        return kind == LOOSE_EQUAL ? equal : !equal;
    }
    case STRICT_EQUAL:
        return JS_StrictEquals(&left, &right);
    case STRICT_NOT_EQUAL:
        return !JS_StrictEquals(&left, &right);
    default: {
        RValue out;
        Value_InitUnset(&out);
        // One less-than test serves four kinds. 8 (>) and 9 (<=) swap the operands, 9 and 10 (>=)
        // negate the answer: 5 <= 5 asks whether 5 < 5, gets false and returns true. The last
        // argument tells JS_LessThan whether the operands are in their source order.
        const bool swapped = kind == 8 || kind == 9;
        JS_LessThan(&out, swapped ? &right : &left, swapped ? &left : &right, !swapped);
        const bool defined = Value_Kind(&out) == VALUE_BOOL || Value_Kind(&out) == VALUE_REAL;
        const bool less = defined && Value_ToReal(&out) != 0;
        Value_Free(&out);
        // With NaN there is no answer to negate, so this return must come first; otherwise <= and
        // >= would turn out true.
        if (!defined) return false;
        return kind == 7 || kind == 8 ? less : !less;
    }
    }
}

}  // namespace

uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    // The right operand was pushed last and lies at sp; the left one starts where it ends.
    const int kind = int((word >> 8) & 0xf);
    const uint32_t rightSize = VM_ItemSize(Bytecode_Type1(word));
    const uint32_t leftSize = VM_ItemSize(Bytecode_Type2(word));
    if (!VM_CanPop(frame, sp, uint64_t(rightSize) + leftSize)) return sp;
    bool truth = false;
    double left = 0, right = 0;
    // Infinities and NaN are kept out because their subtraction needs the special cases in
    // Difference.
    if (kind >= LESS && kind <= GREATER && VM_QuickReal(Bytecode_Type1(word), sp, &right) &&
        VM_QuickReal(Bytecode_Type2(word), sp + rightSize, &left) && std::isfinite(left) && std::isfinite(right)) [[likely]] {
        // Finite numbers compare by their difference, as the general path does.
        truth = VM_Holds(kind, left - right);
    } else if (kind >= 7) {
        truth = CompareValues(kind, word, sp, rightSize);
    } else {
        TypedOperand right, left;
        if (!VM_ReadOperand(frame, Bytecode_Type1(word), sp, KindRule::Compare, "DoSet :1:", &right)) return sp;
        if (!VM_ReadOperand(frame, Bytecode_Type2(word), sp + rightSize, KindRule::Compare, "DoSet :2:", &left)) {
            // Operands are released by hand, so the right one must be let go when the left one
            // cannot be read. The catch below exists for the same reason.
            VM_ReleaseOperand(&right);
            return sp;
        }
        try {
            truth = CompareTyped(frame, kind, left, right);
        } catch (...) {
            VM_ReleaseOperand(&left);
            VM_ReleaseOperand(&right);
            throw;
        }
        VM_ReleaseOperand(&left);
        VM_ReleaseOperand(&right);
        // CompareTyped may have raised an error and returned false, which must not be stored as a
        // result.
        if (frame->stopped) return sp;
    }
    // The result takes the top 4 bytes of the room both items held: for a double and an int32, 12
    // bytes are popped and 4 pushed, so sp rises by 8.
    sp += rightSize + leftSize - 4;
    Bytecode_Store(sp, int32_t(truth));
    return sp;
}
