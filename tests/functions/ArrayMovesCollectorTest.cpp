#include "CollectorBuiltinCalls.h"
#include "runtime/gc/OldArrayHeap.h"

#include "functions/MathBuiltins.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ArrayMoves : public OldArrayHeap<CollectorBuiltinCalls<Function_Math_Init>> {
protected:
    static RValue Bool(bool value) {
        RValue result = Real(value);
        result.kind = VALUE_BOOL;
        return result;
    }
};

// The builtins that move items about in place do it without the write barrier: a young object in
// an old array must outlive every collection of the young generations wherever it moved to.
TEST_F(ArrayMoves, AYoungObjectMovedWithinAnOldArrayIsStillFound) {
    const struct {
        const char* name;
        std::vector<RValue> extra;  // the arguments after the array
    } moves[] = {
        {"array_insert", {Real(0), Real(7)}},
        {"array_delete", {Real(0), Real(10)}},
        {"array_shift", {}},
        {"array_sort", {Bool(false)}},
        {"array_reverse_ext", {}},
        {"array_shuffle_ext", {}},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        TVObjectBase* young = StoreYoung(array_, kFar);
        std::vector<RValue> args{ArrayValue(array_)};
        args.insert(args.end(), move.extra.begin(), move.extra.end());
        Call(move.name, args);
        ASSERT_NE(Value_Kind(array_->ItemAt(kFar)) == VALUE_OBJECT ? array_->ItemAt(kFar)->object : nullptr, young)
            << "the move left the object where it was";
        // The second pair relies on what the first noted of the array's young items.
        CollectYoung();
        CollectYoung();
        EXPECT_TRUE(IsLive(young));
        // Back in the oldest generation behind the array, for the next move to start alike.
        Collect(2);
        Collect(3);
    }
}

}  // namespace
