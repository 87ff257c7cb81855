#pragma once

#include "data/DSTestSupport.h"
#include "runtime/BuiltinFunctionTable.h"
#include "runtime/VMCall.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

// Data-structure tests that call builtins by name; every result and string argument they make is
// released when the test ends.
class DSBuiltinCalls : public ds_test::DSTest {
protected:
    void TearDown() override {
        for (RValue& value : made_) Value_Free(&value);
        made_.clear();
        DSTest::TearDown();
    }

    // Calls the registered builtin of that name.
    RValue Call(const char* name, std::initializer_list<RValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_IndexOf(name, &id)) << name;
        std::vector<RValue> values(args);
        std::vector<RValue*> pointers;
        for (RValue& value : values) pointers.push_back(&value);
        RValue result = ds_test::Undefined();
        VM_CallBuiltin(nullptr, nullptr, result, int(values.size()), id, pointers.data());
        made_.push_back(result);
        return result;
    }
    // A string argument.
    RValue S(const char* text) {
        made_.push_back(ds_test::Str(text));
        return made_.back();
    }

private:
    std::vector<RValue> made_;
};
