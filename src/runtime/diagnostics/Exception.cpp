#include "runtime/diagnostics/Exception.h"

#include "runtime/values/Array.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/Error.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/TryRecords.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/diagnostics/ProcessEnd.h"
#include "runtime/code/Script.h"
#include "runtime/code/VMCall.h"
#include "runtime/code/VariableNames.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kErrorClass = "TVOVLException";
// Property flags of a method member: configurable and writable, not enumerable.
constexpr uint32_t kMethodMemberFlags = 6;
constexpr int32_t kReportRuleWidth = 92;

// The value of an interpreted throw, pending until a catch or finally block finishes with it.
struct PendingException {
    RValue value = {{0}, 0, VALUE_UNDEFINED};
    bool pending = false;
};
PendingException s_pending;

// The game's handler of uncaught exceptions: undefined, or a callable value. A struct held here is
// kept alive by the global container.
RValue s_unhandledHandler = {{0}, 0, VALUE_UNDEFINED};

TVObjectBase* NewErrorPrototype() {
    TVObjectBase* prototype = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    prototype->className = "[[TVOVLException]]";
    prototype->getOwnProperty = g_ObjectServices.getOwnProperty;
    if (g_ObjectServices.createObjectToString)
        prototype->AddObject("toString", g_ObjectServices.createObjectToString(), kMethodMemberFlags);
    return prototype;
}

RefDynamicArrayOfRValue* TakeFrameTexts(char** frames, int32_t count) {
    RefDynamicArrayOfRValue* array = Array_Create();
    if (count <= 0) return array;
    array->items = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
    array->length = count;
    // From the last to the first, as the array was always filled.
    for (int32_t i = count - 1; i >= 0; --i) {
        Value_InitString(&array->items[i], frames[i]);
        MemoryManager_Free(frames[i]);
        frames[i] = nullptr;
    }
    return array;
}

bool IsErrorStruct(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->object && value->object->className &&
           std::strcmp(value->object->className, kErrorClass) == 0;
}

const RValue* MemberOf(const TVObjectBase* object, const char* name) {
    const int32_t id = Variable_Find(name);
    return id < 0 ? nullptr : object->FindMember(id);
}

// Appends the value's text: a string as it is, anything else converted.
void AppendText(std::string* report, const RValue* value) {
    if (!value) return;
    if (Value_Kind(value) == VALUE_STRING) {
        if (value->str && value->str->text) report->append(value->str->text);
        return;
    }
    RValue text;
    Value_InitUnset(&text);
    if (JS_ToString(&text, value) == JS_DONE && Value_Kind(&text) == VALUE_STRING && text.str && text.str->text)
        report->append(text.str->text);
    Value_Free(&text);
}

// The built-in report: an error struct's long message between two rules of '#' followed by its
// stack trace, one frame a line; any other value's text on a line of its own.
std::string ReportText(const RValue* thrown) {
    std::string report;
    if (!IsErrorStruct(thrown)) {
        AppendText(&report, thrown);
        report.push_back('\n');
        return report;
    }
    const std::string rule = std::string(kReportRuleWidth, '#') + "\n";
    report = rule;
    AppendText(&report, MemberOf(thrown->object, "longMessage"));
    report += rule;
    const RValue* trace = MemberOf(thrown->object, "stacktrace");
    if (trace && Value_Kind(trace) == VALUE_ARRAY && trace->array) {
        for (int32_t i = 0; i < trace->array->length; ++i) {
            AppendText(&report, &trace->array->items[i]);
            report.push_back('\n');
        }
    }
    return report;
}

// Shows the built-in report and answers its exit code. A report whose text cannot be made (a
// struct's toString raised again) still ends the process.
int32_t ShowReport(const RValue* thrown) {
    try {
        const std::string report = ReportText(thrown);
        Error_ShowText(report.c_str(), true);
    } catch (const TVOVLException&) {
    }
    return 1;
}

// Only objects can be callable; asking about other kinds would be reported.
bool IsCallable(const RValue* value) { return Value_Kind(value) == VALUE_OBJECT && JS_IsCallable(value); }

// Calls the game's handler with the thrown value; its result, as an int32, is the exit code. An
// exception that the handler raises itself gets the built-in report.
int32_t CallGameHandler(const RValue* thrown) {
    RValue result;
    Value_InitReal(&result, 1.0);
    RValue argument;
    Value_InitCopy(&argument, thrown);
    RValue* arguments[] = {&argument};
    int32_t code;
    try {
        VM_CallValue(g_GlobalObject, g_GlobalObject, result, 1, s_unhandledHandler, arguments);
        Error_Suppress = true;
        code = Value_ToInt32(&result);
    } catch (const TVOVLException& failure) {
        code = ShowReport(&failure.value);
    }
    Value_Destroy(&argument);
    Value_Destroy(&result);
    return code;
}

void Throw(RValue& /*result*/, TVObjectBase*, TVObjectBase*, int /*argc*/, RValue* args) { Exception_Throw(&args[0]); }

void FinishCatch(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { s_pending.pending = false; }

void FinishFinally(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_Assign(&result, &s_pending.value);
    if (s_pending.pending) Exception_Raise();
}

bool IsNumberKind(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

bool NamesFunction(int32_t index) {
    if (index < 0) return false;
    if (index < Builtin_Table.count) return true;
    return index >= CALLABLE_SCRIPT_BASE && Script_GetByIndex(index - CALLABLE_SCRIPT_BASE);
}

}  // namespace

void Exception_MakeErrorStruct(RValue* result, const char* message, const char* longMessage, const char* script,
                               int32_t line, char** frames, int32_t count) {
    TVObjectBase* error = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    error->className = kErrorClass;
    error->AddString("message", message, 0);
    error->AddString("longMessage", longMessage, 0);
    error->AddString("script", script, 0);
    error->AddReal("line", line, 0);
    RValue trace;
    Value_InitArray(&trace, TakeFrameTexts(frames, count));
    error->AddValue("stacktrace", &trace, 0);
    Value_Free(&trace);

    error->prototype = NewErrorPrototype();
    GC_WriteBarrier(error, error->prototype);
    Value_InitObject(result, error);
}

void Exception_HandleUncaught(const TVOVLException& exception) {
    const int32_t code = IsCallable(&s_unhandledHandler) ? CallGameHandler(&exception.value) : ShowReport(&exception.value);
    Runner_ExitProcess(code);
}

void Exception_Throw(const RValue* value) {
    Value_Assign(&s_pending.value, value);
    s_pending.pending = true;
    Exception_Raise();
}

void Exception_SetPending(const RValue* value) {
    Value_Assign(&s_pending.value, value);
    s_pending.pending = true;
}

void Exception_Raise() {
    const RValue* value = &s_pending.value;
    // An interpreted try block takes any value, which travels to it as it stands.
    if (VM_AnyTryActive()) throw TVOVLException(*value);
    if (IsErrorStruct(value)) throw TVOVLException(*value);
    // A value without a text (its conversion failed) is not reported.
    RValue converted;
    Value_InitUnset(&converted);
    const bool hasText = JS_ToString(&converted, value) == JS_DONE && Value_Kind(&converted) == VALUE_STRING;
    std::string text;
    if (hasText) AppendText(&text, &converted);
    Value_Free(&converted);
    if (!hasText) return;
    const RValue* callstack =
        Value_Kind(value) == VALUE_OBJECT && value->object ? MemberOf(value->object, "callstack") : nullptr;
    if (callstack && Value_Kind(callstack) != VALUE_UNSET) {
        std::string stack;
        AppendText(&stack, callstack);
        Error_Report("Unable to find a handler for exception %s\n%s\n", text.c_str(), stack.c_str());
    } else {
        Error_Report("Unable to find a handler for exception %s\n", text.c_str());
    }
}

void Exception_ForgetGameState() {
    Value_Assign(&s_unhandledHandler, &Value_UndefinedConst);
    Value_Assign(&s_pending.value, &Value_UndefinedConst);
    s_pending.pending = false;
}

void Exception_RegisterBuiltins() {
    static constexpr BuiltinFunctionRecord kBuiltins[] = {
        {"@@try_hook@@", VM_TryHook, 2},
        {"@@try_unhook@@", VM_TryUnhook, 0},
        {"@@throw@@", Throw, 1},
        {"@@finish_catch@@", FinishCatch, 0},
        {"@@finish_finally@@", FinishFinally, 0},
        {"exception_unhandled_handler", Exception_UnhandledHandlerBuiltin, 1},
    };
    Code_Function_AddAll(kBuiltins);
}

void Exception_UnhandledHandlerBuiltin(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc,
                                       RValue* args) {
    const RValue* handler = argc > 0 ? &args[0] : &Value_UndefinedConst;
    RValue method = Value_UndefinedConst;  // made for a handler given as a function index
    const uint32_t kind = Value_Kind(handler);
    if (IsNumberKind(kind)) {
        const int32_t index = Value_ToInt32(handler);
        if (NamesFunction(index)) {
            RValue methodArgs[2];
            methodArgs[0] = Value_UndefinedConst;
            Value_InitReal(&methodArgs[1], index);
            Method_Builtin(method, self, other, 2, methodArgs);
            handler = &method;
        } else {
            Error_Report("attempting to call invalid function with script index %d", index);
        }
    } else if (kind != VALUE_UNDEFINED && !IsCallable(handler)) {
        Error_Report("argument needs to be callable");
    }

    if (Value_Kind(&s_unhandledHandler) == VALUE_OBJECT && s_unhandledHandler.object)
        GC_RemoveFromGlobalContainer(s_unhandledHandler.object);
    if (Value_Kind(handler) == VALUE_OBJECT && handler->object) GC_AddToGlobalContainer(handler->object);
    Value_Assign(&result, &s_unhandledHandler);
    Value_Assign(&s_unhandledHandler, handler);
}
