#pragma once

#include "runtime/ValueBuilders.h"

#include <initializer_list>
#include <vector>

// Arguments of any kind for one call; strings are released with them.
struct CallArgs {
    std::vector<RValue> values;
    CallArgs(std::initializer_list<RValue> list) : values(list) {}
    ~CallArgs() {
        for (RValue& value : values) ReleaseBuilt(&value);
    }
};

// An argument as a script passes it, a number or a text. Unlike CallArgs it owns nothing, so that
// tables of cases may hold and copy it.
struct ScriptArg {
    ScriptArg(double number) : real(number) {}
    ScriptArg(int number) : real(number) {}
    ScriptArg(const char* t) : text(t) {}
    double real = 0;
    const char* text = nullptr;
};

// New values for the arguments, which the caller frees.
inline std::vector<RValue> ScriptArgValues(const std::vector<ScriptArg>& args) {
    std::vector<RValue> values;
    for (const ScriptArg& arg : args) values.push_back(arg.text ? StringValue(arg.text) : RealValue(arg.real));
    return values;
}
