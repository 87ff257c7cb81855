#pragma once

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/VMCall.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// A builtin name with the argument count it must be registered with.
struct Registration {
    const char* name;
    int32_t argumentCount;
};

// A call of a builtin with real arguments and the real it must answer, for tables of cases.
struct RealAnswerCase {
    const char* what;
    const char* name;
    std::initializer_list<double> args;
    double expected;
};

// Calls the record of that name in a family of builtins directly, without registering it; the
// arguments are freed after the call and the answer is left in result.
inline const RValue& CallFamilyBuiltin(std::span<const BuiltinFunctionRecord> family, RValue& result, const char* name,
                                       std::vector<RValue> args) {
    for (const BuiltinFunctionRecord& record : family) {
        if (std::string(record.name) != name) continue;
        record.function(result, nullptr, nullptr, int(args.size()), args.data());
        for (RValue& arg : args) Value_Free(&arg);
        return result;
    }
    ADD_FAILURE() << name << " is not in the family";
    for (RValue& arg : args) Value_Free(&arg);
    return result;
}

// The reals of an array answer; a failure when the answer is no array.
inline std::vector<double> ArrayReals(const RValue& answer, const char* name) {
    std::vector<double> numbers;
    if (Value_Kind(&answer) != VALUE_ARRAY) {
        ADD_FAILURE() << name << " gave no array";
        return numbers;
    }
    for (int32_t i = 0; i < answer.array->length; ++i) numbers.push_back(answer.array->items[i].real);
    return numbers;
}

// Each name appears exactly once in the builtin table, with its count, and in the order given.
inline void ExpectRegisteredOnceInOrder(std::span<const Registration> expected) {
    int32_t previous = -1;
    for (const Registration& registration : expected) {
        int occurrences = 0;
        for (int32_t id = 0; id < Builtin_Count(); ++id)
            if (std::string(Builtin_Table.records[id].name) == registration.name) ++occurrences;
        EXPECT_EQ(occurrences, 1) << registration.name;
        int32_t id = -1;
        if (!Code_Function_IndexOf(registration.name, &id)) continue;
        EXPECT_EQ(Builtin_Table.records[id].argumentCount, registration.argumentCount) << registration.name;
        EXPECT_GT(id, previous) << registration.name << " is registered out of order";
        previous = id;
    }
}

// Calls the registered builtin of that name through VM_CallBuiltin, as compiled code running in
// self's event does, lending it the arguments; the answer is left in result. A name that is not
// registered fails the test and leaves result alone.
inline RValue& CallBuiltinByName(RValue& result, const char* name, std::span<RValue> args,
                                 TVObjectBase* self = nullptr) {
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_IndexOf(name, &id)) << name << " is not registered";
    if (id < 0) return result;
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    return VM_CallBuiltin(self, self, result, static_cast<int>(args.size()), id, pointers.data());
}

// Calls registered builtins by name through VM_CallBuiltin, as compiled code does. The builtin table
// is emptied after each test.
class BuiltinCalls : public ::testing::Test {
protected:
    void SetUp() override { Value_InitUnset(&result_); }
    void TearDown() override {
        Value_Free(&result_);
        Code_Function_FreeAll();
    }

    // The answer stays valid until the next call; the arguments are lent, as compiled code lends them.
    const RValue& Call(const char* name, std::span<RValue> args) { return CallBuiltinByName(result_, name, args); }

    const RValue& Call(const char* name, std::initializer_list<double> reals) {
        std::vector<RValue> args(reals.size());
        size_t i = 0;
        for (double real : reals) Value_InitReal(&args[i++], real);
        return Call(name, args);
    }

    // The real answer of a call that must answer a real (NaN when it answers another kind).
    double Real(const char* name, std::initializer_list<double> reals) {
        const RValue& answer = Call(name, reals);
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        return Value_Kind(&answer) == VALUE_REAL ? answer.real : std::nan("");
    }

private:
    RValue result_;
};
