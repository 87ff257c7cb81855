/*
 * Checks how code objects are made from the compiled script table, stored in a growing table,
 * linked in a list and executed. The fixture points the global link table at four fake entries,
 * and those entries record their calls in s_calls so that a test can compare self, other and
 * arguments. Code objects made through Code_AddToTable are deleted by the fixture, while those
 * made with new are deleted by the test itself. The link table has to be in place before a code
 * object is made from an index.
 */
#include "runtime/code/Code.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call {
    const char* entry;
    TVObjectBase* self;
    TVObjectBase* other;
    int argc;
    RValue** args;
};
std::vector<Call> s_calls;

RValue* ScriptEntry(TVObjectBase* self, TVObjectBase* other, RValue* result, int argc, RValue** args) {
    s_calls.push_back({"script", self, other, argc, args});
    Value_SetReal(result, 42);
    return result;
}

// Events take no result or arguments. The -1 keeps their record apart from a script called with
// zero arguments.
void EventEntry(TVObjectBase* self, TVObjectBase* other) { s_calls.push_back({"event", self, other, -1, nullptr}); }

// Functions of two signatures are stored under one pointer type, so each must be cast back to its
// own signature before the call. The names with Script or GlobalScript are expected to give
// isScript true, the other two false.
ScriptTableEntry s_scriptTable[] = {
    {"ovl_Script_scr_move", reinterpret_cast<CodeFunction>(&ScriptEntry), nullptr},
    {"ovl_Object_obj_player_Step_0", reinterpret_cast<CodeFunction>(&EventEntry), nullptr},
    {"ovl_GlobalScript_scr_move", reinterpret_cast<CodeFunction>(&ScriptEntry), nullptr},
    {"ovl_RoomCC_rm_start_0_Create", reinterpret_cast<CodeFunction>(&EventEntry), nullptr},
};

// Gives distinct addresses for indexes 0 to 3. They serve only for comparison and must not be
// dereferenced, as no object lives there.
TVObjectBase* FakeObject(int index) {
    static char storage[4];
    return reinterpret_cast<TVObjectBase*>(&storage[index]);
}

class CodeObjects : public ::testing::Test {
protected:
    void SetUp() override {
        link.scriptTableLength = 4;
        link.scriptTable = s_scriptTable;
        Code_LinkTable = &link;
        Code_Count = 4;
        s_calls.clear();
    }
    void TearDown() override {
        // The objects go before the array that points to them. Null entries, which some tests add
        // on purpose, are harmless to delete.
        for (int32_t i = 0; i < Code_Table.count; ++i) delete Code_Table.entries[i];
        MemoryManager_Free(Code_Table.entries);
        // Clearing the pointer and both counts lets the next test begin with an unallocated table
        // instead of the freed array.
        Code_Table = {nullptr, 0, 0};
        Code_LinkTable = nullptr;
        Code_ExecutionEnabled = true;
        Error_Happened = false;
    }
    CompiledCodeLinkTable link{};
};

TEST_F(CodeObjects, CompiledEntriesComeFromTheScriptTable) {
    const struct {
        int32_t codeIndex;
        const char* name;
        bool isScript;
    } cases[] = {
        {0, "ovl_Script_scr_move", true},
        {1, "ovl_Object_obj_player_Step_0", false},
        {int32_t(0x80000002), "ovl_GlobalScript_scr_move", true},  // the top bit is a flag, not part of the index
        {3, "ovl_RoomCC_rm_start_0_Create", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Adding returns the position in the code table, which is separate from the index into the
        // script table.
        CCode* code = Code_GetByIndex(Code_AddToTable(c.codeIndex, 0));
        ASSERT_NE(code, nullptr);
        EXPECT_STREQ(code->name, c.name);
        EXPECT_EQ(code->isScript, c.isScript);
        // For 0x80000002 the mask leaves 2, the third script table entry.
        EXPECT_EQ(code->index, c.codeIndex & 0x7fffffff);
        EXPECT_EQ(code->compiledEntry, &s_scriptTable[c.codeIndex & 0x7fffffff]);
        EXPECT_EQ(code->kind, 1);
        EXPECT_STREQ(code->sourceText, "");
        EXPECT_EQ(Value_Kind(&code->constantValue), VALUE_UNSET);
    }
}

TEST_F(CodeObjects, MissingCodeGivesEmptyEntries) {
    // -1 and a game without compiled code store null; an index past the script table has no entry.
    EXPECT_EQ(Code_AddToTable(-1, 0), 0);
    // The null entry still used up position 0, so the next one added goes to 1.
    EXPECT_EQ(Code_GetByIndex(0), nullptr);
    // The script table has entries 0 to 3, so 4 is the first index past it. An object is still
    // made, with neither entry nor name.
    CCode* past = Code_GetByIndex(Code_AddToTable(4, 0));
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past->compiledEntry, nullptr);
    EXPECT_EQ(past->name, nullptr);
    Code_LinkTable = nullptr;
    EXPECT_EQ(Code_AddToTable(0, 0), 2);
    EXPECT_EQ(Code_GetByIndex(2), nullptr);
    // Position 3 has not been filled yet, and it gives null just like a negative position.
    EXPECT_EQ(Code_GetByIndex(3), nullptr);
    EXPECT_EQ(Code_GetByIndex(-1), nullptr);
}

TEST_F(CodeObjects, TableStartsAtTheCodeCountAndGrowsByHalf) {
    for (int32_t codeCount : {0, 2}) {
        SCOPED_TRACE(codeCount);
        // Restarts the fixture within the test so that each count begins with an empty table.
        // SetUp puts Code_Count back to 4, so the new count must be assigned after it.
        TearDown();
        SetUp();
        Code_Count = codeCount;
        std::vector<int32_t> capacities;
        for (int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(Code_AddToTable(-1, 0), i);
            capacities.push_back(Code_Table.capacity);
        }
        // A full table grows to one and a half times its capacity, rounded up: 1 to 2, 2 to 3, 3
        // to 5, 5 to 8. The fifth item still fits in 5, hence the repeated number. A code count of
        // 0 starts at capacity 1.
        const std::vector<int32_t> expected = codeCount == 0 ? std::vector<int32_t>{1, 2, 3, 5, 5, 8}
                                                             : std::vector<int32_t>{2, 2, 3, 5, 5, 8};
        EXPECT_EQ(capacities, expected);
    }
}

TEST_F(CodeObjects, CodeListHoldsEveryCodeObjectNewestFirst) {
    // Counts are compared with this starting value, so the test does not rely on the list being
    // empty.
    const int32_t before = Code_List.count;
    CCode* first = new CCode(0, 0);
    CCode* middle = new CCode(1, 0);
    CCode* last = new CCode(2, 0);
    EXPECT_EQ(Code_List.head, last);
    EXPECT_EQ(last->next, middle);
    EXPECT_EQ(middle->next, first);
    EXPECT_EQ(Code_List.count, before + 3);
    // Removing from the middle first checks that the neighbours are joined. The next deletion then
    // covers removal of the head.
    delete middle;
    EXPECT_EQ(last->next, first);
    delete last;
    EXPECT_EQ(Code_List.head, first);
    EXPECT_EQ(Code_List.count, before + 1);
    delete first;
    EXPECT_EQ(Code_List.count, before);
}

TEST_F(CodeObjects, ExecuteRunsEachKindOfCode) {
    CCode* script = Code_GetByIndex(Code_AddToTable(0, 0));
    CCode* event = Code_GetByIndex(Code_AddToTable(1, 1));
    CCode* constant = Code_GetByIndex(Code_AddToTable(-1, 0));
    ASSERT_EQ(constant, nullptr);
    // Made outside the table, so TearDown will not delete it and the test has to.
    constant = new CCode(2, 2);
    EXPECT_EQ(constant->kind, CCode::KIND_CONSTANT);
    Value_InitString(&constant->constantValue, "kept");

    RValue result;
    Value_InitString(&result, "old");
    // Set by hand to show that execution clears an error flag left from earlier.
    Error_Happened = true;
    EXPECT_TRUE(Code_Execute(FakeObject(0), FakeObject(1), script, &result, 0));
    EXPECT_FALSE(Error_Happened);
    EXPECT_EQ(Value_Kind(&result), VALUE_REAL);
    EXPECT_EQ(result.real, 42);
    EXPECT_TRUE(Code_Execute(FakeObject(2), FakeObject(3), event, &result, 0));
    ASSERT_EQ(s_calls.size(), 2u);
    EXPECT_STREQ(s_calls[0].entry, "script");
    EXPECT_EQ(s_calls[0].self, FakeObject(0));
    EXPECT_EQ(s_calls[0].other, FakeObject(1));
    EXPECT_EQ(s_calls[0].argc, 0);
    EXPECT_EQ(s_calls[0].args, nullptr);
    EXPECT_STREQ(s_calls[1].entry, "event");
    EXPECT_EQ(s_calls[1].self, FakeObject(2));
    EXPECT_EQ(s_calls[1].other, FakeObject(3));

    EXPECT_TRUE(Code_Execute(nullptr, nullptr, constant, &result, 0));
    ASSERT_EQ(Value_Kind(&result), VALUE_STRING);
    EXPECT_EQ(result.str, constant->constantValue.str);
    // One reference belongs to the constant and one to the result: the string is shared, not
    // duplicated.
    EXPECT_EQ(result.str->refs, 2);

    // With execution off the call still returns true, but no entry runs, so the number of recorded
    // calls stays at 2. TearDown turns the flag on again.
    Code_ExecutionEnabled = false;
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, script, &result, 0));
    EXPECT_EQ(s_calls.size(), 2u);
    Value_Free(&result);
    delete constant;
}

}  // namespace
