/*
 * Checks that global variables and their globalvar flags survive a trip through a buffer, and that
 * a state which does not fit is refused without touching the game. The fixture gives each test its
 * own global object with known values and one set flag. SaveThenChange writes that state, rewinds
 * the buffer and alters the values, so a test can tell a load that worked from one that did
 * nothing. The refusal tests change the global count or the stored flag count before loading.
 */
#include "core/variables/GlobalVariableState.h"

#include "data/buffers/IBuffer.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/code/GlobalVariables.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Three globals: 0 a number, 1 a string, 2 never set; globalvar flag 4 set.
class GlobalVariableState : public ObjectTest {
protected:
    void SetUp() override {
        savedGlobal = g_GlobalObject;
        g_GlobalObject = NewStruct();
        Variable_SetCounts(3, 0, 0);
        Value_InitReal(g_GlobalObject->GetOrAddMember(0), 5);
        Value_InitString(g_GlobalObject->GetOrAddMember(1), "saved");
        Variable_Global_Init();
        // Set after Variable_Global_Init, which starts the flags afresh and would drop it.
        GlobalVarFlags.flags[4] = 1;
    }
    void TearDown() override {
        ObjectTest::TearDown();
        g_GlobalObject = savedGlobal;
        Variable_SetCounts(0, 0, 0);
        Variable_Global_Free();
    }

    // The saved state, then the globals changed, ready for the state to be loaded back.
    void SaveThenChange() {
        Variable_Global_SaveState(&buffer);
        // Saving leaves the position at the end of the state; the load has to start at byte 0.
        buffer.Seek(buffer_seek_start, 0);
        Value_SetReal(g_GlobalObject->GetOrAddMember(0), -1);
        Value_SetString(g_GlobalObject->GetOrAddMember(1), "changed");
        // This global was unset when the state was saved, so the load must also take a value away,
        // not just overwrite values.
        Value_SetReal(g_GlobalObject->GetOrAddMember(2), 9);
        Variable_Global_Init();
    }

    TVObjectBase* savedGlobal = nullptr;
    IBuffer buffer{64, buffer_grow, 1};
};

TEST_F(GlobalVariableState, GlobalsAndFlagsComeBack) {
    SaveThenChange();
    ASSERT_TRUE(Variable_Global_LoadState(&buffer));
    EXPECT_EQ(g_GlobalObject->FindMember(0)->real, 5);
    EXPECT_STREQ(g_GlobalObject->FindMember(1)->str->text, "saved");
    EXPECT_EQ(Value_Kind(g_GlobalObject->FindMember(2)), VALUE_UNSET);
    ASSERT_EQ(GlobalVarFlags.length, GLOBAL_VAR_FLAG_COUNT);
    EXPECT_EQ(Variable_IsGlobalVar(VARIABLE_ID_BASE + 4), 1);
    EXPECT_EQ(Variable_IsGlobalVar(VARIABLE_ID_BASE + 5), 0);
}

TEST_F(GlobalVariableState, AStateOfAnotherGlobalCountChangesNothing) {
    SaveThenChange();
    // The state was written with three globals and is loaded into a game that has two.
    Variable_SetCounts(2, 0, 0);
    ReportCapture capture;
    EXPECT_FALSE(Variable_Global_LoadState(&buffer));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("Save game format has changed"), std::string::npos);
    EXPECT_EQ(g_GlobalObject->FindMember(0)->real, -1);
    EXPECT_EQ(Variable_IsGlobalVar(VARIABLE_ID_BASE + 4), 0);
}

// A flag count larger than the state itself cannot be real; it is refused before anything is
// allocated for it.
TEST_F(GlobalVariableState, AFlagCountBeyondTheStateIsRefused) {
    // With no flags to write, the state ends in the flag count itself, so the four bytes before
    // the position are the ones to overwrite.
    GlobalVarFlags.length = 0;
    Variable_Global_SaveState(&buffer);
    buffer.Seek(buffer_seek_relative, -4);
    RValue huge;
    Value_InitReal(&huge, 0x7FFFFFF0);
    buffer.Write(buffer_s32, &huge);
    buffer.Seek(buffer_seek_start, 0);
    // Brings the flags back to their full length, so the last check shows whether the refused load
    // changed it.
    Variable_Global_Init();
    ReportCapture capture;
    EXPECT_FALSE(Variable_Global_LoadState(&buffer));
    EXPECT_EQ(GlobalVarFlags.length, GLOBAL_VAR_FLAG_COUNT);
}

}  // namespace
