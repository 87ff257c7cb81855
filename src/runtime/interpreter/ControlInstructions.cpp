/*
 * Runs the branch, call, return and exit instructions. Branches move the frame's pc and its
 * instruction index together. Calls go by id or by a function value on the stack: builtins,
 * extension functions and native methods run to their end here, and FinishCall swaps their
 * arguments for the result. A script with bytecode is instead pushed onto the same frame, and its
 * result arrives later, when DoRet or DoExit pops that call. The stack grows towards lower
 * addresses, with the first argument at sp, and each handler returns the new stack pointer.
 */
#include "runtime/interpreter/Handlers.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/StackItems.h"
#include "runtime/interpreter/VariableReference.h"
#include "runtime/interpreter/VMInternal.h"

#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/RuntimeChecks.h"
#include "runtime/code/Script.h"
#include "runtime/code/VMCall.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/diagnostics/ErrorServices.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/objects/JSElements.h"
#include "runtime/objects/JSErrors.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Conversions.h"

#include <string>
#include <vector>

// Counts the branch instructions run, taken or not, across all frames. Wrapping past the top does
// no harm, as only the bits under VM_PUMP_EVERY are looked at.
uint32_t VM_BranchCount = 0;

namespace {

// This id must stay at or above VM_SCRIPT_ID_BASE and below CALLABLE_EXTENSION_BASE, or the
// earlier tests in CallById would claim it.
constexpr int32_t kScriptFromArgument = 499999;
// A bit of a code object's codeFlags; CallValue passes it on as the frame's localsNotOwned.
constexpr uint32_t kCodeKeepsLocals = 2;

uint8_t* Branch(uint32_t word, uint8_t* sp, VMExecFrame* frame) {
    // The distance is counted in 4-byte words from the branch instruction: 3 words from offset 20
    // gives pc 32, and the index is then entry 8 of the map. Both fields must change together, or
    // the index would belong to another instruction.
    frame->pc = frame->current + Bytecode_BranchWords(word) * 4;
    frame->instructionIndex = frame->offsetMap[frame->pc / 4];
    return sp;
}

void CountBranch() {
    // Pumps when all bits of the mask are set in the count. A mask of 3, for instance, would fire
    // at counts 3, 7 and 11. This lets a long script loop keep handling messages.
    if ((VM_BranchCount++ & VM_PUMP_EVERY) == VM_PUMP_EVERY && g_ErrorServices.pumpMessages) g_ErrorServices.pumpMessages();
}

uint8_t* ConditionalBranch(uint32_t word, uint8_t* sp, VMExecFrame* frame, bool when) {
    CountBranch();
    if (!VM_CanPop(frame, sp, 4)) return sp;
    // The condition is a 4-byte item and is popped whether or not the branch is taken.
    const bool truth = Bytecode_Load<int32_t>(sp) != 0;
    sp += 4;
    return truth == when ? Branch(word, sp, frame) : sp;
}

// Releases the n arguments at sp and puts the result where the deepest of them was (a new slot
// below sp without arguments); returns that slot.
uint8_t* FinishCall(uint8_t* sp, int32_t n, const RValue& result) {
    for (int32_t i = 0; i < n; ++i) VM_ReleaseValue(sp + size_t(i) * sizeof(RValue));
    // With 3 arguments the result goes to sp plus two slots, so the call leaves one value in place
    // of three. The arguments are released first because this slot still holds the last of them.
    uint8_t* slot = n > 0 ? sp + size_t(n - 1) * sizeof(RValue) : sp - sizeof(RValue);
    VM_StoreValue(slot, result);
    return slot;
}

// A native function run as the interpreter runs builtins: named on the stack trace, with the
// current self put back and this run made current again however it ends.
class NativeCall {
public:
    NativeCall(VMExecFrame* frame, const char* name)
        : frame_(frame), savedBuiltin_(Builtin_Current), savedSelf_(Code_CurrentSelf), trace_{StackTrace_Head, name, -1} {
        StackTrace_Head = &trace_;
    }
    ~NativeCall() {
        // The native code may have run scripts or other builtins that changed these globals. The
        // destructor puts them back on a normal return and on an exception alike.
        StackTrace_Head = trace_.previous;
        Code_CurrentSelf = savedSelf_;
        Builtin_Current = savedBuiltin_;
        VM_CurrentFrame = frame_;
    }
    // StackTrace_Head points into this object, so a copy would unlink the trace a second time.
    NativeCall(const NativeCall&) = delete;
    NativeCall& operator=(const NativeCall&) = delete;

private:
    VMExecFrame* frame_;
    const BuiltinFunctionRecord* savedBuiltin_;
    TVObjectBase* savedSelf_;
    StackTraceFrame trace_;
};

uint8_t* CallBuiltin(int32_t id, int32_t n, uint8_t* sp, VMExecFrame* frame) {
    if (id < 0 || id >= Builtin_Count()) {
        VM_Error(frame, "Call of builtin function %d, past the %d builtins", id, Builtin_Count());
        return sp;
    }
    const BuiltinFunctionRecord& builtin = Builtin_Table.records[id];
    RValue result = VM_Undefined();
    {
        // The inner scope ends before FinishCall, so the caller's state is back before the stack
        // is changed. Builtin_Current is set after the constructor has saved its old value.
        NativeCall call(frame, builtin.name);
        Builtin_Current = &builtin;
        GCOwnerScope owner(nullptr);
        builtin.function(result, frame->self, frame->other, n, reinterpret_cast<RValue*>(sp));
    }
    return FinishCall(sp, n, result);
}

uint8_t* CallScript(int32_t id, int32_t n, uint8_t* sp, VMExecFrame* frame, TVObjectBase* locals) {
    CScript* script = Script_GetByIndex(id - VM_SCRIPT_ID_BASE);
    // A script without bytecode acts as a call that returns undefined; its arguments are still
    // released. A null script is left to VM_PushScriptCall.
    if (script && (!script->code || !script->code->bytecode)) return FinishCall(sp, n, VM_Undefined());
    return VM_PushScriptCall(script, n, sp, frame, locals);
}

uint8_t* CallExtension(int32_t id, int32_t n, uint8_t* sp, VMExecFrame* frame) {
    // Extension functions take an array of pointers to the arguments, not the arguments in a row.
    // One entry is kept even for no arguments so that data() has storage to point at.
    std::vector<RValue*> pointers(size_t(n > 0 ? n : 1));
    for (int32_t i = 0; i < n; ++i) pointers[size_t(i)] = reinterpret_cast<RValue*>(sp + size_t(i) * sizeof(RValue));
    RValue result = VM_Undefined();
    {
        NativeCall call(frame, "extension");
        VM_CallExtension(frame->self, frame->other, result, n, id, pointers.data());
    }
    return FinishCall(sp, n, result);
}

// call.i: a builtin, a script, a script named by the first argument, or an extension function.
uint8_t* CallById(int32_t id, int32_t n, uint8_t* sp, VMExecFrame* frame) {
    // The ranges are tested from both ends, and what remains between them is a script id or the
    // special id.
    if (id < VM_SCRIPT_ID_BASE) return CallBuiltin(id, n, sp, frame);
    if (id >= CALLABLE_EXTENSION_BASE) return CallExtension(id, n, sp, frame);
    if (id != kScriptFromArgument) return CallScript(id, n, sp, frame, nullptr);
    if (n < 1) {
        VM_Error(frame, "Call of a script by argument without arguments");
        return sp;
    }
    // The first argument is used up here and the call goes on with the others. With 3 arguments
    // the script gets 2, starting one slot higher, so the deepest slot, and with it the place of
    // the result, stays the same.
    RValue first = VM_LoadValue(sp);
    const int32_t script = Value_GetArgInt32(&first, 0);
    Value_Free(&first);
    return CallScript(script, n - 1, sp + sizeof(RValue), frame, nullptr);
}

// The self that a value call runs with: the method's bound object, else the self value given.
TVObjectBase* CallSelf(const CScriptRef* method, const RValue& given, VMExecFrame* frame, bool report) {
    if (Value_Kind(&method->boundSelf) == VALUE_OBJECT && method->boundSelf.object) return method->boundSelf.object;
    if (Value_Kind(&given) == VALUE_OBJECT || Value_Kind(&given) == VALUE_PTR) return static_cast<TVObjectBase*>(given.ptr);
    // A number stands for an instance or an object index. If nothing is found the call runs with
    // the caller's own self, and only native methods have this reported.
    const int32_t n = Value_ToInt32(&given);
    if (TVObjectBase* found = Instance_FindFirstOfObject(frame->self, frame->other, n)) return found;
    if (report) Error_Report("Unable to get object for index %d\n", n);
    return frame->self;
}

// A member of an object value read by name (undefined when it has none); a plain copy.
RValue NamedMember(const RValue* object, const std::string& name) {
    RValue key, out = VM_Undefined();
    Value_InitUnset(&key);
    Value_SetString(&key, name.c_str());
    if (!JSObject_GetValue(object, &key, &out)) out = VM_Undefined();
    Value_Free(&key);
    return out;
}

// A method bound to an object may carry arguments of its own in an array-like struct member
// "[[BoundArgs]]": copies of them go before the call's arguments, first in the room of the function
// and self slots, then below. Answers where the arguments now start (n grows by their number), or
// null when the stack cannot grow (after VM_Error).
uint8_t* PlaceBoundArguments(const CScriptRef* method, uint8_t* args, int32_t* n, VMExecFrame* frame) {
    const RValue* bound = Method_BoundArguments(method);
    if (!bound) return args;
    const RValue length = NamedMember(bound, "length");
    const double count = Value_IsNumericKind(Value_Kind(&length)) ? Value_ToReal(&length) : 0;
    // A call carries at most 0xffff arguments: a longer list (a broken length) places none.
    if (!(count >= 1) || count > double(0xffff - *n)) return args;
    // The test above also turns away NaN, since NaN >= 1 is false, so the cast is in range. A
    // fraction is dropped: 2.7 places 2 arguments.
    const int32_t k = int32_t(count);
    const size_t bytes = size_t(k) * sizeof(RValue), slots = 2 * sizeof(RValue);
    // Growing the stack may move it, so the position is kept as a distance from the base and the
    // address is worked out again afterwards. The old args pointer must not be used past that
    // call.
    const ptrdiff_t fromBase = frame->base - args;
    VM_EnsureStack(frame, args - slots, uint32_t(bytes > slots ? bytes - slots : 0));
    if (frame->stopped) return nullptr;
    // With 3 bound arguments this is three slots below the call's arguments: the function and self
    // slots, already read by CallValue, and one new slot.
    uint8_t* first = frame->base - fromBase - bytes;
    for (int32_t i = 0; i < k; ++i) {
        const RValue element = NamedMember(bound, std::to_string(i));
        RValue copy;
        // The stack releases its arguments after the call, so each needs a reference of its own,
        // apart from the one the bound list holds.
        Value_InitCopy(&copy, &element);
        VM_StoreValue(first + size_t(i) * sizeof(RValue), copy);
    }
    *n += k;
    return first;
}

uint8_t* CallValue(int32_t n, uint8_t* sp, VMExecFrame* frame) {
    // The function is at sp, the self value in the next slot and the n arguments above them.
    if (!VM_CanPop(frame, sp, 2 * sizeof(RValue) + uint64_t(n) * sizeof(RValue))) return sp;
    RValue function = VM_LoadValue(sp);
    const RValue selfValue = VM_LoadValue(sp + sizeof(RValue));
    uint8_t* args = sp + 2 * sizeof(RValue);
    // A number naming a builtin or a script becomes an unbound method of it, which runs with the
    // self value given.
    if (Value_IsNumericKind(Value_Kind(&function))) {
        const int32_t index = Value_ToInt32(&function);
        // Valid numbers are a builtin's index below Builtin_Count() or the id of an existing
        // script; the gap between the two ranges is refused.
        if ((index < 0 || index >= Builtin_Count()) && (index < VM_SCRIPT_ID_BASE || !Script_Exists(index))) {
            Error_Report("attempting to call invalid function with script index %d", index);
            // Finishing from args instead of sp also drops the function and self slots. Without
            // arguments the result lands in the self slot.
            return FinishCall(args, n, VM_Undefined());
        }
        RValue unboundIndex[2] = {VM_Undefined(), VM_Real(index)};
        function = VM_Undefined();
        Method_Builtin(function, frame->self, frame->other, 2, unboundIndex);
    }
    if (Value_Kind(&function) != VALUE_OBJECT || !function.object || !TVObjectBase::IsMethod(function.object)) {
        // A target that was never set throws a reference error. Other values that are not methods
        // are reported, unless bad references are ignored, and the call yields undefined.
        if (Value_Kind(&function) == VALUE_UNSET) JS_ThrowReferenceError("Invalid callv target");
        else if (!VM_BadReferencesIgnored) Error_Report("Invalid callv target #2");
        Value_Free(&function);
        return FinishCall(args, n, VM_Undefined());
    }
    auto* method = static_cast<CScriptRef*>(function.object);
    if (method->script && method->script->code && method->script->code->bytecode) {
        const CCode* code = method->script->code;
        args = PlaceBoundArguments(method, args, &n, frame);
        if (!args) return sp;
        TVObjectBase* locals = nullptr;
        if (!(code->codeFlags & CODE_FLAG_NO_LOCALS)) {
            locals = VM_NewLocals(Variable_MaxLocalCount());
            if (Value_Kind(&method->companion) == VALUE_OBJECT) locals->poolPrevious = method->companion.object;
        }
        // Self is looked up before the push, while the frame still holds the caller's self and
        // other, which the lookup uses.
        TVObjectBase* self = CallSelf(method, selfValue, frame, false);
        uint8_t* at = VM_PushScriptCall(method->script, n, args, frame, locals, Method_DeclaredArguments(method));
        // When the push failed the frame is still the caller's and its flag must not be touched.
        if (locals && !frame->stopped) frame->localsNotOwned = (code->codeFlags & kCodeKeepsLocals) ? 1 : 0;
        // Set after the push; set earlier, the push would find the method's self where it expects
        // the caller's.
        frame->self = self;
        Code_CurrentSelf = self;
        return at;
    }
    if (method->nativeFunction) {
        TVObjectBase* self = CallSelf(method, selfValue, frame, true);
        args = PlaceBoundArguments(method, args, &n, frame);
        if (!args) return sp;
        RValue result = VM_Undefined();
        {
            NativeCall call(frame, "method");
            GCOwnerScope owner(nullptr);
            method->nativeFunction(result, self, frame->other, n, reinterpret_cast<RValue*>(args));
        }
        return FinishCall(args, n, result);
    }
    // The value is a method, but it has neither a script with bytecode nor a native function.
    Error_Report("Invalid callv target #1");
    return FinishCall(args, n, VM_Undefined());
}

}  // namespace

uint8_t* DoB(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    CountBranch();
    return Branch(word, sp, frame);
}

uint8_t* DoBt(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    return ConditionalBranch(word, sp, frame, true);
}

uint8_t* DoBf(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    return ConditionalBranch(word, sp, frame, false);
}

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    const int32_t n = int32_t(word & 0xffff);
    const uint32_t type = Bytecode_Type1(word);
    // In this form the function lies on the stack above the arguments; in the int32 form its id
    // follows the instruction as an operand.
    if (type == TYPE_VARIABLE) return CallValue(n, sp, frame);
    if (type != TYPE_INT32 || !(word & INSTRUCTION_HAS_OPERAND)) {
        VM_Error(frame, "DoCall :: Execution Engine type error");
        return sp;
    }
    if (!VM_CanPop(frame, sp, uint64_t(n) * sizeof(RValue))) return sp;
    return CallById(Bytecode_Load<int32_t>(operand), n, sp, frame);
}

uint8_t* DoCallBuiltinFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    // Takes the operand as a builtin's index straight away, without the type check of DoCall or
    // the id ranges of CallById. CallBuiltin still checks the index.
    const int32_t n = int32_t(word & 0xffff);
    if (!VM_CanPop(frame, sp, uint64_t(n) * sizeof(RValue))) return sp;
    return CallBuiltin(Bytecode_Load<int32_t>(operand), n, sp, frame);
}

uint8_t* DoCallScriptFast(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExecFrame* frame) {
    const int32_t n = int32_t(word & 0xffff);
    if (!VM_CanPop(frame, sp, uint64_t(n) * sizeof(RValue))) return sp;
    // The operand still includes VM_SCRIPT_ID_BASE, which CallScript takes off. The special id
    // that reads the script from an argument has no meaning here.
    return CallScript(Bytecode_Load<int32_t>(operand), n, sp, frame, nullptr);
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    const uint32_t type = Bytecode_Type1(word);
    if (frame->callDepth == 0) {
        // Outside any pushed call the pc goes to the end of the code, and a returned value stays
        // on the stack where it is.
        frame->pc = frame->codeSize;
        return sp;
    }
    RValue value = VM_Undefined();
    // This type marks a return without a value on the stack; the caller then gets undefined.
    if (type != TYPE_SHORT) {
        const uint32_t size = VM_ItemSize(type);
        if (!VM_CanPop(frame, sp, size)) return sp;
        if (type == TYPE_VARIABLE) {
            value = VM_LoadValue(sp);
        } else if (size > 0) {
            VM_TypedValue(type, sp, &value);
        }
    }
    // The value has to be read before this, as popping the call gives up the stack part it lies
    // in. The slot returned is where the caller expects the result.
    uint8_t* slot = VM_PopScriptCall(sp, frame);
    VM_StoreValue(slot, value);
    return slot;
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMExecFrame* frame) {
    if (frame->callDepth == 0) {
        frame->pc = frame->codeSize;
        return sp;
    }
    uint8_t* slot = VM_PopScriptCall(sp, frame);
    // Leaving a script early still owes its caller one value, so undefined is stored, just as for
    // a return without a value.
    VM_StoreValue(slot, VM_Undefined());
    return slot;
}
