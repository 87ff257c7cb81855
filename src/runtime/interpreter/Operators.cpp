/*
 * Carries out the two-operand arithmetic, bitwise and shift instructions. Each handler passes its
 * messages and its rule to Binary, which first tries a direct calculation on reals, then hands
 * script-object forms of the instruction elsewhere, and otherwise reads both operands into typed
 * form. The rule checks the pair of types and fills a Computed, or calls VM_Error and returns
 * false. Binary then releases the operands and PushComputed writes the result where they lay. The
 * right operand is on top of the stack and the left one beneath it, at the higher address.
 * VM_Error can return while reports are suppressed, so each failing path must leave at once.
 */
#include "runtime/interpreter/Handlers.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/ScriptObjectOperators.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/TypedOperands.h"
#include "runtime/interpreter/VariableReference.h"

#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Double.h"
#include "runtime/values/StringParse.h"
#include "runtime/values/TextJoin.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The result of an operator: a number of one of the item types, or a new string.
struct Computed {
    // Double is the preset type, so a rule with a double result may set real alone; for other
    // results it must set the type as well.
    uint32_t type = OPERAND_DOUBLE;
    double real = 0;
    int64_t integer = 0;
    // Computed has no destructor: the string passes to the item that PushComputed writes, so a
    // rule must set it only when it is about to succeed.
    CountedString* string = nullptr;
};

// The messages of one operator.
struct OperatorTexts {
    // The right operand is the one on top of the stack, described by the word's first type field.
    const char* right;     // prefix of a refused right variable
    const char* left;      // prefix of a refused left variable
    const char* refused;   // a pair the operator does not take
    ScriptObjectOperator scriptObject;  // its script-object mode
};

using Rule = bool (*)(VMExecFrame* frame, uint32_t word, TypedOperand& left, TypedOperand& right, Computed* out);

// Bools and floats do not count as numbers, so the arithmetic rules refuse them; only the bitwise
// rules have a place for bools.
bool IsNumber(uint32_t type) { return type == OPERAND_DOUBLE || type == OPERAND_INT32 || type == OPERAND_INT64; }

// An int64 beyond 53 bits is rounded here: 9007199254740993 becomes 9007199254740992.
double AsDouble(const TypedOperand& operand) {
    return operand.type == OPERAND_DOUBLE || operand.type == OPERAND_FLOAT ? operand.real : double(operand.integer);
}

// Which member holds the value depends on the type, so reading integer directly is right only
// after a double has been ruled out.
int64_t AsInt64(const TypedOperand& operand) {
    return operand.type == OPERAND_DOUBLE || operand.type == OPERAND_FLOAT ? Double_TruncToInt64(operand.real)
                                                                           : operand.integer;
}

// Double when either side is one, else int64 when either side is one, else int32.
uint32_t NumberType(const TypedOperand& left, const TypedOperand& right) {
    // Callers must have settled that both operands are numbers, since other types without a double
    // or int64 beside them would fall through to int32.
    if (left.type == OPERAND_DOUBLE || right.type == OPERAND_DOUBLE) return OPERAND_DOUBLE;
    if (left.type == OPERAND_INT64 || right.type == OPERAND_INT64) return OPERAND_INT64;
    return OPERAND_INT32;
}

// An integer result wrapped into its width.
void SetInteger(Computed* out, uint32_t type, uint64_t bits) {
    out->type = type;
    // For int32 the low 32 bits are kept and sign-extended: 2147483647 + 1 arrives as 0x80000000
    // and is stored as -2147483648. Callers calculate in uint64_t because signed overflow is
    // undefined in C++.
    out->integer = type == OPERAND_INT32 ? int64_t(int32_t(uint32_t(bits))) : int64_t(bits);
}

// The string made by Value_InitString is handed to the caller; the local RValue is only a carrier
// and is not released here.
CountedString* NewString(const std::string& text) {
    RValue value;
    Value_InitString(&value, text.c_str());
    return value.str;
}

// A string operand of sub, div, rem, mod and the bitwise operators counts as its number; false
// (after the reports) when it does not parse.
bool ParseOperand(VMExecFrame* frame, TypedOperand& operand, const char* text) {
    // A parsed string turns into a double in place, and that decides the type of the result too:
    // "10" minus an int32 3 gives the double 7.0, not an int32.
    if (operand.type != OPERAND_STRING) return true;
    double number = 0;
    if (!String_ParseNumber(VM_OperandText(operand), &number)) {
        Error_Report("unable to convert string \"%s\" to float", VM_OperandText(operand));
        // The first report names the offending text, this one the instruction. The return after it
        // matters because VM_Error comes back while reports are suppressed.
        VM_Error(frame, "%s", text);
        return false;
    }
    operand.type = OPERAND_DOUBLE;
    operand.real = number;
    return true;
}

// An integer parse of add's and conv's string operands: "0b" binary, else decimal.
int64_t ParseInteger(const TypedOperand& operand) {
    int64_t value = 0;
    if (!String_ParseInt64(VM_OperandText(operand), &value)) {
        Error_Report("unable to convert string \"%s\" to int64", VM_OperandText(operand));
        // Unlike ParseOperand this does not stop the instruction: the addition goes on with 0, so
        // 5 + "abc" gives 5 once the report is made.
        return 0;
    }
    return value;
}

bool Add(VMExecFrame* frame, uint32_t, TypedOperand& left, TypedOperand& right, Computed* out) {
    if (IsNumber(left.type) && IsNumber(right.type)) {
        const uint32_t type = NumberType(left, right);
        if (type == OPERAND_DOUBLE) {
            out->real = AsDouble(left) + AsDouble(right);
        } else {
            SetInteger(out, type, uint64_t(left.integer) + uint64_t(right.integer));
        }
        return true;
    }
    // Only a string on the right is taken beside a number. A string on the left with a number on
    // the right falls through to the error at the end.
    if (IsNumber(left.type) && right.type == OPERAND_STRING) {
        if (left.type == OPERAND_DOUBLE) {
            double parsed = 0;
            if (!String_ParseNumber(VM_OperandText(right), &parsed)) {
                Error_Report("unable to convert string \"%s\" to float", VM_OperandText(right));
                parsed = 0;
            }
            // The parsed number loses its fraction before it is added, while the left side keeps
            // its own: 1.5 + "2.7" gives 3.5.
            out->real = left.real + Double_TruncToInt32(parsed);
            return true;
        }
        // The result has the left operand's width, so an int32 plus a string wraps in 32 bits
        // although the text is parsed as int64.
        SetInteger(out, left.type, uint64_t(left.integer) + uint64_t(ParseInteger(right)));
        return true;
    }
    if (left.type == OPERAND_STRING && right.type == OPERAND_STRING) {
        out->type = OPERAND_STRING;
        CountedString* joined = Value_JoinTexts(VM_OperandText(left), VM_OperandText(right));
        // A null from the join is replaced by a new empty string, so that the pushed item does not
        // hold a null pointer.
        out->string = joined ? joined : NewString("");
        return true;
    }
    VM_Error(frame, "DoAdd :: Execution Error");
    return false;
}

bool Sub(VMExecFrame* frame, uint32_t, TypedOperand& left, TypedOperand& right, Computed* out) {
    const char* text = "DoSub :: Execution Engine - Cannot operate on string type";
    // The left operand is parsed first and a failure skips the right one, so two bad strings lead
    // to a report about the left only.
    if (!ParseOperand(frame, left, text) || !ParseOperand(frame, right, text)) return false;
    if (!IsNumber(left.type) || !IsNumber(right.type)) {
        VM_Error(frame, "DoSub:: Execution Error");
        return false;
    }
    const uint32_t type = NumberType(left, right);
    if (type == OPERAND_DOUBLE)
        out->real = AsDouble(left) - AsDouble(right);
    else
        SetInteger(out, type, uint64_t(left.integer) - uint64_t(right.integer));
    return true;
}

bool Mul(VMExecFrame* frame, uint32_t, TypedOperand& left, TypedOperand& right, Computed* out) {
    if (IsNumber(left.type) && IsNumber(right.type)) {
        const uint32_t type = NumberType(left, right);
        if (type == OPERAND_DOUBLE)
            out->real = AsDouble(left) * AsDouble(right);
        else
            SetInteger(out, type, uint64_t(left.integer) * uint64_t(right.integer));
        return true;
    }
    // Repeats the string on the right. An int64 count, or a string on the left, is refused.
    if ((left.type == OPERAND_DOUBLE || left.type == OPERAND_INT32) && right.type == OPERAND_STRING) {
        // A real count loses its fraction: 2.9 * "ab" gives "abab". With a zero or negative count
        // the loop does not run and the result is a string of no characters.
        const int32_t count = left.type == OPERAND_DOUBLE ? Double_TruncToInt32(left.real) : int32_t(left.integer);
        std::string text;
        const char* piece = VM_OperandText(right);
        for (int32_t i = 0; i < count; ++i) text += piece;
        out->type = OPERAND_STRING;
        out->string = NewString(text);
        return true;
    }
    VM_Error(frame, "DoMul :: Execution Error");
    return false;
}

// The string rules of div and rem, whose message for a right variable names it apart.
bool ParseDivisionOperands(VMExecFrame* frame, TypedOperand& left, TypedOperand& right, const char* name) {
    const std::string rightText = std::string(name) + " :1: Execution Engine - Cannot operate on string type";
    const std::string otherText = std::string(name) + " :: Execution Engine - Cannot operate on string type";
    // The operand's type says string whether it came from a variable or from a typed string item,
    // so the declared type is what picks the message.
    const bool rightVariable = right.declared == TYPE_VARIABLE;
    return ParseOperand(frame, left, otherText.c_str()) &&
           ParseOperand(frame, right, (rightVariable ? rightText : otherText).c_str());
}

// The integer quotient, safe where the processor traps: the most negative integer divided by -1
// is the dividend.
int64_t Quotient(int64_t left, int64_t right, uint32_t type) {
    // Negation is done in unsigned arithmetic of the result's width, where it wraps: for int32, 0
    // - 0x80000000 is 0x80000000 again, read as -2147483648. A zero divisor must be ruled out by
    // the caller. The plain division below drops the fraction towards zero, so -7 by 2 gives -3.
    if (right == -1) return type == OPERAND_INT32 ? int64_t(int32_t(0u - uint32_t(left))) : int64_t(0ull - uint64_t(left));
    return left / right;
}

bool Div(VMExecFrame* frame, uint32_t, TypedOperand& left, TypedOperand& right, Computed* out) {
    if (!ParseDivisionOperands(frame, left, right, "DoDiv")) return false;
    if (!IsNumber(left.type) || !IsNumber(right.type)) {
        VM_Error(frame, "DoDiv :: Execution Error");
        return false;
    }
    const uint32_t type = NumberType(left, right);
    if (type == OPERAND_DOUBLE) {
        // A zero divisor is no error here: by IEEE rules the result is an infinity or NaN. Only a
        // pair of integers reaches the zero check below, and such a pair gives a whole quotient, 5
        // by 2 being 2.
        out->real = AsDouble(left) / AsDouble(right);
        return true;
    }
    if (right.integer == 0) {
        VM_Error(frame, "DoDiv :: Divide by zero");
        return false;
    }
    SetInteger(out, type, uint64_t(Quotient(left.integer, right.integer, type)));
    return true;
}

bool Rem(VMExecFrame* frame, uint32_t, TypedOperand& left, TypedOperand& right, Computed* out) {
    if (!ParseDivisionOperands(frame, left, right, "DoRem")) return false;
    if (!IsNumber(left.type) || !IsNumber(right.type)) {
        VM_Error(frame, "DoRem :: Execution Error");
        return false;
    }
    // An int32 beside a double divides in int32; other pairs with a double in int64.
    const bool narrow = left.type == OPERAND_INT32 && right.type != OPERAND_INT64;
    int64_t dividend = AsInt64(left);
    int64_t divisor = AsInt64(right);
    if (narrow) {
        dividend = int32_t(left.integer);
        // The left side is an int32 here, so only the divisor may need truncating: 17 by 5.5
        // divides 17 by 5 and gives 3.
        divisor = right.type == OPERAND_DOUBLE ? Double_TruncToInt32(right.real) : int32_t(right.integer);
    }
    // A double divisor is judged after truncation, so 0.5 counts as zero. The check must come
    // before Quotient, whose integer division cannot take a zero.
    if (divisor == 0 || (right.type == OPERAND_DOUBLE && Double_TruncToInt32(std::fabs(right.real)) == 0)) {
        VM_Error(frame, "DoRem :: Divide by zero");
        return false;
    }
    const bool leftDouble = left.type == OPERAND_DOUBLE;
    const bool rightDouble = right.type == OPERAND_DOUBLE;
    // The result is a double when the right side is one or when a double meets an int32. A double
    // beside an int64 on the right gives an int64 instead: 7.9 by 2 is 3 as an int64. Two int32
    // stay int32, and the remaining integer pairs give int64.
    uint32_t type;
    if (leftDouble && (rightDouble || right.type == OPERAND_INT32)) type = OPERAND_DOUBLE;
    else if (left.type == OPERAND_INT32 && rightDouble) type = OPERAND_DOUBLE;
    else if (left.type == OPERAND_INT64 && rightDouble) type = OPERAND_DOUBLE;
    else if (left.type == OPERAND_INT32 && right.type == OPERAND_INT32) type = OPERAND_INT32;
    else type = OPERAND_INT64;
    // The width matters for a divisor of -1: in int32 the most negative value wraps to itself,
    // even when the result is then stored as a double.
    const int64_t quotient = Quotient(dividend, divisor, narrow ? OPERAND_INT32 : OPERAND_INT64);
    if (type == OPERAND_DOUBLE)
        out->real = double(quotient);
    else
        SetInteger(out, type, uint64_t(quotient));
    return true;
}

bool Mod(VMExecFrame* frame, uint32_t, TypedOperand& left, TypedOperand& right, Computed* out) {
    const char* text = "DoMod :: Execution Engine - Cannot operate on string type";
    if (!ParseOperand(frame, left, text) || !ParseOperand(frame, right, text)) return false;
    if (!IsNumber(left.type) || !IsNumber(right.type)) {
        VM_Error(frame, "DoMod :: Execution Error");
        return false;
    }
    const uint32_t type = NumberType(left, right);
    if (type == OPERAND_DOUBLE) {
        const double divisor = AsDouble(right);
        // Magnitudes below 1e-10 count as zero. The comparison is negated so that a NaN divisor,
        // for which every ordering test is false, is refused too.
        if (!(std::fabs(divisor) >= 1e-10)) {
            VM_Error(frame, "DoMod :: Divide by zero");
            return false;
        }
        // The remainder takes the sign of the dividend: -7.5 by 2 gives -1.5. The integer branch
        // below behaves alike, with -7 by 3 giving -1.
        out->real = std::fmod(AsDouble(left), divisor);
        return true;
    }
    if (right.integer == 0) {
        VM_Error(frame, "DoMod :: Divide by zero");
        return false;
    }
    // The remainder of a division by -1 is 0, which the processor's instruction would trap on.
    SetInteger(out, type, right.integer == -1 ? 0 : uint64_t(left.integer % right.integer));
    return true;
}

// The values index the message arrays in BitwiseRule, so their order must stay the same as there.
enum class Bitwise { And, Or, Xor };

template <Bitwise kOperation>
bool BitwiseRule(VMExecFrame* frame, uint32_t, TypedOperand& left, TypedOperand& right, Computed* out) {
    static constexpr const char* kStrings[] = {"DoAnd :: Execution Engine - Cannot operate on string type",
                                               "DoOr :: Execution Engine - Cannot operate on string type",
                                               "DoXor :: Execution Engine - Cannot operate on string type"};
    static constexpr const char* kRefused[] = {"DoAnd :: Execution Error", "DoOr :: Execution Error", "DoXor :: Execution Error"};
    const char* text = kStrings[int(kOperation)];
    if (!ParseOperand(frame, left, text) || !ParseOperand(frame, right, text)) return false;
    auto apply = [](uint64_t a, uint64_t b) {
        return kOperation == Bitwise::And ? a & b : kOperation == Bitwise::Or ? a | b : a ^ b;
    };
    const bool leftBool = left.type == OPERAND_BOOL;
    const bool rightBool = right.type == OPERAND_BOOL;
    // Two bools are combined by truth, not by bits, and stay a bool; any nonzero integer counts as
    // true.
    if (leftBool && rightBool) {
        out->type = OPERAND_BOOL;
        const bool a = left.integer != 0, b = right.integer != 0;
        out->integer = kOperation == Bitwise::And ? (a && b) : kOperation == Bitwise::Or ? (a || b) : (a != b);
        return true;
    }
    // And and or take a bool beside a double, xor does not, and a bool beside an int32 or int64 is
    // refused by all three. Strings have already become doubles here, so a numeric string beside a
    // bool passes for and and or.
    const bool boolBesideDouble = kOperation != Bitwise::Xor &&
                                  ((leftBool && right.type == OPERAND_DOUBLE) || (rightBool && left.type == OPERAND_DOUBLE));
    if (!(IsNumber(left.type) && IsNumber(right.type)) && !boolBesideDouble) {
        VM_Error(frame, "%s", kRefused[int(kOperation)]);
        return false;
    }
    auto bits = [](const TypedOperand& operand) -> uint64_t {
        if (operand.type == OPERAND_BOOL) {
            // Or takes a bool as set only when it holds exactly 1, while and uses its integer as
            // it is: a stored 2 counts as 0 for or and as 2 for and.
            if (kOperation == Bitwise::Or) return operand.integer == 1 ? 1 : 0;
            return uint64_t(int64_t(int32_t(operand.integer)));
        }
        return uint64_t(AsInt64(operand));
    };
    const uint64_t result = apply(bits(left), bits(right));
    // A double on either side makes the result a double, though the work was done on whole
    // numbers: 6.9 and 3 combine as 6 & 3 and give 2.0.
    if (boolBesideDouble || NumberType(left, right) == OPERAND_DOUBLE) {
        out->type = OPERAND_DOUBLE;
        out->real = double(int64_t(result));
    } else {
        SetInteger(out, NumberType(left, right), result);
    }
    return true;
}

template <bool kRight>
bool ShiftRule(VMExecFrame* frame, uint32_t word, TypedOperand& left, TypedOperand& right, Computed* out) {
    const char* text = kRight ? "DoShr :: Execution Engine - Cannot operate on string type"
                              : "DoShl :: Execution Engine - Cannot operate on string type";
    if (!ParseOperand(frame, left, text) || !ParseOperand(frame, right, text)) return false;
    if (!IsNumber(left.type) || !IsNumber(right.type)) {
        VM_Error(frame, kRight ? "DoShr :: Execution Error" : "DoShl :: Execution Error");
        return false;
    }
    // The shift runs in 32 bits only for an int32 on the left without an int64 on the right. An
    // int64 count widens it: an int32 1 shifted left by an int64 40 gives 1099511627776.
    const bool narrow = left.type == OPERAND_INT32 && right.type != OPERAND_INT64;
    // The mask keeps the count inside the width, as C++ leaves larger or negative counts
    // undefined. In 32 bits a count of 33 shifts by 1 and a count of -1 by 31.
    const uint32_t count = uint32_t(AsInt64(right)) & (narrow ? 31u : 63u);
    uint64_t shifted;
    if (narrow) {
        const auto value = uint32_t(left.integer);
        uint32_t result = kRight ? uint32_t(int32_t(value) >> count) : value << count;
        // The shift itself copies the sign bit downwards; this then clears just the top bit. For
        // -8 shifted by 1 the result 0xfffffffc becomes 0x7ffffffc, which is 2147483644.
        if (kRight && (word & 0x8000)) result &= 0x7fffffffu;
        shifted = result;
    } else {
        const auto value = uint64_t(AsInt64(left));
        uint64_t result = kRight ? uint64_t(int64_t(value) >> count) : value << count;
        if (kRight && (word & 0x8000)) result &= 0x7fffffffffffffffull;
        shifted = result;
    }
    // An int32 -8 shifted right by the double 1.0 gives 0xfffffffc and so 4294967292.0, whereas
    // shifted left by it gives 0xfffffff0 and so -16.0.
    if (NumberType(left, right) == OPERAND_DOUBLE) {
        out->type = OPERAND_DOUBLE;
        // A right shift's double is the masked value read as unsigned; a left shift's as signed.
        if (kRight)
            out->real = narrow ? double(uint32_t(shifted)) : double(shifted);
        else
            out->real = narrow ? double(int32_t(uint32_t(shifted))) : double(int64_t(shifted));
        return true;
    }
    if (narrow && NumberType(left, right) == OPERAND_INT32)
        SetInteger(out, OPERAND_INT32, shifted);
    else
        SetInteger(out, NumberType(left, right), narrow ? uint64_t(int64_t(int32_t(uint32_t(shifted)))) : shifted);
    return true;
}

// Puts the computed value in place of the operands: an RValue when a variable took part, else a
// typed item.
uint8_t* PushComputed(uint8_t* at, bool asVariable, const Computed& computed) {
    // Here at points just past both operands, and the result is written downwards from it. A
    // variable result needs no more room than the variable operand it replaces, so the stack need
    // not grow.
    if (asVariable) {
        RValue value;
        value.flags = 0;
        switch (computed.type) {
        case OPERAND_INT32:
            // The whole 8 bytes are cleared first, because v32 fills only half of them and the
            // value is copied as a whole.
            value.v64 = 0;
            value.v32 = int32_t(computed.integer);
            value.kind = VALUE_INT32;
            break;
        case OPERAND_INT64:
            value.v64 = computed.integer;
            value.kind = VALUE_INT64;
            break;
        case OPERAND_BOOL:
            // Inside an RValue a bool is kept as the real 1.0 or 0.0, while as a typed item it is
            // a 4-byte integer like an int32.
            value.real = computed.integer ? 1.0 : 0.0;
            value.kind = VALUE_BOOL;
            break;
        case OPERAND_STRING:
            // The new string is stored without a release here: from now on the stack item holds
            // it.
            value.str = computed.string;
            value.kind = VALUE_STRING;
            break;
        default:
            value.real = computed.real;
            value.kind = VALUE_REAL;
            break;
        }
        at -= sizeof(RValue);
        VM_StoreValue(at, value);
        return at;
    }
    switch (computed.type) {
    case OPERAND_INT32:
    case OPERAND_BOOL:
        at -= 4;
        Bytecode_Store(at, int32_t(computed.integer));
        return at;
    case OPERAND_INT64:
        at -= 8;
        Bytecode_Store(at, computed.integer);
        return at;
    case OPERAND_STRING:
        at -= 8;
        Bytecode_Store(at, computed.string);
        return at;
    default:
        at -= 8;
        Bytecode_Store(at, computed.real);
        return at;
    }
}

// The arithmetic that a real and a number give a real for, whatever the typed rules say of other
// pairs.
enum class Fast { None, Add, Sub, Mul, Div };

uint8_t* Binary(uint32_t word, uint8_t* sp, VMExecFrame* frame, const OperatorTexts& texts, Rule rule,
                Fast fast = Fast::None) {
    const uint32_t rightType = Bytecode_Type1(word);
    const uint32_t leftType = Bytecode_Type2(word);
    double leftReal = 0, rightReal = 0;
    // The shortcut needs a variable on at least one side, because it writes an RValue, as
    // PushComputed would for such a pair. Bits 8 to 11 must be zero, since otherwise the
    // instruction is a script-object form.
    if (fast != Fast::None && (word & 0xf00) == 0 && (rightType == TYPE_VARIABLE || leftType == TYPE_VARIABLE) &&
        VM_QuickReal(rightType, sp, &rightReal) &&
        VM_QuickReal(leftType, sp + VM_ItemSize(rightType), &leftReal)) [[likely]] {
        // The last branch divides for whatever is not listed before it, so a new Fast value needs
        // a branch of its own. Division makes no zero check, in line with Div's rule for doubles.
        const double result = fast == Fast::Add   ? leftReal + rightReal
                              : fast == Fast::Sub ? leftReal - rightReal
                              : fast == Fast::Mul ? leftReal * rightReal
                                                  : leftReal / rightReal;
        // Both operands are popped and one RValue pushed in a single step: a 16-byte variable and
        // an 8-byte double leave the result at sp + 24 - 16 = sp + 8.
        uint8_t* at = sp + VM_ItemSize(rightType) + VM_ItemSize(leftType) - sizeof(RValue);
        VM_StoreValue(at, VM_Real(result));
        return at;
    }
    if ((word >> 8) & 0xf) {
        if (texts.scriptObject != ScriptObjectOperator::None) return VM_ScriptObjectOperator(word, sp, frame, texts.scriptObject);
        VM_Error(frame, "%s", texts.refused);
        return sp;
    }
    const uint32_t rightSize = VM_ItemSize(rightType);
    const uint32_t leftSize = VM_ItemSize(leftType);
    // The two sizes are added in 64 bits and checked together before either operand is read in the
    // general path.
    if (!VM_CanPop(frame, sp, uint64_t(rightSize) + leftSize)) return sp;
    TypedOperand right, left;
    if (!VM_ReadOperand(frame, rightType, sp, KindRule::Arithmetic, texts.right, &right)) return sp;
    if (!VM_ReadOperand(frame, leftType, sp + rightSize, KindRule::Arithmetic, texts.left, &left)) return sp;
    Computed computed;
    bool done;
    try {
        done = rule(frame, word, left, right, &computed);
    } catch (...) {
        // Rules build strings and may throw. The operands are released here before the exception
        // goes on, as the normal path below is then skipped.
        VM_ReleaseOperand(&left);
        VM_ReleaseOperand(&right);
        throw;
    }
    // Released only now because the rules read the operands' texts while they work, and before the
    // push, which writes over the place where they lay.
    VM_ReleaseOperand(&left);
    VM_ReleaseOperand(&right);
    // The rule has already raised its error, so nothing is pushed and the caller gets its own
    // stack pointer back.
    if (!done) return sp;
    return PushComputed(sp + rightSize + leftSize, rightType == TYPE_VARIABLE || leftType == TYPE_VARIABLE, computed);
}

constexpr OperatorTexts kAdd = {"DoAdd :1:", "DoAdd :2:", "DoAdd :: Execution Error", ScriptObjectOperator::Add};
constexpr OperatorTexts kSub = {"DoSub :1:", "DoSub :2:", "DoSub:: Execution Error", ScriptObjectOperator::Sub};
constexpr OperatorTexts kMul = {"", "", "DoMul :: Execution Error", ScriptObjectOperator::Mul};
constexpr OperatorTexts kDiv = {"DoDiv :1:", "DoDiv :2:", "DoDiv :: Execution Error", ScriptObjectOperator::Div};
// Rem has no script-object mode, so a word with any of bits 8 to 11 set is refused with the third
// text.
constexpr OperatorTexts kRem = {"DoRem :1:", "DoRem :2:", "DoRem :: Execution Error", ScriptObjectOperator::None};
constexpr OperatorTexts kMod = {"DoMod :1:", "DoMod :2:", "DoMod :: Execution Error", ScriptObjectOperator::Mod};
constexpr OperatorTexts kAnd = {"DoAnd :1:", "DoAnd :2:", "DoAnd :: Execution Error", ScriptObjectOperator::And};
constexpr OperatorTexts kOr = {"DoOr :1:", "DoOr :2:", "DoOr :: Execution Error", ScriptObjectOperator::Or};
constexpr OperatorTexts kXor = {"DoXor :1:", "DoXor :2:", "DoXor :: Execution Error", ScriptObjectOperator::Xor};
constexpr OperatorTexts kShl = {"DoShl ::", "DoShl :2:", "DoShl :: Execution Error", ScriptObjectOperator::Shl};
constexpr OperatorTexts kShr = {"DoShr :1:", "DoShr :2:", "DoShr :: Execution Error", ScriptObjectOperator::Shr};

}  // namespace

uint8_t* DoAdd(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) { return Binary(w, sp, f, kAdd, Add, Fast::Add); }
uint8_t* DoSub(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) { return Binary(w, sp, f, kSub, Sub, Fast::Sub); }
uint8_t* DoMul(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) { return Binary(w, sp, f, kMul, Mul, Fast::Mul); }
uint8_t* DoDiv(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) { return Binary(w, sp, f, kDiv, Div, Fast::Div); }
// No shortcut here: a real pair must be truncated first, 7.5 by 2 giving 3.0 and not 3.75.
uint8_t* DoRem(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) { return Binary(w, sp, f, kRem, Rem); }
uint8_t* DoMod(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) { return Binary(w, sp, f, kMod, Mod); }
uint8_t* DoAnd(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) {
    return Binary(w, sp, f, kAnd, BitwiseRule<Bitwise::And>);
}
uint8_t* DoOr(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) { return Binary(w, sp, f, kOr, BitwiseRule<Bitwise::Or>); }
uint8_t* DoXor(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) {
    return Binary(w, sp, f, kXor, BitwiseRule<Bitwise::Xor>);
}
uint8_t* DoShl(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) { return Binary(w, sp, f, kShl, ShiftRule<false>); }
// The shift rules are the only ones that look at the instruction word, and only the right shift
// acts on its bit 0x8000.
uint8_t* DoShr(uint32_t w, uint8_t* sp, const uint8_t*, VMExecFrame* f) { return Binary(w, sp, f, kShr, ShiftRule<true>); }

