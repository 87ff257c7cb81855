/*
 * Runs the conversion, negation and not instructions on the top stack item. DoConv reads the item
 * into a Source, turns that into the target type and writes it so that it ends where the old item
 * ended, moving sp by the difference in size. Flag bits in the instruction word switch each
 * handler to the script-object rules, which work on values through the JS conversions. Since
 * string and variable items hold references, each path must either release the item or move its
 * reference into the result.
 */
#include "runtime/interpreter/Handlers.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/TypedOperands.h"
#include "runtime/interpreter/VariableReference.h"

#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/JSErrors.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Double.h"
#include "runtime/values/StringParse.h"
#include "runtime/values/ValueText.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// These two bits lie in the same four-bit field that DoNeg and DoNot read as their mode. If both
// are set, the boolean conversion wins.
constexpr uint32_t kToBoolean = 1u << 8;
constexpr uint32_t kToNumber = 1u << 9;

CountedString* NewString(const char* text) {
    RValue value;
    Value_InitString(&value, text);
    // The value is not freed, so its reference to the new record passes to the caller.
    return value.str;
}

// What the source becomes before it takes the target's shape.
struct Source {
    // The type tells which field counts: real for DOUBLE and FLOAT, integer for INT32, INT64 and
    // BOOL, and value for strings and variables.
    uint32_t type;  // OPERAND_DOUBLE, FLOAT, INT32, INT64, BOOL or STRING, or TYPE_VARIABLE
    double real = 0;
    int64_t integer = 0;
    // Starts out empty because DoConv frees it for every source, including plain numbers that
    // never fill it.
    RValue value = {};  // the variable, or the string item as a value
};

double StringToReal(const char* text) {
    double number = 0;
    // A text that is not a number is reported and converts to 0, so the instruction still has a
    // result to store.
    if (!String_ParseNumber(text, &number)) {
        Error_Report("unable to convert string \"%s\" to float", text);
        return 0;
    }
    return number;
}

int64_t StringToInteger(const char* text) {
    int64_t number = 0;
    if (!String_ParseInt64(text, &number)) {
        Error_Report("unable to convert string \"%s\" to int64", text);
        return 0;
    }
    return number;
}

// A string value may lack its record or its text; both read as an empty string.
const char* TextOf(const RValue& value) { return value.str && value.str->text ? value.str->text : ""; }

// The source as a double, an int64 and a truth value, for the number targets.
double AsReal(const Source& s) {
    switch (s.type) {
    case OPERAND_DOUBLE:
    case OPERAND_FLOAT:
        return s.real;
    case OPERAND_STRING:
        return StringToReal(TextOf(s.value));
    case TYPE_VARIABLE:
        return Value_GetArgReal(&s.value, 0);
    default:
        // Integers beyond 2^53 are rounded to the nearest double.
        return double(s.integer);
    }
}

int64_t AsInteger(const Source& s, bool wide) {
    switch (s.type) {
    case OPERAND_DOUBLE:
    case OPERAND_FLOAT:
        // The width chooses the truncation used for reals. Strings and integer items come back at
        // full width, and DoConv cuts them down for an int32 target.
        return wide ? Double_TruncToInt64(s.real) : Double_TruncToInt32(s.real);
    case OPERAND_STRING:
        return StringToInteger(TextOf(s.value));
    case TYPE_VARIABLE:
        return wide ? Value_GetArgInt64(&s.value, 0) : Value_GetArgInt32(&s.value, 0);
    default:
        return s.integer;
    }
}

bool AsBool(const Source& s) {
    switch (s.type) {
    case OPERAND_DOUBLE:
    case OPERAND_FLOAT:
        // A real is true only above one half: 0.5 gives false and 0.6 gives true. Integers are
        // true only above zero, so -1 is false.
        return s.real > 0.5;
    case OPERAND_STRING: {
        bool failed = false;
        return String_ToBool(TextOf(s.value), true, &failed);
    }
    case TYPE_VARIABLE:
        // A string inside a variable is true only when it is exactly "true", while a string item
        // goes through String_ToBool, which can also report a text it does not accept.
        if (Value_Kind(&s.value) == VALUE_STRING) return std::strcmp(TextOf(s.value), "true") == 0;
        return Value_GetArgBool(&s.value, 0);
    default:
        return s.integer > 0;
    }
}

std::string AsText(const Source& s) {
    char text[64];
    switch (s.type) {
    case OPERAND_DOUBLE:
    case OPERAND_FLOAT:
        // %g keeps six significant digits and drops trailing zeros: 1234567.0 becomes
        // "1.23457e+06" and 2.50 becomes "2.5". Real variables do not come this way;
        // Value_AppendText writes them.
        std::snprintf(text, sizeof text, "%g", s.real);
        return text;
    case OPERAND_INT32:
        std::snprintf(text, sizeof text, "%d", int32_t(s.integer));
        return text;
    case OPERAND_INT64:
        std::snprintf(text, sizeof text, "%" PRId64, s.integer);
        return text;
    case OPERAND_BOOL:
        return s.integer ? "true" : "false";
    default: {
        OwnedTextOutput output;
        Value_AppendText(&output.text, &s.value);
        // The text is copied out by its length, as the output object and its buffer end with this
        // block.
        return output.text.start ? std::string(output.text.start, size_t(output.text.position - output.text.start)) : "";
    }
    }
}

// The source as a value (conv to variable).
RValue AsValue(Source& s) {
    RValue value;
    switch (s.type) {
    case OPERAND_DOUBLE:
    case OPERAND_FLOAT:
    case OPERAND_INT32:
        // An int32 item becomes a real value, whereas an int64 item keeps its integer kind so that
        // no digits are lost.
        Value_InitReal(&value, s.type == OPERAND_INT32 ? double(s.integer) : s.real);
        return value;
    case OPERAND_INT64:
        Value_InitInt64(&value, s.integer);
        return value;
    case OPERAND_BOOL:
        Value_InitBool(&value, s.integer != 0);
        return value;
    default:
        // A string item's record moves into the value.
        value = s.value;
        // The record now belongs to the returned value. Without this reset DoConv's release would
        // free it as well. Variables do not get here, since DoConv refuses variable to variable.
        s.value = VM_Undefined();
        return value;
    }
}

// Reads the source; false after VM_Error for a variable that cannot be converted.
bool ReadSource(VMExecFrame* frame, uint32_t type, uint32_t target, const uint8_t* at, Source* s) {
    switch (type) {
    case TYPE_DOUBLE:
        s->type = OPERAND_DOUBLE;
        s->real = Bytecode_Load<double>(at);
        return true;
    case TYPE_FLOAT:
        s->type = OPERAND_FLOAT;
        s->real = Bytecode_Load<float>(at);
        return true;
    case TYPE_INT32:
    case TYPE_BOOL:
        // Copies the instruction's type code unchanged, so TYPE_INT32 and TYPE_BOOL must equal
        // OPERAND_INT32 and OPERAND_BOOL, which the converters switch on.
        s->type = type;
        s->integer = Bytecode_Load<int32_t>(at);
        return true;
    case TYPE_INT64:
        s->type = OPERAND_INT64;
        s->integer = Bytecode_Load<int64_t>(at);
        return true;
    case TYPE_STRING:
        s->type = OPERAND_STRING;
        // Wraps the item's record without adding a reference; the one the stack held now goes with
        // the Source.
        s->value.str = Bytecode_Load<CountedString*>(at);
        s->value.kind = VALUE_STRING;
        return true;
    case TYPE_VARIABLE:
        break;
    default:
        VM_Error(frame, "DoConv :: Execution Error");
        return false;
    }
    s->value = VM_LoadValue(at);
    s->type = TYPE_VARIABLE;
    switch (Value_Kind(&s->value)) {
    case VALUE_UNDEFINED:
    case VALUE_NULL:
        // Undefined and null convert to bool as false. For any other target they are an error.
        if (target == TYPE_BOOL) {
            s->type = OPERAND_BOOL;
            s->integer = 0;
            return true;
        }
        VM_Error(frame, "DoConv :1: illegal undefined/null use");
        return false;
    case VALUE_ARRAY:
        VM_Error(frame, "DoConv :1: illegal array use");
        return false;
    case VALUE_UNSET:
        VM_Error(frame, "DoConv :1: Could not find variable");
        return false;
    // These kinds are passed on as they are, and the converter for the target decides what to make
    // of them.
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_STRING:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT64:
    case VALUE_INT32:
    case VALUE_REF:
        return true;
    default:
        VM_Error(frame, "DoConv :1: Malformed variable");
        return false;
    }
}

uint8_t* ConvertScriptObject(uint32_t word, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t type = Bytecode_Type1(word);
    const uint32_t size = VM_ItemSize(type);
    if (!VM_CanPop(frame, sp, size)) return sp;
    RValue value;
    Value_InitUnset(&value);
    // From here the value stands for the stack item, and the guard below frees it on every way
    // out, the thrown error included.
    Value_FromTypedSlot(&value, int(type), sp);
    struct Release {
        RValue* value;
        ~Release() { Value_Free(value); }
    } release{&value};
    if (Value_Kind(&value) == VALUE_UNSET) JS_ThrowReferenceError("could not find lhs variable on conv");
    sp += size;
    if (word & kToBoolean) {
        // A boolean result is a 4-byte item, while the number result further down takes a full
        // value slot, so sp moves differently in the two cases.
        sp -= 4;
        Bytecode_Store(sp, int32_t(JS_ToBoolean(&value)));
        return sp;
    }
    RValue number;
    Value_InitUnset(&number);
    // A failed conversion is reported, and the instruction still pushes a value slot.
    if (JS_ToNumber(&number, &value, false) != JS_DONE) Error_Report("DoConv - could not convert expr to a number");
    sp -= sizeof(RValue);
    VM_StoreValue(sp, number);
    return sp;
}

}  // namespace

uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    if (word & (kToBoolean | kToNumber)) return ConvertScriptObject(word, sp, frame);
    const uint32_t type = Bytecode_Type1(word);
    const uint32_t target = Bytecode_Type2(word);
    const uint32_t size = VM_ItemSize(type);
    if (!VM_CanPop(frame, sp, size)) return sp;
    // A variable is already in its target shape, so this pair of types is treated as an error.
    if (target == TYPE_VARIABLE && type == TYPE_VARIABLE) {
        VM_Error(frame, "DoConv :: Execution Error");
        return sp;
    }
    Source source;
    // The release guard is set up only after this. On a failed read the item stays on the stack
    // with its reference, and sp is returned unpopped.
    if (!ReadSource(frame, type, target, sp, &source)) return sp;
    // One past the old item; each case steps back by the size of its result. An int32 turned into
    // a double ends up at sp + 4 - 8, four bytes lower. The new item may overlap the old one,
    // which is why the source was read in full first.
    uint8_t* at = sp + size;
    // The stack's reference of a string or variable source goes with it, unless it moves on.
    struct Release {
        Source* source;
        ~Release() { Value_Free(&source->value); }
    } release{&source};
    switch (target) {
    case TYPE_DOUBLE:
        at -= 8;
        Bytecode_Store(at, AsReal(source));
        return at;
    case TYPE_FLOAT:
        at -= 4;
        Bytecode_Store(at, float(AsReal(source)));
        return at;
    case TYPE_INT32:
        at -= 4;
        // Keeps the low 32 bits, so the int64 4294967297 becomes 1. The unsigned casts make the
        // cut explicit.
        Bytecode_Store(at, int32_t(uint32_t(uint64_t(AsInteger(source, false)))));
        return at;
    case TYPE_INT64:
        at -= 8;
        Bytecode_Store(at, AsInteger(source, true));
        return at;
    case TYPE_BOOL:
        at -= 4;
        Bytecode_Store(at, int32_t(AsBool(source)));
        return at;
    case TYPE_VARIABLE:
        at -= sizeof(RValue);
        VM_StoreValue(at, AsValue(source));
        return at;
    case TYPE_STRING:
        at -= 8;
        // A variable already holding a string needs no new text: its record moves to the string
        // item and the source is reset, so the guard does not release a reference that the stack
        // now holds.
        if (source.type == TYPE_VARIABLE && Value_Kind(&source.value) == VALUE_STRING) {
            // The same record, now held by the string item.
            Bytecode_Store(at, source.value.str);
            source.value = VM_Undefined();
        } else if (source.type == OPERAND_STRING) {
            Bytecode_Store(at, source.value.str);
            source.value = VM_Undefined();
        } else {
            Bytecode_Store(at, NewString(AsText(source).c_str()));
        }
        return at;
    default:
        VM_Error(frame, "DoConv :: Execution Error");
        return sp;
    }
}

uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    // Any mode bit selects the script-object form: the item is converted to a number first, and
    // the result is always a real in a value slot, whatever type the item had.
    if ((word >> 8) & 0xf) {
        RValue value;
        Value_InitUnset(&value);
        Value_FromTypedSlot(&value, int(Bytecode_Type1(word)), sp);
        if (!VM_CanPop(frame, sp, VM_ItemSize(Bytecode_Type1(word)))) return sp;
        sp += VM_ItemSize(Bytecode_Type1(word));
        RValue number;
        Value_InitUnset(&number);
        JS_ToNumber(&number, &value, false);
        Value_Free(&value);
        const double negated = -Value_ToReal(&number);
        Value_Free(&number);
        // The item's own size was popped and a value slot is pushed, so a 4-byte item makes the
        // stack grow.
        sp -= sizeof(RValue);
        VM_StoreValue(sp, VM_Real(negated));
        return sp;
    }
    const uint32_t type = Bytecode_Type1(word);
    if (!VM_CanPop(frame, sp, VM_ItemSize(type))) return sp;
    switch (type) {
    case TYPE_DOUBLE:
        Bytecode_Store(sp, -Bytecode_Load<double>(sp));
        return sp;
    case TYPE_FLOAT:
        Bytecode_Store(sp, -Bytecode_Load<float>(sp));
        return sp;
    case TYPE_INT32:
    case TYPE_BOOL:
        // Subtracting from an unsigned zero avoids signed overflow: the smallest int32 stays
        // itself. A bool is negated as an integer, so 1 becomes -1.
        Bytecode_Store(sp, int32_t(0u - uint32_t(Bytecode_Load<int32_t>(sp))));
        return sp;
    case TYPE_INT64:
        Bytecode_Store(sp, int64_t(0ull - uint64_t(Bytecode_Load<int64_t>(sp))));
        return sp;
    default:
        break;
    }
    TypedOperand operand;
    // Strings and variables come this way, as the plain number types have been negated in place
    // above.
    if (!VM_ReadOperand(frame, type, sp, KindRule::Arithmetic, "DoNeg :1:", &operand)) return sp;
    RValue result;
    if (operand.type == OPERAND_STRING) {
        double number = 0;
        const bool parsed = String_ParseNumber(VM_OperandText(operand), &number);
        if (!parsed) Error_Report("unable to convert string \"%s\" to float", VM_OperandText(operand));
        VM_ReleaseOperand(&operand);
        if (!parsed) {
            VM_Error(frame, "DoNeg :: Execution Engine - Cannot operate on string type");
            return sp;
        }
        Value_InitReal(&result, -number);
        // The result is a value, larger than a string item, so it is lined up with the item's
        // upper end and grows downward. For a variable that holds a string the sizes match and
        // this is sp itself.
        uint8_t* at = sp + VM_ItemSize(type) - sizeof(RValue);
        VM_StoreValue(at, result);
        return at;
    }
    // A variable keeps its kind.
    result = operand.value;
    // The result goes back into the same slot with its kind unchanged, so int32 and int64
    // variables stay integers and wrap like the plain items.
    switch (Value_Kind(&result)) {
    case VALUE_INT32:
        result.v32 = int32_t(0u - uint32_t(result.v32));
        break;
    case VALUE_INT64:
        result.v64 = int64_t(0ull - uint64_t(result.v64));
        break;
    default:
        result.real = -result.real;
        break;
    }
    VM_StoreValue(sp, result);
    return sp;
}

uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    const uint32_t type = Bytecode_Type1(word);
    const uint32_t size = VM_ItemSize(type);
    if (!VM_CanPop(frame, sp, size)) return sp;
    const uint32_t mode = (word >> 8) & 0xf;
    if (mode != 0) {
        RValue value;
        Value_InitUnset(&value);
        Value_FromTypedSlot(&value, int(type), sp);
        sp += size;
        // Mode 1 is the logical not and pushes a 4-byte bool. Any other mode is the bitwise not,
        // which goes through int32 and pushes a real value.
        if (mode == 1) {
            const bool truth = JS_ToBoolean(&value);
            Value_Free(&value);
            sp -= 4;
            Bytecode_Store(sp, int32_t(!truth));
            return sp;
        }
        RValue number;
        Value_InitUnset(&number);
        if (JS_ToInt32(&number, &value) != JS_DONE) Error_Report("Unary ~ could not convert expr to a number");
        Value_Free(&value);
        // For a value of 5 the complement is -6, stored as the real -6.
        const int32_t complement = ~Double_TruncToInt32(Value_ToReal(&number));
        Value_Free(&number);
        sp -= sizeof(RValue);
        VM_StoreValue(sp, VM_Real(complement));
        return sp;
    }
    switch (type) {
    case TYPE_BOOL:
        // Only a bool item is inverted logically; the integer types below have all their bits
        // flipped, so an int32 of 1 becomes -2, not 0.
        Bytecode_Store(sp, int32_t(Bytecode_Load<int32_t>(sp) == 0));
        return sp;
    case TYPE_INT32:
        Bytecode_Store(sp, ~Bytecode_Load<int32_t>(sp));
        return sp;
    case TYPE_INT64:
        Bytecode_Store(sp, ~Bytecode_Load<int64_t>(sp));
        return sp;
    case TYPE_DOUBLE:
        // The fraction is cut off before the bits are flipped: 2.7 becomes 2 and then -3. Doubles
        // go through int64 and floats through int32.
        Bytecode_Store(sp, double(~Double_TruncToInt64(Bytecode_Load<double>(sp))));
        return sp;
    case TYPE_FLOAT:
        Bytecode_Store(sp, float(~Double_TruncToInt32(Bytecode_Load<float>(sp))));
        return sp;
    default:
        break;
    }
    TypedOperand operand;
    if (!VM_ReadOperand(frame, type, sp, KindRule::Arithmetic, "DoNot ::", &operand)) return sp;
    if (operand.type == OPERAND_STRING) {
        double number = 0;
        const bool parsed = String_ParseNumber(VM_OperandText(operand), &number);
        if (!parsed) Error_Report("unable to convert string \"%s\" to float", VM_OperandText(operand));
        VM_ReleaseOperand(&operand);
        if (!parsed) {
            VM_Error(frame, "DoNot :: Execution Engine - Cannot operate on string type");
            return sp;
        }
        // Placed as in DoNeg: the value ends where the old item ended, below sp when that item was
        // a string.
        uint8_t* at = sp + size - sizeof(RValue);
        VM_StoreValue(at, VM_Real(double(~Double_TruncToInt64(number))));
        return at;
    }
    RValue result = operand.value;
    switch (Value_Kind(&result)) {
    case VALUE_INT32:
        result.v32 = ~result.v32;
        break;
    case VALUE_INT64:
        result.v64 = ~result.v64;
        break;
    default:
        // Other kinds are taken as reals: 5.9 is cut to 5 and gives -6, stored again as a real
        // under the same kind.
        result.real = double(~Double_TruncToInt64(result.real));
        break;
    }
    VM_StoreValue(sp, result);
    return sp;
}
