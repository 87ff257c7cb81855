#pragma once

#include "functions/MathBuiltins.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectBase.h"

#include "BuiltinCalls.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Calls of the math module's builtins with arguments of every kind. The objects a test makes and
// the arrays the builtins answer are deleted after the test.
class ValueCalls : public BuiltinCalls {
protected:
    void SetUp() override {
        BuiltinCalls::SetUp();
        Function_Math_Init();
    }
    void TearDown() override {
        BuiltinCalls::TearDown();
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            GC_ForgetObject(*it);
            delete *it;
        }
    }

    template <typename T>
    T* Keep(T* object) {
        made_.push_back(object);
        return object;
    }

    // An array that takes over the values (their strings included).
    RValue Array(const std::vector<RValue>& values) {
        auto* array = Keep(new RefDynamicArrayOfRValue());
        FillArray(array, values);
        return ArrayValue(array);
    }

    // The answer of a call; the strings among the arguments are released after it.
    const RValue& CallWith(const char* name, std::vector<RValue> args) {
        const RValue& answer = Call(name, args);
        for (RValue& arg : args) ReleaseBuilt(&arg);
        const bool newArray = Value_Kind(&answer) == VALUE_ARRAY && answer.array &&
                              std::find(made_.begin(), made_.end(), answer.array) == made_.end();
        if (newArray) Keep(answer.array);
        return answer;
    }

    // The text of a call that must answer a string ("<not a string>" otherwise).
    std::string Text(const char* name, std::vector<RValue> args) {
        const RValue& answer = CallWith(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_STRING) << name;
        if (Value_Kind(&answer) != VALUE_STRING) return "<not a string>";
        return answer.str && answer.str->text ? answer.str->text : "";
    }

    // The real of a call that must answer a real.
    double Number(const char* name, std::vector<RValue> args) {
        const RValue& answer = CallWith(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        return answer.real;
    }

    // The truth of a call that must answer a bool.
    bool Truth(const char* name, std::vector<RValue> args) {
        const RValue& answer = CallWith(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_BOOL) << name;
        return Value_Kind(&answer) == VALUE_BOOL && answer.real != 0.0;
    }

    // The texts of a call that must answer an array of strings.
    std::vector<std::string> Texts(const char* name, std::vector<RValue> args) {
        const RValue& answer = CallWith(name, std::move(args));
        std::vector<std::string> texts;
        EXPECT_EQ(Value_Kind(&answer), VALUE_ARRAY) << name;
        if (Value_Kind(&answer) != VALUE_ARRAY) return texts;
        for (int32_t i = 0; i < answer.array->length; ++i) {
            const RValue& item = answer.array->items[i];
            EXPECT_EQ(Value_Kind(&item), VALUE_STRING) << name << " item " << i;
            texts.emplace_back(Value_Kind(&item) == VALUE_STRING && item.str && item.str->text ? item.str->text : "");
        }
        return texts;
    }

private:
    std::vector<TVObjectBase*> made_;
};

// The one report that a call made.
inline void ExpectOnlyReport(const ReportCapture& capture, const std::string& text) {
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: " + text + "\n"});
}
