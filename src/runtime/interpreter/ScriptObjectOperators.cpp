/*
 * Runs the binary operators on two stack operands converted by JavaScript rules.
 * VM_ScriptObjectOperator decodes the operand types from the instruction word, reads both values
 * into an Operands, and converts them through Number for arithmetic, Bits for bit operators and
 * shifts, or Add, which may also join texts. One RValue then takes the place of both operands on
 * the stack. Failed conversions are reported with the texts of the operator at hand.
 */
#include "runtime/interpreter/ScriptObjectOperators.h"

#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/VariableReference.h"

#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/JSErrors.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Double.h"

#include <cmath>
#include <string>

namespace {

// The texts of one operator: the unset operands, then the failed conversions.
struct Texts {
    const char* before;
    const char* after;
    // Both are empty for '+', since Add reports its failures with texts of its own.
    const char* left;
    const char* right;
};

// Both operands as values, released on every way out.
struct Operands {
    RValue left, right;
    // Unset from the start, so the destructor has valid values to free even if nothing was read
    // into them.
    Operands() {
        Value_InitUnset(&left);
        Value_InitUnset(&right);
    }
    ~Operands() {
        Value_Free(&left);
        Value_Free(&right);
    }
    // A copy would free the same two values a second time.
    Operands(const Operands&) = delete;
    Operands& operator=(const Operands&) = delete;
};

// Converts into a temporary that is freed here, so the operand keeps its value and its owner.
double Number(const RValue* value, const char* failure) {
    RValue number;
    Value_InitUnset(&number);
    // The text goes through "%s" because some texts hold a percent sign, as those of '%' do, which
    // would be read as a format.
    if (JS_ToNumber(&number, value, false) != JS_DONE) Error_Report("%s", failure);
    const double result = Value_ToReal(&number);
    Value_Free(&number);
    return result;
}

// ToInt32 (or ToUint32) as the bit operators read their operands.
uint32_t Bits(const RValue* value, const char* failure, bool unsignedRead) {
    RValue number;
    Value_InitUnset(&number);
    if ((unsignedRead ? JS_ToUint32(&number, value) : JS_ToInt32(&number, value)) != JS_DONE) Error_Report("%s", failure);
    const double real = Value_ToReal(&number);
    Value_Free(&number);
    // A signed read keeps its bit pattern, so -1 becomes 0xFFFFFFFF. The unsigned read goes
    // through 64 bits because values up to 4294967295 do not fit an int32.
    return unsignedRead ? uint32_t(Double_TruncToInt64(real)) : uint32_t(Double_TruncToInt32(real));
}

// The conversion's outcome is not checked: if it leaves anything but a string with text, the
// result is the empty string. The text is copied out before the temporary is freed.
std::string Text(const RValue* value) {
    RValue text;
    Value_InitUnset(&text);
    JS_ToString(&text, value);
    std::string result = Value_Kind(&text) == VALUE_STRING && text.str && text.str->text ? text.str->text : "";
    Value_Free(&text);
    return result;
}

// Mode 2 adds as numbers without looking at the kinds; the other modes decide after reducing both
// sides to primitives. The strings "1" and "2" give the real 3 in mode 2 and the string "12"
// otherwise.
RValue Add(uint32_t mode, Operands& o) {
    if (mode == 2) {
        return VM_Real(Number(&o.left, "Could not convert left-hand-side of add operator to a number # 2") +
                       Number(&o.right, "Could not convert right-hand-side of add operator to a number # 2"));
    }
    RValue left, right;
    Value_InitUnset(&left);
    Value_InitUnset(&right);
    // The kinds are tested on the primitives, not on the operands, because an object may turn into
    // either a string or a number.
    if (F_JS_ToPrimitive(&left, &o.left, JS_HINT_DEFAULT) != JS_DONE)
        Error_Report("Could not convert left-hand-side of add operator to a primitive");
    if (F_JS_ToPrimitive(&right, &o.right, JS_HINT_DEFAULT) != JS_DONE)
        Error_Report("Could not convert right-hand-side of add operator to a primitive");
    RValue result;
    // One string is enough to make this a concatenation: "a" and 1 give "a1".
    if (Value_Kind(&left) == VALUE_STRING || Value_Kind(&right) == VALUE_STRING) {
        Value_InitString(&result, (Text(&left) + Text(&right)).c_str());
    } else {
        result = VM_Real(Number(&left, "Could not convert left-hand-side of add operator to a number") +
                         Number(&right, "Could not convert right-hand-side of add operator to a number"));
    }
    Value_Free(&left);
    Value_Free(&right);
    return result;
}

}  // namespace

uint8_t* VM_ScriptObjectOperator(uint32_t word, uint8_t* sp, VMExecFrame* frame, ScriptObjectOperator op) {
    // Indexed by the enum's value, so the rows must stay in the order of ScriptObjectOperator.
    // None has no row, which is why it must not be passed.
    static constexpr Texts kTexts[] = {
        {"could not find variable before '+' operator", "could not find variable after '+' operator", "", ""},
        {"could not find variable before '-'", "could not find variable after '-'",
         "Could not convert left-hand-side of subtraction operator to a number",
         "Could not convert right-hand-side of subtraction operator to a number"},
        {"could not find lhs variable on multiply", "could not find lhs variable on multiply",
         "Could not convert left-hand-side of '*' operator to a number",
         "Could not convert right-hand-side of '*' operator to a number"},
        {"could not find lhs variable on div", "could not find lhs variable on div",
         "Could not convert left-hand-side of '*' operator to a number",
         "Could not convert right-hand-side of '*' operator to a number"},
        {"could not find lhs variable on mod", "could not find lhs variable on mod",
         "Could not convert left-hand-side of '%' operator to a number",
         "Could not convert right-hand-side of '%' operator to a number"},
        {"could not find variable before '&'", "could not find variable after '&'",
         "DoAdd - could not convert lhs expr to a number", "DoAdd - could not convert rhs expr to a number"},
        {"could not find variable before '|'", "could not find variable after '|'",
         "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"},
        {"could not find variable before '^'", "could not find variable after '^'",
         "DoXor - could not convert lhs expr to a number", "DoXor - could not convert rhs expr to a number"},
        {"could not find variable before '<<'", "could not find variable after '<<'",
         "DoOr - could not convert lhs expr to a number", "DoOr - could not convert rhs expr to a number"},
        {"could not find variable before '>>'", "could not find variable after '>>'",
         "DoOr - could not convert lhs expr to a number #2", "DoOr - could not convert rhs expr to a number #2"},
    };
    const Texts& texts = kTexts[int(op)];
    const uint32_t rightType = Bytecode_Type1(word);
    const uint32_t leftType = Bytecode_Type2(word);
    const uint32_t rightSize = VM_ItemSize(rightType);
    const uint32_t leftSize = VM_ItemSize(leftType);
    // Both operands are checked together before either is read; if they cannot be popped, sp goes
    // back unchanged.
    if (!VM_CanPop(frame, sp, uint64_t(rightSize) + leftSize)) return sp;
    Operands o;
    // The right operand was pushed last and lies at sp; the left one starts where it ends, so its
    // address depends on the right one's size.
    Value_FromTypedSlot(&o.right, int(rightType), sp);
    Value_FromTypedSlot(&o.left, int(leftType), sp + rightSize);
    if (Value_Kind(&o.left) == VALUE_UNSET) JS_ThrowReferenceError(texts.before);
    if (Value_Kind(&o.right) == VALUE_UNSET) JS_ThrowReferenceError(texts.after);
    // Only Add looks at the mode, and only Shr at the unsigned bit.
    const uint32_t mode = (word >> 8) & 0xf;
    const bool unsignedShift = (word & 0x8000) != 0;
    RValue result;
    switch (op) {
    case ScriptObjectOperator::Add:
        result = Add(mode, o);
        break;
    case ScriptObjectOperator::Sub:
        result = VM_Real(Number(&o.left, texts.left) - Number(&o.right, texts.right));
        break;
    case ScriptObjectOperator::Mul:
        result = VM_Real(Number(&o.left, texts.left) * Number(&o.right, texts.right));
        break;
    case ScriptObjectOperator::Div:
        result = VM_Real(Number(&o.left, texts.left) / Number(&o.right, texts.right));
        break;
    case ScriptObjectOperator::Mod:
        // fmod gives the result the sign of the left operand, as JavaScript does: -7 % 3 is -1.
        result = VM_Real(std::fmod(Number(&o.left, texts.left), Number(&o.right, texts.right)));
        break;
    case ScriptObjectOperator::And:
        // The bits are combined unsigned and read back as signed, so -1 & -2 gives -2 and not
        // 4294967294.
        result = VM_Real(int32_t(Bits(&o.left, texts.left, false) & Bits(&o.right, texts.right, false)));
        break;
    case ScriptObjectOperator::Or:
        result = VM_Real(int32_t(Bits(&o.left, texts.left, false) | Bits(&o.right, texts.right, false)));
        break;
    case ScriptObjectOperator::Xor:
        result = VM_Real(int32_t(Bits(&o.left, texts.left, false) ^ Bits(&o.right, texts.right, false)));
        break;
    case ScriptObjectOperator::Shl:
        // Only the low five bits of the count matter, so 1 << 33 is 2. Shifting the unsigned
        // pattern keeps 1 << 31 defined; the cast then makes it -2147483648.
        result = VM_Real(int32_t(Bits(&o.left, texts.left, false) << (Bits(&o.right, texts.right, false) & 31)));
        break;
    case ScriptObjectOperator::None:
        return sp;
    case ScriptObjectOperator::Shr: {
        // The mask keeps the count in 0 to 31, as a C++ shift by 32 or more on 32 bits is
        // undefined.
        const uint32_t count = Bits(&o.right, texts.right, true) & 31;
        // The signed shift copies the sign bit and the unsigned one brings in zeros: -8 shifted by
        // 1 gives -4 or 2147483644.
        if (unsignedShift)
            result = VM_Real(double(Bits(&o.left, texts.left, true) >> count));
        else
            result = VM_Real(double(int32_t(Bits(&o.left, texts.left, false)) >> count));
        break;
    }
    }
    // The result ends where the left operand ended, so whatever lies above the operands stays in
    // place. With two RValue operands it lands one RValue above sp.
    uint8_t* at = sp + rightSize + leftSize - sizeof(RValue);
    VM_StoreValue(at, result);
    return at;
}
