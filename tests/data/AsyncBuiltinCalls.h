#pragma once

#include "data/buffers/AsyncSaveLoad.h"
#include "data/buffers/BufferManager.h"
#include "runtime/code/BuiltinFunctionTable.h"

#include "data/AsyncPump.h"
#include "data/SandboxFixture.h"
#include "functions/BuiltinCalls.h"
#include "functions/CallArgs.h"

#include <gtest/gtest.h>

#include <span>

// A family of builtins that start background buffer or zip work, called by name in a private
// sandbox world: no buffers and no open group before or after each test, and `pump` runs the work
// they start to its end.
class AsyncBuiltinCalls : public BuiltinCalls, protected SandboxWorld {
protected:
    explicit AsyncBuiltinCalls(std::span<const BuiltinFunctionRecord> family) : family_(family) {}

    void SetUp() override {
        BuiltinCalls::SetUp();
        EnterWorld();
        Buffer_FreeAll();
        Buffer_ResetGroup();
        Code_Function_AddAll(family_);
    }
    void TearDown() override {
        Buffer_ResetGroup();
        Buffer_FreeAll();
        LeaveWorld();
        BuiltinCalls::TearDown();
    }

    // The answer of a call that must answer a real (-999 when it answers another kind).
    double RealWith(const char* name, CallArgs&& args) {
        const RValue& answer = Call(name, args.values);
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        return Value_Kind(&answer) == VALUE_REAL ? answer.real : -999;
    }

    AsyncPump pump;

private:
    std::span<const BuiltinFunctionRecord> family_;
};
