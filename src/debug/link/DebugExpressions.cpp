/*
 * Runs bytecode that the debugger compiled, for a list of watches and for a single condition. Each
 * expression is first read and linked: its variable and function names are looked up in the
 * running game, and the ids found are written into the expression's own copy of the code. It then
 * runs in the current frame, with the VM's error and step state set aside and put back afterwards.
 * A request that cannot be read is abandoned whole, while an expression that cannot be linked or
 * run fails alone.
 */
#include "debug/link/DebugDumps.h"
#include "debug/link/DebugState.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VMBuffer.h"
#include "runtime/interpreter/VMDebug.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

namespace {

// The word that a patch entry writes before its offset.
constexpr uint32_t kPatchWord = 0xC0070000u;
// Variable ids fill the low 27 bits of their word; the top 5 bits are the instruction's.
constexpr uint32_t kVariableIdMask = 0x07FFFFFFu;
constexpr char kUnableToEvaluate[] = "Unable to evaluate";

// An expression as the debugger compiled it: the bytecode with its fix-ups applied, and its
// string constants. Fix-ups that do not fit the code make it one that cannot run.
struct Expression {
    std::vector<uint8_t> code;
    std::vector<std::string> strings;
    bool runnable = true;
};

// Replaces only the bits outside keepMask, so a mask of 0 replaces the whole word. With id 5 and
// the top 5 bits kept, an old word 0xA0000001 becomes 0xA0000005.
void PutWord(Expression& expression, uint64_t offset, uint32_t word, uint32_t keepMask) {
    if (offset + 4 > expression.code.size()) {
        expression.runnable = false;
        return;
    }
    uint32_t old;
    std::memcpy(&old, expression.code.data() + offset, 4);
    word = (old & keepMask) | (word & ~keepMask);
    std::memcpy(expression.code.data() + offset, &word, 4);
}

// The fields must be read in this order: a blob that is dropped, the code, variables, functions,
// strings and patches. A bad fix-up clears runnable but reading goes on, so the reader still ends
// where the next expression starts.
Expression ReadExpression(DebugReader& in) {
    Expression expression;
    in.Blob();
    const uint32_t length = in.U32();
    if (const uint8_t* bytes = in.Bytes(length)) expression.code.assign(bytes, bytes + length);
    const uint64_t codeLength = expression.code.size();
    const uint32_t variables = in.Count(8);
    for (uint32_t g = 0; g < variables && !in.Failed(); ++g) {
        const std::string name = in.Blob();
        const uint32_t uses = in.Count(8);
        for (uint32_t u = 0; u < uses && !in.Failed(); ++u) {
            const int32_t scope = in.S32();
            // Held in 64 bits so that the bounds test cannot wrap: in 32 bits, 0xFFFFFFFC + 8
            // would give 4 and pass.
            const uint64_t offset = in.U32();
            const int32_t id = Variable_FindByScope(name.c_str(), scope);
            // The id goes into the second word of an 8-byte span. In 16 bytes of code, offset 8
            // fits and patches bytes 12 to 15, while offset 12 is refused.
            if (id < 0 || offset + 8 > codeLength) {
                expression.runnable = false;
                continue;
            }
            PutWord(expression, offset + 4, uint32_t(id) & kVariableIdMask, ~kVariableIdMask);
        }
    }
    const uint32_t functions = in.Count(8);
    for (uint32_t g = 0; g < functions && !in.Failed(); ++g) {
        const std::string name = in.Blob();
        int32_t index = -1;
        const bool known = Code_Function_IndexOf(name.c_str(), &index);
        const uint32_t uses = in.Count(4);
        for (uint32_t u = 0; u < uses && !in.Failed(); ++u) {
            const uint64_t offset = in.U32();
            if (!known || offset + 8 > codeLength) {
                expression.runnable = false;
                continue;
            }
            PutWord(expression, offset + 4, uint32_t(index), 0);
        }
    }
    const uint32_t strings = in.Count(4);
    for (uint32_t s = 0; s < strings && !in.Failed(); ++s) expression.strings.push_back(in.Blob());
    const uint32_t patches = in.Count(4);
    for (uint32_t p = 0; p < patches && !in.Failed(); ++p) {
        const uint64_t offset = in.U32();
        // A patch offset points just past its word: 4 patches the first four bytes and codeLength
        // the last four.
        if (offset < 4 || offset > codeLength) {
            expression.runnable = false;
            continue;
        }
        PutWord(expression, offset - 4, kPatchWord, 0);
    }
    return expression;
}

// Runs the expression in the current frame (self, other and locals of the running code), or on
// the global object outside any frame. False when it failed.
bool EvaluateCode(const Expression& expression, RValue* result) {
    result->kind = VALUE_UNSET;
    if (!expression.runnable || expression.code.empty()) return false;
    const VMExecFrame* frame = VM_CurrentFrame;
    TVObjectBase* self = frame ? frame->self : g_GlobalObject;
    TVObjectBase* other = frame ? frame->other : g_GlobalObject;
    TVObjectBase* locals = frame ? frame->locals : nullptr;

    CCode code(0x7FFFFFFF, 0);
    code.name = "watch";
    code.bytecode = new VMBuffer();
    auto* bytes = static_cast<uint8_t*>(MemoryManager_Alloc(expression.code.size(), __FILE__, __LINE__, false));
    std::memcpy(bytes, expression.code.data(), expression.code.size());
    code.bytecode->bytes = bytes;
    code.bytecode->ownsBytes = true;
    code.bytecode->size = int32_t(expression.code.size());

    // The watched game may itself be stepping or handling an error, so this state is saved before
    // the run. VM_DebugStrings points into the expression, which must therefore outlive the run.
    const bool savedSuppress = Error_Suppress, savedHappened = Error_Happened;
    const VMStepState savedStep = VM_Step;
    const std::vector<std::string>* savedStrings = VM_DebugStrings;
    Error_Suppress = true;
    Error_Happened = false;
    VM_Step.kind = -1;
    VM_DebugStrings = &expression.strings;
    ++VM_DebugBusy;
    bool failed = false;
    try {
        VM_Execute(&code, self, other, result, locals, 0, nullptr);
    } catch (const TVOVLException&) {
        failed = true;
    }
    --VM_DebugBusy;
    // Must come before Error_Happened is restored, since an error can be flagged there without an
    // exception reaching the catch.
    failed = failed || Error_Happened;
    VM_DebugStrings = savedStrings;
    VM_Step = savedStep;
    Error_Suppress = savedSuppress;
    Error_Happened = savedHappened;
    return !failed;
}

}  // namespace

void Debug_EvaluateWatches(DebugReader& in, DebugWriter& out) {
    const uint32_t count = in.Count(28);
    out.U32(count);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        const uint32_t id = in.U32();
        const Expression expression = ReadExpression(in);
        if (in.Failed()) return;
        RValue value{};
        if (!EvaluateCode(expression, &value)) {
            // Releases whatever a failed run left behind before the text takes its place; the
            // watch is still answered under its id.
            Value_Destroy(&value);
            Value_SetString(&value, kUnableToEvaluate);
        }
        out.U32(id);
        Debug_WriteValue(out, &value);
        Value_Destroy(&value);
    }
}

// Returns false with *result untouched when the condition cannot be read. After a failed run it
// also returns false but has written *result, so check the return value first.
bool Debug_EvaluateCondition(const std::vector<uint8_t>& condition, double* result) {
    DebugReader in(condition.data(), condition.size(), 0);
    const Expression expression = ReadExpression(in);
    if (in.Failed()) return false;
    RValue value{};
    const bool ran = EvaluateCode(expression, &value);
    // Non-numeric kinds count as 0.0: an int64 of 3 gives 3.0, a string gives 0.0.
    const uint32_t kind = Value_Kind(&value);
    *result = kind == VALUE_REAL || kind == VALUE_BOOL ? value.real
              : kind == VALUE_INT32                   ? double(value.v32)
              : kind == VALUE_INT64                   ? double(value.v64)
                                                      : 0.0;
    Value_Destroy(&value);
    return ran;
}
