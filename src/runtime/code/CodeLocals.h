#pragma once

#include "runtime/values/Value.h"

// The local variables of a compiled function: unset on entry, released on every way out, also
// while an exception unwinds.
template <int N>
class CodeLocals {
public:
    CodeLocals() {
        for (RValue& value : values_) Value_InitUnset(&value);
    }
    ~CodeLocals() {
        for (RValue& value : values_) Value_Destroy(&value);
    }
    CodeLocals(const CodeLocals&) = delete;
    CodeLocals& operator=(const CodeLocals&) = delete;

    RValue& operator[](int i) { return values_[i]; }

private:
    RValue values_[N];
};
