#pragma once

#include "BuiltinCalls.h"
#include "runtime/CollectorTestSupport.h"
#include "runtime/ValueBuilders.h"

#include "runtime/code/VariableNames.h"

#include <gtest/gtest.h>

#include <vector>

// Calls builtins, registered by Register, as compiled code does, on a collected heap (see
// CollectorTest) with freeing on the main thread. The builtin table is emptied after each test.
template <void (*Register)()>
class CollectorBuiltinCalls : public CollectorTest {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        UseThread(false);
        Register();
        Value_InitUnset(&result_);
    }
    void TearDown() override {
        Value_Free(&result_);
        Code_Function_FreeAll();
        CollectorTest::TearDown();
    }

    // The answer stays valid until the next call.
    const RValue& Call(const char* name, std::vector<RValue> args = {}) {
        return CallBuiltinByName(result_, name, args);
    }

    static RValue Real(double real) { return RealValue(real); }

    static const RValue* Member(const RValue& object, const char* name) {
        return object.object->FindMember(Variable_Find(name));
    }

private:
    RValue result_;
};
