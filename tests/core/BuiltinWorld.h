#pragma once

#include "GameWorld.h"

#include "core/startup/BuiltinRegistration.h"
#include "functions/BuiltinCalls.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace world {

// A game world whose builtins are registered as start-up registers them, called by name through
// VM_CallBuiltin as compiled code calls them.
class BuiltinWorld : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        Runner_RegisterBuiltins();
        Value_InitUnset(&result_);
    }
    void TearDown() override {
        Value_Free(&result_);
        Code_Function_FreeAll();
        GameWorld::TearDown();
    }

    // The answer stays valid until the next call; the arguments are lent.
    const RValue& Call(const char* name, TVObjectBase* self, std::vector<RValue> args) {
        CallBuiltinByName(result_, name, args, self);
        for (RValue& arg : args) Value_Free(&arg);
        return result_;
    }
    const RValue& Call(const char* name, std::initializer_list<double> reals, TVObjectBase* self = nullptr) {
        std::vector<RValue> args;
        for (double real : reals) Value_InitReal(&args.emplace_back(), real);
        return Call(name, self, std::move(args));
    }
    // The real answer of a call that must answer a real.
    double Real(const char* name, std::initializer_list<double> reals, TVObjectBase* self = nullptr) {
        const RValue& answer = Call(name, reals, self);
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        return answer.real;
    }
    // The id that an answer refers to; it must be the instance reference of an instance.
    int32_t ReferencedId(const RValue& answer) {
        EXPECT_EQ(Value_Kind(&answer), VALUE_REF);
        EXPECT_EQ(uint64_t(answer.v64) >> 32, 0x7FF80000u) << "the reference tag";
        return int32_t(uint32_t(answer.v64));
    }

    RValue result_;
};

}  // namespace world
