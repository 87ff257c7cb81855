#pragma once

#include "BuiltinCalls.h"
#include "data/DSTestSupport.h"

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
        std::vector<RValue> values(args);
        RValue result = ds_test::Undefined();
        CallBuiltinByName(result, name, values);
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
