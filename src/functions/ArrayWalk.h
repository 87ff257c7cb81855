#pragma once

#include "functions/ArrayRange.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

// What the array builtins share.

// The walk that the optional offset and length at arguments first and first + 1 describe over
// length items, kept inside the items: a backward walk from one past the end skips that place and
// goes on from the last item.
inline ArrayRange Array_Walk(const RValue* args, int argc, int first, int32_t length) {
    const double offset = argc > first ? Value_GetArgReal(args, first) : 0.0;
    const double count = argc > first + 1 ? Value_GetArgReal(args, first + 1) : double(length);
    ArrayRange range = ArrayRange_Make(offset, count, length);
    if (range.step < 0 && range.start >= length) {
        const int32_t outside = range.start - length + 1;
        range.start = length - 1;
        range.count = range.count > outside ? range.count - outside : 0;
    }
    return range;
}

// The index of the k-th walked item.
inline int32_t Array_WalkIndex(const ArrayRange& range, int32_t k) { return range.start + range.step * k; }

// Makes the array's owner the current self while the builtin writes into it, so that the writes
// land in that very array.
class ArrayOwnerScope {
public:
    explicit ArrayOwnerScope(const RefDynamicArrayOfRValue* array) : saved_(Code_SaveSelf(array->owner)) {}
    ~ArrayOwnerScope() { Code_RestoreSelf(saved_); }
    ArrayOwnerScope(const ArrayOwnerScope&) = delete;
    ArrayOwnerScope& operator=(const ArrayOwnerScope&) = delete;

private:
    TVObjectBase* saved_;
};
