#pragma once

#include "runtime/values/Value.h"

// A value that native code holds for a while: released when it goes out of scope, on return and
// while a script exception unwinds alike. It starts unset.
class ScopedValue {
public:
    ScopedValue() { Value_InitUnset(&value_); }
    // Holds a copy of source, with its references.
    explicit ScopedValue(const RValue* source) { Value_InitCopy(&value_, source); }
    ~ScopedValue() { Value_Destroy(&value_); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

    RValue* get() { return &value_; }
    const RValue* get() const { return &value_; }
    RValue* operator->() { return &value_; }
    const RValue* operator->() const { return &value_; }

private:
    RValue value_;
};
