/*
 * Hands a script its call stack as an array of texts, one per frame, following the frame list from
 * its head.
 */
#include "functions/CallStackBuiltins.h"

#include "functions/BuiltinResults.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/StackTraceText.h"

#include <string>

namespace {

constexpr int32_t kDefaultMaximum = 100;
constexpr size_t kFirstCapacity = 256;

void debug_get_callstack(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const int32_t maximum = argc > 0 ? Value_GetArgInt32(args, 0) : kDefaultMaximum;
    int32_t count = 0;
    // Frames are counted first because the array needs its length up front; a maximum of 0 or less
    // counts none.
    for (const StackTraceFrame* frame = StackTrace_Head; frame && count < maximum; frame = frame->previous) ++count;
    // The extra last item is never filled and stays the real 0: three frames give four items.
    RValue* items = Result_NewArray(result, count + 1);
    const StackTraceFrame* frame = StackTrace_Head;
    std::string text(kFirstCapacity, '\0');
    for (int32_t i = 0; i < count; ++i, frame = frame->previous) {
        // A text that fills the buffer may have been cut: the buffer grows by half and it is made again.
        size_t length = StackTrace_FormatFrame(*frame, text.data(), text.size());
        // At 256 bytes, a length of 255 triggers growth to 384, then 576; later frames reuse the
        // larger buffer.
        while (length + 1 >= text.size()) {
            text.resize(text.size() + text.size() / 2);
            length = StackTrace_FormatFrame(*frame, text.data(), text.size());
        }
        Result_InitText(&items[i], std::string_view(text.data(), length));
    }
}

constexpr BuiltinFunctionRecord kBuiltins[] = {
    {"debug_get_callstack", debug_get_callstack, 0},
};

}  // namespace

void Function_CallStack_Init() { Code_Function_AddAll(kBuiltins); }
