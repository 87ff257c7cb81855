#pragma once

#include "functions/BuiltinCalls.h"
#include "graphics/GraphicsArrays.h"
#include "graphics/GraphicsModule.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

// An argument in a table of builtin calls: a number or an array of numbers.
using CallArg = std::variant<double, std::vector<double>>;

// One call of a builtin by name.
struct NamedCall {
    const char* name;
    std::vector<CallArg> args;
};

// The graphics module's builtins, registered while it lives and called by name with numbers and
// arrays of numbers, as compiled code calls them. The builtin table is emptied at the end.
class GraphicsCaller {
public:
    GraphicsCaller() {
        Value_InitUnset(&result_);
        Function_Graphics_Init();
    }
    ~GraphicsCaller() {
        Value_Free(&result_);
        Code_Function_FreeAll();
    }
    GraphicsCaller(const GraphicsCaller&) = delete;
    GraphicsCaller& operator=(const GraphicsCaller&) = delete;

    // The answer stays valid until the next call.
    const RValue& Call(const char* name, const std::vector<CallArg>& args) {
        std::vector<RValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            Value_InitUnset(&values[i]);
            if (const double* real = std::get_if<double>(&args[i])) {
                Value_SetReal(&values[i], *real);
            } else {
                const std::vector<double>& reals = std::get<std::vector<double>>(args[i]);
                Graphics_ArrayFromReals(values[i], int32_t(reals.size()), reals.data());
            }
        }
        CallBuiltinByName(result_, name, values);
        for (RValue& value : values) Value_Free(&value);
        return result_;
    }
    const RValue& Call(const NamedCall& call) { return Call(call.name, call.args); }

    // A real answer as one number, an array of reals as its numbers, anything else as none.
    static std::vector<double> Numbers(const RValue& answer) {
        if (Value_Kind(&answer) == VALUE_REAL) return {answer.real};
        if (Value_Kind(&answer) != VALUE_ARRAY || !answer.array) return {};
        std::vector<double> numbers;
        for (int32_t i = 0; i < answer.array->length; ++i) {
            const RValue& item = answer.array->items[i];
            numbers.push_back(Value_Kind(&item) == VALUE_REAL ? item.real : -12345.0);
        }
        return numbers;
    }
    std::vector<double> Numbers(const char* name, const std::vector<CallArg>& args) { return Numbers(Call(name, args)); }

private:
    RValue result_;
};

// A fixture whose tests call the graphics builtins.
class GraphicsCalls : public ::testing::Test, public GraphicsCaller {};
