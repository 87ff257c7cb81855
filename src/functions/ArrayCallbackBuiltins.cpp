/*
 * Implements the array builtins that call a script function per item, and those that search,
 * deduplicate or combine arrays by value. The callback group goes through CallbackWalk, which
 * reads the arguments once, fixes the range and checks the current length at each access, since a
 * callback can change the array. The value group goes through SearchWalk or plain loops and
 * decides equality with Same; ValueSet adds hashing for the distinct, union and intersection work.
 * Results are set to a default or an empty array early on, so most early returns still leave an
 * answer.
 */
#include "functions/ArrayWalk.h"
#include "functions/BuiltinResults.h"
#include "functions/MathBuiltins.h"
#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/code/ValueCall.h"
#include "runtime/values/ValueCompare.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// One array walked with a callback: the builtin's arguments read, the bounds fixed before the
// first call. Every access checks the array's current length, which a callback may change.
class CallbackWalk {
public:
    // rangeAt is the position of the first of the two range arguments, which differs between
    // builtins. The function is looked up only once the array is known, so a walk that is ready()
    // also has a non-null array.
    CallbackWalk(TVObjectBase* self, TVObjectBase* other, int argc, RValue* args, bool mutableArray, int rangeAt)
        : self_(self), other_(other) {
        if (argc < 2) return;
        array_ = Value_GetArgArray(args, 0, mutableArray);
        if (!array_) return;
        function_ = Value_GetArgMethod(args, 1, self, other);
        if (function_) range_ = Array_Walk(args, argc, rangeAt, array_->length);
    }

    bool ready() const { return function_ != nullptr; }
    const RValue* function() const { return function_; }
    RefDynamicArrayOfRValue* array() const { return array_; }
    const ArrayRange& range() const { return range_; }

    // The k-th walked item, or null when the array no longer reaches it.
    RValue* Item(int32_t k) const {
        // If a callback cuts five items down to two, step 3 of an upward walk gives null. The
        // pointer stays good only until the next callback, which may resize the array and move its
        // items, so it is fetched again after each call.
        const int32_t index = Array_WalkIndex(range_, k);
        return index >= 0 && index < array_->length ? &array_->items[index] : nullptr;
    }

    // Calls the function with the k-th walked item (lent, not copied) and its index; false when the
    // array no longer reaches the item.
    bool Call(int32_t k, RValue* answer) const {
        const RValue* item = Item(k);
        if (!item) return false;
        RValue arguments[2];
        arguments[0] = *item;
        // The callback gets the array index, not the step: at step 1 of a downward walk from 4 it
        // receives 3.
        Value_InitReal(&arguments[1], Array_WalkIndex(range_, k));
        Value_CallMethod(self_, other_, answer, function_, 2, arguments);
        return true;
    }

    // Whether the call for the k-th item answers true.
    bool Test(int32_t k) const {
        ScopedValue answer;
        // An item the array no longer reaches counts as a false answer.
        return Call(k, answer.get()) && Value_ToBool(answer.get());
    }

private:
    TVObjectBase* self_;
    TVObjectBase* other_;
    RefDynamicArrayOfRValue* array_ = nullptr;
    const RValue* function_ = nullptr;
    ArrayRange range_{0, 0, 1};
};

void array_foreach(RValue&, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    const CallbackWalk walk(self, other, argc, args, false, 2);
    if (!walk.ready()) return;
    // The answer is dropped at the end of each round. An unreachable item does not end the loop,
    // because later steps check the length again.
    for (int32_t k = 0; k < walk.range().count; ++k) {
        ScopedValue answer;
        walk.Call(k, answer.get());
    }
}

void array_find_index(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    const CallbackWalk walk(self, other, argc, args, false, 2);
    if (!walk.ready()) return;
    for (int32_t k = 0; k < walk.range().count; ++k)
        if (walk.Test(k)) {
            // Answers the array index, whichever way the walk runs; -1 remains when no call
            // answers true.
            Value_SetReal(&result, Array_WalkIndex(walk.range(), k));
            return;
        }
}

// array_any stops at the first true answer, array_all at the first false one.
template <bool StopAt>
void FirstAnswer(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    // This default stands when no call stops the walk, so array_any is false and array_all true
    // for an empty range. It is also the answer when the array or function is missing.
    Value_SetBool(&result, !StopAt);
    const CallbackWalk walk(self, other, argc, args, false, 2);
    if (!walk.ready()) return;
    for (int32_t k = 0; k < walk.range().count; ++k)
        if (walk.Test(k) == StopAt) {
            Value_SetBool(&result, StopAt);
            return;
        }
}

void array_map(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    Result_NewArray(result, 0);
    RefDynamicArrayOfRValue* mapped = result.array;
    const CallbackWalk walk(self, other, argc, args, false, 2);
    if (!walk.ready()) return;
    // Sized before the first call, one slot per walked item in walk order. A step whose item is
    // gone leaves its slot as the resize made it.
    mapped->Resize(walk.range().count);
    for (int32_t k = 0; k < walk.range().count; ++k) {
        ScopedValue answer;
        if (!walk.Call(k, answer.get())) continue;
        if (k >= mapped->length) continue;
        GCOwnerScope container(mapped);
        Value_Assign(&mapped->items[k], answer.get());
    }
}

void array_map_ext(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    const CallbackWalk walk(self, other, argc, args, true, 2);
    if (!walk.ready()) return;
    for (int32_t k = 0; k < walk.range().count; ++k) {
        ScopedValue answer;
        if (!walk.Call(k, answer.get())) continue;
        // The item is fetched again because the call may have moved or shortened the array. The
        // answer is stored in the slot that was just read, so later callbacks see the changes made
        // so far.
        RValue* item = walk.Item(k);
        if (!item) continue;
        GCOwnerScope container(walk.array());
        Value_Assign(item, answer.get());
    }
    Value_SetReal(&result, walk.range().count);
}

// array_filter keeps the items whose call answers true; array_copy_while stops at the first false.
template <bool StopAtFalse>
void KeepWhere(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    Result_NewArray(result, 0);
    RefDynamicArrayOfRValue* kept = result.array;
    const CallbackWalk walk(self, other, argc, args, false, 2);
    if (!walk.ready()) return;
    // Starts at the largest size the answer can need and is cut to the kept items at the end: ten
    // walked and three kept shrinks from 10 to 3.
    kept->Resize(walk.range().count);
    int32_t count = 0;
    for (int32_t k = 0; k < walk.range().count; ++k) {
        if (!walk.Test(k)) {
            if (StopAtFalse) break;
            continue;
        }
        // Copies what the array holds after the call, which may differ from what the callback was
        // given.
        const RValue* item = walk.Item(k);
        if (!item || count >= kept->length) continue;
        GCOwnerScope container(kept);
        Value_Assign(&kept->items[count++], item);
    }
    kept->Resize(count < kept->length ? count : kept->length);
}

void array_filter_ext(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    const CallbackWalk walk(self, other, argc, args, true, 2);
    if (!walk.ready()) return;
    int32_t kept = 0;
    for (int32_t k = 0; k < walk.range().count; ++k) {
        if (!walk.Test(k)) continue;
        // Kept items move to the front of the walk. kept never exceeds k, so a write does not land
        // on an item still to be tested. Keeping values above 4 in {5,8,3,9} leaves {5,8,9,9} and
        // answers 3; the array's length is not changed.
        RValue* to = walk.Item(kept);
        const RValue* item = walk.Item(k);
        if (to && item) {
            GCOwnerScope container(walk.array());
            Value_Assign(to, item);
        }
        ++kept;
    }
    Value_SetReal(&result, kept);
}

void array_reduce(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    const CallbackWalk walk(self, other, argc, args, false, 3);
    if (!walk.ready()) return;
    ScopedValue accumulator;
    int32_t k = 0;
    // With an initial value the calls start at the first item. Without one the first item is the
    // starting value and calls begin at the second, so a single item is answered without a call;
    // an empty range then has nothing to start from and is reported.
    if (argc >= 3) {
        Value_Assign(accumulator.get(), &args[2]);
    } else {
        const RValue* first = walk.range().count > 0 ? walk.Item(0) : nullptr;
        if (!first) {
            Error_Report("array_reduce :: called with both empty array and no initial value");
            return;
        }
        Value_Assign(accumulator.get(), first);
        k = 1;
    }
    for (; k < walk.range().count; ++k) {
        const RValue* item = walk.Item(k);
        if (!item) continue;
        // The accumulator and item are lent to the call, so the answer goes into a separate value
        // and replaces the accumulator only afterwards. Summing {1,2,3} from 10 gives 11, 13, 16.
        RValue arguments[3] = {*accumulator.get(), *item, {}};
        Value_InitReal(&arguments[2], Array_WalkIndex(walk.range(), k));
        ScopedValue answer;
        Value_CallMethod(self, other, answer.get(), walk.function(), 3, arguments);
        Value_Assign(accumulator.get(), answer.get());
    }
    Value_Assign(&result, accumulator.get());
}

// The one test of equality for the searches and ValueSet; numbers within the math epsilon count as
// equal.
bool Same(const RValue* a, const RValue* b) {
    return Value_Compare(a, b, Math_GetEpsilon(), false) == VALUE_COMPARE_EQUAL;
}

// The array at argument 0 and the walk that arguments rangeAt and rangeAt + 1 describe over it.
struct SearchWalk {
    RefDynamicArrayOfRValue* array = nullptr;
    ArrayRange range{0, 0, 1};

    // When the array is missing the range keeps its count of 0, so loops over the walk do nothing.
    SearchWalk(const RValue* args, int argc, int rangeAt, bool mutableArray) {
        if (argc < 1) return;
        array = Value_GetArgArray(args, 0, mutableArray);
        if (array) range = Array_Walk(args, argc, rangeAt, array->length);
    }
    // Unlike CallbackWalk::Item this does not check the length again, so the array must not shrink
    // while the walk is in use.
    const RValue* Item(int32_t k) const { return &array->items[Array_WalkIndex(range, k)]; }
};

// The walked index of the first item equal to the value, or -1.
int32_t FindValue(const SearchWalk& walk, const RValue* value) {
    // The first match is the first in walk order: searching {7,3,7} for 7 downwards from index 2
    // answers 2, not 0.
    for (int32_t k = 0; k < walk.range.count; ++k)
        if (Same(walk.Item(k), value)) return Array_WalkIndex(walk.range, k);
    return -1;
}

void array_contains(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetBool(&result, false);
    const SearchWalk walk(args, argc, 2, false);
    if (walk.array && argc > 1) Value_SetBool(&result, FindValue(walk, &args[1]) >= 0);
}

void array_get_index(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    const SearchWalk walk(args, argc, 2, false);
    if (walk.array && argc > 1) Value_SetReal(&result, FindValue(walk, &args[1]));
}

void array_contains_ext(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetBool(&result, false);
    if (argc < 2) return;
    const SearchWalk walk(args, argc, 3, false);
    if (!walk.array) return;
    const RefDynamicArrayOfRValue* values = Value_GetArgArray(args, 1, false);
    if (!values) return;
    const bool requireAll = argc >= 3 && Value_GetArgBool(args, 2);
    // An empty list of values answers true in both modes, before an item is looked at.
    if (values->length == 0) {
        Value_SetBool(&result, true);
        return;
    }
    int32_t matched = 0;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        bool found = false;
        for (int32_t v = 0; v < values->length && !found; ++v) found = Same(walk.Item(k), &values->items[v]);
        if (!found) continue;
        // Without requireAll the first walked item that equals one of the values settles the
        // answer.
        if (!requireAll) {
            Value_SetBool(&result, true);
            return;
        }
        ++matched;
    }
    Value_SetBool(&result, requireAll && matched == values->length);
}

// Values keyed by their hash, equal when they compare equal with the math epsilon, each with a
// mark for the builtin's own use.
class ValueSet {
public:
    // The mark of the value, or null when it is not in the set.
    int32_t* Find(const RValue* value) {
        // Two values are the same here only if their hashes agree and Same holds; a bucket can
        // hold several different values with one hash. The pointer returned leads into the bucket,
        // so it is to be used before another Add.
        const auto bucket = buckets_.find(Value_Hash(value));
        if (bucket == buckets_.end()) return nullptr;
        for (auto& [held, mark] : bucket->second)
            if (Same(held, value)) return &mark;
        return nullptr;
    }
    // False when the value was there already.
    bool Add(const RValue* value, int32_t mark) {
        // A value already present keeps its old mark. The set stores the pointer, not a copy, so
        // the arrays behind it must stay unchanged while the set is in use.
        if (Find(value)) return false;
        buckets_[Value_Hash(value)].emplace_back(value, mark);
        return true;
    }

private:
    std::unordered_map<int32_t, std::vector<std::pair<const RValue*, int32_t>>> buckets_;
};

// The distinct walked items, first occurrences in walk order.
std::vector<const RValue*> Distinct(const SearchWalk& walk) {
    // For {3,1,3,2} this gives 3, 1, 2 going up and 2, 3, 1 going down. The pointers lead into the
    // array itself and hold only until its items are moved or overwritten.
    ValueSet seen;
    std::vector<const RValue*> distinct;
    for (int32_t k = 0; k < walk.range.count; ++k)
        if (seen.Add(walk.Item(k), 0)) distinct.push_back(walk.Item(k));
    return distinct;
}

// Makes result a new array of copies of the values.
void ResultOf(RValue& result, const std::vector<const RValue*>& values) {
    // The result must already hold an array from Result_NewArray. Looping from array->length
    // rather than the number of values keeps the writes inside the array if the resize fell short.
    RefDynamicArrayOfRValue* array = result.array;
    array->Resize(static_cast<int32_t>(values.size()));
    GCOwnerScope container(array);
    for (int32_t i = array->length - 1; i >= 0; --i) Value_Assign(&array->items[i], values[size_t(i)]);
}

void array_unique(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Result_NewArray(result, 0);
    const SearchWalk walk(args, argc, 1, false);
    if (walk.array) ResultOf(result, Distinct(walk));
}

void array_unique_ext(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    const SearchWalk walk(args, argc, 1, true);
    if (!walk.array) return;
    // Copies first: the writes may land on items still to be copied.
    std::vector<RValue> copies;
    for (const RValue* value : Distinct(walk)) Value_InitCopy(&copies.emplace_back(), value);
    GCOwnerScope container(walk.array);
    // The distinct values go to the first steps of the walk, and there are never more of them than
    // steps. {3,1,3,2} becomes {3,1,2,2} with 3 as the answer; the length stays 4. The copies are
    // destroyed by hand, matching Value_InitCopy, because the vector does not release what they
    // hold.
    for (size_t k = 0; k < copies.size(); ++k) {
        Value_Assign(&walk.array->items[Array_WalkIndex(walk.range, int32_t(k))], &copies[k]);
        Value_Destroy(&copies[k]);
    }
    Value_SetReal(&result, double(copies.size()));
}

void array_union(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 2) {
        Error_Report("array_union :: needs at least 2 arguments to operate on");
        return;
    }
    Result_NewArray(result, 0);
    ValueSet seen;
    std::vector<const RValue*> values;
    for (int i = 0; i < argc; ++i) {
        const RefDynamicArrayOfRValue* array = Value_GetArgArray(args, i, false);
        if (!array) return;
        // One set serves all the arguments, so a value repeated within an array or across arrays
        // is kept once, where it first appears. An argument that is no array ends the call with
        // the result still empty.
        for (int32_t k = 0; k < array->length; ++k)
            if (seen.Add(&array->items[k], 0)) values.push_back(&array->items[k]);
    }
    ResultOf(result, values);
}

void array_intersection(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 2) {
        Error_Report("array_intersection :: needs at least 2 arguments to operate on");
        return;
    }
    Result_NewArray(result, 0);
    // Each value of argument 1 maps to the last argument it has been seen in all the way through.
    ValueSet seen;
    // With three arguments, argument 1 marks its values 1 and argument 2 raises those it shares to
    // 2. A value missing from one array falls behind and can no longer advance. A repeat within
    // one array changes nothing, because its mark is already i.
    for (int i = 1; i < argc; ++i) {
        const RefDynamicArrayOfRValue* array = Value_GetArgArray(args, i, false);
        if (!array) return;
        for (int32_t k = 0; k < array->length; ++k) {
            const RValue* value = &array->items[k];
            if (i == 1) {
                seen.Add(value, 1);
            } else if (int32_t* last = seen.Find(value); last && *last == i - 1) {
                *last = i;
            }
        }
    }
    const RefDynamicArrayOfRValue* first = Value_GetArgArray(args, 0, false);
    if (!first) return;
    std::vector<const RValue*> values;
    for (int32_t k = 0; k < first->length; ++k) {
        int32_t* last = seen.Find(&first->items[k]);
        // Only values marked with the last argument's number were in all of them. The order comes
        // from argument 0, and setting the mark to -1 keeps a repeated item from being added
        // twice: {1,2,2,3} with {2,3} and {3,2} gives {2,3}.
        if (!last || *last != argc - 1) continue;
        values.push_back(&first->items[k]);
        *last = -1;
    }
    ResultOf(result, values);
}

// array_any and array_all are the two forms of FirstAnswer; array_filter and array_copy_while are
// the two forms of KeepWhere.
constexpr BuiltinFunctionRecord kArrayCallbackBuiltins[] = {
    {"array_foreach", array_foreach, -1},
    {"array_find_index", array_find_index, -1},
    {"array_any", FirstAnswer<true>, -1},
    {"array_all", FirstAnswer<false>, -1},
    {"array_map", array_map, -1},
    {"array_map_ext", array_map_ext, -1},
    {"array_filter", KeepWhere<false>, -1},
    {"array_filter_ext", array_filter_ext, -1},
    {"array_reduce", array_reduce, -1},
    {"array_copy_while", KeepWhere<true>, -1},
    {"array_contains", array_contains, -1},
    {"array_contains_ext", array_contains_ext, -1},
    {"array_get_index", array_get_index, -1},
    {"array_unique", array_unique, -1},
    {"array_unique_ext", array_unique_ext, -1},
    {"array_union", array_union, -1},
    {"array_intersection", array_intersection, -1},
};

}  // namespace

// A view of the table, not a copy; the table has static storage, so the view stays valid for the
// whole run.
const std::span<const BuiltinFunctionRecord> Math_ArrayCallbackBuiltins{kArrayCallbackBuiltins};
