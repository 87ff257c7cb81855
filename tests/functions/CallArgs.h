#pragma once

#include "runtime/ValueBuilders.h"

#include <initializer_list>
#include <vector>

// Arguments of any kind for one call; strings are released with them.
struct CallArgs {
    std::vector<RValue> values;
    CallArgs(std::initializer_list<RValue> list) : values(list) {}
    ~CallArgs() {
        for (RValue& value : values) ReleaseBuilt(&value);
    }
};
