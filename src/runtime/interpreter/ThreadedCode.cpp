#include "runtime/interpreter/Handlers.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VMInternal.h"

#include "runtime/interpreter/Breakpoints.h"
#include "runtime/interpreter/VariableReference.h"
#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/CodeRecords.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <vector>

const VMHandler OpcodeTable[32] = {
    DoPush, DoPushLocal, DoPushGlobal, DoPushBuiltin, DoPushI, DoPop,     DoDup,     DoConv,
    DoMul,  DoDiv,       DoRem,        DoMod,         DoAdd,   DoSub,     DoAnd,     DoOr,
    DoXor,  DoNeg,       DoNot,        DoShl,         DoShr,   DoSet,     DoB,       DoBt,
    DoBf,   DoCall,      DoPushEnv,    DoPopEnv,      DoRet,   DoExit,    DoPopNull, DoPopNull,
};

bool Bytecode_IsKnownOpcode(uint32_t opcode) {
    switch (opcode) {
    case OP_POPV:
    case OP_POP:
    case OP_PUSHV:
    case OP_PUSHI:
    case OP_DUP:
    case OP_CALL:
    case OP_CALL_OPERAND:
    case OP_RET:
    case OP_EXIT:
    case OP_POPZ:
    case OP_B:
    case OP_BT:
    case OP_BF:
    case OP_PUSHENV:
    case OP_POPENV:
    case OP_PUSH:
    case OP_PUSHL:
    case OP_PUSHG:
    case OP_PUSHB:
    case OP_BREAK:
        return true;
    default:
        return opcode >= OP_CONV && opcode <= OP_SET;
    }
}

namespace {

constexpr int32_t kBuiltinScope = -6;
constexpr int32_t kLocalScope = -7;
constexpr int32_t kStackTopScope = -9;
constexpr int32_t kKeyedScope = -10;
constexpr int32_t kArgumentScope = -15;
constexpr uint32_t kIntToVariable = 0x52;
constexpr int32_t kScriptFromArgument = 499999;
constexpr int32_t kExtensionBase = 500000;

// The handler of an instruction: its opcode's, or the faster one of a common pattern.
VMHandler HandlerFor(uint32_t word, const uint8_t* operand) {
    const uint32_t opcode = Bytecode_Opcode(word);
    if ((opcode & 0x1f) == (OP_CONV & 0x1f) && ((word >> 16) & 0xff) == kIntToVariable && (word & 0xf00) == 0)
        return DoConvIntToVar;
    if (opcode == OP_POP && Bytecode_Type1(word) == TYPE_VARIABLE && Bytecode_Type2(word) == TYPE_VARIABLE &&
        Bytecode_Short(word) == kLocalScope)
        return DoPopLocalFast;
    if (opcode == OP_PUSH && Bytecode_Type1(word) == TYPE_VARIABLE && Bytecode_Short(word) == kLocalScope)
        return DoPushLocalFast;
    if ((opcode & 0x1f) == (OP_CALL & 0x1f) && (word & INSTRUCTION_HAS_OPERAND) && Bytecode_Type1(word) == TYPE_INT32) {
        const int32_t id = Bytecode_Load<int32_t>(operand);
        if (id >= 0 && id < VM_SCRIPT_ID_BASE) return DoCallBuiltinFast;
        if (id >= VM_SCRIPT_ID_BASE && id < kExtensionBase && id != kScriptFromArgument) return DoCallScriptFast;
    }
    return OpcodeTable[opcode & 0x1f];
}

// Whether an instruction may read or write the running function's locals object: push.l, and a
// variable push or store whose scope is not an instance, a global or builtin one, a value on the
// stack or the call's arguments (local, local or self, an outer function's, static, or a scope
// taken from the stack at run time).
bool TouchesLocals(uint32_t word, const uint8_t* operand) {
    const uint32_t slot = Bytecode_Opcode(word) & 0x1f;
    if (slot == (OP_PUSHL & 0x1f)) return true;
    const bool variablePush = slot == (OP_PUSH & 0x1f) && Bytecode_Type1(word) == TYPE_VARIABLE;
    const bool store = slot == (OP_POP & 0x1f) && Bytecode_Type1(word) != TYPE_SHORT;
    if (!variablePush && !store) return false;
    if (word & INSTRUCTION_HAS_OPERAND) {
        const uint32_t reference = Bytecode_Load<uint32_t>(operand);
        if (reference & VARIABLE_INSTANCE_SCOPE) return false;
        if (!(reference & VARIABLE_SCOPE_IN_WORD)) return true;
    }
    const int32_t scope = Bytecode_Short(word);
    return scope < kBuiltinScope && scope != kStackTopScope && scope != kKeyedScope && scope != kArgumentScope;
}

// Whether the item types take the real fast path of operators and comparisons: one side a
// variable, the other a variable, a double or an int32.
bool RealOperands(uint32_t word) {
    const uint32_t right = Bytecode_Type1(word);
    const uint32_t left = Bytecode_Type2(word);
    auto quick = [](uint32_t type) { return type == TYPE_VARIABLE || type == TYPE_DOUBLE || type == TYPE_INT32; };
    return quick(right) && quick(left) && (right == TYPE_VARIABLE || left == TYPE_VARIABLE);
}

// The slot of a whole numbered argument (argument0 to argument15) that a variable reference
// names, or -1.
int32_t ArgumentSlot(uint32_t reference) {
    constexpr uint32_t kWhole = VARIABLE_NO_INDEX | VARIABLE_SCOPE_IN_WORD;
    if ((reference & (kWhole | VARIABLE_AS_REFERENCE)) != kWhole) return -1;
    const int32_t first = Variable_BuiltIn_Find("argument0");
    const int32_t slot = int32_t(reference & VARIABLE_ID_MASK) - first;
    return first >= 0 && slot >= 0 && slot < int32_t(VM_NUMBERED_ARGUMENTS) ? slot : -1;
}

// The step of a push of a whole numbered argument, or STEP_HANDLER.
uint8_t ArgumentStep(uint32_t word, uint32_t reference) {
    if (Bytecode_Opcode(word) != OP_PUSH || Bytecode_Type1(word) != TYPE_VARIABLE || Bytecode_Short(word) != kArgumentScope)
        return STEP_HANDLER;
    return ArgumentSlot(reference) >= 0 ? uint8_t(STEP_PUSH_ARGUMENT) : uint8_t(STEP_HANDLER);
}

uint8_t StepFor(uint32_t word, const uint8_t* operand, VMHandler handler) {
    constexpr uint32_t kWhole = VARIABLE_NO_INDEX | VARIABLE_SCOPE_IN_WORD;
    const uint32_t opcode = Bytecode_Opcode(word);
    if (handler == DoPush && Bytecode_Type1(word) == TYPE_VARIABLE) return ArgumentStep(word, Bytecode_Load<uint32_t>(operand));
    if (handler == DoPushLocalFast || handler == DoPopLocalFast) {
        const uint32_t reference = Bytecode_Load<uint32_t>(operand);
        if ((reference & (kWhole | VARIABLE_AS_REFERENCE)) != kWhole) return STEP_HANDLER;
        return handler == DoPushLocalFast ? STEP_PUSH_LOCAL : STEP_POP_LOCAL;
    }
    if (handler == DoPushI || (opcode == OP_PUSH && Bytecode_Type1(word) == TYPE_SHORT)) return STEP_PUSH_SHORT;
    if (opcode == OP_PUSH && Bytecode_Type1(word) == TYPE_INT32 && (word & INSTRUCTION_HAS_OPERAND)) return STEP_PUSH_INT32;
    if (handler == DoConvIntToVar) return STEP_INT_TO_VALUE;
    if (handler == DoCallScriptFast && (word & 0xffff) < (1u << VM_CALL_COUNT_BITS)) return STEP_CALL_SCRIPT;
    if (handler == DoRet && Bytecode_Type1(word) == TYPE_VARIABLE) return STEP_RETURN;
    if (handler == DoB) return STEP_B;
    if (handler == DoBt) return STEP_BT;
    if (handler == DoBf) return STEP_BF;
    if (!RealOperands(word)) return STEP_HANDLER;
    // Bits 8-11 are an operator's script-object mode, which the fast path never takes, and a
    // comparison's kind.
    const uint32_t mode = (word >> 8) & 0xf;
    switch (opcode & 0x1f) {
    case SLOT_ADD:
    case SLOT_SUB:
    case SLOT_MUL:
    case SLOT_DIV: return mode == 0 ? STEP_ARITHMETIC : STEP_HANDLER;
    case SLOT_SET: return mode >= 1 && mode <= 6 ? STEP_COMPARE : STEP_HANDLER;
    default: return STEP_HANDLER;
    }
}

// What an instruction of a run must be, by its plain step and types.
enum class RunPart : uint8_t {
    Local,            // a whole local pushed
    SameLocal,        // the whole local that the instruction before stored, pushed
    Integer,          // an integer pushed
    ByInteger,        // arithmetic of a variable (left) and the integer pushed (right)
    ByValues,         // arithmetic of two variables
    AnyArithmetic,    // arithmetic that the real fast path takes
    CompareToInteger, // a numeric comparison of a variable (left) and the integer pushed (right)
    IntegerToValue,   // conv.i.v
    Store,            // pop.v.v into a whole local
    BranchIf,         // bt or bf
    Argument,         // a whole numbered argument pushed
    Return,           // ret.v
};

struct RunShape {
    VMStep step;
    uint8_t length;
    RunPart parts[8];
};

// The runs the loop takes as one step, each tried in this order at every instruction; the first
// that matches marks it. Longer runs come before their beginnings.
constexpr RunShape kRuns[] = {
    {STEP_COUNT_AND_BRANCH, 8,
     {RunPart::Local, RunPart::Integer, RunPart::ByInteger, RunPart::Store, RunPart::SameLocal, RunPart::Integer,
      RunPart::CompareToInteger, RunPart::BranchIf}},
    {STEP_LOCAL_BY_LOCAL_BY_INTEGER_TO_LOCAL, 6,
     {RunPart::Local, RunPart::Local, RunPart::Integer, RunPart::ByInteger, RunPart::ByValues, RunPart::Store}},
    {STEP_LOCAL_BY_TWO_INTEGERS_TO_LOCAL, 6,
     {RunPart::Local, RunPart::Integer, RunPart::ByInteger, RunPart::Integer, RunPart::ByInteger, RunPart::Store}},
    {STEP_LOCAL_BY_INTEGER_TO_LOCAL, 4, {RunPart::Local, RunPart::Integer, RunPart::ByInteger, RunPart::Store}},
    {STEP_LOCAL_TO_INTEGER_AND_BRANCH, 4,
     {RunPart::Local, RunPart::Integer, RunPart::CompareToInteger, RunPart::BranchIf}},
    {STEP_LOCAL_BY_LOCAL_TO_LOCAL, 4, {RunPart::Local, RunPart::Local, RunPart::ByValues, RunPart::Store}},
    {STEP_LOCAL_BY_INTEGER, 3, {RunPart::Local, RunPart::Integer, RunPart::ByInteger}},
    {STEP_VALUE_BY_LOCAL_TO_LOCAL, 3, {RunPart::Local, RunPart::ByValues, RunPart::Store}},
    {STEP_ARGUMENT_BY_ARGUMENT_RETURNED, 4, {RunPart::Argument, RunPart::Argument, RunPart::ByValues, RunPart::Return}},
    {STEP_ARGUMENT_BY_ARGUMENT, 3, {RunPart::Argument, RunPart::Argument, RunPart::ByValues}},
    {STEP_ARITHMETIC_BY_INTEGER_AND_STORE, 3, {RunPart::Integer, RunPart::ByInteger, RunPart::Store}},
    {STEP_ARITHMETIC_BY_INTEGER, 2, {RunPart::Integer, RunPart::ByInteger}},
    {STEP_COMPARE_TO_INTEGER_AND_BRANCH, 3, {RunPart::Integer, RunPart::CompareToInteger, RunPart::BranchIf}},
    {STEP_PUSH_INTEGER_AS_VALUE, 2, {RunPart::Integer, RunPart::IntegerToValue}},
    {STEP_STORE_AND_PUSH_LOCAL, 2, {RunPart::Store, RunPart::SameLocal}},
    {STEP_ARITHMETIC_AND_STORE, 2, {RunPart::AnyArithmetic, RunPart::Store}},
};

// Marks the first instruction of each run that the loop takes as one step. A run's later
// instructions keep their own steps, for branches that lead into the run and for the loop to go
// on with where the run's fast path does not hold and only its first instruction is run.
void MarkRuns(const std::vector<uint32_t>& words, const std::vector<int32_t>& starts, const uint8_t* bytes,
              std::vector<uint8_t>& steps) {
    const std::vector<uint8_t> plain = steps;
    const size_t count = words.size();
    auto typed = [&](size_t i, uint32_t right, uint32_t left) {
        return Bytecode_Type1(words[i]) == right && Bytecode_Type2(words[i]) == left;
    };
    auto fits = [&](RunPart part, size_t i) {
        switch (part) {
        case RunPart::Local: return plain[i] == STEP_PUSH_LOCAL;
        case RunPart::SameLocal:
            return plain[i] == STEP_PUSH_LOCAL &&
                   Bytecode_Load<uint32_t>(bytes + starts[i - 1] + 4) == Bytecode_Load<uint32_t>(bytes + starts[i] + 4);
        case RunPart::Integer: return plain[i] == STEP_PUSH_SHORT || plain[i] == STEP_PUSH_INT32;
        case RunPart::ByInteger: return plain[i] == STEP_ARITHMETIC && typed(i, TYPE_INT32, TYPE_VARIABLE);
        case RunPart::ByValues: return plain[i] == STEP_ARITHMETIC && typed(i, TYPE_VARIABLE, TYPE_VARIABLE);
        case RunPart::AnyArithmetic: return plain[i] == STEP_ARITHMETIC;
        case RunPart::CompareToInteger: return plain[i] == STEP_COMPARE && typed(i, TYPE_INT32, TYPE_VARIABLE);
        case RunPart::IntegerToValue: return plain[i] == STEP_INT_TO_VALUE;
        case RunPart::Store: return plain[i] == STEP_POP_LOCAL;
        case RunPart::BranchIf: return plain[i] == STEP_BT || plain[i] == STEP_BF;
        case RunPart::Argument: return plain[i] == STEP_PUSH_ARGUMENT;
        case RunPart::Return: return plain[i] == STEP_RETURN;
        }
        return false;
    };
    for (size_t i = 0; i < count; ++i) {
        for (const RunShape& run : kRuns) {
            if (i + run.length > count) continue;
            size_t matched = 0;
            while (matched < run.length && fits(run.parts[matched], i + matched)) ++matched;
            if (matched < run.length) continue;
            steps[i] = run.step;
            break;
        }
    }
}

// What a plain step reads instead of its instruction's operand or field: a local's or argument's
// reference, an argument's slot, the integer pushed, the index a branch leads to, an operator's or
// comparison's word (which the runs that start before it read too), a called script's index and
// argument count; 0 for the others.
int32_t OperandOf(VMStep step, uint32_t word, const uint8_t* bytes, int32_t start, const int32_t* offsetMap) {
    switch (step) {
    case STEP_PUSH_LOCAL:
    case STEP_POP_LOCAL:
    case STEP_PUSH_INT32: return Bytecode_Load<int32_t>(bytes + start + 4);
    case STEP_PUSH_ARGUMENT: return ArgumentSlot(Bytecode_Load<uint32_t>(bytes + start + 4));
    case STEP_PUSH_SHORT: return Bytecode_Short(word);
    case STEP_ARITHMETIC:
    case STEP_COMPARE: return int32_t(word);
    case STEP_B:
    case STEP_BT:
    case STEP_BF: return offsetMap[start / 4 + Bytecode_BranchWords(word)];
    case STEP_CALL_SCRIPT:
        return (Bytecode_Load<int32_t>(bytes + start + 4) - VM_SCRIPT_ID_BASE) << VM_CALL_COUNT_BITS | int32_t(word & 0xffff);
    default: return 0;
    }
}

// Puts the slot of each whole local that a plain local step names into the top bits of its
// operand, beside the id (see VM_SLOT_CELLS): the same slot for the same local. Returns the
// number of slots given.
uint32_t AssignLocalSlots(const std::vector<uint8_t>& steps, std::vector<int32_t>& operands) {
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] != STEP_PUSH_LOCAL && steps[i] != STEP_POP_LOCAL) continue;
        const uint32_t id = uint32_t(operands[i]) & VARIABLE_ID_MASK;
        uint32_t slot = 0;
        while (slot < ids.size() && ids[slot] != id) ++slot;
        if (slot == ids.size() && ids.size() < VM_SLOT_CELLS) ids.push_back(id);
        operands[i] = int32_t(id | (std::min(slot, VM_SLOT_CELLS) << VM_SLOT_SHIFT));
    }
    return uint32_t(ids.size());
}

// A block of the memory manager holding the vector's items.
template <typename T>
T* CopyOut(const std::vector<T>& items) {
    auto* block = static_cast<T*>(MemoryManager_Alloc(sizeof(T) * items.size(), __FILE__, __LINE__, false));
    for (size_t i = 0; i < items.size(); ++i) block[i] = items[i];
    return block;
}

const char* NameOf(const VMExecFrame* frame) { return frame->name ? frame->name : "<unknown>"; }

// Builds the buffer's handler array and offset map, refusing code that would make the loop read
// outside it: an unknown opcode, an operand cut by the end, a branch into the middle of an
// instruction or out of the code, a string past the string table.
bool Build(VMExecFrame* frame, VMBuffer* buffer) {
    const int32_t size = buffer->size;
    if (size < 0 || size % 4 != 0) {
        VM_Error(frame, "Code %s is %d bytes long, which is no whole number of instructions", NameOf(frame), size);
        return false;
    }
    const int32_t words = size / 4;
    auto* offsetMap = static_cast<int32_t*>(MemoryManager_Alloc(sizeof(int32_t) * size_t(words + 1), __FILE__, __LINE__, false));
    for (int32_t i = 0; i <= words; ++i) offsetMap[i] = -1;
    std::vector<VMHandler> handlers;
    std::vector<int32_t> starts;
    std::vector<uint8_t> steps;
    std::vector<uint32_t> instructionWords;
    std::vector<int32_t> targets;  // (instruction offset, target) pairs
    bool touchesLocals = false;
    const char* refusal = nullptr;
    int32_t at = 0;
    while (at < size && !refusal) {
        // A breakpoint word stands for the instruction it replaced, which runs once it is restored.
        const uint32_t word = VM_OriginalWord(buffer->bytes + at, Bytecode_Load<uint32_t>(buffer->bytes + at));
        const uint32_t opcode = Bytecode_Opcode(word);
        const int32_t length = int32_t(Bytecode_InstructionSize(word));
        if (!Bytecode_IsKnownOpcode(opcode)) {
            refusal = "Unknown instruction %08x at %d in %s";
        } else if (length > size - at) {
            refusal = "Instruction %08x at %d runs past the end of %s";
        } else if (opcode == OP_PUSH && Bytecode_Type1(word) == TYPE_STRING &&
                   Bytecode_Load<uint32_t>(buffer->bytes + at + 4) >= VM_CodeRecords.stringCount) {
            refusal = "String of instruction %08x at %d in %s is past the string table";
        } else {
            if (Bytecode_HasTarget(opcode)) {
                targets.push_back(at);
                targets.push_back(at + Bytecode_BranchWords(word) * 4);
            }
            touchesLocals = touchesLocals || TouchesLocals(word, buffer->bytes + at + 4);
            offsetMap[at / 4] = int32_t(handlers.size());
            handlers.push_back(HandlerFor(word, buffer->bytes + at + 4));
            starts.push_back(at);
            steps.push_back(StepFor(word, buffer->bytes + at + 4, handlers.back()));
            instructionWords.push_back(word);
            at += length;
            continue;
        }
        VM_Error(frame, refusal, word, at, NameOf(frame));
    }
    offsetMap[words] = int32_t(handlers.size());
    for (size_t i = 0; i < targets.size() && !refusal; i += 2) {
        const int32_t target = targets[i + 1];
        if (target < 0 || target > size || target % 4 != 0 || offsetMap[target / 4] < 0) {
            refusal = "";
            VM_Error(frame, "Instruction at %d in %s leads to %d, which is no instruction", targets[i], NameOf(frame), target);
        }
    }
    if (refusal) {
        MemoryManager_Free(offsetMap);
        return false;
    }
    handlers.push_back(nullptr);
    std::vector<int32_t> operands;
    for (size_t i = 0; i < steps.size(); ++i)
        operands.push_back(OperandOf(VMStep(steps[i]), instructionWords[i], buffer->bytes, starts[i], offsetMap));
    const uint32_t localSlots = AssignLocalSlots(steps, operands);
    MarkRuns(instructionWords, starts, buffer->bytes, steps);
    starts.push_back(size);
    steps.push_back(STEP_END);
    operands.push_back(0);
    buffer->handlers = CopyOut(handlers);
    buffer->starts = CopyOut(starts);
    buffer->steps = CopyOut(steps);
    buffer->operands = CopyOut(operands);
    buffer->offsetMap = offsetMap;
    buffer->touchesLocals = touchesLocals;
    buffer->localSlots = localSlots;
    buffer->builtHere = true;
    VMBuffer_Register(buffer);
    return true;
}

}  // namespace

bool VM_PrepareThreadedCode(VMExecFrame* frame, VMBuffer* buffer) {
    if (!VMBuffer_Ready(buffer)) {
        if (const VMBuffer* registered = VMBuffer_Registered(buffer->bytes)) {
            buffer->handlers = registered->handlers;
            buffer->starts = registered->starts;
            buffer->steps = registered->steps;
            buffer->operands = registered->operands;
            buffer->offsetMap = registered->offsetMap;
            buffer->touchesLocals = registered->touchesLocals;
            buffer->localSlots = registered->localSlots;
            buffer->preparedEpoch = VMBuffer_FreeEpoch;
        } else if (!Build(frame, buffer)) {
            frame->pc = frame->codeSize;
            return false;
        }
    }
    VM_UseThreadedCode(frame, buffer);
    const int32_t pc = frame->pc;
    if (!VM_StartsInstruction(buffer, pc)) {
        VM_Error(frame, "Start offset %d is outside the code of %s", pc, NameOf(frame));
        frame->pc = frame->codeSize;
        return false;
    }
    return true;
}
