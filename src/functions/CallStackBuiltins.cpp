#include "functions/CallStackBuiltins.h"

#include "functions/BuiltinResults.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/StackTraceText.h"

namespace {

constexpr int32_t kDefaultMaximum = 100;

void debug_get_callstack(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const int32_t maximum = argc > 0 ? Value_GetArgInt32(args, 0) : kDefaultMaximum;
    int32_t count = 0;
    for (const StackTraceFrame* frame = StackTrace_Head; frame && count < maximum; frame = frame->previous) ++count;
    RValue* items = Result_NewArray(result, count + 1);
    const StackTraceFrame* frame = StackTrace_Head;
    for (int32_t i = 0; i < count; ++i, frame = frame->previous) {
        char text[1024];
        const size_t length = StackTrace_FormatFrame(*frame, text, sizeof text);
        Result_InitText(&items[i], std::string_view(text, length));
    }
}

constexpr BuiltinFunctionRecord kBuiltins[] = {
    {"debug_get_callstack", debug_get_callstack, 0},
};

}  // namespace

void Function_CallStack_Init() { Code_Function_AddAll(kBuiltins); }
