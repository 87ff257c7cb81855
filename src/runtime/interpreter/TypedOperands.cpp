/*
 * Decodes one stack item into a TypedOperand, whose effective type tells the caller which field to
 * read. Items of a fixed type are loaded straight from their bytes, while a variable item is
 * loaded as an RValue and resolved by its kind. The KindRule decides about references, pointers,
 * objects, arrays and undefined: Compare accepts them, Arithmetic raises an error.
 * VM_ReleaseOperand ends the use of an operand.
 */
#include "runtime/interpreter/TypedOperands.h"

#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"

bool VM_ReadOperand(VMExecFrame* frame, uint32_t declared, const uint8_t* at, KindRule rule, const char* prefix,
                    TypedOperand* operand) {
    *operand = TypedOperand();
    operand->declared = declared;
    // Starting from undefined lets VM_ReleaseOperand run on any operand, also one that holds a
    // plain number or was refused.
    operand->value = VM_Undefined();
    switch (declared) {
    case TYPE_DOUBLE:
        operand->type = OPERAND_DOUBLE;
        operand->real = Bytecode_Load<double>(at);
        return true;
    case TYPE_FLOAT:
        operand->type = OPERAND_FLOAT;
        operand->real = Bytecode_Load<float>(at);
        return true;
    case TYPE_INT32:
    case TYPE_BOOL:
        operand->type = declared;
        operand->integer = Bytecode_Load<int32_t>(at);
        operand->real = double(operand->integer);
        return true;
    case TYPE_INT64:
        operand->type = OPERAND_INT64;
        // real is not filled for 64-bit integers, since a double cannot hold them all:
        // 9007199254740993 would turn into 9007199254740992.
        operand->integer = Bytecode_Load<int64_t>(at);
        return true;
    case TYPE_STRING:
        operand->type = OPERAND_STRING;
        operand->value.str = Bytecode_Load<CountedString*>(at);
        // Tagging the item as a string value makes the release treat it like a string held by a
        // variable.
        operand->value.kind = VALUE_STRING;
        operand->string = operand->value.str;
        return true;
    case TYPE_VARIABLE:
        break;
    default:
        VM_Error(frame, "%s Malformed variable", prefix);
        return false;
    }
    operand->value = VM_LoadValue(at);
    const RValue& value = operand->value;
    switch (Value_Kind(&value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // A bool variable keeps its value in real and resolves to a double, whereas a bool item
        // above stays OPERAND_BOOL with integer filled as well.
        operand->type = OPERAND_DOUBLE;
        operand->real = value.real;
        return true;
    case VALUE_INT32:
        operand->type = OPERAND_INT32;
        operand->integer = value.v32;
        operand->real = value.v32;
        return true;
    case VALUE_INT64:
        operand->type = OPERAND_INT64;
        operand->integer = value.v64;
        return true;
    case VALUE_STRING:
        operand->type = OPERAND_STRING;
        operand->string = value.str;
        return true;
    case VALUE_REF:
        if (rule == KindRule::Compare) {
            operand->type = OPERAND_INT32;
            operand->integer = value.v32;
            operand->real = value.v32;
            return true;
        }
        break;
    case VALUE_PTR:
    case VALUE_OBJECT:
        if (rule == KindRule::Compare) {
            operand->type = OPERAND_POINTER;
            operand->integer = value.v64;
            return true;
        }
        // Under Arithmetic a pointer gets its own message; an object falls through to the
        // malformed error at the end.
        if (Value_Kind(&value) == VALUE_PTR) {
            VM_Error(frame, "%s illegal pointer use", prefix);
            return false;
        }
        break;
    case VALUE_ARRAY:
        if (rule == KindRule::Compare) {
            operand->type = OPERAND_ARRAY;
            operand->integer = value.v64;
            return true;
        }
        VM_Error(frame, "%s illegal array use", prefix);
        return false;
    case VALUE_UNDEFINED:
        if (rule == KindRule::Compare) {
            operand->type = OPERAND_UNDEFINED;
            return true;
        }
        VM_Error(frame, "%s undefined value", prefix);
        return false;
    default:
        break;
    }
    VM_Error(frame, "%s Malformed variable", prefix);
    return false;
}

void VM_ReleaseOperand(TypedOperand* operand) {
    Value_Free(&operand->value);
    // A second release then finds only undefined. The string field keeps its old address, so the
    // text must be read before releasing.
    operand->value = VM_Undefined();
}

const char* VM_OperandText(const TypedOperand& operand) {
    return operand.string && operand.string->text ? operand.string->text : "";
}
