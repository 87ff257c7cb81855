/*
 * Drives the data structure builtins through their registered names and, in the last test, the
 * direct C++ entries, checking results, reported lines and which structures are still alive
 * afterwards. The fixture fills the function table before a test and empties it after, since a
 * call by name looks the builtin up there. Each kind of structure numbers its handles from 0 on
 * its own, so a map 0 and a list 0 exist side by side, and several expected values depend on the
 * order of creation. A ReportCapture gathers report lines from the point where it is declared, so
 * its position decides which calls are counted.
 */
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSDirectEntries.h"
#include "data/structures/DSMapServices.h"
#include "functions/DSBuiltins.h"
#include "functions/SecureMapBuiltins.h"
#include "runtime/ReportCapture.h"
#include "runtime/code/RuntimeChecks.h"
#include "runtime/code/VMCall.h"

#include "DSBuiltinCalls.h"

#include <initializer_list>
#include <string>
#include <vector>

using namespace ds_test;

namespace {

// The line the named builtins report for a handle without a structure. The direct entries use
// another text that carries the index, as DirectEntries shows.
constexpr const char* kNoStructure = "ERROR!!! :: Data structure with index does not exist.\n";

// Registers the builtins around each test and puts back the process-wide switches that some tests
// turn off.
class DSBuiltins : public DSBuiltinCalls {
protected:
    // The base is set up first; the names must be in the table before the first Call, which finds
    // a builtin by its name.
    void SetUp() override {
        DSBuiltinCalls::SetUp();
        DS_RegisterFunctions();
    }
    // Both switches are restored here as well as in the tests, because a failed ASSERT leaves a
    // test before its own restoring line. The function table goes last, after the base has
    // released the values, and the next SetUp registers into it again.
    void TearDown() override {
        RuntimeChecksEnabled = true;
        DS_SetGridAccessChecks(true);
        DSBuiltinCalls::TearDown();
        Code_Function_FreeAll();
    }
};

// Checks the size of the families, a sample of argument counts and the range of ids. A count of -1
// marks a builtin taking a varying number of arguments: ds_queue_enqueue, for one, is called below
// with four, two and one.
TEST_F(DSBuiltins, RegistrationNamesEveryBuiltinWithItsArgumentCount) {
    size_t total = 0;
    for (auto family : {DS_GeneralBuiltins, DS_StackBuiltins, DS_QueueBuiltins, DS_ListBuiltins, DS_MapBuiltins,
                        SecureMap_Builtins, DS_PriorityBuiltins, DS_GridBuiltins})
        total += family.size();
    EXPECT_EQ(total, 137u);
    const struct {
        const char* name;
        int32_t count;
    } samples[] = {{"ds_set_precision", 1}, {"ds_stack_push", -1}, {"ds_queue_enqueue", -1}, {"ds_list_set_pre", 3},
                   {"ds_map_keys_to_array", -1}, {"ds_map_read", 2}, {"ds_map_secure_save_buffer", 2}, {"ds_priority_read", 2},
                   {"ds_grid_multiply_grid_region", 8}, {"ds_grid_sort", 3}, {"ds_grid_to_mp_grid", -1}};
    for (const auto& sample : samples) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_IndexOf(sample.name, &id)) << sample.name;
        EXPECT_EQ(Builtin_Table.records[id].argumentCount, sample.count) << sample.name;
    }
    // 137 names in one unbroken run put the last id 136 above the first. A name registered in
    // between, or one left out, changes the difference. Both variables start at -1, so two lookups
    // that leave them untouched give 0 and fail too.
    int32_t first = -1, last = -1;
    Code_Function_IndexOf("ds_set_precision", &first);
    Code_Function_IndexOf("ds_grid_to_mp_grid", &last);
    EXPECT_EQ(last - first, 136);
}

// Tells the storing calls apart by their results. Add refuses a key that is present, so k keeps 1.
// Replace stores in either case and answers whether the key was there: 0 for the first fresh, 1
// for the second.
TEST_F(DSBuiltins, MapsAddSetAndReplace) {
    const RValue map = Call("ds_map_create", {});
    EXPECT_TRUE(IsReal(&map, 0));
    const RValue k = S("k");
    EXPECT_TRUE(IsReal((Call("ds_map_add", {map, k, Real(1)})), 1));
    EXPECT_TRUE(IsReal((Call("ds_map_add", {map, k, Real(2)})), 0));
    EXPECT_TRUE(IsReal((Call("ds_map_find_value", {map, k})), 1));
    const RValue fresh = S("fresh");
    EXPECT_TRUE(IsReal((Call("ds_map_replace", {map, fresh, Real(3)})), 0));
    EXPECT_TRUE(IsReal((Call("ds_map_replace", {map, fresh, Real(4)})), 1));
    const RValue n = S("n");
    // With no earlier value to hand back, set_post answers the new one, 5. The next call stores 6
    // and answers the 5 it replaced, while set_pre answers the 7 it has just stored.
    EXPECT_TRUE(IsReal((Call("ds_map_set_post", {map, n, Real(5)})), 5));
    EXPECT_TRUE(IsReal((Call("ds_map_set_post", {map, n, Real(6)})), 5));
    EXPECT_TRUE(IsReal((Call("ds_map_set_pre", {map, n, Real(7)})), 7));
    EXPECT_EQ(Call("ds_map_find_value", {map, S("absent")}).kind, uint32_t(VALUE_UNDEFINED));
    // The three entries are k, fresh and n; the repeated stores added none.
    EXPECT_TRUE(IsReal((Call("ds_map_size", {map})), 3));

    ReportCapture capture;
    Call("ds_map_destroy", {map});
    // Set_pre answers its value even though the map is gone, so the result alone does not tell
    // that nothing was stored. Its report is the first of the two lines; the second comes from
    // handle 5, which was never given out.
    EXPECT_TRUE(IsReal((Call("ds_map_set_pre", {map, n, Real(8)})), 8));
    Call("ds_map_destroy", {map});  // silent: the slot was a map's
    Call("ds_map_destroy", {Real(5)});
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{kNoStructure, kNoStructure}));
}

// Follows nested structures through adding, reading, deleting and clearing. The outer map and the
// list both have handle 0, in separate tables, and the second map has handle 1.
TEST_F(DSBuiltins, MapsNestListsAndMaps) {
    const RValue map = Call("ds_map_create", {});
    const RValue list = Call("ds_list_create", {});
    const RValue other = Call("ds_map_create", {});
    const RValue key = S("list");
    {
        ReportCapture capture;
        // The list's handle, 0, held as an int32 instead of a real. Add_list turns this kind away,
        // whereas replace_list below takes it.
        RValue asInt32 = Raw(VALUE_INT32, 0);
        EXPECT_TRUE(IsReal((Call("ds_map_add_list", {map, key, asInt32})), 0));
        EXPECT_TRUE(IsReal((Call("ds_map_replace_map", {map, key, map})), 0));
        EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"ERROR!!! :: Invalid list index for value\n",
                                                             "ERROR!!! :: Unable to use same map for replace\n"}));
        // The 0 means that the key was new, so neither refused call above left an entry behind.
        EXPECT_TRUE(IsReal((Call("ds_map_replace_list", {map, key, asInt32})), 0));
        EXPECT_EQ(Call("ds_map_is_list", {map, key}).real, 1.0);
    }
    const RValue found = Call("ds_map_find_value", {map, key});
    EXPECT_EQ(found.kind, uint32_t(VALUE_INT32));  // the value's own kind, without its mark
    EXPECT_EQ(Call("ds_map_is_map", {map, key}).real, 0.0);
    // An absent key gives undefined, which a caller can tell from the 0 of an entry that is there
    // but is no map.
    EXPECT_EQ(Call("ds_map_is_map", {map, S("absent")}).kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(IsReal((Call("ds_map_add_map", {map, S("map"), other})), 1));

    // Deleting the entry leaves the list; clearing the map destroys what it holds.
    Call("ds_map_delete", {map, key});
    EXPECT_EQ(Call("ds_exists", {list, Real(DS_TYPE_LIST)}).real, 1.0);
    Call("ds_map_clear", {map});
    EXPECT_EQ(Call("ds_exists", {other, Real(DS_TYPE_MAP)}).real, 0.0);

    // A map that holds itself is cleared and destroyed without touching freed memory.
    Call("ds_map_add_map", {map, S("self"), map});
    // Clearing destroys the maps an entry is marked to hold, and here that entry leads back to the
    // map being cleared. The second round does the same through destroy; the handle's state is
    // checked at the end.
    Call("ds_map_clear", {map});
    Call("ds_map_add_map", {map, S("self"), map});
    Call("ds_map_destroy", {map});
    EXPECT_EQ(Call("ds_exists", {map, Real(DS_TYPE_MAP)}).real, 0.0);
}

// Walks the keys in both directions, then collects keys and values into arrays.
TEST_F(DSBuiltins, MapWalksAndArrays) {
    // With one bucket no hash value can spread the keys, so the order a, b, c does not depend on
    // how their texts hash.
    const RValue map = Call("ds_map_create", {Real(1)});
    for (const char* key : {"a", "b", "c"}) Call("ds_map_add", {map, S(key), S(key)});
    EXPECT_EQ(TextOf((Call("ds_map_find_first", {map}))), "a");
    EXPECT_EQ(TextOf((Call("ds_map_find_next", {map, S("a")}))), "b");
    EXPECT_EQ(TextOf((Call("ds_map_find_previous", {map, S("b")}))), "a");
    // Stepping past either end gives undefined, and so does starting from z, a key the map does
    // not have.
    EXPECT_EQ(Call("ds_map_find_next", {map, S("c")}).kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("ds_map_find_previous", {map, S("a")}).kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("ds_map_find_next", {map, S("z")}).kind, uint32_t(VALUE_UNDEFINED));

    const RValue keys = Call("ds_map_keys_to_array", {map});
    // An ASSERT, because the lines below read the array member, which has meaning only for a value
    // of the array kind.
    ASSERT_EQ(keys.kind, uint32_t(VALUE_ARRAY));
    // Given an array, the call puts its values after what is already there: three keys and three
    // values make 6. Index 0 is still the first key and index 5 is the last value.
    const RValue values = Call("ds_map_values_to_array", {map, keys});
    ASSERT_EQ(values.kind, uint32_t(VALUE_ARRAY));
    ASSERT_EQ(values.array->length, 6);
    EXPECT_EQ(TextOf(values.array->ItemAt(0)), "a");
    EXPECT_EQ(TextOf(values.array->ItemAt(5)), "c");

    ReportCapture capture;
    EXPECT_EQ(Call("ds_map_keys_to_array", {map, Real(1)}).kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"ERROR!!! :: expected array got number\n\n"}));
    const RValue empty = Call("ds_map_create", {});
    // An empty map yields undefined and not an array of length 0, so callers have to look at the
    // kind before they index.
    EXPECT_EQ(Call("ds_map_keys_to_array", {empty}).kind, uint32_t(VALUE_UNDEFINED));

    // Copying a map onto itself leaves it empty, unlike a list, which keeps its items in the same
    // situation.
    Call("ds_map_copy", {map, map});
    EXPECT_EQ(Call("ds_map_empty", {map}).real, 1.0);
}

// Writes a map as text, reads it into another map, and then checks the limits on the bucket count.
TEST_F(DSBuiltins, MapTextsAndSaveSlots) {
    const RValue map = Call("ds_map_create", {});
    Call("ds_map_add", {map, S("hp"), Real(100)});
    const RValue text = Call("ds_map_write", {map});
    // The exact text is pinned, so a change of layout shows here even when writer and reader still
    // agree with each other.
    EXPECT_EQ(TextOf(&text), "930100000100000001000000020000006870000000000000000000005940");
    const RValue copy = Call("ds_map_create", {});
    Call("ds_map_read", {copy, text, Real(1)});
    EXPECT_TRUE(IsReal((Call("ds_map_find_value", {copy, S("hp")})), 100));
    // A text that cannot be read does not leave the old content in place: hp was in the map before
    // this call and the size is 0 after it.
    Call("ds_map_read", {copy, S("not a map")});
    EXPECT_EQ(Call("ds_map_size", {copy}).real, 0.0);
    // Bucket counts out of range are held to the range.
    const RValue huge = Call("ds_map_create", {Real(2147483647)});
    // The mask is one less than the number of buckets, so the largest request ends at kMaxBuckets
    // - 1, and -4, raised to a single bucket, gives 0.
    EXPECT_EQ(DS_MapTable.Get(int32_t(huge.real))->hash->mask, CDS_Map::kMaxBuckets - 1);
    const RValue none = Call("ds_map_create", {Real(-4)});
    EXPECT_EQ(DS_MapTable.Get(int32_t(none.real))->hash->mask, 0);
}

// Goes through positions inside, at and beyond the end of a list, then through an item marked as a
// map.
TEST_F(DSBuiltins, ListsByPositionAndMark) {
    const RValue list = Call("ds_list_create", {});
    Call("ds_list_add", {list, Real(1), S("a"), Real(3)});
    EXPECT_EQ(Call("ds_list_size", {list}).real, 3.0);
    ReportCapture capture;
    // With a handle and no values the call reports the missing-structure line although the list is
    // alive. The negative position has a text of its own, naming the list and the index.
    Call("ds_list_add", {list});
    Call("ds_list_set", {list, Real(-1), Real(0)});
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{kNoStructure, "LIST 0 index is negative (-1)\n"}));
    // Writing at 5 in a list of three items grows it to six, filling positions 3 and 4 on the way.
    Call("ds_list_set", {list, Real(5), Real(9)});
    EXPECT_EQ(Call("ds_list_size", {list}).real, 6.0);
    EXPECT_TRUE(IsReal((Call("ds_list_set_post", {list, Real(5), Real(7)})), 9));
    EXPECT_TRUE(IsReal((Call("ds_list_set_pre", {list, Real(5), Real(8)})), 8));
    EXPECT_EQ(Call("ds_list_find_value", {list, Real(6)}).kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("ds_list_find_index", {list, Real(42)}).real, -1.0);
    // Unlike set, insert does not grow the list to reach a position: 7 lies beyond the size of 6,
    // so the size stays.
    Call("ds_list_insert", {list, Real(7), Real(0)});
    EXPECT_EQ(Call("ds_list_size", {list}).real, 6.0);

    EXPECT_EQ(Call("ds_list_mark_as_map", {list, Real(10)}).real, -1.0);
    const RValue map = Call("ds_map_create", {});
    Call("ds_list_replace", {list, Real(2), map});
    // The item is the plain number 0 until it is marked; the mark makes it a map's handle. Marking
    // answers 0 here and -1 for position 10, which does not exist. Reading the item back still
    // gives a plain 0, without the mark.
    EXPECT_TRUE(IsReal((Call("ds_list_mark_as_map", {list, Real(2)})), 0));
    EXPECT_EQ(Call("ds_list_is_map", {list, Real(2)}).real, 1.0);
    EXPECT_TRUE(IsReal((Call("ds_list_find_value", {list, Real(2)})), 0));

    Call("ds_list_clear", {list});
    // Clearing the list took the marked map with it, so a map handed to a list this way must not
    // be used after the clear.
    EXPECT_EQ(Call("ds_exists", {map, Real(DS_TYPE_MAP)}).real, 0.0);
    Call("ds_list_destroy", {list});
    Call("ds_list_destroy", {list});
    const RValue size = Call("ds_list_size", {list});
    // The size of a list that is gone is 0, while the same question about a stack gives undefined.
    EXPECT_TRUE(IsReal(&size, 0));
    // Two lines were there before; all the steps since then add just one.
    EXPECT_EQ(capture.Lines().size(), 3u);

    // Copying a list onto itself leaves it as it was.
    const RValue other = Call("ds_list_create", {});
    Call("ds_list_add", {other, S("x")});
    Call("ds_list_copy", {other, other});
    EXPECT_EQ(TextOf((Call("ds_list_find_value", {other, Real(0)}))), "x");
}

// Uses a grid 3 wide and 2 high, so valid positions run from [0,0] to [2,1].
TEST_F(DSBuiltins, GridsReadWriteAndCheck) {
    const RValue grid = Call("ds_grid_create", {Real(3), Real(2)});
    EXPECT_EQ(Call("ds_grid_width", {grid}).real, 3.0);
    EXPECT_EQ(Call("ds_grid_height", {grid}).real, 2.0);
    ReportCapture capture;
    EXPECT_EQ(Call("ds_grid_get", {grid, Real(3), Real(0)}).kind, uint32_t(VALUE_UNDEFINED));
    Call("ds_grid_set", {grid, Real(3), Real(0), Real(1)});
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Grid 0, index out of bounds reading [3,0] - size is [3,2]\n",
                                                         "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n"}));
    Call("ds_grid_set", {grid, Real(1), Real(1), Real(5)});
    EXPECT_TRUE(IsReal((Call("ds_grid_set_post", {grid, Real(1), Real(1), Real(6)})), 5));
    EXPECT_TRUE(IsReal((Call("ds_grid_set_pre", {grid, Real(1), Real(1), Real(7)})), 7));
    // The corners come in reverse order and the region still covers all six cells, overwriting the
    // 7 at [1,1].
    Call("ds_grid_set_region", {grid, Real(2), Real(1), Real(0), Real(0), Real(4)});
    // The region is cut down to the grid, so the sum is 6 cells times 4, or 24. A region wholly
    // outside leaves no cell, and the maximum is undefined.
    EXPECT_EQ(Call("ds_grid_get_sum", {grid, Real(-5), Real(-5), Real(10), Real(10)}).real, 24.0);
    EXPECT_EQ(Call("ds_grid_get_max", {grid, Real(5), Real(5), Real(9), Real(9)}).kind, uint32_t(VALUE_UNDEFINED));

    // With the run-time checks off the accessors give the same answers inside the grid.
    DS_SetGridAccessChecks(false);
    EXPECT_TRUE(IsReal((Call("ds_grid_get", {grid, Real(2), Real(1)})), 4));
    Call("ds_grid_set", {grid, Real(0), Real(0), Real(2)});
    EXPECT_TRUE(IsReal((Call("ds_grid_get", {grid, Real(0), Real(0)})), 2));
    // The position lies outside the grid while the checks are off. Its result is not examined;
    // only positions inside are compared in this mode.
    Call("ds_grid_get", {grid, Real(9), Real(9)});
    DS_SetGridAccessChecks(true);

    // 100000 times 100000 is 10,000,000,000 cells, more than a 32-bit integer can count. The
    // refusal comes back as -1, a value no grid has as its handle.
    const RValue huge = Call("ds_grid_create", {Real(100000), Real(100000)});
    EXPECT_TRUE(IsReal(&huge, -1));
    Call("ds_grid_destroy", {grid});
    Call("ds_grid_destroy", {grid});
    EXPECT_EQ(capture.Lines().size(), 4u);
    // The last line belongs to the second destroy: a grid destroyed twice is reported, where a map
    // destroyed twice is silent.
    EXPECT_EQ(capture.Lines()[3], kNoStructure);
}

// Checks the order in which the three kinds give their items back, and what they answer when empty
// or gone.
TEST_F(DSBuiltins, StacksQueuesAndPriorities) {
    const RValue stack = Call("ds_stack_create", {});
    Call("ds_stack_push", {stack, Real(1), Real(2), Real(3)});
    // The arguments of one push go in from left to right, so the last of them comes out first.
    for (double expected : {3, 2, 1}) EXPECT_TRUE(IsReal((Call("ds_stack_pop", {stack})), expected));
    EXPECT_EQ(Call("ds_stack_pop", {stack}).kind, uint32_t(VALUE_UNDEFINED));

    const RValue queue = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {queue, Real(1), Real(2), Real(3)});
    EXPECT_TRUE(IsReal((Call("ds_queue_head", {queue})), 1));
    EXPECT_TRUE(IsReal((Call("ds_queue_tail", {queue})), 3));
    const RValue text = S("survives");
    Call("ds_queue_enqueue", {queue, text});
    for (double expected : {1, 2, 3}) EXPECT_TRUE(IsReal((Call("ds_queue_dequeue", {queue})), expected));
    const RValue dequeued = Call("ds_queue_dequeue", {queue});
    Call("ds_queue_destroy", {queue});
    EXPECT_EQ(TextOf(&dequeued), "survives");
    // Two counted holders remain, the argument and the dequeued result, and the fixture releases
    // both at the end. A count of 3 would mean that the destroyed queue had kept its share; a
    // count of 1 would lead to a release too many.
    EXPECT_EQ(text.str->refs, 2);

    const RValue priority = Call("ds_priority_create", {});
    Call("ds_priority_add", {priority, S("a"), Real(5)});
    Call("ds_priority_add", {priority, S("b"), Real(1)});
    Call("ds_priority_add", {priority, S("c"), Real(5)});
    // Both a and c have priority 5, and the tie goes to the one added first.
    EXPECT_EQ(TextOf((Call("ds_priority_find_max", {priority}))), "a");
    EXPECT_EQ(TextOf((Call("ds_priority_find_min", {priority}))), "b");
    EXPECT_EQ(Call("ds_priority_find_priority", {priority, S("z")}).kind, uint32_t(VALUE_UNDEFINED));
    const RValue empty = Call("ds_priority_create", {});
    // Deleting from an empty queue answers the number 0, while looking into it answers undefined.
    EXPECT_TRUE(IsReal((Call("ds_priority_delete_min", {empty})), 0));
    EXPECT_EQ(Call("ds_priority_find_min", {empty}).kind, uint32_t(VALUE_UNDEFINED));

    ReportCapture capture;
    Call("ds_stack_destroy", {stack});
    EXPECT_EQ(Call("ds_stack_size", {stack}).kind, uint32_t(VALUE_UNDEFINED));
    Call("ds_stack_destroy", {stack});
    Call("ds_queue_enqueue", {Real(0)});
    // Three lines for the three calls that follow the first destroy: the size, the second destroy,
    // and the enqueue on queue 0, which was destroyed above.
    EXPECT_EQ(capture.Lines().size(), 3u);
}

// Checks existence by handle and type, where an unknown type such as 7 simply answers 0, and the
// tolerance used to compare numbers.
TEST_F(DSBuiltins, GeneralBuiltins) {
    EXPECT_EQ(Call("ds_exists", {Real(0), Real(DS_TYPE_MAP)}).real, 0.0);
    Call("ds_map_create", {});
    EXPECT_EQ(Call("ds_exists", {Real(0), Real(DS_TYPE_MAP)}).real, 1.0);
    EXPECT_EQ(Call("ds_exists", {Real(0), Real(7)}).real, 0.0);
    // The sign is dropped: 1.4 and 1 differ by 0.4, which is within 0.5, so the search for 1 finds
    // the item at position 0.
    Call("ds_set_precision", {Real(-0.5)});
    const RValue list = Call("ds_list_create", {});
    Call("ds_list_add", {list, Real(1.4)});
    EXPECT_EQ(Call("ds_list_find_index", {list, Real(1)}).real, 0.0);
    // The tolerance is shared by later comparisons and this fixture's TearDown does not set it, so
    // it is made small again here.
    Call("ds_set_precision", {Real(1e-8)});
}

// Calls the C++ entries without the name table. They take bare handles and report failure through
// a bool, a null pointer or an undefined value.
TEST_F(DSBuiltins, DirectEntries) {
    const int32_t grid = DS_CreateGrid(2, 2);
    RValue result = Undefined();
    ReportCapture capture;
    DS_GridGet(&result, grid, 2, 0);
    EXPECT_EQ(result.kind, uint32_t(VALUE_UNDEFINED));
    RValue one = Real(1);
    DS_GridSet(grid, -1, 0, &one);
    EXPECT_EQ(capture.Lines().size(), 2u);
    // With the checks off, a position outside the grid and a grid that does not exist both pass
    // without a report, so the count stays at 2.
    RuntimeChecksEnabled = false;
    DS_GridGet(&result, grid, 2, 0);
    DS_GridGet(&result, 99, 0, 0);
    EXPECT_EQ(capture.Lines().size(), 2u);
    RuntimeChecksEnabled = true;

    RValue key = Real(1);
    EXPECT_FALSE(DS_MapAdd(5, &key, &one));
    EXPECT_EQ(capture.Lines().back(), "ERROR!!! :: Data structure with index 5, does not exist\n");

    const int32_t stack = DS_CreateStack();
    // An empty stack gives a pointer to an undefined value, and a handle without a stack gives
    // null. Callers need to test for both.
    RValue* popped = DS_StackPop(stack);
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(popped->kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(DS_StackPop(stack + 1), nullptr);
    RValue handle = Real(stack), two = Real(2);
    RValue* args[] = {&handle, &one, &two};
    // The count includes the handle in args[0], so 1 pushes nothing and 3 pushes 1 and then 2.
    DS_StackPush(1, args);
    DS_StackPush(3, args);
    EXPECT_TRUE(IsReal(DS_StackPop(stack), 2));

    const int32_t list = DS_ListCreate();
    DS_ListAddInt64(list, 5);
    DS_ListAddInt64(list, 6);
    const int32_t map = DS_CreateMapFromPairs(0);
    DS_ListAddMap(list, map);
    EXPECT_EQ(DS_ListTable.Get(list)->Size(), 3);
    // The mark is a bit within the kind, so it is tested with a mask; comparing the whole kind
    // would fail for a marked item.
    EXPECT_NE(DS_ListTable.Get(list)->GetItem(2)->kind & DS_MARK_MAP, 0u);
    // Creating and destroying a list gives a handle that is certain to be out of use.
    const int32_t gone = DS_ListCreate();
    DS_ListTable.Destroy(gone);
    const size_t before = capture.Lines().size();
    DS_MapAddList(map, "list", gone);
    EXPECT_EQ(capture.Lines().size(), before + 1);
    EXPECT_EQ(capture.Lines().back(), "ERROR!!! :: Invalid list index for value\n");
    EXPECT_TRUE(DS_MapAddReal(map, "r", 1.5));
    EXPECT_TRUE(DS_MapAddString(map, "s", "text"));
    EXPECT_TRUE(DS_MapAddInt64(map, "i", 7));
    // False has two causes here: the key i is already present, and in the next line the map does
    // not exist.
    EXPECT_FALSE(DS_MapAddInt64(map, "i", 8));
    EXPECT_FALSE(DS_MapAddReal(map + 1, "r", 1.5));
    // The list owns the map through its mark, so this comes after the last use of the map. The
    // items 5 and 6 carry no mark and are just numbers.
    DS_ListClear(list);
    EXPECT_EQ(DS_MapTable.Get(map), nullptr);
}

}  // namespace
