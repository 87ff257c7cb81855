/*
 * Checks the global table of builtins: ids are handed out in the order of registration, and names
 * lead back to them through Code_Function_IndexOf. The cases cover growth, repeated names,
 * replacement, scripts that share a builtin's name, and lookups that fail. The table outlives a
 * test, so the fixture empties it after each one and ids start again from 0.
 */
#include "runtime/code/BuiltinFunctionTable.h"

#include "runtime/TestScripts.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Two functions with the same empty body, told apart only by address.
void First(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {}
void Second(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {}

class BuiltinTable : public ::testing::Test {
protected:
    void TearDown() override { Code_Function_FreeAll(); }
};

TEST_F(BuiltinTable, IdsFollowRegistrationOrderAcrossGrowth) {
    static char names[1201][8];
    for (int i = 0; i < 1201; ++i) {
        std::snprintf(names[i], sizeof names[i], "f%d", i);
        // Function and argument count vary with the index, so that a record mixed up during growth
        // shows. Index 500 gets First and 500 % 3 - 1 = 1.
        Code_Function_Add(names[i], i % 2 ? Second : First, i % 3 - 1);
    }
    EXPECT_EQ(Builtin_Count(), 1201);
    // 1500 is the first multiple of 500 that holds 1201 records. The indexes probed below lie on
    // both sides of such a step.
    EXPECT_EQ(Builtin_Table.capacity, 1500);
    for (int i : {0, 499, 500, 1000, 1200}) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_IndexOf(names[i], &id));
        EXPECT_EQ(id, i);
        const char* name = nullptr;
        BuiltinFunction function = nullptr;
        int32_t argumentCount = 0;
        ASSERT_TRUE(Code_Function_Get(i, &name, &function, &argumentCount));
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(function, i % 2 ? Second : First);
        EXPECT_EQ(argumentCount, i % 3 - 1);
    }
    Code_Function_FreeAll();
    EXPECT_EQ(Builtin_Table.records, nullptr);
    EXPECT_EQ(Builtin_Count(), 0);
    EXPECT_EQ(Builtin_Table.capacity, 0);
}

TEST_F(BuiltinTable, SecondRegistrationOfANameDoesNotChangeResolution) {
    Code_Function_Add("other", First, 0);
    Code_Function_Add("twice", First, 1);
    Code_Function_Add("twice", Second, 2);
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_IndexOf("twice", &id));
    EXPECT_EQ(id, 1);

    // Replacing switches the first record's function and keeps every id.
    EXPECT_EQ(Code_Function_Replace("twice", Second), 1);
    EXPECT_EQ(Builtin_Table.records[1].function, Second);
    // This record held Second from its registration, so the replacement shows only in record 1.
    EXPECT_EQ(Builtin_Table.records[2].function, Second);
    EXPECT_EQ(Code_Function_Replace("missing", Second), -1);
    EXPECT_EQ(Builtin_Count(), 3);
}

TEST_F(BuiltinTable, NameLookupIsExactAndScriptsHideBuiltins) {
    Code_Function_Add("draw", First, 0);
    Code_Function_Add("shared", First, 0);
    TestScripts scripts;
    // An empty slot still takes index 0, which puts "shared" at index 2 and its id at 100002. The
    // search has to get past the null entry.
    scripts.Add(nullptr);
    scripts.Add("empty");
    scripts.Add("shared");

    const struct {
        const char* name;
        bool found;
        int32_t id;
    } cases[] = {
        {"shared", true, 100002},  // the script, not builtin 1
        {"draw", true, 0},
        {"Draw", false, -1},       // case-sensitive
        {"dra", false, -1},
        {"", false, -1},
        {nullptr, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        // Neither a real id nor -1, so the check shows that a failed lookup writes -1.
        int32_t id = 12345;
        EXPECT_EQ(Code_Function_IndexOf(c.name, &id), c.found);
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(BuiltinTable, GetOutsideTheTableWritesNothing) {
    Code_Function_Add("only", First, 0);
    const char* name = "untouched";
    BuiltinFunction function = Second;
    int32_t argumentCount = 7;
    // With one record, these are the indexes just before and just past the table. Unlike the name
    // lookup, a failed Get leaves its outputs alone.
    for (int32_t index : {-1, 1}) {
        EXPECT_FALSE(Code_Function_Get(index, &name, &function, &argumentCount));
        EXPECT_STREQ(name, "untouched");
        EXPECT_EQ(function, Second);
        EXPECT_EQ(argumentCount, 7);
    }
}

}  // namespace
