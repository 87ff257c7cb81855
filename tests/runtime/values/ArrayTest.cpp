/*
 * Checks how script arrays are written, read, grown, copied and shared between owners, and what
 * happens on bad indexes, immutable arrays and elements that hold properties. The fixture makes
 * two structs, owner and other, that play the code doing the access. An element reference takes
 * the writer from Code_CurrentSelf, while a variable store is told it as an argument. Tests that
 * loop over kWriteRoutes hold both ways of writing to the same results. Bad accesses end in one of
 * three ways: a thrown report, a report that returns because Error_Suppress is set, or a quiet
 * record in Array_IndexError.
 */
#include "runtime/values/Array.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/PropertyObject.h"

#include "runtime/FreshObjects.h"
#include "runtime/ThrownError.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class ArrayAccess : public FreshObjectsTest {
protected:
    void SetUp() override {
        FreshObjectsTest::SetUp();
        owner = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        other = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    }
    void TearDown() override {
        // These are globals that outlive a test. A leftover Error_Suppress, for example, would
        // make reports in the next test return instead of throw, and a leftover Code_CurrentSelf
        // would point at a struct from this one.
        Code_CurrentSelf = nullptr;
        Array_CopyOnWrite = true;
        Error_Suppress = false;
        Error_Happened = false;
        Array_IndexError = {};
        FreshObjectsTest::TearDown();
    }

    // An array made by owner's code: a[i] = values[i].
    RValue MadeBy(TVObjectBase* self, std::initializer_list<double> values) {
        // The setting stays in force after the return, so a test that goes on to write as another
        // struct has to set Code_CurrentSelf again.
        Code_CurrentSelf = self;
        // The value starts undefined and the first element write turns it into an array. Each
        // later write lands exactly at the current length and so appends. An empty list would
        // leave the value undefined.
        RValue value = UndefinedValue();
        int32_t i = 0;
        for (double real : values) Value_SetReal(Array_ElementForWrite(&value, i++), real);
        return value;
    }

    // Reads the payload as a real without looking at the kind, so the caller must know that the
    // element is a real. An index out of range ends in a report.
    static double At(const RValue& value, int32_t index) { return Value_ArrayReadRef(&value, index)->real; }

    TVObjectBase* owner = nullptr;
    TVObjectBase* other = nullptr;
};

// The two ways a store into an element reaches an array: compiled code's element reference and the
// variable store.
using WriteRoute = std::function<void(RValue* value, int32_t index, double real)>;
// The name goes into the trace message, so a failure tells which route broke.
struct NamedRoute {
    const char* name;
    WriteRoute write;
};
// Both routes end up with Code_CurrentSelf as the writer, the first implicitly and the second as
// an argument. Setting that global before calling write is therefore enough for either.
const NamedRoute kWriteRoutes[] = {
    {"element for write", [](RValue* value, int32_t index, double real) {
         Value_SetReal(Array_ElementForWrite(value, index), real);
     }},
    {"variable store", [](RValue* value, int32_t index, double real) {
         const RValue number = RealValue(real);
         Array_SetValue(value, &number, Code_CurrentSelf, index);
     }},
};

TEST_F(ArrayAccess, AWriterThatDoesNotOwnASharedArrayWritesIntoItsOwnCopy) {
    struct Case {
        const char* name;
        bool copyOnWrite;
        bool shared;
        bool writerOwns;
        bool copied;
    };
    // A copy needs three things together: copy-on-write switched on, a second holder, and a writer
    // that is not the owner. The first case has all three, and each of the others drops exactly
    // one of them.
    const Case cases[] = {
        {"shared with another owner: copied", true, true, false, true},
        {"copy-on-write off: written in place", false, true, false, false},
        {"held by one value only: written in place", true, false, false, false},
        {"the owner itself: written in place", true, true, true, false},
    };
    for (const NamedRoute& route : kWriteRoutes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(route.name) + ": " + c.name);
            Array_CopyOnWrite = c.copyOnWrite;
            RValue sender = MadeBy(owner, {1, 2});
            RefDynamicArrayOfRValue* original = sender.array;
            RValue receiver;
            Value_InitCopy(&receiver, &sender);
            // Value_InitCopy made the receiver a second holder. Freeing the sender leaves the
            // receiver as the only one, and the array stays alive through it, so the original
            // pointer can still be read below.
            if (!c.shared) Value_Free(&sender);

            Code_CurrentSelf = c.writerOwns ? owner : other;
            route.write(&receiver, 0, 9);

            EXPECT_EQ(receiver.array != original, c.copied);
            EXPECT_EQ(At(receiver, 0), 9);
            EXPECT_EQ(At(receiver, 1), 2);
            // After a copy the original keeps its 1. A write in place shows up as 9 through the
            // original pointer too.
            EXPECT_EQ(original->items[0].real, c.copied ? 1 : 9);
            if (c.copied) {
                EXPECT_EQ(receiver.array->owner, other);
                // The new array belongs to the receiver alone, and the original drops from two
                // references to one because the receiver let go of it.
                EXPECT_EQ(receiver.array->refCount, 1);
                EXPECT_EQ(original->refCount, 1);
                // The copy is the receiver's own now: the next write goes in place.
                RefDynamicArrayOfRValue* copy = receiver.array;
                // Uses index 1, which the first write did not touch. The original still holding 2
                // there proves that this write missed it as well.
                route.write(&receiver, 1, 7);
                EXPECT_EQ(receiver.array, copy);
                EXPECT_EQ(original->items[1].real, 2);
            }
        }
    }
}

TEST_F(ArrayAccess, WritingPastTheEndGrowsTheArrayWithZeroes) {
    for (const NamedRoute& route : kWriteRoutes) {
        SCOPED_TRACE(route.name);
        Code_CurrentSelf = owner;
        RValue value = UndefinedValue();
        value.array = Array_Create();
        value.kind = VALUE_ARRAY;
        // Index 5 in an empty array gives length 6: places 0 to 4 are filled and place 5 takes the
        // 3.
        route.write(&value, 5, 3);
        ASSERT_EQ(value.array->length, 6);
        for (int32_t i = 0; i < 5; ++i) {
            // The kind is checked as well as the number, because an undefined element could also
            // carry a zero payload.
            EXPECT_EQ(Value_Kind(Value_ArrayReadRef(&value, i)), VALUE_REAL);
            EXPECT_EQ(At(value, i), 0);
        }
        EXPECT_EQ(At(value, 5), 3);
    }
}

// Filling an array one element past its end at a time moves its items a logarithmic number of
// times, not once per element; a shrunk array that grows again reads zeroes in its new places.
TEST_F(ArrayAccess, GrowingElementByElementMovesTheItemsRarelyAndKeepsEveryValue) {
    MemoryManager_Init();
    for (const NamedRoute& route : kWriteRoutes) {
        SCOPED_TRACE(route.name);
        Code_CurrentSelf = owner;
        RValue value = UndefinedValue();
        constexpr int32_t kLength = 100000;
        int32_t moves = 0;
        const RValue* items = nullptr;
        for (int32_t i = 0; i < kLength; ++i) {
            route.write(&value, i, i);
            // A changed item pointer means the block was moved. The pointer starts as null, so the
            // first allocation counts as one move.
            if (value.array->items != items) ++moves;
            items = value.array->items;
        }
        // Doubling from 1 reaches 100000 in 17 moves and growth by half in about 29, so 64 leaves
        // room for either. Growing by one element at a time could move the block up to 100000
        // times.
        EXPECT_LT(moves, 64);
        ASSERT_EQ(value.array->length, kLength);
        for (int32_t i = 0; i < kLength; ++i) ASSERT_EQ(At(value, i), i);
        // Places 10 to 19 held the values 10 to 19 before the shrink. The write at 20 brings them
        // back into the array, so they must be cleared or the old values would reappear.
        value.array->Resize(10);
        route.write(&value, 20, 5);
        ASSERT_EQ(value.array->length, 21);
        for (int32_t i = 10; i < 20; ++i) EXPECT_EQ(At(value, i), 0);
        EXPECT_EQ(At(value, 9), 9);
        Value_Free(&value);
    }
}

TEST_F(ArrayAccess, StoringAnElementOfTheSameArrayPastItsEndReadsItBeforeTheGrowthMovesIt) {
    // With the pools on, a freed item block is written into at once: a read from the old place
    // would see the pool's link instead of the value.
    MemoryManager_Init();
    RValue value = MadeBy(owner, {4, 5});
    // The source points into the very block that growing from 2 to 41 elements replaces. The 4 has
    // to be taken out before the block moves.
    Array_SetValue(&value, &value.array->items[0], owner, 40);
    EXPECT_EQ(At(value, 40), 4);
    EXPECT_EQ(At(value, 0), 4);
}

TEST_F(ArrayAccess, WritingIntoTwoDimensionsMakesTheRowsArrays) {
    Code_CurrentSelf = owner;
    // Compiled code: a[2][3] = 8.
    RValue compiled;
    Value_InitUnset(&compiled);
    RValue* row = Value_ArrayWriteRef(&compiled, 2);
    // Taking a reference to the row leaves the outer array on top of the GC's container stack
    // while the inner store runs. GC_PopOwners(1) after the store balances this.
    EXPECT_EQ(GC_GetTopContainer(), compiled.array);
    Value_SetReal(Array_ElementForWrite(row, 3), 8);
    GC_PopOwners(1);

    // A variable access: a reference to the row, then the store into it.
    RValue variable;
    Value_InitUnset(&variable);
    RValue reference = UndefinedValue();
    // With the last two arguments true, the result is a pointer to the element itself rather than
    // its value. The unset variable becomes an array on the way, so the following store can be
    // made through that pointer.
    ASSERT_TRUE(Array_GetElement(&reference, &variable, owner, 2, true, true));
    ASSERT_EQ(Value_Kind(&reference), VALUE_PTR);
    const RValue eight = RealValue(8);
    Array_SetValue(static_cast<RValue*>(reference.ptr), &eight, owner, 3);

    // Both ways must build the same shape: an outer array of length 3 with a real in place 0 and a
    // row in place 2, and a row of length 4 with the 8 in its last place.
    for (const RValue* a : {&compiled, &variable}) {
        ASSERT_EQ(Value_Kind(a), VALUE_ARRAY);
        EXPECT_EQ(a->array->length, 3);
        EXPECT_EQ(Value_Kind(&a->array->items[0]), VALUE_REAL);
        const RValue* inner = Value_ArrayReadRef(a, 2);
        ASSERT_EQ(Value_Kind(inner), VALUE_ARRAY);
        EXPECT_EQ(inner->array->length, 4);
        EXPECT_EQ(At(*inner, 3), 8);
    }
}

TEST_F(ArrayAccess, GrowingThroughAReferenceCopiesASharedArrayFirst) {
    RValue sender = MadeBy(owner, {1, 2});
    RefDynamicArrayOfRValue* original = sender.array;
    RValue receiver;
    Value_InitCopy(&receiver, &sender);
    Code_CurrentSelf = other;
    RValue reference = UndefinedValue();
    // Only a reference is asked for and nothing is stored yet, but index 5 already grows the
    // array. The copy must come first, or the sender would see its length go from 2 to 6.
    ASSERT_TRUE(Array_GetElement(&reference, &receiver, other, 5, true, true));
    EXPECT_EQ(original->length, 2);
    EXPECT_NE(receiver.array, original);
    EXPECT_EQ(receiver.array->length, 6);
    // The reference has to point into the receiver's final block, after both the copy and the
    // growth. A pointer taken earlier would aim at the old items.
    EXPECT_EQ(reference.ptr, &receiver.array->items[5]);
}

TEST_F(ArrayAccess, WritingToAnImmutableArrayIsReported) {
    // Covers Array_SetElement besides the two routes used elsewhere, since each entry point has to
    // honour the flag.
    const std::function<void(RValue*)> writes[] = {
        [](RValue* a) { Value_SetReal(Array_ElementForWrite(a, 0), 6); },
        [](RValue* a) {
            const RValue six = RealValue(6);
            Array_SetValue(a, &six, nullptr, 0);
        },
        [](RValue* a) {
            const RValue six = RealValue(6);
            Array_SetElement(a, &six, nullptr, 0);
        },
    };
    for (const auto& write : writes) {
        RValue value = MadeBy(owner, {1});
        value.array->arrayFlags |= RefDynamicArrayOfRValue::IMMUTABLE;
        EXPECT_EQ(ThrownMessage([&] { write(&value); }), "Unable to write to immutable array");
        // The report is thrown before the store, so the element still holds its old value.
        EXPECT_EQ(At(value, 0), 1);

        // Where the report returns, the write goes on.
        Error_Suppress = true;
        write(&value);
        // Switched off again before the next pass, whose first write must throw.
        Error_Suppress = false;
        EXPECT_TRUE(Error_Happened);
        EXPECT_EQ(At(value, 0), 6);
    }
}

TEST_F(ArrayAccess, BadReadsAreReported) {
    RValue array = MadeBy(owner, {1, 2, 3});
    RValue number = RealValue(4);
    RValue unset;
    Value_InitUnset(&unset);
    struct Case {
        const char* name;
        std::function<void()> read;
        const char* message;
    };
    RValue result = UndefinedValue();
    // The lambdas run later, in the loop, and capture by reference, so the values they use are
    // declared before the table and live as long as it does. With three elements the valid indexes
    // are 0 to 2, which makes 3 the first one past the end.
    const Case cases[] = {
        {"negative index", [&] { Value_ArrayReadRef(&array, -1); }, "index out of bounds request -1 maximum size is 3"},
        {"index at the length", [&] { Value_ArrayReadRef(&array, 3); },
         "index out of bounds request 3 maximum size is 3"},
        {"compiled read of a number", [&] { Value_ArrayReadRef(&number, 0); },
         "trying to index variable that is not an array"},
        {"variable read of a number",
         [&] { Array_GetElement(&result, &number, owner, 0, false, false); },
         "trying to index a variable which is not an array"},
        {"unset array argument", [&] { Array_PeekElement(&unset, 0); }, "ARRAY argument is unset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThrownMessage(c.read), c.message);
    }
}

TEST_F(ArrayAccess, AReadWhoseReportReturnsGetsAValueToReadNotNull) {
    RValue array = MadeBy(owner, {1, 2, 3});
    RValue number = RealValue(4);
    Error_Suppress = true;
    // Callers read through the returned pointer without a null check. Past the end they get an
    // undefined value, and for something that is not an array they get that same value back.
    const RValue* beyond = Value_ArrayReadRef(&array, 7);
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(Value_Kind(beyond), VALUE_UNDEFINED);
    EXPECT_EQ(Value_ArrayReadRef(&number, 0), &number);
    EXPECT_TRUE(Error_Happened);
}

TEST_F(ArrayAccess, VariableAccessesRecordBadIndexesWithoutReporting) {
    RValue array = MadeBy(owner, {1, 2, 3});
    RValue result = UndefinedValue();
    for (int32_t index : {-1, 3}) {
        // Cleared on each pass, so the flag checked below can only come from this access.
        Array_IndexError = {};
        const std::string message = ThrownMessage([&] {
            EXPECT_FALSE(Array_GetElement(&result, &array, owner, index, false, false));
        });
        // An empty message means nothing was thrown: the access returns false, records the index
        // with the length, and sets the result to real 0.
        EXPECT_EQ(message, "");
        EXPECT_TRUE(Array_IndexError.set);
        EXPECT_EQ(Array_IndexError.index, index);
        EXPECT_EQ(Array_IndexError.length, 3);
        EXPECT_EQ(Value_Kind(&result), VALUE_REAL);
        EXPECT_EQ(result.real, 0);
    }

    const RValue nine = RealValue(9);
    // A store past the end grows the array, but a negative index has no place to grow to. It is
    // recorded and the length stays 3.
    for (auto store : {Array_SetValue, Array_SetElement}) {
        Array_IndexError = {};
        store(&array, &nine, owner, -2);
        EXPECT_TRUE(Array_IndexError.set);
        EXPECT_EQ(Array_IndexError.index, -2);
        EXPECT_EQ(array.array->length, 3);
    }
}

// Gives the address of the item itself, not a copy. A bad index or a value that is not an array
// yields null without a report, unlike an unset value, which is reported.
TEST_F(ArrayAccess, PeekGivesItemsInRangeOnly) {
    RValue array = MadeBy(owner, {1, 2});
    RValue number = RealValue(1);
    EXPECT_EQ(Array_PeekElement(&array, 1), &array.array->items[1]);
    EXPECT_EQ(Array_PeekElement(&array, 2), nullptr);
    EXPECT_EQ(Array_PeekElement(&array, -1), nullptr);
    EXPECT_EQ(Array_PeekElement(&number, 0), nullptr);
}

TEST_F(ArrayAccess, CopiesOfARangeHoldReferencesOfTheirOwn) {
    RValue inner = MadeBy(owner, {1});
    RValue source = MadeBy(owner, {0, 0, 0});
    // Index 3 is the length of the source, so this appends. The inner array now has two holders:
    // the variable and the new element.
    Array_SetValue(&source, &inner, owner, 3);
    ASSERT_EQ(inner.array->refCount, 2);

    // Takes places 2 and 3 of the four. The inner array from place 3 lands in place 1 of the copy,
    // which shares it rather than copying it, so its count rises from 2 to 3.
    RefDynamicArrayOfRValue* rest = Array_CopyRange(source.array, other, 2, ARRAY_TO_END);
    EXPECT_EQ(rest->length, 2);
    EXPECT_EQ(rest->owner, other);
    EXPECT_EQ(rest->refCount, 1);
    EXPECT_EQ(rest->items[1].array, inner.array);
    EXPECT_EQ(inner.array->refCount, 3);
    EXPECT_EQ(source.array->refCount, 1);
    // Ranges beyond the source are cut to what it has.
    EXPECT_EQ(Array_CopyRange(source.array, other, 3, 10)->length, 1);
    // A start past the end gives an empty array, while a null source gives null.
    EXPECT_EQ(Array_CopyRange(source.array, other, 9, 1)->length, 0);
    EXPECT_EQ(Array_CopyRange(nullptr, other, 0, 1), nullptr);
}

// Accessors that record how they were called.
struct AccessorCalls {
    TVObjectBase* self = nullptr;
    int32_t index = 0;
    double stored = 0;
};
// Shared by the two accessors below, which are plain functions and cannot capture anything. Tests
// clear it before an access so that old values cannot pass for new ones.
AccessorCalls s_calls;

void TenTimesTheIndex(TVObjectBase* self, RValue* value, int32_t index) {
    s_calls.self = self;
    s_calls.index = index;
    Value_InitReal(value, index * 10.0);
}

void RememberStore(TVObjectBase* self, RValue* value, int32_t index) {
    s_calls.self = self;
    s_calls.index = index;
    s_calls.stored = value->real;
}

TEST_F(ArrayAccess, ElementsHoldingPropertiesReadAndWriteThroughThem) {
    RValue array = MadeBy(owner, {0, 0});
    // Put straight into the item, which held a plain number with nothing to release. A property
    // made with a null self is unbound and runs on whoever makes the access.
    array.array->items[1].object = Property_Create(nullptr, TenTimesTheIndex, RememberStore);
    array.array->items[1].kind = VALUE_OBJECT;

    RValue result = UndefinedValue();
    s_calls = {};
    // The getter is called with index 1 and gives 1 * 10 = 10. Its self is other, the struct named
    // in the call.
    ASSERT_TRUE(Array_GetElement(&result, &array, other, 1, false, false));
    EXPECT_EQ(result.real, 10);
    EXPECT_EQ(s_calls.self, other);

    const RValue seven = RealValue(7);
    s_calls = {};
    Array_SetValue(&array, &seven, other, 1);
    EXPECT_EQ(s_calls.stored, 7);
    EXPECT_EQ(s_calls.index, 1);
    EXPECT_EQ(s_calls.self, other);
    // The store went to the setter, so the element must still hold the property and not the 7.
    EXPECT_EQ(array.array->items[1].object->objectKind, OBJECT_KIND_PROPERTY);

    // A bound property runs on its own self.
    RValue cell = UndefinedValue();
    // Held by a plain variable instead of an array element, so the getter receives ARRAY_NO_INDEX.
    // Being bound to owner outweighs the access made by other.
    cell.object = Property_Create(owner, TenTimesTheIndex, nullptr);
    cell.kind = VALUE_OBJECT;
    s_calls = {};
    ASSERT_TRUE(Array_GetElement(&result, &cell, other, ARRAY_NO_INDEX, false, false));
    EXPECT_EQ(s_calls.self, owner);
    EXPECT_EQ(s_calls.index, ARRAY_NO_INDEX);
}

TEST_F(ArrayAccess, PropertiesWithoutAccessorOrSelfAreReported) {
    RValue getterOnly = UndefinedValue();
    getterOnly.object = Property_Create(nullptr, TenTimesTheIndex, nullptr);
    getterOnly.kind = VALUE_OBJECT;
    // Copied for its kind only, as the object is replaced on the next line.
    RValue setterOnly = getterOnly;
    setterOnly.object = Property_Create(nullptr, nullptr, RememberStore);
    RValue result = UndefinedValue();
    const RValue one = RealValue(1);

    EXPECT_EQ(ThrownMessage([&] { Value_SetWithAccessor(&getterOnly, &one, owner, 0); }), "Unable to set property");
    EXPECT_EQ(ThrownMessage([&] { Array_GetElement(&result, &setterOnly, owner, ARRAY_NO_INDEX, false, false); }),
              "Unable to get property");
    // Neither the property nor the caller supplies a self here, so there is nothing to run the
    // getter on.
    EXPECT_EQ(ThrownMessage([&] { Array_GetElement(&result, &getterOnly, nullptr, ARRAY_NO_INDEX, false, false); }),
              "Dynamically bound property called with NULL self");
}

}  // namespace
