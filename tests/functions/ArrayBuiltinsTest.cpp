/*
 * Runs the script array builtins by name through the ValueCalls fixture and compares their
 * answers, the arrays they edit and the errors they report. Most tests build arrays of reals, call
 * a builtin, and read the items back as plain doubles. Callbacks are native functions wrapped as
 * methods; some of them log their arguments in one shared list, which shows the order of the walk,
 * so a test that checks the list clears it first. Many builtins share one range rule: a negative
 * start counts from the end, and a negative length walks towards the front.
 */
#include "runtime/values/Array.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"

#include "ValueCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ArrayBuiltins : public ValueCalls {
protected:
    RValue Reals(const std::vector<double>& reals) {
        std::vector<RValue> values;
        for (double real : reals) values.push_back(RealValue(real));
        return Array(values);
    }

    // The items of an array of reals (NaN for any other kind).
    static std::vector<double> Contents(const RValue& value) {
        // A value that is not an array fails the test here and gives an empty list. An array value
        // with a null pointer also gives an empty list, but without a failure, so it equals an
        // empty array.
        std::vector<double> reals;
        EXPECT_EQ(Value_Kind(&value), VALUE_ARRAY);
        if (Value_Kind(&value) != VALUE_ARRAY || !value.array) return reals;
        for (int32_t i = 0; i < value.array->length; ++i) {
            const RValue& item = value.array->items[i];
            // An item that is not a real comes out as -12345, which no expected list contains, so
            // the comparison fails instead of reading the wrong member of the value.
            reals.push_back(Value_Kind(&item) == VALUE_REAL ? item.real : -12345.0);
        }
        return reals;
    }

    std::vector<double> Answer(const char* name, std::vector<RValue> args) {
        return Contents(CallWith(name, std::move(args)));
    }
};

// The callbacks are plain functions that can carry no state, so what they log goes into this one
// list. It lasts for the whole run, across tests.
std::vector<std::vector<double>>& Calls() {
    static std::vector<std::vector<double>> calls;
    return calls;
}

// Records its arguments and answers the first one plus ten.
void PlusTen(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Logs as many arguments as the builtin passed, so the expected lists also check the argument
    // count of a callback.
    std::vector<double> call;
    for (int i = 0; i < argc; ++i) call.push_back(args[i].real);
    Calls().push_back(call);
    Value_SetReal(&result, args[0].real + 10);
}

// Orders by the distance from 2.5, nearest first.
void NearestFirst(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // A negative answer puts the first argument first. For 2 and 4 the distances are 0.5 and 1.5,
    // which gives -1 and leaves 2 ahead.
    auto distance = [](double x) { return x < 2.5 ? 2.5 - x : x - 2.5; };
    Value_SetReal(&result, distance(args[0].real) - distance(args[1].real));
}

TEST_F(ArrayBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    // The numbers are the registered counts, which are not always what a builtin asks for when
    // called: array_set_2D is listed with 3, while its own report says it takes 4.
    const Registration expected[] = {
        {"array_create", -1}, {"array_create_ext", 2}, {"array_length", 1}, {"array_length_1d", 1},
        {"array_length_2d", 2}, {"array_height_2d", 1}, {"array_get", 2}, {"array_set", 3}, {"array_set_pre", 3},
        {"array_set_post", 3}, {"array_get_2D", 2}, {"array_set_2D", 3}, {"array_set_2D_pre", 3},
        {"array_set_2D_post", 3}, {"@@array_set_owner@@", 1}, {"array_equals", 2}, {"array_copy", 5},
        {"array_resize", 2}, {"array_push", -1}, {"array_pop", 1}, {"array_shift", 1}, {"array_insert", -1},
        {"array_delete", 3}, {"array_first", 1}, {"array_last", 1}, {"array_concat", -1}, {"array_sort", 2},
        {"array_shuffle", -1}, {"array_shuffle_ext", -1}, {"array_reverse", -1}, {"array_reverse_ext", -1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(ArrayBuiltins, CreatingFillsEveryItem) {
    EXPECT_EQ(Answer("array_create", {RealValue(3)}), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Answer("array_create", {RealValue(2), RealValue(7)}), (std::vector<double>{7, 7}));
    // A negative size and a missing size both give an empty array, and neither is an error.
    EXPECT_EQ(Answer("array_create", {RealValue(-1)}), std::vector<double>{});
    EXPECT_EQ(Answer("array_create", {}), std::vector<double>{});
    EXPECT_EQ(Texts("array_create", {RealValue(2), StringValue("x")}), (std::vector<std::string>{"x", "x"}));

    const RValue plusTen = ObjectValue(Keep(Method_CreateNative(PlusTen, 1, false)));
    Calls().clear();
    EXPECT_EQ(Answer("array_create_ext", {RealValue(3), plusTen}), (std::vector<double>{10, 11, 12}));
    // The callback receives only the index, and the array is filled from the last item to the
    // first, though the items still end up in index order.
    EXPECT_EQ(Calls(), (std::vector<std::vector<double>>{{2}, {1}, {0}}));
}

TEST_F(ArrayBuiltins, Lengths) {
    RValue inner = Reals({1, 2});
    RValue grid = Array({inner, RealValue(5)});
    EXPECT_EQ(Number("array_length", {grid}), 2);
    EXPECT_EQ(Value_Kind(&CallWith("array_length", {RealValue(4)})), VALUE_UNDEFINED);
    // Row 0 is the inner array of two items. Row 1 is a plain real and row -1 does not exist; both
    // answer 0 without a report.
    EXPECT_EQ(Number("array_length_2d", {grid, RealValue(0)}), 2);
    EXPECT_EQ(Number("array_length_2d", {grid, RealValue(1)}), 0);
    EXPECT_EQ(Number("array_length_2d", {grid, RealValue(-1)}), 0);
    EXPECT_EQ(Number("array_height_2d", {grid}), 2);
    // A second argument makes the height 0, even though the array itself is the same as above.
    EXPECT_EQ(Number("array_height_2d", {grid, RealValue(0)}), 0);
}

// Builtins that edit their argument in place: the array afterwards, and what they answer.
TEST_F(ArrayBuiltins, EditingInPlaceFollowsTheRangeRule) {
    // Deleting and reversing hold a start past the end at the length, and that position uses up
    // one step of a backward walk. Deleting from 5 by -2 in three items visits 3 and 2, so only
    // the last item goes; reversing from 9 by -3 visits 3, 2 and 1 and swaps the last two.
    // Inserting differs: a start past the end pads with zeros, so 7 at index 3 of {1} gives {1, 0,
    // 0, 7}.
    const struct {
        const char* name;
        std::vector<double> array;
        std::vector<double> more;
        std::vector<double> after;
    } cases[] = {
        {"array_insert", {1, 2, 3}, {-1, 9}, {1, 2, 9, 3}},
        {"array_insert", {1}, {3, 7}, {1, 0, 0, 7}},
        {"array_insert", {1, 2}, {-9, 5, 6}, {5, 6, 1, 2}},
        {"array_insert", {1, 2}, {1, 5, 6}, {1, 5, 6, 2}},
        {"array_delete", {1, 2, 3, 4}, {2, -2}, {1, 4}},
        {"array_delete", {1, 2, 3}, {1, 10}, {1}},
        {"array_delete", {1, 2, 3}, {-1, 1}, {1, 2}},
        {"array_delete", {1, 2, 3}, {5, -2}, {1, 2}},
        {"array_delete", {}, {0, -1}, {}},
        {"array_reverse_ext", {1, 2, 3, 4, 5}, {1, 3}, {1, 4, 3, 2, 5}},
        {"array_reverse_ext", {1, 2, 3, 4, 5}, {3, -3}, {1, 4, 3, 2, 5}},
        {"array_reverse_ext", {1, 2, 3}, {9, -3}, {1, 3, 2}},
        {"array_reverse_ext", {1, 2, 3}, {3, -2}, {1, 2, 3}},
        {"array_reverse_ext", {1, 2, 3}, {}, {3, 2, 1}},
        {"array_resize", {1, 2, 3}, {1}, {1}},
        {"array_resize", {1}, {3}, {1, 0, 0}},
        {"array_resize", {1}, {-3}, {}},
        {"array_push", {1}, {2, 3}, {1, 2, 3}},
        {"array_sort", {3, 1, 2}, {}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        RValue array = Reals(c.array);
        // The argument refers to the same items as the local array, which is how the edit can be
        // read back from it after the call.
        std::vector<RValue> args{array};
        for (double real : c.more) args.push_back(RealValue(real));
        // The table holds only reals, so the ascending order that array_sort needs is added here.
        if (std::string(c.name) == "array_sort") args.push_back(BoolValue(true));
        CallWith(c.name, args);
        EXPECT_EQ(Contents(array), c.after) << c.name << " of " << c.array.size() << " items";
    }
    RValue array = Reals({1, 2, 3, 4, 5});
    // The answer is the number of items in the reversed range, not the length of the array.
    EXPECT_EQ(Number("array_reverse_ext", {array, RealValue(1), RealValue(3)}), 3);
}

TEST_F(ArrayBuiltins, CopyWritesFromTheHighestIndexDown) {
    // The first row copies an array onto itself one place up. Written from the top, item 2 moves
    // to 3, then 1 to 2, then 0 to 1; written from the bottom, the first item would overwrite the
    // rest and give {1, 1, 1, 1}. In the second row the source is walked backwards, 9 then 8, and
    // the gap before index 2 is filled with 0. A source start past its end copies nothing.
    const struct {
        std::vector<double> destination;
        double at;
        std::vector<double> source;  // empty: the destination itself
        double from, length;
        std::vector<double> after;
    } cases[] = {
        {{1, 2, 3}, 1, {}, 0, 3, {1, 1, 2, 3}},
        {{0}, 2, {7, 8, 9}, -1, -2, {0, 0, 9, 8}},
        {{1, 2, 3}, -1, {7, 8}, 0, 2, {1, 2, 7, 8}},
        {{1, 2, 3}, -9, {7}, 0, 1, {7, 2, 3}},
        {{1, 2}, 0, {7, 8}, 5, 1, {1, 2}},
    };
    for (const auto& c : cases) {
        RValue destination = Reals(c.destination);
        RValue source = c.source.empty() ? destination : Reals(c.source);
        CallWith("array_copy", {destination, RealValue(c.at), source, RealValue(c.from), RealValue(c.length)});
        EXPECT_EQ(Contents(destination), c.after) << "at " << c.at;
    }
}

TEST_F(ArrayBuiltins, NewArraysFromTheWalk) {
    // The range is picked first and then reversed. From -1 by -2 the walk meets 4 and then 3, so
    // the reversed answer is {3, 4}.
    EXPECT_EQ(Answer("array_reverse", {Reals({1, 2, 3, 4}), RealValue(1), RealValue(2)}), (std::vector<double>{3, 2}));
    EXPECT_EQ(Answer("array_reverse", {Reals({1, 2, 3, 4}), RealValue(-1), RealValue(-2)}),
              (std::vector<double>{3, 4}));
    {
        // The inner scope ends the capture before the next call. The failed call still answers an
        // array, an empty one, which Answer checks by its kind.
        ReportCapture capture;
        EXPECT_EQ(Answer("array_reverse", {RealValue(1)}), std::vector<double>{});
        ExpectOnlyReport(capture, "array_reverse :: argument 0 is not an array");
    }
    EXPECT_EQ(Answer("array_concat", {Reals({1}), Reals({}), Reals({2, 3})}), (std::vector<double>{1, 2, 3}));

    // The order is random, so the items are sorted before the comparison. From 3 by -2 the range
    // holds only the items 4 and 3.
    std::vector<double> shuffled = Answer("array_shuffle", {Reals({1, 2, 3, 4}), RealValue(3), RealValue(-2)});
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (std::vector<double>{3, 4}));
    RValue array = Reals({1, 2, 3, 4, 5});
    CallWith("array_shuffle_ext", {array, RealValue(1), RealValue(3)});
    std::vector<double> after = Contents(array);
    // The range covers indices 1 to 3, so the first and last items must stay where they are; the
    // sorted comparison then shows that nothing was lost or doubled.
    EXPECT_EQ(after.front(), 1);
    EXPECT_EQ(after.back(), 5);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST_F(ArrayBuiltins, EndsOfAnArray) {
    RValue array = Reals({1, 2, 3});
    // The first two calls only look: array_pop still finds the 3 that array_last answered. After a
    // pop and a shift the middle item is left.
    EXPECT_EQ(Number("array_first", {array}), 1);
    EXPECT_EQ(Number("array_last", {array}), 3);
    EXPECT_EQ(Number("array_pop", {array}), 3);
    EXPECT_EQ(Number("array_shift", {array}), 1);
    EXPECT_EQ(Contents(array), std::vector<double>{2});
    RValue empty = Reals({});
    for (const char* name : {"array_pop", "array_shift", "array_first", "array_last"})
        EXPECT_EQ(Value_Kind(&CallWith(name, {empty})), VALUE_UNDEFINED) << name;
    EXPECT_EQ(empty.array->length, 0);
}

TEST_F(ArrayBuiltins, EqualityLooksIntoNestedArrays) {
    EXPECT_TRUE(Truth("array_equals", {Array({RealValue(1), Reals({2, 3})}), Array({RealValue(1), Reals({2, 3})})}));
    EXPECT_FALSE(Truth("array_equals", {Reals({1}), Reals({1, 2})}));
    EXPECT_FALSE(Truth("array_equals", {Array({Reals({2})}), Array({Reals({3})})}));
    // Reals are compared with a tolerance, so a difference of 0.0000001 counts as equal.
    EXPECT_TRUE(Truth("array_equals", {Reals({1}), Reals({1.0000001})}));
}

TEST_F(ArrayBuiltins, SortingByOrderOrComparator) {
    RValue array = Reals({2, 3, 1});
    // With a bool as second argument, true sorts upwards and false downwards.
    CallWith("array_sort", {array, BoolValue(false)});
    EXPECT_EQ(Contents(array), (std::vector<double>{3, 2, 1}));
    RValue mixed = Array({StringValue("b"), StringValue("a")});
    CallWith("array_sort", {mixed, BoolValue(true)});
    EXPECT_EQ(std::string(mixed.array->items[0].str->text), "a");

    const RValue nearest = ObjectValue(Keep(Method_CreateNative(NearestFirst, 2, false)));
    // The distances from 2.5 are 2.5, 1.5 and 0.5, so the order becomes 2, 4, 0.
    RValue numbers = Reals({0, 4, 2});
    CallWith("array_sort", {numbers, nearest});
    EXPECT_EQ(Contents(numbers), (std::vector<double>{2, 4, 0}));
    // Equal distances answer 0: such pairs may come in either order.
    RValue close = Reals({2, 3});
    CallWith("array_sort", {close, nearest});
    std::vector<double> sorted = Contents(close);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{2, 3}));
}

TEST_F(ArrayBuiltins, IndexedReadsAndWrites) {
    RValue array = Reals({1, 2});
    EXPECT_EQ(Number("array_get", {array, RealValue(1)}), 2);
    // Writing past the end makes the array longer: index 3 of two items puts a 0 at index 2. The
    // plain write answers undefined.
    EXPECT_EQ(Value_Kind(&CallWith("array_set", {array, RealValue(3), RealValue(9)})), VALUE_UNDEFINED);
    EXPECT_EQ(Contents(array), (std::vector<double>{1, 2, 0, 9}));
    // The pre form answers the value just written and the post form the one it replaced, so both
    // answer 5 here while the item ends up as 6.
    EXPECT_EQ(Number("array_set_pre", {array, RealValue(0), RealValue(5)}), 5);
    EXPECT_EQ(Number("array_set_post", {array, RealValue(0), RealValue(6)}), 5);
    EXPECT_EQ(Contents(array), (std::vector<double>{6, 2, 0, 9}));

    // A pointer value holds the address of another value, and the builtin follows it to the array.
    // The local array therefore has to stay in place during the call.
    RValue reference = RawValue(VALUE_PTR, reinterpret_cast<int64_t>(&array));
    EXPECT_EQ(Number("array_get", {reference, RealValue(3)}), 9);

    RValue grid = Array({Reals({1, 2})});
    EXPECT_EQ(Number("array_get_2D", {grid, RealValue(0), RealValue(1)}), 2);
    // Row 2 does not exist in a grid of one row, so the write has to make the row as well as the
    // column.
    CallWith("array_set_2D", {grid, RealValue(2), RealValue(1), RealValue(7)});
    EXPECT_EQ(Number("array_get_2D", {grid, RealValue(2), RealValue(1)}), 7);
    EXPECT_EQ(Number("array_set_2D_post", {grid, RealValue(0), RealValue(0), RealValue(4)}), 1);
    EXPECT_EQ(Number("array_set_2D_pre", {grid, RealValue(0), RealValue(1), RealValue(8)}), 8);
    EXPECT_EQ(Contents(grid.array->items[0]), (std::vector<double>{4, 8}));
}

TEST_F(ArrayBuiltins, MisuseIsReportedWithTheBuiltinsName) {
    // The reports spell the names as shown, which is not always the registered spelling:
    // array_set_2D reports as array_set_2d, and array_get_2D uses both forms. The post form
    // reports an index past the end, where the plain array_set would grow the array, because there
    // is no old value to answer.
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* report;
    } cases[] = {
        {"array_get", {RealValue(1), RealValue(0)}, "array_get :: argument 0 is not an array 0(00000000)"},
        {"array_get", {Reals({1}), RealValue(2)}, "array_get :: Index [2] out of range [1]"},
        {"array_set", {Reals({1}), RealValue(0)}, "array_set :: takes 3 arguments"},
        {"array_set", {RealValue(1), RealValue(0), RealValue(0)}, "array_set :: argument 0 is not an array"},
        {"array_set", {Reals({1}), RealValue(-1), RealValue(0)}, "array_set :: variable Index [-1] out of range [1]"},
        {"array_set_pre", {RealValue(1), RealValue(0), RealValue(0)}, "array_set_pre :: argument 0 is not an array"},
        {"array_set_post", {Reals({1}), RealValue(4), RealValue(0)},
         "array_set_post :: variable Index [4] out of range [1]"},
        {"array_get_2D", {Reals({1}), RealValue(0)}, "array_get_2D :: takes 3 arguments"},
        {"array_get_2D", {Reals({1}), RealValue(0), RealValue(0)},
         "array_get_2D :: first referenced entry is not an array"},
        {"array_get_2D", {Array({Reals({1})}), RealValue(0), RealValue(3)},
         "array_get_2d :: variable Index [3] out of range [1]"},
        {"array_set_2D", {Reals({1}), RealValue(0), RealValue(0)}, "array_set_2d :: takes 4 arguments"},
        {"array_set_2D_pre", {RealValue(1), RealValue(0), RealValue(0), RealValue(0)},
         "array_set_2d_pre :: argument 0 is not an array"},
        {"array_set_2D_post", {Array({Reals({1})}), RealValue(0), RealValue(-2), RealValue(0)},
         "array_set_2d_post :: variable Index [-2] out of range [1]"},
        {"array_equals", {Reals({1})}, "array_equals :: takes 2 arguments"},
        {"array_copy", {Reals({1}), RealValue(0)}, "array_copy :: takes 5 arguments"},
        {"array_delete", {Reals({1}), RealValue(0)}, "array_delete :: takes 3 arguments."},
        {"array_insert", {Reals({1}), RealValue(0)}, "array_insert :: takes at least 3 arguments"},
        {"array_concat", {Reals({1})}, "array_concat :: needs at least 2 arguments to operate on"},
        {"array_concat", {Reals({1}), RealValue(2)}, "array_concat :: argument 1 is not an array"},
        {"array_push", {RealValue(1), RealValue(2)}, "array_push :: argument 0 is not an array"},
        {"array_sort", {Reals({1}), StringValue("f")}, "array_sort :: argument 1 is neither a method or a function"},
        {"array_create_ext", {RealValue(2), RealValue(-7)},
         "array_create_ext :: argument 1 is neither a method or a function"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each row keeps a report from one call from counting against the
        // next.
        ReportCapture capture;
        CallWith(c.name, c.args);
        ExpectOnlyReport(capture, c.report);
    }
    // Holds back the report of the next call, where only the answer matters: a bad argument in the
    // middle gives an empty array, not the items joined so far.
    ReportCapture capture;
    EXPECT_EQ(Answer("array_concat", {Reals({1}), RealValue(2)}), std::vector<double>{});
}

TEST_F(ArrayBuiltins, CreatedArraysBelongToTheCallerAndEditsLandInTheArgument) {
    RValue array = Reals({1, 2, 3});
    const RValue& reversed = CallWith("array_reverse", {array});
    // A new array is owned by the instance that is running the code.
    EXPECT_EQ(reversed.array->owner, Code_CurrentSelf);
    EXPECT_NE(reversed.array, array.array);
    // Another holder of the argument sees the in-place edits, and the reversed copy keeps its items.
    RefDynamicArrayOfRValue* reversedArray = reversed.array;
    RValue sharer = array;
    // The count is raised by hand so that the array has several holders during the edits. If an
    // edit copied a shared array first, sharer would keep the old items and the pointers would
    // differ.
    array.array->AddRef();
    array.array->AddRef();
    CallWith("array_push", {array, RealValue(4)});
    CallWith("array_insert", {array, RealValue(0), RealValue(0)});
    CallWith("array_set", {array, RealValue(0), RealValue(-1)});
    EXPECT_EQ(sharer.array, array.array);
    // The push gives {1, 2, 3, 4}, the insert puts 0 in front, and the write turns that 0 into -1.
    EXPECT_EQ(Contents(sharer), (std::vector<double>{-1, 1, 2, 3, 4}));
    EXPECT_EQ(Contents(ArrayValue(reversedArray)), (std::vector<double>{3, 2, 1}));
}

// Answers whether the element is even.
void IsEven(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Reads two arguments without looking at the count, so it only suits builtins that pass both
    // element and index.
    Calls().push_back({args[0].real, args[1].real});
    // The cast drops any fraction before the test, so 2.5 would count as even.
    Value_SetBool(&result, static_cast<int64_t>(args[0].real) % 2 == 0);
}

// Answers whether the element is below 3.
void BelowThree(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetBool(&result, args[0].real < 3);
}

// Records its arguments and answers the sum of the first two.
void Add(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    std::vector<double> call;
    for (int i = 0; i < argc; ++i) call.push_back(args[i].real);
    Calls().push_back(call);
    Value_SetReal(&result, args[0].real + args[1].real);
}

using CallbackCalls = std::vector<std::vector<double>>;

TEST_F(ArrayBuiltins, CallbackAndSetNamesAreRegisteredOnceWithAnyCount) {
    // These builtins are registered with -1, since their offset and length arguments may be left
    // out or, for the unions, more arrays may follow.
    const Registration expected[] = {
        {"array_foreach", -1}, {"array_find_index", -1}, {"array_any", -1}, {"array_all", -1},
        {"array_map", -1}, {"array_map_ext", -1}, {"array_filter", -1}, {"array_filter_ext", -1},
        {"array_reduce", -1}, {"array_copy_while", -1}, {"array_contains", -1}, {"array_contains_ext", -1},
        {"array_get_index", -1}, {"array_unique", -1}, {"array_unique_ext", -1}, {"array_union", -1},
        {"array_intersection", -1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(ArrayBuiltins, CallbacksWalkTheRange) {
    const RValue plusTen = ObjectValue(Keep(Method_CreateNative(PlusTen, 2, false)));
    const RValue even = ObjectValue(Keep(Method_CreateNative(IsEven, 2, false)));
    Calls().clear();
    EXPECT_EQ(Answer("array_map", {Reals({1, 2, 3}), plusTen, RealValue(2), RealValue(-2)}),
              (std::vector<double>{13, 12}));
    // Each call gets the element and its index. The walk starts at index 2 and goes down, and the
    // answer follows the walk, not the index order.
    EXPECT_EQ(Calls(), (CallbackCalls{{3, 2}, {2, 1}}));

    RValue array = Reals({1, 2, 3, 4});
    EXPECT_EQ(Number("array_filter_ext", {array, even}), 2);
    // The kept items are packed at the front and the length stays 4, so the old 3 and 4 remain
    // behind them. The answered 2 tells how many items at the front are valid.
    EXPECT_EQ(Contents(array), (std::vector<double>{2, 4, 3, 4}));
    EXPECT_EQ(Answer("array_filter", {Reals({1, 2, 3, 4}), even, RealValue(-1), RealValue(-4)}),
              (std::vector<double>{4, 2}));
    RValue mapped = Reals({1, 2});
    EXPECT_EQ(Number("array_map_ext", {mapped, plusTen}), 2);
    EXPECT_EQ(Contents(mapped), (std::vector<double>{11, 12}));

    EXPECT_EQ(Number("array_find_index", {Reals({1, 3, 4, 6}), even}), 2);
    // Walking backwards, the 6 at index 3 is met first. The answer is still an index into the
    // array, not a number of steps.
    EXPECT_EQ(Number("array_find_index", {Reals({1, 3, 4, 6}), even, RealValue(-1), RealValue(-4)}), 3);
    EXPECT_EQ(Number("array_find_index", {Reals({}), even}), -1);
    EXPECT_TRUE(Truth("array_any", {Reals({1, 2}), even}));
    // With no items, array_any is false and array_all is true, as no element meets the test and
    // none fails it.
    EXPECT_FALSE(Truth("array_any", {Reals({}), even}));
    EXPECT_FALSE(Truth("array_all", {Reals({2, 3}), even}));
    EXPECT_TRUE(Truth("array_all", {Reals({}), even}));
    Calls().clear();
    EXPECT_EQ(Value_Kind(&CallWith("array_foreach", {Reals({}), plusTen})), VALUE_UNDEFINED);
    EXPECT_TRUE(Calls().empty());

    const RValue belowThree = ObjectValue(Keep(Method_CreateNative(BelowThree, 2, false)));
    // The copy stops at the 5, so the last 1 is left out although it would pass.
    EXPECT_EQ(Answer("array_copy_while", {Reals({1, 2, 5, 1}), belowThree}), (std::vector<double>{1, 2}));
}

TEST_F(ArrayBuiltins, ReduceStartsFromTheInitialValueOrTheFirstItem) {
    const RValue add = ObjectValue(Keep(Method_CreateNative(Add, 3, false)));
    Calls().clear();
    EXPECT_EQ(Number("array_reduce", {Reals({1, 2, 3}), add}), 6);
    // Without an initial value the first item is the running total and the walk begins at index 1.
    // The arguments are the total, the element and its index: 1 + 2 gives 3, then 3 + 3 gives 6.
    EXPECT_EQ(Calls(), (CallbackCalls{{1, 2, 1}, {3, 3, 2}}));
    Calls().clear();
    // An initial value is answered as it is when there are no items, without a call.
    EXPECT_EQ(Number("array_reduce", {Reals({}), add, RealValue(10)}), 10);
    EXPECT_TRUE(Calls().empty());
    ReportCapture capture;
    EXPECT_EQ(Value_Kind(&CallWith("array_reduce", {Reals({}), add})), VALUE_UNDEFINED);
    ExpectOnlyReport(capture, "array_reduce :: called with both empty array and no initial value");
}

TEST_F(ArrayBuiltins, SearchesCompareWithTheEpsilon) {
    EXPECT_TRUE(Truth("array_contains", {Reals({1, 2, 3}), RealValue(2.000001)}));
    // The search begins at index 1, so the 1 at index 0 is not seen.
    EXPECT_FALSE(Truth("array_contains", {Reals({1, 2, 3}), RealValue(1), RealValue(1)}));
    EXPECT_EQ(Number("array_get_index", {Reals({5, 6, 5}), RealValue(5), RealValue(-1), RealValue(-3)}), 2);
    EXPECT_EQ(Number("array_get_index", {Reals({5, 6, 5}), RealValue(7)}), -1);
    // No values at all answers true. With requireAll the rows follow a count of matching items
    // against the number of values: {1, 1} has two matches for {1, 2} and passes, {1, 2, 2} has
    // three and does not.
    const struct {
        std::vector<double> array, values;
        bool requireAll, answer;
    } cases[] = {
        {{1, 2, 3}, {}, false, true},     {{1, 2, 3}, {3, 9}, false, true}, {{1, 2, 3}, {3, 9}, true, false},
        {{1, 1}, {1, 2}, true, true},     {{1, 2, 2}, {1, 2}, true, false}, {{4}, {1, 2}, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Truth("array_contains_ext", {Reals(c.array), Reals(c.values), BoolValue(c.requireAll)}), c.answer);
}

TEST_F(ArrayBuiltins, SetsKeepFirstOccurrences) {
    EXPECT_EQ(Answer("array_unique", {Reals({3, 1, 3, 2, 1})}), (std::vector<double>{3, 1, 2}));
    RValue array = Reals({3, 1, 3, 2, 1});
    EXPECT_EQ(Number("array_unique_ext", {array}), 3);
    // As with array_filter_ext, the length does not change: the first three items are the unique
    // ones, and the 2 and 1 after them are what was there before.
    EXPECT_EQ(Contents(array), (std::vector<double>{3, 1, 2, 2, 1}));
    EXPECT_EQ(Answer("array_union", {Reals({1, 2}), Reals({2, 3}), Reals({3, 4})}),
              (std::vector<double>{1, 2, 3, 4}));
    // The items come in the order of the first array, and its second 2 is dropped. A value must be
    // in every array, so 1 falls out at the second one.
    EXPECT_EQ(Answer("array_intersection", {Reals({1, 2, 2, 3}), Reals({2, 3, 4}), Reals({3, 2})}),
              (std::vector<double>{2, 3}));

    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* report;
    } misuse[] = {
        {"array_union", {Reals({1})}, "array_union :: needs at least 2 arguments to operate on"},
        {"array_intersection", {Reals({1})}, "array_intersection :: needs at least 2 arguments to operate on"},
        {"array_union", {Reals({1}), RealValue(2)}, "array_union :: argument 1 is not an array"},
    };
    for (const auto& c : misuse) {
        ReportCapture capture;
        CallWith(c.name, c.args);
        ExpectOnlyReport(capture, c.report);
    }
    // As with array_concat, one argument that is no array empties the whole answer, including the
    // items of the good first array.
    ReportCapture capture;
    EXPECT_EQ(Answer("array_union", {Reals({1}), RealValue(2)}), std::vector<double>{});
}

}  // namespace
