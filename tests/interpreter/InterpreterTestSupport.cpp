/*
 * Runs one script of a booted game by calling the script_execute builtin through the function
 * table, and sends console text to standard error. The arguments live only for the call: each is
 * filled from its harness value, handed over in one array and freed afterwards.
 */
#include "interpreter/InterpreterTestSupport.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/values/Value.h"

#include <cstdio>

void ConsoleToStandardError() {
    Console_SetStdoutEnabled(false);
    Console_SetOutputCallback([](const char* text) { std::fputs(text, stderr); });
}

harness::Value RunScript(const std::vector<harness::Value>& values) {
    int32_t id = -1;
    Code_Function_IndexOf("script_execute", &id);
    std::vector<RValue> args;
    for (const harness::Value& value : values) {
        RValue copy;
        Value_InitCopy(&copy, value.Raw());
        args.push_back(copy);
    }
    RValue result;
    Value_InitUnset(&result);
    Exception_GuardEntry([&] { Builtin_Table.records[id].function(result, nullptr, nullptr, int(args.size()), args.data()); });
    for (RValue& arg : args) Value_Free(&arg);
    // The answer is built before result is freed.
    harness::Value answer(&result);
    Value_Free(&result);
    return answer;
}
