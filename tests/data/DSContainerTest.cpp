/*
 * Checks the list, stack, queue and priority queue as plain local objects, through their public
 * fields as well as their methods. A test builds values, hands them to a container and then reads
 * back capacities, slots or string reference counts. A string starts with one reference, which
 * belongs to the test; containers add their own on storing and drop them on clearing, so a count
 * shows who still holds it. The fixture empties the handle tables around each test and also
 * restores the comparison precision, which the containers share.
 */
#include "data/structures/CDSList.h"
#include "data/structures/CDSPriority.h"
#include "data/structures/CDSQueue.h"
#include "data/structures/CDSStack.h"
#include "data/DSTestSupport.h"
#include "data/structures/DSValue.h"
#include "runtime/ReportCapture.h"

using namespace ds_test;

namespace {

class Containers : public DSTest {
protected:
    void TearDown() override {
        // ListEditsFindsAndPrecision leaves the shared precision at 0.5, and without this reset
        // later tests would match values that differ by almost that much.
        DS_SetPrecision(1e-8);
        DSTest::TearDown();
    }
};

TEST_F(Containers, ListGrowsBySixteenThenByAnEighth) {
    CDS_List list;
    RValue v = Real(1);
    // The step is 16 until an eighth of the capacity is larger: 16 grows to 32, 128 to 144 (an
    // eighth is still 16), and 144 to 162 (an eighth is 18).
    const struct {
        int32_t adds;
        int32_t capacity;
    } points[] = {{1, 16}, {16, 16}, {17, 32}, {129, 144}, {145, 162}};
    int32_t added = 0;
    for (const auto& point : points) {
        // The count carries over from one point to the next, so a single list passes through all
        // the sizes.
        for (; added < point.adds; ++added) list.Add(&v);
        EXPECT_EQ(list.capacity, point.capacity) << point.adds << " adds";
    }
    // A read sizes the storage to the count: a full list of 256 then grows to 288.
    CDS_List full;
    for (int i = 0; i < 256; ++i) full.Add(&v);
    ASSERT_TRUE(full.ReadFromString(Taken(full.WriteToString()).c_str(), false));
    EXPECT_EQ(full.capacity, 256);
    full.Add(&v);
    EXPECT_EQ(full.capacity, 288);
}

TEST_F(Containers, ListSetPastTheEndKeepsWhatTheStorageHeld) {
    CDS_List list;
    RValue v = Real(9);
    // Setting index 5 of an empty list makes the count 6, and the five skipped slots read as real
    // 0.
    list.Set(5, &v);
    EXPECT_EQ(list.Size(), 6);
    for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(IsReal(list.GetItem(i), 0)) << i;

    CDS_List cleared;
    for (int i = 0; i < 5; ++i) cleared.Add(&v);
    cleared.Clear();
    // The storage was used before, and Clear left its slots undefined, so the skipped positions
    // show undefined here instead of 0.
    cleared.Set(2, &v);
    EXPECT_EQ(cleared.GetItem(0)->kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(cleared.GetItem(1)->kind, uint32_t(VALUE_UNDEFINED));

    // Positions that cannot be had are reported, not allocated.
    ReportCapture capture;
    list.Set(-1, &v);
    // The largest int32 has no successor, so a size computed as index + 1 would overflow.
    list.Set(2147483647, &v);
    list.Set(DS_MAX_ELEMENTS, &v);
    EXPECT_EQ(list.Size(), 6);
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0], "ERROR!!! :: DS_LIST index is negative (-1)\n\n");
}

TEST_F(Containers, ListEditsFindsAndPrecision) {
    CDS_List list;
    // With a precision of 1e-8, near is 5e-9 from 1 and matches, while far is 0.4 away and matches
    // only once the precision is 0.5.
    RValue one = Real(1), two = Real(2), near = Real(1 + 5e-9), far = Real(1.4);
    list.Insert(0, &one);
    list.Insert(1, &two);   // at the count: appends
    list.Insert(3, &one);   // past it: nothing
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(list.FindIndex(&near), 0);
    EXPECT_EQ(list.FindIndex(&far), -1);
    // A negative precision is stored as its absolute value.
    DS_SetPrecision(-0.5);
    EXPECT_EQ(DS_GetPrecision(), 0.5);
    EXPECT_EQ(list.FindIndex(&far), 0);
    list.Delete(0);
    EXPECT_TRUE(IsReal(list.GetItem(0), 2));
    EXPECT_TRUE(IsReal(&list.items[1], 0));  // the vacated slot
    list.Delete(-1);
    EXPECT_EQ(list.Size(), 1);
}

TEST_F(Containers, ShufflesDrawEightPairsPerElement) {
    CDS_List list;
    RValue v = Real(0);
    for (int i = 0; i < 10; ++i) {
        v.real = i;
        list.Add(&v);
    }
    DrawCounter::draws = 0;
    list.Shuffle(DrawCounter::Draw);
    // Ten elements times eight pairs times two draws per pair gives 160.
    EXPECT_EQ(DrawCounter::draws, 160);
    double sum = 0;
    for (int i = 0; i < 10; ++i) sum += list.GetItem(i)->real;
    // The values 0 to 9 add up to 45, so a shuffle that lost or overwrote one would normally
    // change the sum.
    EXPECT_EQ(sum, 45);
}

TEST_F(Containers, SortOrdersNumbersAndSurvivesIncomparableValues) {
    CDS_List list;
    // Strings, undefined and NaN have no common order with numbers, so only the element count is
    // checked after sorting this list.
    RValue values[] = {Real(3), Real(1), Str("b"), Real(2), Str("a"), Undefined(), Real(0.0 / 0.0)};
    for (const RValue& v : values) list.Add(&v);
    list.Sort(true);
    EXPECT_EQ(list.Size(), 7);
    list.Sort(false);
    CDS_List numbers;
    for (int i : {3, 1, 2}) {
        RValue v = Real(i);
        numbers.Add(&v);
    }
    numbers.Sort(false);
    EXPECT_TRUE(IsReal(numbers.GetItem(0), 3) && IsReal(numbers.GetItem(2), 1));
    Value_Free(&values[2]);
    Value_Free(&values[4]);
}

TEST_F(Containers, SelfCopiesLeaveTheContainerAsItWas) {
    RValue s = Str("kept");
    CDS_List list;
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_Priority priority;
    list.Add(&s);
    stack.Push(&s);
    queue.Enqueue(&s);
    priority.Add(&s, &s);
    // An Assign that cleared its target before reading the source would drop the values it is
    // about to copy.
    list.Assign(&list);
    stack.Assign(&stack);
    queue.Assign(&queue);
    priority.Assign(&priority);
    EXPECT_EQ(TextOf(list.GetItem(0)), "kept");
    EXPECT_EQ(TextOf(stack.Top()), "kept");
    EXPECT_EQ(TextOf(queue.Head()), "kept");
    EXPECT_EQ(TextOf(priority.FindMax()), "kept");
    // One reference is the test's own, one each belongs to list, stack and queue, and two to the
    // priority queue, which has it as value and as priority.
    EXPECT_EQ(s.str->refs, 6);  // the priority queue holds it twice
    Value_Free(&s);
}

TEST_F(Containers, CopiesTakeTheirOwnReferences) {
    RValue s = Str("shared");
    CDS_List list;
    list.Add(&s);
    CDS_List copy;
    copy.Assign(&list);
    EXPECT_EQ(s.str->refs, 3);
    // Assigning null empties the copy, so its reference goes and those of the test and the first
    // list remain.
    copy.Assign(nullptr);
    EXPECT_EQ(s.str->refs, 2);
    Value_Free(&s);
}

// A popped value belongs to whoever took it; the slot it left must never be released again.
TEST_F(Containers, StackSlotsPastTheTopAreNotReleasedTwice) {
    RValue first = Str("first"), second = Str("second");
    CDS_Stack stack;
    stack.Push(&first);
    // Copying the slot's bits takes over the stack's reference without raising the count, so the
    // Value_Free below brings it from 2 to 1.
    RValue taken = *stack.Pop();
    Value_Free(&taken);
    EXPECT_EQ(first.str->refs, 1);
    // This push reuses the slot that first was popped from; releasing the old contents here would
    // take away the test's own reference.
    stack.Push(&second);
    CDS_Stack copy;
    copy.Assign(&stack);
    stack.Clear();
    copy.Clear();
    EXPECT_EQ(first.str->refs, 1);
    EXPECT_EQ(second.str->refs, 1);
    Value_Free(&first);
    Value_Free(&second);
}

TEST_F(Containers, QueueCompactsOnceTheHeadPassesSixteenAndHalfTheTail) {
    CDS_Queue queue;
    for (int i = 1; i <= 20; ++i) {
        RValue v = Real(i);
        queue.Enqueue(&v);
    }
    RValue out;
    for (int i = 1; i <= 16; ++i) ASSERT_TRUE(queue.Dequeue(&out));
    EXPECT_EQ(queue.head, 16);
    // The 17th removal puts the head at 17, beyond both 16 and half of the tail (10), so the three
    // remaining values move to the front.
    ASSERT_TRUE(queue.Dequeue(&out));
    EXPECT_TRUE(IsReal(&out, 17));
    EXPECT_EQ(queue.head, 0);
    EXPECT_EQ(queue.tail, 3);
    EXPECT_TRUE(IsReal(queue.Head(), 18));
    EXPECT_TRUE(IsReal(&queue.items[3], 0));

    // A cleared queue keeps its block: the next enqueue sizes it to 16 slots over undefined ones.
    queue.Clear();
    EXPECT_EQ(queue.capacity, 0);
    RValue v = Real(5);
    queue.Enqueue(&v);
    EXPECT_EQ(queue.capacity, 16);
    EXPECT_EQ(queue.items[1].kind, uint32_t(VALUE_UNDEFINED));
}

TEST_F(Containers, PriorityTiesGoToTheEarliestPair) {
    CDS_Priority priority;
    const double priorities[] = {5, 7, 7, 2};
    for (int i = 0; i < 4; ++i) {
        RValue value = Real(10 + i), p = Real(priorities[i]);
        priority.Add(&value, &p);
    }
    RValue result = Undefined();
    priority.DeleteMax(&result);
    EXPECT_TRUE(IsReal(&result, 11));
    // Values 10 to 13 have priorities 5, 7, 7 and 2. Removing 11 at index 1 brings 13 and its
    // priority 2 there, so pairs do not keep their insertion order.
    EXPECT_TRUE(IsReal(&priority.priorities[1], 2));  // the last pair moved into the gap
    EXPECT_TRUE(IsReal(priority.FindMin(), 13));
    RValue absent = Real(99), p = Real(1);
    // Changing the priority of a value that is not held adds no pair.
    priority.ChangePriority(&absent, &p);
    EXPECT_EQ(priority.FindPriority(&absent), nullptr);

    CDS_Priority empty;
    // Removing from an empty queue answers real 0, whereas looking into one gives null.
    empty.DeleteMin(&result);
    EXPECT_TRUE(IsReal(&result, 0));
    EXPECT_EQ(empty.FindMin(), nullptr);
}

}  // namespace
