#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/ScriptCallCore.h"
#include "runtime/interpreter/Handlers.h"
#include "runtime/interpreter/LocalCells.h"
#include "runtime/interpreter/TypedOperands.h"
#include "runtime/interpreter/VariableReference.h"

#include "runtime/code/ArgumentFrame.h"
#include "runtime/code/Code.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/Script.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/ValueStack.h"
#include "runtime/interpreter/TryRecords.h"
#include "runtime/interpreter/VMDebug.h"
#include "runtime/interpreter/VMInternal.h"
#include "runtime/diagnostics/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

VMExecFrame* VM_CurrentFrame = nullptr;
bool VM_TraceScripts = false;

namespace {

// Everything VM_Execute puts back on every way out, also when a script exception passes.
class RunScope {
public:
    RunScope(VMExecFrame* frame, RValue* callerArgs, int32_t callerCount)
        : frame_(frame), callerArgs_(callerArgs), callerCount_(callerCount), saved_(VM_Arguments) {}
    ~RunScope() {
        VMExecFrame* frame = frame_;
        // Calls still open when an exception passes give back what they hold, as their return would.
        while (frame->callDepth > 0) VM_PopScriptCall(frame->base, frame);
        VMCallRecord outermost = Bytecode_Load<VMCallRecord>(frame->base);
        VM_FreeTryRecords(outermost.tryRecord);
        outermost.tryRecord = nullptr;
        Bytecode_Store(frame->base, outermost);
        if (frame->outer) frame->outer->inner = nullptr;
        VM_CurrentFrame = frame->outer;
        GiveArgumentsBack(frame, std::uncaught_exceptions() > uncaught_);
        VM_Arguments = saved_;
        VM_ReturnStackBlock(frame->stackBlock, frame->blockSize);
        if (!frame->localsNotOwned) VM_FreeLocals(frame->locals);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    // The caller's array gets the run's argument values back, so that it sees stores into them;
    // while an exception unwinds it keeps the values it gave instead. Those must still be alive
    // then although a store may have released them: the run holds a reference of its own on every
    // given text (texts are freed by their count), and gives a replaced array its count back
    // (arrays are freed only by the collector, which does not run inside a run; taking the count
    // at the start would make writes into the array copy it).
    void GiveArgumentsBack(VMExecFrame* frame, bool unwinding) {
        RValue* slots = frame->arguments;
        for (int32_t i = 0; i < callerCount_; ++i) {
            RValue given = callerArgs_[i];
            if (!unwinding || std::memcmp(&slots[i], &given, sizeof(RValue)) == 0) {
                callerArgs_[i] = slots[i];
                if (Value_Kind(&given) == VALUE_STRING) Value_Free(&given);
                continue;
            }
            if (Value_Kind(&given) == VALUE_ARRAY && given.array) given.array->AddRef();
            Value_Free(&slots[i]);
        }
        for (int32_t i = callerCount_; i < frame->argumentCount; ++i) Value_Free(&slots[i]);
    }

    VMExecFrame* frame_;
    RValue* callerArgs_;
    int32_t callerCount_;
    ArgumentFrame saved_;
    int uncaught_ = std::uncaught_exceptions();
};

}  // namespace

void VM_Execute(CCode* code, TVObjectBase* self, TVObjectBase* other, RValue* result, TVObjectBase* locals,
                int argc, RValue* args) {
    if (argc < 0) argc = 0;
    VM_InstallErrorLocation();
    if (VM_TraceScripts) g_DebugConsole->Output("script = %s\n", code->name ? code->name : "");
    const int32_t slotCount = std::max(code->argumentCount, int32_t(argc));
    const uint64_t needed =
        uint64_t(slotCount) * sizeof(RValue) + sizeof(RValue) + sizeof(VMCallRecord) + VM_STACK_MARGIN;
    VMExecFrame frame = {};
    frame.code = code;
    frame.name = code->name;
    frame.source = code->sourceText;
    frame.lineTable = code->debugCopy;
    frame.self = self;
    frame.other = other;
    frame.outer = VM_CurrentFrame;
    frame.stackBlock = needed <= VM_STACK_LIMIT ? VM_TakeStackBlock(uint32_t(needed), &frame.blockSize) : nullptr;
    if (!frame.stackBlock) {
        VM_Error(&frame, "Unable to run %s with %d arguments: the stack would pass %u bytes", code->name ? code->name : "",
                 argc, VM_STACK_LIMIT);
        return;
    }

    // The arguments sit at the block's end, its last 16 bytes left free; the slots past the
    // given ones read undefined.
    uint8_t* slots = frame.stackBlock + frame.blockSize - sizeof(RValue) - size_t(slotCount) * sizeof(RValue);
    if (argc > 0) std::memcpy(slots, args, size_t(argc) * sizeof(RValue));
    // The run's own hold on the given texts (see RunScope).
    for (int32_t i = 0; i < argc; ++i) {
        if (Value_Kind(&args[i]) == VALUE_STRING && args[i].str) ++args[i].str->refs;
    }
    for (int32_t i = argc; i < slotCount; ++i) VM_StoreValue(slots + size_t(i) * sizeof(RValue), VM_Undefined());
    frame.arguments = reinterpret_cast<RValue*>(slots);
    frame.argumentCount = slotCount;
    frame.localsNotOwned = 1;
    frame.base = slots - sizeof(VMCallRecord);
    VMCallRecord record = {};
    record.guard = VM_CALL_GUARD;
    record.callerBase = -1;
    Bytecode_Store(frame.base, record);

    RunScope scope(&frame, args, argc);
    VM_Arguments = {slotCount, frame.arguments};
    Code_CurrentSelf = self;
    if (frame.outer) frame.outer->inner = &frame;
    VM_CurrentFrame = &frame;

    frame.buffer = code->bytecode;
    frame.codeBytes = code->bytecode->bytes;
    frame.codeSize = code->bytecode->size;
    frame.pc = code->startOffset;
    if (!VM_PrepareThreadedCode(&frame, code->bytecode)) return;
    if (locals) {
        frame.locals = locals;
    } else if (!code->bytecode->touchesLocals && !VM_DebugActive) {
        frame.locals = nullptr;  // as for a script call (see VM_PushScriptCall)
    } else {
        frame.locals = VM_NewLocals(Variable_MaxLocalCount());
        frame.localsNotOwned = 0;
    }

    uint8_t* sp = VM_DebugActive ? VM_RunLoopDebug(&frame) : VM_RunLoop(&frame);
    if (result && !frame.stopped && frame.base - sp >= ptrdiff_t(sizeof(RValue))) {
        Value_Free(result);
        *result = VM_LoadValue(sp);
    }
}

namespace {

// The instructions of the debug loop: each word dispatched through the opcode table, so that
// breakpoint words written into the code take effect, after a look for a due poll, the end of a
// step or a pause request. Returns at the end of the running function's code.
uint8_t* RunDebugInstructions(VMExecFrame* frame, uint8_t* sp) {
    while (frame->pc < frame->codeSize) {
        if (sp - frame->stackBlock < ptrdiff_t(VM_STACK_MARGIN)) [[unlikely]]
            sp = VM_EnsureStack(frame, sp, 0);
        frame->current = frame->pc;
        if (VM_DebugBreaksHere(frame)) {
            sp = VM_DoBreakpoint(sp, frame);
            continue;
        }
        const uint32_t word = Bytecode_Load<uint32_t>(frame->codeBytes + frame->pc);
        frame->pc += int32_t(Bytecode_InstructionSize(word));
        sp = OpcodeTable[Bytecode_Opcode(word) & 0x1f](word, sp, frame->codeBytes + frame->current + 4, frame);
    }
    return sp;
}

// The two reals of an operator or comparison whose step the threaded form chose: false where the
// items hold anything else or the stack holds too little, and the handler must run.
[[gnu::always_inline]] inline bool QuickReals(uint32_t word, const uint8_t* base, const uint8_t* sp, double* left, double* right,
                uint32_t* taken) {
    const uint32_t rightSize = VM_ItemSize(Bytecode_Type1(word));
    *taken = rightSize + VM_ItemSize(Bytecode_Type2(word));
    return uint64_t(base - sp) >= *taken && VM_QuickReal(Bytecode_Type1(word), sp, right) &&
           VM_QuickReal(Bytecode_Type2(word), sp + rightSize, left);
}

// A field of the frame in a register of its own: a wider read of it together with its neighbour,
// as the compiler would merge them, waits for the narrow writes that just set them to reach the
// cache.
template <typename T>
[[gnu::always_inline]] inline T ReadAlone(const T& field) {
    T value = field;
    asm("" : "+r"(value));
    return value;
}

// The real result of an add, sub, mul or div word.
double Arithmetic(uint32_t word, double left, double right) {
    switch (Bytecode_Opcode(word) & 0x1f) {
    case SLOT_ADD: return left + right;
    case SLOT_SUB: return left - right;
    case SLOT_MUL: return left * right;
    default: return left / right;
    }
}

// The instructions of the normal loop, through the threaded form. The steps that the threaded form
// marks (whole locals and arguments pushed, locals stored, integers pushed and made values,
// branches, real arithmetic and comparisons, and runs of them) run here with the instruction index
// kept in a register, as their handlers' fast paths would run them: nothing in them allocates,
// reports or raises, so the frame's pc need not follow them. Each step ends in its own jump to the
// next, so that every step's successor is predicted on its own. Every other instruction, and these
// wherever their handler would do more, goes to its handler with the frame brought up to date, and
// the loop takes the index, code, stack and locals back from the frame afterwards, since only a
// handler branches away, grows the stack or frees members. Script calls and returns run here as
// their handlers would run them, the frame brought up to date before and read back after in the
// same way. Returns at the end of the running function's code.
[[gnu::noinline]] uint8_t* RunThreaded(VMExecFrame* frame, uint8_t* sp) {
    static_assert(STEP_COUNT == 31, "every step has its label below");
    static const void* const kSteps[STEP_COUNT] = {
        &&handler,        &&end,          &&pushLocal,           &&popLocal,
        &&pushInteger,    &&pushInteger,  &&branch,              &&branchIf,
        &&branchIf,       &&arithmetic,   &&compare,             &&intToValue,
        &&arithmeticByInteger,            &&compareToIntegerAndBranch,
        &&storeAndPushLocal,              &&localByInteger,      &&arithmeticAndStore,
        &&pushIntegerAsValue,             &&pushArgument,        &&localByIntegerToLocal,
        &&localByTwoIntegersToLocal,
        &&localToIntegerAndBranch,        &&localByLocalToLocal, &&localByLocalByIntegerToLocal,
        &&arithmeticByIntegerAndStore,    &&countAndBranch,
        &&argumentByArgument,             &&argumentByArgumentReturned,
        &&valueByLocalToLocal,            &&callScript,          &&returnValue};
// The next instruction's step; after a step that pushed, once the stack's margin is made sure of
// (a step that pushes nothing leaves the margin as it was).
#define VM_NEXT_STEP() goto* kSteps[steps[index]]
#define VM_NEXT_STEP_AFTER_PUSH()    \
    do {                             \
        if (sp < limit) [[unlikely]] \
            goto grow;               \
        VM_NEXT_STEP();              \
    } while (false)

    if (frame->pc >= frame->codeSize) return sp;
    frame->instructionIndex = frame->offsetMap[frame->pc / 4];
    // Pointer-wide, so that no step widens it before indexing with it.
    ptrdiff_t index = 0;
    const uint8_t* steps = nullptr;
    const int32_t* operands = nullptr;
    const uint8_t* limit = nullptr;
    const uint8_t* base = nullptr;
    double left = 0, right = 0;
    uint32_t taken = 0;
    // VM_BranchCount, kept here between handlers, which read and write it themselves.
    uint32_t branches = 0;
    // The cell of the whole local that the instruction at `at` names: its slot's, else looked up
    // (and kept in its slot); null where it does not exist. The slots hold while the locals object,
    // code and epoch read at the last handler do, since no step frees members.
    auto localCell = [&](ptrdiff_t at) -> RValue* {
        const uint32_t operand = uint32_t(operands[at]);
        const uint32_t slot = operand >> VM_SLOT_SHIFT;
        if (RValue* found = frame->slotCells[slot]) [[likely]]
            return found;
        TVObjectBase* locals = frame->locals;
        RValue* cell = locals ? VM_LocalCell<false>(frame, locals, int32_t(operand & VARIABLE_ID_MASK)) : nullptr;
        if (slot < VM_SLOT_CELLS) {
            frame->slotCells[slot] = cell;
            frame->slotsFound = std::max(frame->slotsFound, slot + 1);
        }
        return cell;
    };

    // The real a whole local's cell holds, as an operator or comparison reads a variable item.
    auto realIn = [](const RValue* cell, double* out) {
        return cell && VM_QuickReal(TYPE_VARIABLE, reinterpret_cast<const uint8_t*>(cell), out);
    };
    // Whether a real may be written over the cell as a store would copy it there: it holds no
    // references to release.
    auto writable = [](const RValue* cell) {
        return cell && !Value_IsCounted(cell->kind) && Value_Kind(cell) != VALUE_PTR;
    };
    auto storeReal = [](RValue* cell, double real) { VM_StoreValue(reinterpret_cast<uint8_t*>(cell), VM_Real(real)); };
    // The reals of the two whole arguments that the steps at `at` and after it push, into left and
    // right; false where either was not given or holds anything else.
    auto realArguments = [&](ptrdiff_t at) {
        const int32_t first = operands[at], second = operands[at + 1];
        const int32_t count = frame->argumentCount;
        return first < count && second < count && realIn(&frame->arguments[first], &left) &&
               realIn(&frame->arguments[second], &right);
    };

reload:
    // Each field read alone: the handler has just written them one by one.
    if (frame->pc >= frame->codeSize) return sp;
    index = ReadAlone(frame->instructionIndex);
    steps = ReadAlone(frame->steps);
    operands = ReadAlone(frame->operands);
    limit = ReadAlone(frame->stackBlock) + VM_STACK_MARGIN;
    base = ReadAlone(frame->base);
    branches = VM_BranchCount;
    // Code whose steps name no local leaves the slots as they are, for its caller.
    if (ReadAlone(frame->buffer)->localSlots != 0 &&
        (frame->slotLocals != frame->locals || frame->slotOperands != operands ||
         frame->slotEpoch != Object_MemberCellEpoch)) {
        std::fill_n(frame->slotCells, frame->slotsFound, nullptr);
        frame->slotsFound = 0;
        frame->slotLocals = frame->locals;
        frame->slotOperands = operands;
        frame->slotEpoch = Object_MemberCellEpoch;
    }
    VM_NEXT_STEP_AFTER_PUSH();

grow:
    VM_BranchCount = branches;
    frame->pc = frame->starts[index];
    frame->instructionIndex = int32_t(index);
    sp = VM_EnsureStack(frame, sp, 0);
    goto reload;

end:
    VM_BranchCount = branches;
    frame->pc = frame->starts[index];
    frame->instructionIndex = int32_t(index);
    return sp;

handler : {
    VM_BranchCount = branches;
    // The code and the instructions' offsets are read from the frame here only, where a step
    // leaves the loop, so that the steps keep their registers for themselves.
    const uint8_t* code = frame->codeBytes;
    const int32_t pc = frame->starts[index];
    frame->current = pc;
    frame->pc = frame->starts[index + 1];
    frame->instructionIndex = int32_t(index + 1);
    sp = frame->handlers[index](Bytecode_Load<uint32_t>(code + pc), sp, code + pc + 4, frame);
    goto reload;
}

pushLocal:
    if (uint8_t* pushed = VM_PushCellQuick(localCell(index), sp)) {
        sp = pushed;
        ++index;
        VM_NEXT_STEP_AFTER_PUSH();
    }
    goto handler;

popLocal:
    if (VM_StorableQuick(base, sp) && VM_StoreCellQuick(localCell(index), sp)) {
        sp += sizeof(RValue);
        ++index;
        VM_NEXT_STEP();
    }
    goto handler;

storeAndPushLocal:
    // The value stays where it lay, as the push would put it back; an unset one is left to the
    // push's own report.
    if (VM_StorableQuick(base, sp) && VM_StoreCellQuick(localCell(index), sp)) {
        if ((Bytecode_Load<uint32_t>(sp + offsetof(RValue, kind)) & VALUE_KIND_MASK) != VALUE_UNSET) {
            index += 2;
            VM_NEXT_STEP_AFTER_PUSH();
        }
        sp += sizeof(RValue);
        ++index;
        VM_NEXT_STEP_AFTER_PUSH();
    }
    goto handler;

pushArgument : {
    const int32_t slot = operands[index];
    if (slot < frame->argumentCount) {
        if (uint8_t* pushed = VM_PushCellQuick(&frame->arguments[slot], sp)) {
            sp = pushed;
            ++index;
            VM_NEXT_STEP_AFTER_PUSH();
        }
    }
    goto handler;
}

pushInteger:
    sp -= 4;
    Bytecode_Store(sp, operands[index]);
    ++index;
    VM_NEXT_STEP_AFTER_PUSH();

pushIntegerAsValue:
    sp -= sizeof(RValue);
    VM_StoreValue(sp, VM_Real(operands[index]));
    index += 2;
    VM_NEXT_STEP_AFTER_PUSH();

intToValue:
    if (uint64_t(base - sp) >= 4) {
        const int32_t integer = Bytecode_Load<int32_t>(sp);
        sp += 4 - sizeof(RValue);
        VM_StoreValue(sp, VM_Real(integer));
        ++index;
        VM_NEXT_STEP_AFTER_PUSH();
    }
    goto handler;

branch:
    if (VM_BranchNeedsNoPump(branches)) {
        ++branches;
        index = operands[index];
        VM_NEXT_STEP();
    }
    goto handler;

branchIf:
    if (VM_BranchNeedsNoPump(branches) && uint64_t(base - sp) >= 4) {
        ++branches;
        const bool truth = Bytecode_Load<int32_t>(sp) != 0;
        sp += 4;
        index = truth == (steps[index] == STEP_BT) ? operands[index] : index + 1;
        VM_NEXT_STEP();
    }
    goto handler;

arithmetic:
    if (QuickReals(uint32_t(operands[index]), base, sp, &left, &right, &taken)) {
        sp += taken - sizeof(RValue);
        VM_StoreValue(sp, VM_Real(Arithmetic(uint32_t(operands[index]), left, right)));
        ++index;
        VM_NEXT_STEP();
    }
    goto handler;

arithmeticAndStore:
    // The result goes straight into the local, as the store after the operator would put it.
    if (QuickReals(uint32_t(operands[index]), base, sp, &left, &right, &taken)) {
        sp += taken - sizeof(RValue);
        VM_StoreValue(sp, VM_Real(Arithmetic(uint32_t(operands[index]), left, right)));
        ++index;
        if (VM_StoreCellQuick(localCell(index), sp)) {
            sp += sizeof(RValue);
            ++index;
        }
        VM_NEXT_STEP();
    }
    goto handler;

compare:
    if (QuickReals(uint32_t(operands[index]), base, sp, &left, &right, &taken) && std::isfinite(left) &&
        std::isfinite(right)) {
        sp += taken - 4;
        Bytecode_Store(sp, int32_t(VM_HoldsBetweenNumbers(uint32_t(operands[index]), left, right)));
        ++index;
        VM_NEXT_STEP();
    }
    goto handler;

localByInteger:
    // The local's real with the integer after it, where the three fast paths hold.
    if (uint8_t* pushed = VM_PushCellQuick(localCell(index), sp)) {
        sp = pushed;
        if (VM_QuickReal(TYPE_VARIABLE, sp, &left)) {
            VM_StoreValue(sp, VM_Real(Arithmetic(uint32_t(operands[index + 2]), left, operands[index + 1])));
            index += 3;
        } else {
            ++index;
        }
        VM_NEXT_STEP_AFTER_PUSH();
    }
    goto handler;

arithmeticByInteger:
    // The variable under the pushed integer, as the operator would read it.
    if (uint64_t(base - sp) >= sizeof(RValue) && VM_QuickReal(TYPE_VARIABLE, sp, &left)) {
        VM_StoreValue(sp, VM_Real(Arithmetic(uint32_t(operands[index + 1]), left, operands[index])));
        index += 2;
        VM_NEXT_STEP();
    }
    goto pushInteger;

compareToIntegerAndBranch:
    // The variable under the pushed integer, as the comparison would read it, and the branch on it.
    if (uint64_t(base - sp) >= sizeof(RValue) && VM_QuickReal(TYPE_VARIABLE, sp, &left) &&
        VM_BranchNeedsNoPump(branches)) {
        const bool truth = VM_HoldsAgainstInteger(uint32_t(operands[index + 1]), left, operands[index]);
        ++branches;
        sp += sizeof(RValue);
        index = truth == (steps[index + 2] == STEP_BT) ? operands[index + 2] : index + 3;
        VM_NEXT_STEP();
    }
    goto pushInteger;

// The runs below read their operands from the cells and write the result into one, as the
// instructions would through the stack; where any of them would take another path, the first
// instruction goes to its handler and the others run as their own steps.
localByIntegerToLocal : {
    RValue* to = localCell(index + 3);
    if (realIn(localCell(index), &left) && writable(to)) {
        storeReal(to, Arithmetic(uint32_t(operands[index + 2]), left, operands[index + 1]));
        index += 4;
        VM_NEXT_STEP();
    }
    goto handler;
}

localByTwoIntegersToLocal : {
    RValue* to = localCell(index + 5);
    if (realIn(localCell(index), &left) && writable(to)) {
        const double inner = Arithmetic(uint32_t(operands[index + 2]), left, operands[index + 1]);
        storeReal(to, Arithmetic(uint32_t(operands[index + 4]), inner, operands[index + 3]));
        index += 6;
        VM_NEXT_STEP();
    }
    goto handler;
}

countAndBranch : {
    // The loop's count stepped and tested: the comparison reads the real just stored.
    RValue* to = localCell(index + 3);
    if (realIn(localCell(index), &left) && writable(to) && VM_BranchNeedsNoPump(branches)) {
        const double count = Arithmetic(uint32_t(operands[index + 2]), left, operands[index + 1]);
        storeReal(to, count);
        const bool truth = VM_HoldsAgainstInteger(uint32_t(operands[index + 6]), count, operands[index + 5]);
        ++branches;
        index = truth == (steps[index + 7] == STEP_BT) ? operands[index + 7] : index + 8;
        VM_NEXT_STEP();
    }
    goto handler;
}

localToIntegerAndBranch:
    if (realIn(localCell(index), &left) && VM_BranchNeedsNoPump(branches)) {
        const bool truth = VM_HoldsAgainstInteger(uint32_t(operands[index + 2]), left, operands[index + 1]);
        ++branches;
        index = truth == (steps[index + 3] == STEP_BT) ? operands[index + 3] : index + 4;
        VM_NEXT_STEP();
    }
    goto handler;

localByLocalToLocal : {
    RValue* to = localCell(index + 3);
    if (realIn(localCell(index), &left) && realIn(localCell(index + 1), &right) && writable(to)) {
        storeReal(to, Arithmetic(uint32_t(operands[index + 2]), left, right));
        index += 4;
        VM_NEXT_STEP();
    }
    goto handler;
}

localByLocalByIntegerToLocal : {
    RValue* to = localCell(index + 5);
    if (realIn(localCell(index), &left) && realIn(localCell(index + 1), &right) && writable(to)) {
        const double inner = Arithmetic(uint32_t(operands[index + 3]), right, operands[index + 2]);
        storeReal(to, Arithmetic(uint32_t(operands[index + 4]), left, inner));
        index += 6;
        VM_NEXT_STEP();
    }
    goto handler;
}

arithmeticByIntegerAndStore : {
    // The variable under the pushed integer, as the operator would read it, and the result stored.
    RValue* to = localCell(index + 2);
    if (uint64_t(base - sp) >= sizeof(RValue) && VM_QuickReal(TYPE_VARIABLE, sp, &left) && writable(to)) {
        storeReal(to, Arithmetic(uint32_t(operands[index + 1]), left, operands[index]));
        sp += sizeof(RValue);
        index += 3;
        VM_NEXT_STEP();
    }
    goto pushInteger;
}

argumentByArgument:
    // The result takes the place of the two pushes, as the operator would leave it.
    if (realArguments(index)) {
        sp -= sizeof(RValue);
        VM_StoreValue(sp, VM_Real(Arithmetic(uint32_t(operands[index + 2]), left, right)));
        index += 3;
        VM_NEXT_STEP_AFTER_PUSH();
    }
    goto handler;

argumentByArgumentReturned : {
    // The result goes straight to the caller, as the return would take it from the stack.
    if (frame->callDepth > 0 && realArguments(index)) {
        const double result = Arithmetic(uint32_t(operands[index + 2]), left, right);
        VM_BranchCount = branches;
        frame->current = frame->starts[index + 3];
        sp = VM_LeaveCode(frame);
        VM_StoreValue(sp, VM_Real(result));
        goto reload;
    }
    goto handler;
}

valueByLocalToLocal : {
    // The value under the pushed local is the operator's left side; both are taken off the stack.
    RValue* to = localCell(index + 2);
    if (uint64_t(base - sp) >= sizeof(RValue) && VM_QuickReal(TYPE_VARIABLE, sp, &left) &&
        realIn(localCell(index), &right) && writable(to)) {
        storeReal(to, Arithmetic(uint32_t(operands[index + 1]), left, right));
        sp += sizeof(RValue);
        index += 3;
        VM_NEXT_STEP();
    }
    goto handler;
}

// A call or a return runs in place as its handler would run it, with the frame brought up to date
// as for a handler; the loop then takes its state back from the frame. A call that needs more (a
// trace line, arguments to pad, a stack to grow) goes the handler's way.
callScript : {
    const uint32_t operand = uint32_t(operands[index]);
    const int32_t n = int32_t(operand & ((1u << VM_CALL_COUNT_BITS) - 1));
    const uint32_t scriptIndex = operand >> VM_CALL_COUNT_BITS;
    CScript* script = scriptIndex < uint32_t(Script_Main_number) ? Script_Main_items[scriptIndex] : nullptr;
    CCode* code = script ? script->code : nullptr;
    if (uint64_t(base - sp) >= uint64_t(n) * sizeof(RValue) && code && code->bytecode) {
        VM_BranchCount = branches;
        frame->current = frame->starts[index];
        frame->pc = frame->starts[index + 1];
        frame->instructionIndex = int32_t(index + 1);
        if (!VM_TraceScripts && n >= code->argumentCount && sp - limit >= ptrdiff_t(sizeof(VMCallRecord))) [[likely]]
            sp = VM_EnterCode(frame, code, n, sp, nullptr);
        else
            sp = VM_PushScriptCall(script, n, sp, frame, nullptr);
        goto reload;
    }
    goto handler;
}

returnValue:
    if (frame->callDepth > 0 && uint64_t(base - sp) >= sizeof(RValue)) {
        VM_BranchCount = branches;
        frame->current = frame->starts[index];
        const VMValueHalves value = VM_LoadHalves(sp);
        sp = VM_LeaveCode(frame);
        VM_StoreHalves(sp, value);
        goto reload;
    }
    goto handler;
#undef VM_NEXT_STEP_AFTER_PUSH
#undef VM_NEXT_STEP
}

// The dispatch loop, normal or under a debugger link.
template <bool kDebug>
uint8_t* RunLoop(VMExecFrame* frame) {
    const int32_t savedCount = VM_Arguments.count;
    uint8_t* sp = frame->base;
    for (;;) {
        try {
            sp = kDebug ? RunDebugInstructions(frame, sp) : RunThreaded(frame, sp);
        } catch (const TVOVLException& exception) {
            // An interpreted try block of this run takes it; else it goes on out of the run.
            VM_CurrentFrame = frame;
            if (!VM_AnyTryActive() || !VM_CatchInFrame(frame, exception.value, &sp)) throw;
            continue;
        }
        if (frame->callDepth == 0) break;
        // A called script ran off its end: its caller gets a real 0.
        sp = VM_PopScriptCall(sp, frame);
        VM_StoreValue(sp, VM_Real(0));
    }
    VM_Arguments.count = savedCount;
    return sp;
}

}  // namespace

uint8_t* VM_RunLoop(VMExecFrame* frame) { return RunLoop<false>(frame); }

uint8_t* VM_RunLoopDebug(VMExecFrame* frame) { return RunLoop<true>(frame); }

uint8_t* VM_EnsureStack(VMExecFrame* frame, uint8_t* sp, uint32_t bytes) {
    const uint64_t free = uint64_t(sp - frame->stackBlock);
    if (free >= uint64_t(VM_STACK_MARGIN) + bytes) [[likely]]
        return sp;
    const uint64_t shortBy = uint64_t(VM_STACK_MARGIN) + bytes - free;
    const uint64_t grown = uint64_t(frame->blockSize) + (shortBy + VM_STACK_GROWTH - 1) / VM_STACK_GROWTH * VM_STACK_GROWTH;
    int32_t size = 0;
    uint8_t* block = grown <= VM_STACK_LIMIT ? VM_TakeStackBlock(uint32_t(grown), &size) : nullptr;
    if (!block) {
        VM_Error(frame, "Stack overflow in %s: the stack would pass %u bytes", frame->name ? frame->name : "",
                 VM_STACK_LIMIT);
        return sp;
    }
    const ptrdiff_t distance = (block + size) - (frame->stackBlock + frame->blockSize);
    std::memcpy(block + (size - frame->blockSize), frame->stackBlock, size_t(frame->blockSize));
    auto moved = [&](auto* pointer) {
        return reinterpret_cast<decltype(pointer)>(reinterpret_cast<uint8_t*>(pointer) + distance);
    };
    const uint8_t* oldStart = frame->stackBlock;
    const uint8_t* oldEnd = frame->stackBlock + frame->blockSize;
    auto inOld = [&](const void* pointer) {
        return pointer >= static_cast<const void*>(oldStart) && pointer < static_cast<const void*>(oldEnd);
    };
    if (inOld(VM_Arguments.args)) VM_Arguments.args = moved(VM_Arguments.args);
    frame->base = moved(frame->base);
    frame->arguments = moved(frame->arguments);
    VM_ReturnStackBlock(frame->stackBlock, frame->blockSize);
    frame->stackBlock = block;
    frame->blockSize = size;
    return moved(sp);
}

bool VM_AnyTryActive() {
    for (VMExecFrame* frame = VM_CurrentFrame; frame; frame = frame->outer) {
        const uint8_t* end = frame->stackBlock + frame->blockSize;
        const uint8_t* at = frame->base;
        for (int32_t i = 0; i <= frame->callDepth && at; ++i) {
            const VMCallRecord record = Bytecode_Load<VMCallRecord>(at);
            VM_CheckGuard(record);
            for (const TryRecord* tryRecord = record.tryRecord; tryRecord; tryRecord = tryRecord->previous) {
                if (VM_TryRecordActive(tryRecord)) return true;
            }
            at = record.callerBase < 0 ? nullptr : end - record.callerBase;
        }
    }
    return false;
}
