/*
 * Exercises the table of built-in variables: adding rows, finding them by name or id, and reading
 * and writing through each row's functions. A row's id is its position in registration order, so
 * the tests predict ids by counting their own calls to add. The three small accessor functions
 * return or record known numbers, which shows that a call reached the right row. The table is
 * global state, so the fixture empties it before and after each test.
 */
#include "runtime/code/BuiltinVariables.h"

#include "runtime/containers/Hash.h"
#include "runtime/values/Value.h"

#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Two names whose 31-bit hashes are equal.
constexpr const char* kCollidingA = "var_120";
constexpr const char* kCollidingB = "var_22307";

bool GetSeven(CInstance*, int32_t, RValue* result) {
    Value_InitReal(result, 7);
    return true;
}

bool GetIndex(CInstance*, int32_t arrayIndex, RValue* result) {
    Value_InitReal(result, arrayIndex);
    return true;
}

// Keeps the last value written through Store. The fixture does not reset it, so a test must write
// before it reads.
double s_stored = 0;
bool Store(CInstance*, int32_t, const RValue* value) {
    s_stored = value->real;
    return true;
}

class BuiltinVariables : public ::testing::Test {
protected:
    void SetUp() override { Variable_BuiltIn_Free(); }
    void TearDown() override { Variable_BuiltIn_Free(); }

    static RValue Number(double n) {
        RValue value;
        Value_InitReal(&value, n);
        return value;
    }
};

TEST_F(BuiltinVariables, IdsFollowRegistrationAndNamesResolveBothWays) {
    Variable_BuiltIn_Add("x", GetSeven, Store);
    Variable_BuiltIn_Add("y", GetIndex, nullptr);
    // The rows added so far, x and y, count as the instance ones. That is why the instance count
    // below is 2 while the total is 3.
    Variable_BuiltIn_EndInstanceList();
    Variable_BuiltIn_Add("score", GetSeven, Store);

    EXPECT_EQ(Variable_BuiltIn_Count(), 3);
    EXPECT_EQ(Variable_BuiltIn_InstanceCount(), 2);
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("y"), 1);
    EXPECT_EQ(Variable_BuiltIn_Find("score"), 2);
    EXPECT_EQ(Variable_BuiltIn_Find("missing"), -1);
    EXPECT_STREQ(Variable_BuiltIn_GetName(2), "score");
    EXPECT_STREQ(Variable_BuiltIn_GetName(-1), "<unknown built-in variable>");
    // With three rows the valid ids are 0 to 2, so 3 is the first id past the end.
    EXPECT_STREQ(Variable_BuiltIn_GetName(3), "<unknown built-in variable>");
}

TEST_F(BuiltinVariables, NamesOfOneHashAreTwoVariables) {
    // Without equal hashes the rest of the test would prove nothing, so this stops it if the hash
    // function changes.
    ASSERT_EQ(Hash_CString(kCollidingA) & 0x7FFFFFFF, Hash_CString(kCollidingB) & 0x7FFFFFFF);
    Variable_BuiltIn_Add(kCollidingA, GetSeven, nullptr);
    // A lookup that compared hashes alone would answer 0 here.
    EXPECT_EQ(Variable_BuiltIn_Find(kCollidingB), -1);

    Variable_BuiltIn_Add(kCollidingB, GetIndex, nullptr);
    EXPECT_EQ(Variable_BuiltIn_Find(kCollidingA), 0);
    EXPECT_EQ(Variable_BuiltIn_Find(kCollidingB), 1);
}

TEST_F(BuiltinVariables, ANameRegisteredTwiceIsFoundAtItsLatestRow) {
    Variable_BuiltIn_Add("background_color", GetSeven, nullptr);
    Variable_BuiltIn_Add("other", GetSeven, nullptr);
    Variable_BuiltIn_Add("background_color", GetIndex, nullptr);
    // The three calls take ids 0, 1 and 2. The repeated name is not folded into row 0, and lookup
    // answers with the newer row.
    EXPECT_EQ(Variable_BuiltIn_Find("background_color"), 2);
}

TEST_F(BuiltinVariables, GetAndSetCallTheRowsFunctions) {
    Variable_BuiltIn_Add("x", GetIndex, Store);
    // Starts at 1 so that the 4 checked below can only come from the getter, which returns the
    // array index passed in.
    RValue result = Number(1);
    ASSERT_TRUE(Variable_BuiltIn_Get(nullptr, 0, 4, &result));
    EXPECT_EQ(result.real, 4);

    const RValue value = Number(12.5);
    ASSERT_TRUE(Variable_BuiltIn_Set(nullptr, 0, 0, &value));
    EXPECT_EQ(s_stored, 12.5);
    EXPECT_TRUE(Variable_BuiltIn_IsSettable(0));
}

// Ids that no row answers for, and rows without the function asked for, are refused rather than
// called.
TEST_F(BuiltinVariables, UnregisteredIdsAndMissingFunctionsAreRefused) {
    Variable_BuiltIn_Add("fps", GetSeven, nullptr);
    Variable_BuiltIn_Add("writeonly", nullptr, Store);
    const RValue value = Number(3);
    struct Case {
        const char* name;
        int32_t id;
    };
    for (const Case& c : {Case{"negative", -1}, Case{"just past the rows", 2}, Case{"past the table", 499},
                          Case{"highest builtin id", 9999}, Case{"game variable", 100000}}) {
        // Starts as a real so that the unset kind checked below shows that a refused read clears
        // the result.
        RValue result = Number(5);
        EXPECT_FALSE(Variable_BuiltIn_Get(nullptr, c.id, 0, &result)) << c.name;
        EXPECT_EQ(Value_Kind(&result), VALUE_UNSET) << c.name;
        EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, c.id, 0, &value)) << c.name;
    }
    RValue result = Number(5);
    EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, 0, 0, &value)) << "read-only row";
    EXPECT_FALSE(Variable_BuiltIn_IsSettable(0));
    EXPECT_FALSE(Variable_BuiltIn_Get(nullptr, 1, 0, &result)) << "row without getter";
}

TEST_F(BuiltinVariables, TheFiveHundredAndFirstRowIsRefused) {
    // Eight bytes hold the longest name, "v499", with its terminator, and static storage keeps the
    // names alive after the test body ends.
    static char names[501][8];
    for (int i = 0; i < 500; ++i) {
        std::snprintf(names[i], sizeof names[i], "v%d", i);
        Variable_BuiltIn_Add(names[i], GetSeven, nullptr);
    }
    // Capturing starts after the 500 accepted rows, so the one line expected below belongs to the
    // row that does not fit.
    ReportCapture capture;
    Variable_BuiltIn_Add("extra", GetSeven, nullptr);
    EXPECT_EQ(Variable_BuiltIn_Count(), 500);
    EXPECT_EQ(Variable_BuiltIn_Find("extra"), -1);
    EXPECT_EQ(Variable_BuiltIn_Find("v499"), 499);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("INTERNAL ERROR: Adding too many variables"), std::string::npos);
}

TEST_F(BuiltinVariables, InitStartsOverFromAnEmptyTable) {
    Variable_BuiltIn_Add("stale", GetSeven, nullptr);
    Variable_BuiltIn_Init();
    EXPECT_EQ(Variable_BuiltIn_Find("stale"), -1);
    // What Init registers is left open. Only the relation between the two counts is checked.
    EXPECT_LE(Variable_BuiltIn_InstanceCount(), Variable_BuiltIn_Count());
}

}  // namespace
