/*
 * Gives scripts their trace output. Both builtins make one text of their arguments, filling
 * placeholders where values are supplied, and hand it to Debug_WriteMessage. That writes it to the
 * release console, in pieces when it is long, and then passes it whole to the debugger hook if one
 * is set.
 */
#include "functions/DebugOutput.h"

#include "functions/StringBuild.h"
#include "functions/ValueTexts.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Array.h"
#include "runtime/values/Value.h"

#include <cstring>
#include <string>
#include <vector>

DebugEchoHook Debug_DebuggerEcho = nullptr;

namespace {

constexpr size_t kWholeLineBytes = 1024;
constexpr int kPieceBytes = 1023;

bool HoldsString(const RValue& value) { return Value_Kind(&value) == VALUE_STRING; }
// A missing string or text becomes "", so the result can go to strlen without a test.
const char* OwnText(const RValue& value) { return value.str && value.str->text ? value.str->text : ""; }

void show_debug_message(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 1) return;
    // A first argument that is not a string has no placeholders to fill: it is written alone and
    // the others are ignored.
    if (!HoldsString(args[0])) return Debug_WriteMessage(ValueTexts_Of(&args[0]).c_str());
    if (argc == 1) return Debug_WriteMessage(OwnText(args[0]));
    std::vector<std::string> values;
    for (int i = 1; i < argc; ++i) values.emplace_back(Value_GetArgString(args, i));
    Debug_WriteMessage(String_FormatPlaceholders(OwnText(args[0]), values).c_str());
}

void show_debug_message_ext(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (!HoldsString(args[0])) return Error_ReportText("string_build_ext :: argument 0 is not a string");
    if (Value_Kind(&args[1]) != VALUE_ARRAY || !args[1].array)
        return Error_ReportText("string_build_ext :: argument 1 is not an array");
    const std::vector<std::string> values = ValueTexts_OfWalk(args[1].array, {0, args[1].array->length, 1});
    Debug_WriteMessage(String_FormatPlaceholders(OwnText(args[0]), values).c_str());
}

const BuiltinFunctionRecord kBuiltins[] = {
    {"show_debug_message", show_debug_message, -1},
    {"show_debug_message_ext", show_debug_message_ext, 2},
};

}  // namespace

void Debug_WriteMessage(const char* text) {
    const size_t length = std::strlen(text);
    if (length <= kWholeLineBytes) {
        g_ReleaseConsole->Output("%s\n", text);
    } else {
        // Subtracting 1 keeps the last piece from being empty. 2046 bytes give one piece here and
        // 1023 for the final line; 2047 give two pieces and leave 1 byte.
        const size_t pieces = (length - 1) / kPieceBytes;
        const char* at = text;
        for (size_t i = 0; i < pieces; ++i, at += kPieceBytes) g_ReleaseConsole->Output("%.*s", kPieceBytes, at);
        g_ReleaseConsole->Output("%s\n", at);
    }
    if (Debug_DebuggerEcho) Debug_DebuggerEcho(text);
}

void Function_DebugOutput_Init() { Code_Function_AddAll(kBuiltins); }
