/*
 * Gives scripts the arguments of the running call as variables: one indexed by argument number,
 * sixteen numbered ones, the count and the relative flag. Element access goes through Supplied,
 * which points into the live argument array, so a write changes what later reads of that argument
 * see. The two forms differ when an argument was not supplied: reading through the index reports
 * an error, while reading a numbered variable gives undefined. Writing reports an error in both.
 */
#include "core/variables/BuiltinGlobals.h"
#include "runtime/values/Array.h"
#include "runtime/code/ArgumentFrame.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <array>
#include <utility>

namespace {

constexpr int32_t kNumberedArguments = 16;
constexpr const char* kNotProvided = "illegal access of argument, argument is not provided to script";

// The argument slot i of the running call, or null when the call was not given that many. Writes
// go only to the arguments that were supplied: the array holds no others.
RValue* Supplied(int32_t i) {
    // With two arguments supplied, indices 0 and 1 pass and 2 gives null.
    if (i < 0 || i >= VM_Arguments.count) return nullptr;
    return &VM_Arguments.args[i];
}

bool GetArgumentElement(int32_t arrayIndex, RValue* result) {
    RValue* argument = Supplied(arrayIndex);
    if (!argument) {
        Error_Report("%s", kNotProvided);
        return false;
    }
    Value_Free(result);
    Value_InitCopy(result, argument);
    return true;
}

bool SetArgumentElement(int32_t arrayIndex, const RValue* value) {
    RValue* argument = Supplied(arrayIndex);
    if (!argument) {
        Error_Report("%s", kNotProvided);
        return false;
    }
    // The index has already picked the argument, so none is passed on here.
    Array_SetValue(argument, value, nullptr, ARRAY_NO_INDEX);
    return true;
}

template <int32_t N>
bool GetArgumentN(CInstance*, int32_t arrayIndex, RValue* result) {
    RValue* argument = Supplied(N);
    if (!argument) {
        Value_Free(result);
        // A missing argument is a successful read here, so a script can test for it without
        // raising an error.
        result->kind = VALUE_UNDEFINED;
        return true;
    }
    // N picked the argument, so the array index applies inside its value: argument3[5] arrives as
    // N = 3 and arrayIndex = 5.
    return Array_GetElement(result, argument, nullptr, arrayIndex, false, false);
}

template <int32_t N>
bool SetArgumentN(CInstance*, int32_t arrayIndex, const RValue* value) {
    RValue* argument = Supplied(N);
    if (!argument) {
        Error_Report("%s", kNotProvided);
        return false;
    }
    Array_SetValue(argument, value, nullptr, arrayIndex);
    return true;
}

struct NumberedArgument {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
};

template <int32_t... N>
constexpr auto MakeNumbered(std::integer_sequence<int32_t, N...>) {
    // Position in this list ties a name to its N. Raising kNumberedArguments without adding names
    // fails to compile, as the constant table would read past the end.
    constexpr const char* kNames[] = {"argument0",  "argument1",  "argument2",  "argument3",
                                      "argument4",  "argument5",  "argument6",  "argument7",
                                      "argument8",  "argument9",  "argument10", "argument11",
                                      "argument12", "argument13", "argument14", "argument15"};
    // The index is a template parameter because a getter receives no other hint of which numbered
    // variable is being read; the expansion makes one function pair per N.
    return std::array<NumberedArgument, sizeof...(N)>{{{kNames[N], GetArgumentN<N>, SetArgumentN<N>}...}};
}

constexpr auto kNumbered = MakeNumbered(std::make_integer_sequence<int32_t, kNumberedArguments>());

bool GetArgumentRelative(CInstance*, int32_t, RValue* result) {
    Value_Free(result);
    Value_InitReal(result, VM_ArgumentRelative ? 1.0 : 0.0);
    return true;
}

bool GetArgument(CInstance*, int32_t arrayIndex, RValue* result) { return GetArgumentElement(arrayIndex, result); }
bool SetArgument(CInstance*, int32_t arrayIndex, const RValue* value) { return SetArgumentElement(arrayIndex, value); }

bool GetArgumentCount(CInstance*, int32_t, RValue* result) {
    Value_Free(result);
    Value_InitReal(result, VM_Arguments.count);
    return true;
}

}  // namespace

void Variable_RegisterArguments() {
    Variable_BuiltIn_Add("argument_relative", GetArgumentRelative, nullptr);
    Variable_BuiltIn_Add("argument", GetArgument, SetArgument);
    for (const NumberedArgument& argument : kNumbered) Variable_BuiltIn_Add(argument.name, argument.getter, argument.setter);
    Variable_BuiltIn_Add("argument_count", GetArgumentCount, nullptr);
}
