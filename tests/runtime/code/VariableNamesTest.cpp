/*
 * Maps variable names to integer ids and back through builtin rows, names met at run time, names
 * added while loading, legacy names and link table records. The tables and counts are shared by
 * free functions, so the fixture sets them up before each test and clears them after it. Builtin
 * names resolve to their row index, and the other names mostly to ids counted from
 * VARIABLE_ID_BASE. Link tables are fed in as globals first and references second, and the ids
 * come back in the caller's own records.
 */
#include "runtime/code/VariableNames.h"

#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/containers/Hash.h"

#include "runtime/GameRestart.h"
#include "runtime/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool GetNothing(CInstance*, int32_t, RValue*) { return false; }

// The builtin rows x, y, z and fresh name tables; both are emptied again afterwards, and the game
// whose objects held members by the old ids ends with them.
class VariableNames : public ObjectTest {
protected:
    void SetUp() override {
        Variable_BuiltIn_Free();
        // The order of adding fixes the ids that the tests expect: x is 0, y is 1 and z is 2.
        for (const char* name : {"x", "y", "z"}) Variable_BuiltIn_Add(name, GetNothing, nullptr);
        Variable_InitNameTables(0, 0);
    }
    void TearDown() override {
        ObjectTest::TearDown();
        Variable_InitNameTables(0, 0);
        // The legacy switch and the counts are set by single tests and would otherwise carry over
        // into the next one.
        Variable_SetLegacyLayout(false);
        Variable_SetCounts(0, 0, 0);
        Variable_BuiltIn_Free();
        RestartGame();
    }

    // A link table over the records, listed as compiled code lists them.
    CompiledCodeLinkTable Link(std::vector<NameIdRecord>& records, int32_t globals, int32_t instances) {
        // The returned table holds a raw pointer into this member, so the list has to outlive the
        // call. A second call refills it, which invalidates a table made earlier, and the records
        // vector must not reallocate while the table is in use.
        pointers.clear();
        for (NameIdRecord& record : records) pointers.push_back(&record);
        // The list carries no length; the null entry marks its end.
        pointers.push_back(nullptr);
        CompiledCodeLinkTable link{};
        link.globalSlotCount = globals;
        link.instanceSlotCount = instances;
        link.variableReferences = pointers.data();
        return link;
    }

    std::vector<NameIdRecord*> pointers;
};

TEST_F(VariableNames, NamesAndIdsMapBothWays) {
    EXPECT_EQ(Variable_FindOrAdd("x"), 0) << "a builtin name keeps its builtin id";
    EXPECT_EQ(Variable_Find("x"), -1) << "builtin names are not entered as game variables";

    const int32_t speed = Variable_FindOrAdd("speed_bonus");
    const int32_t lives = Variable_FindOrAdd("lives_left");
    EXPECT_EQ(speed, VARIABLE_ID_BASE);
    EXPECT_EQ(lives, VARIABLE_ID_BASE + 1);
    EXPECT_EQ(Variable_FindOrAdd("speed_bonus"), speed);
    EXPECT_EQ(Variable_Find("lives_left"), lives);
    EXPECT_EQ(Variable_Find("never_met"), -1);

    EXPECT_STREQ(Variable_GetName(0, speed), "speed_bonus");
    // Id 2 is the third builtin row, while a negative id yields the builtin placeholder.
    // VARIABLE_ID_BASE + 2 is one past the two names added above, so it yields the other
    // placeholder.
    EXPECT_STREQ(Variable_GetName(-5, 2), "z");
    EXPECT_STREQ(Variable_GetName(0, -3), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_GetName(0, VARIABLE_ID_BASE + 2), "<unknown variable>");
}

TEST_F(VariableNames, NamesOfOneHashKeepTheirOwnIds) {
    // The rest of the test means something only while these two names collide in 31 bits, so a
    // changed hash stops it here instead of letting it pass for the wrong reason.
    ASSERT_EQ(Hash_CString("var_7687") & 0x7FFFFFFF, Hash_CString("var_31047") & 0x7FFFFFFF);
    const int32_t a = Variable_FindOrAdd("var_7687");
    const int32_t b = Variable_FindOrAdd("var_31047");
    EXPECT_NE(a, b);
    EXPECT_EQ(Variable_Find("var_7687"), a);
    EXPECT_EQ(Variable_Find("var_31047"), b);
}

TEST_F(VariableNames, LoadingGrowsTheNameListPastTheRoomItWasGiven) {
    Variable_InitNameTables(1, 2);
    // Forty names against starting sizes of 1 and 2 force the list to grow. The ids must stay
    // consecutive throughout, and the last name must still be readable afterwards.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "loaded_" + std::to_string(i);
        EXPECT_EQ(Variable_FindOrAddOnLoad(name.c_str()), VARIABLE_ID_BASE + i);
    }
    EXPECT_STREQ(Variable_GetName(0, VARIABLE_ID_BASE + 39), "loaded_39");
    EXPECT_EQ(Variable_FindOrAddOnLoad("y"), 1);
}

TEST_F(VariableNames, LegacyNamesAreAddedOnce) {
    // The first legacy id is not pinned to a number; the later checks are relative to it.
    const int32_t first = Variable_FindOrAddLegacy("old_name");
    EXPECT_EQ(Variable_FindOrAddLegacy("other_old"), first + 1);
    EXPECT_EQ(Variable_FindOrAddLegacy("old_name"), first);
    EXPECT_EQ(Variable_FindOrAddLegacy("z"), 2);

    // With the legacy layout on, GetName resolves ids handed out by FindOrAddLegacy. The repeated
    // name and the builtin z used up no id, so first + 2 is still unknown.
    Variable_SetLegacyLayout(true);
    EXPECT_STREQ(Variable_GetName(0, first + 1), "other_old");
    EXPECT_STREQ(Variable_GetName(0, first + 2), "<unknown variable>");
}

// The compiled game lists its own variables first (globals in slot order), then the builtin names
// its code uses.
TEST_F(VariableNames, LinkTableOwnVariablesAreNumberedInTableOrder) {
    std::vector<NameIdRecord> records = {{"hub_gate", -1}, {"best_time", -1}, {"coins", -1}, {"y", -1}};
    // Three globals are counted, and the builtin y is the fourth record, behind them.
    CompiledCodeLinkTable link = Link(records, 3, 3);
    Variable_LoadLinkTableGlobals(&link);
    EXPECT_EQ(Variable_GlobalCount(), 3);
    EXPECT_EQ(Variable_InstanceCount(), 3);
    // Replaces the -1 in each record: the game's names get base + 0, + 1 and + 2, and y gets 1.
    Variable_LoadLinkTableReferences(&link);

    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(records[k].id, VARIABLE_ID_BASE + k) << records[k].name;
        EXPECT_STREQ(Variable_GetName(0, records[k].id), records[k].name);
        EXPECT_EQ(Variable_Find(records[k].name), records[k].id);
    }
    EXPECT_EQ(records[3].id, 1) << "a builtin record receives its builtin index";
}

TEST_F(VariableNames, LinkTableCountsAreTakenOnlyWhenGiven) {
    Variable_SetCounts(4, 6, 0);
    std::vector<NameIdRecord> records;
    // Zero counts in the table leave the 4 and 6 set above in place.
    CompiledCodeLinkTable link = Link(records, 0, 0);
    Variable_LoadLinkTableGlobals(&link);
    EXPECT_EQ(Variable_GlobalCount(), 4);
    EXPECT_EQ(Variable_InstanceCount(), 6);

    // Once the global object exists, its size stays.
    TVObjectBase* savedGlobal = g_GlobalObject;
    // With a global object present, the 9 for globals is ignored while the 9 for instances is
    // still taken.
    g_GlobalObject = NewStruct();
    link = Link(records, 9, 9);
    Variable_LoadLinkTableGlobals(&link);
    // Put back so that the struct made here does not stay the global object for the teardown and
    // later tests.
    g_GlobalObject = savedGlobal;
    EXPECT_EQ(Variable_GlobalCount(), 4);
    EXPECT_EQ(Variable_InstanceCount(), 9);
}

// Ids that the link table names leave gaps; names met at run time fill them first and never take
// an id that is in use.
TEST_F(VariableNames, RunTimeNamesFillTheGapsFirst) {
    // Only base + 0 and base + 3 are taken, which leaves gaps at + 1 and + 2. The third late name
    // has to step over + 3 and lands on + 4.
    std::vector<NameIdRecord> records = {{"first", VARIABLE_ID_BASE}, {"fourth", VARIABLE_ID_BASE + 3}};
    CompiledCodeLinkTable link = Link(records, 0, 0);
    Variable_LoadLinkTableReferences(&link);
    EXPECT_STREQ(Variable_GetName(0, VARIABLE_ID_BASE + 1), "<unknown variable>");

    EXPECT_EQ(Variable_FindOrAdd("late_a"), VARIABLE_ID_BASE + 1);
    EXPECT_EQ(Variable_FindOrAdd("late_b"), VARIABLE_ID_BASE + 2);
    EXPECT_EQ(Variable_FindOrAdd("late_c"), VARIABLE_ID_BASE + 4);
    EXPECT_EQ(Variable_Find("fourth"), VARIABLE_ID_BASE + 3);
}

TEST_F(VariableNames, AddNameReplacesAnEarlierEntry) {
    Variable_AddName("renamed", VARIABLE_ID_BASE + 7);
    Variable_AddName("renamed", VARIABLE_ID_BASE + 9);
    EXPECT_EQ(Variable_Find("renamed"), VARIABLE_ID_BASE + 9);
}

TEST_F(VariableNames, DebuggerLookupDependsOnScope) {
    const int32_t id = Variable_FindOrAdd("debug_me");
    struct Case {
        int32_t scope;
        const char* name;
        int32_t expected;
    };
    // The same game variable is found in scopes 0 and 4 but not in 3 or -5. Scope 3 still finds
    // the builtin z, so the scope limits game variables there and not builtin names.
    for (const Case& c : {Case{0, "debug_me", id}, Case{4, "debug_me", id}, Case{3, "debug_me", -1},
                          Case{-5, "debug_me", -1}, Case{3, "z", 2}, Case{1, "unknown_name", -1}}) {
        EXPECT_EQ(Variable_FindByScope(c.name, c.scope), c.expected) << c.name << " in scope " << c.scope;
    }
}

}  // namespace
