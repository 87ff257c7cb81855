/*
 * Lets scripts test, read and replace the text on the system clipboard. Each builtin only converts
 * between script values and the platform layer's calls, and scripts reach them through the table
 * that Function_Clipboard_Init adds.
 */
#include "functions/ClipboardBuiltins.h"

#include "functions/BuiltinResults.h"
#include "platform/window/MessageDialog.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/Value.h"

// Clipboard failures stay silent: reading gives the empty text, writing may leave it empty.

namespace {

void clipboard_has_text(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, platform::Clipboard_HasText() ? 1 : 0);
}

void clipboard_get_text(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Result_SetText(result, platform::Clipboard_GetText());
}

// The result parameter is left untouched, so the call itself tells the script nothing about the
// write.
void clipboard_set_text(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    platform::Clipboard_SetText(Value_GetArgString(args, 0));
}

const BuiltinFunctionRecord kBuiltins[] = {
    {"clipboard_has_text", clipboard_has_text, 0},
    {"clipboard_get_text", clipboard_get_text, 0},
    {"clipboard_set_text", clipboard_set_text, 1},
};

}  // namespace

void Function_Clipboard_Init() { Code_Function_AddAll(kBuiltins); }
