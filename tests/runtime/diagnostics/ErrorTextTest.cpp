/*
 * Drives the error display through substituted services and reads back what it did: the text built
 * from the event context, the console line, the dialog request and the abort. The fixture replaces
 * entries of g_ErrorServices and Instance_Lists with lambdas that record into s_calls, and puts
 * the saved ones back afterwards. An aborting error leaves Error_AbortInProgress set and later
 * errors are then dropped, so tests that expect several errors to be shown clear the flag in
 * between. The final test compares event descriptions in a plain table without the fixture.
 */
#include "platform/window/Display.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/Error.h"
#include "runtime/diagnostics/ErrorDialog.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/diagnostics/ErrorServices.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/EventNames.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the runner's services were asked while a test ran.
struct ServiceCalls {
    int aborts = 0;
    int inputClears = 0;
    std::vector<std::string> debuggerTexts;
    std::vector<std::string> consoleLines;
};
ServiceCalls s_calls;

// Error texts with every service the runner gives them. The dialog goes to a connected debugger,
// which answers Ignore, so no test ever waits on a window.
class ErrorTexts : public ::testing::Test {
protected:
    void SetUp() override {
        s_calls = {};
        // The whole table is saved, because single tests replace further services such as
        // interpretedLocation, dialogsEnabled and abortOnAllErrors.
        savedServices_ = g_ErrorServices;
        savedObjectName_ = Instance_Lists.objectName;
        Event_Context = {};
        // One index has a name and the others give null, so a test picks the named or the
        // <undefined> wording by its object index.
        Instance_Lists.objectName = [](int32_t index) -> const char* { return index == 5 ? "obj_player" : nullptr; };
        g_ErrorServices.currentRoomName = [] { return "rm_intro"; };
        g_ErrorServices.timeLineName = [](int32_t index) -> const char* { return index == 2 ? "tl_boss" : nullptr; };
        g_ErrorServices.abortGame = [] { ++s_calls.aborts; };
        g_ErrorServices.clearInput = [] { ++s_calls.inputClears; };
        g_ErrorServices.debuggerConnected = [] { return true; };
        g_ErrorServices.debuggerHoldOnError = [](const char* text) { s_calls.debuggerTexts.emplace_back(text); };
        Console_SetStdoutEnabled(false);
        // With standard output off, console lines are collected here alone and can be compared
        // exactly, prefix and newline included.
        Console_SetOutputCallback([](const char* text) { s_calls.consoleLines.emplace_back(text); });
    }
    void TearDown() override {
        Console_SetOutputCallback(nullptr);
        Console_SetStdoutEnabled(true);
        g_ErrorServices = savedServices_;
        Instance_Lists.objectName = savedObjectName_;
        Event_Context = {};
        // Left set, this flag would make the next test's errors vanish before they are logged or
        // remembered.
        Error_AbortInProgress = false;
        Error_Occurred = false;
        Error_Suppress = false;
        Error_Happened = false;
    }

    // Yields an empty string when no text is remembered or its characters are null, so a
    // comparison fails cleanly instead of reading through null.
    static std::string LastText() {
        const CountedString* last = Error_GetLastText();
        return last && last->text ? last->text : "";
    }

private:
    ErrorServices savedServices_;
    const char* (*savedObjectName_)(int32_t);
};

TEST_F(ErrorTexts, TheTextNamesWhatWasRunning) {
    struct Case {
        const char* name;
        EventContext context;
        const char* text;
    };
    // The context starts with event type, subtype, object index and action index. Actions count
    // from zero, so index 2 prints as "action number 3". For a timeline moment the subtype is the
    // step (120) and the object index selects the timeline, 2 being tl_boss. Room creation and
    // shader errors name no action or object and begin with FATAL ERROR.
    const Case cases[] = {
        {"step event", {3, 0, 5, 0, nullptr, false},
         "ERROR in\naction number 1\nof  Step Event0\nfor object obj_player:\n\n\nboom\n"},
        {"object without a name", {8, 0, 9, 2, nullptr, false},
         "ERROR in\naction number 3\nof Draw Event\nfor object <undefined>:\n\n\nboom\n"},
        {"event type without a description", {12, 0, 5, 0, nullptr, false},
         "ERROR in\naction number 1\nof <Unknown Event>\nfor object obj_player:\n\n\nboom\n"},
        {"timeline moment", {EVENT_TYPE_TIMELINE_MOMENT, 120, 2, 0, nullptr, false},
         "ERROR in\naction number 1\nat time step120\nof time line tl_boss:\n\n\nboom\n"},
        {"room creation code", {EVENT_TYPE_ROOM_CREATION, -1, -1, 0, nullptr, false},
         "FATAL ERROR in Room Creation Code for room rm_intro\n\n\nboom\n\n"},
        {"fragment shader", {EVENT_TYPE_SHADER_COMPILE, 0, 0, 0, "sh_glow", true},
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nboom\n\n"},
        {"vertex shader", {EVENT_TYPE_SHADER_COMPILE, 0, 0, 0, "sh_glow", false},
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\nboom\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Event_Context = c.context;
        // The previous row's error aborted. Without this reset every row after the first would
        // compare against the first row's text.
        Error_AbortInProgress = false;
        Error_Show("boom", true, false);
        EXPECT_EQ(LastText(), c.text);
    }
}

TEST_F(ErrorTexts, TextsAreCutAtTheirLimit) {
    const std::string message(40000, 'm');
    Error_Show(message.c_str(), true, false);
    // The limit covers the finished text, event heading included, so fewer than 32767 of the 40000
    // message characters are left.
    EXPECT_EQ(LastText().size(), 32767u);
    Error_AbortInProgress = false;
    // A null message counts as an empty one: heading and closing newline are still produced. The
    // cleared context reads as a Create Event of object 0, which has no name here.
    Error_Show(nullptr, true, false);
    EXPECT_EQ(LastText(), "ERROR in\naction number 1\nof Create Event\nfor object <undefined>:\n\n\n\n");
}

// Kept at namespace scope so that the captureless service lambda can read it while the test
// changes it between two errors.
InterpretedLocation s_location;

TEST_F(ErrorTexts, InterpretedCodeAddsWhereItStands) {
    g_ErrorServices.interpretedLocation = [](InterpretedLocation* location) {
        *location = s_location;
        return true;
    };
    Event_Context = {3, 0, 5, 0, nullptr, false};

    // The context's action index 0 would print as 1. The expected 4 agrees with the end of the
    // event's code name instead, and the script, line and source text follow the message.
    s_location = {"ovl_Script_scr_move", true, "ovl_Object_obj_player_Step_4", 12, "x += speed;"};
    Error_Show("boom", true, false);
    EXPECT_EQ(LastText(), "ERROR in\naction number 4\nof  Step Event0\nfor object obj_player:\n\n\nboom\n"
                          " at ovl_Script_scr_move (line 12) - x += speed;\n");

    Error_AbortInProgress = false;
    // With the flag false and no event name, line or source text, the action number comes from the
    // context again and just the script name is added.
    s_location = {"ovl_Script_scr_move", false, nullptr, 0, nullptr};
    Error_Show("boom", true, false);
    EXPECT_EQ(LastText(), "ERROR in\naction number 1\nof  Step Event0\nfor object obj_player:\n\n\nboom\n"
                          "at ovl_Script_scr_move\n");
}

TEST_F(ErrorTexts, AShownErrorIsLoggedRemembersItsTextAndAborts) {
    // Error_ShowText takes its text as it stands: the remembered text has no event heading, and
    // the prefix and newline appear on the console line alone.
    Error_ShowText("first", true);
    EXPECT_EQ(s_calls.consoleLines, std::vector<std::string>{"ERROR!!! :: first\n"});
    EXPECT_EQ(LastText(), "first");
    EXPECT_TRUE(Error_Occurred);
    EXPECT_TRUE(Error_AbortInProgress);
    EXPECT_EQ(s_calls.aborts, 1);
    EXPECT_EQ(s_calls.inputClears, 1);

    // While the abort is under way, further errors are dropped.
    Error_ShowText("second", true);
    EXPECT_EQ(s_calls.consoleLines.size(), 1u);
    EXPECT_EQ(LastText(), "first");
    EXPECT_EQ(s_calls.aborts, 1);
}

TEST_F(ErrorTexts, ASuppressedErrorIsRememberedButNotLogged) {
    // Suppression mutes the console line, while the text and Error_Occurred are still recorded.
    Error_Suppress = true;
    Error_ShowText("quiet", true);
    EXPECT_TRUE(s_calls.consoleLines.empty());
    EXPECT_EQ(LastText(), "quiet");
    EXPECT_TRUE(Error_Occurred);
}

TEST_F(ErrorTexts, TheDialogOffersIgnoreOnlyToErrorsThatDoNotAbort) {
    struct Case {
        const char* name;
        bool abort;
        bool abortOnAllErrors;
        bool aborted;
    };
    // The third row passes abort as false yet must end aborted, because abortOnAllErrors overrides
    // the caller's choice.
    const Case cases[] = {
        {"aborting error: the dialog's answer does not matter", true, false, true},
        {"error that may be ignored, and is", false, false, false},
        {"the game's options make every error abort", false, true, true},
    };
    g_ErrorServices.dialogsEnabled = [] { return true; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_calls = {};
        Error_AbortInProgress = false;
        // The unary plus turns the lambda into a function pointer, without which the two branches
        // of the conditional would have no common type.
        g_ErrorServices.abortOnAllErrors = c.abortOnAllErrors ? +[] { return true; } : nullptr;
        Error_ShowText("oops", c.abort);
        ASSERT_EQ(s_calls.debuggerTexts.size(), 1u);
        // Ignore is offered exactly when the error will not abort. In the second row the
        // debugger's Ignore answer lets the game go on, so the abort count stays 0.
        EXPECT_EQ(ErrorDialog_Request.allowIgnore, !c.aborted);
        EXPECT_EQ(Error_AbortInProgress, c.aborted);
        EXPECT_EQ(s_calls.aborts, c.aborted ? 1 : 0);
        EXPECT_EQ(s_calls.consoleLines.size(), 1u);
    }

    // Turned off (-headless, -noerrors): no dialog, but everything else still happens.
    g_ErrorServices.dialogsEnabled = [] { return false; };
    s_calls = {};
    Error_AbortInProgress = false;
    Error_ShowText("headless", true);
    EXPECT_TRUE(s_calls.debuggerTexts.empty());
    EXPECT_EQ(s_calls.consoleLines.size(), 1u);
    EXPECT_EQ(s_calls.aborts, 1);
}

// The opening that each laid-out dialog text is expected to have: a line of 43 underscores with a
// line end on either side.
std::string Rule() { return "\r\n" + std::string(43, '_') + "\r\n"; }

TEST_F(ErrorTexts, TheDialogTextEndsLinesWithCarriageReturnsAndWidensTabs) {
    struct Case {
        const char* name;
        std::string text;
        std::string laidOut;
    };
    // A pair of line-end characters, CR LF, LF CR or LF LF, becomes one CR LF, and a single LF
    // becomes one too. Three LFs therefore give two line ends. A tab becomes seven spaces wherever
    // it stands, so 5000 tabs grow to 35000 spaces, none of which may be cut.
    const Case cases[] = {
        {"CR LF and a tab", "a\r\nb\tc", Rule() + "a\r\nb       c"},
        {"LF CR is one line end", "a\n\rb", Rule() + "a\r\nb"},
        {"two LFs are one line end, a third another", "a\n\n\nb", Rule() + "a\r\n\r\nb"},
        {"last line end kept", "a\n", Rule() + "a\r\n"},
        {"many tabs", std::string(5000, '\t'), Rule() + std::string(35000, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // False means the error was not turned into an abort, which follows from the debugger's
        // Ignore answer.
        EXPECT_FALSE(ErrorDialog_Show(c.text.c_str(), true));
        EXPECT_EQ(ErrorDialog_Request.text, c.laidOut);
        ASSERT_FALSE(s_calls.debuggerTexts.empty());
        // The debugger must receive the same laid-out text that the request holds, not the raw
        // input.
        EXPECT_EQ(s_calls.debuggerTexts.back(), c.laidOut);
    }
}

TEST_F(ErrorTexts, DialogButtons) {
    ErrorDialogRequest request = {"text", true};
    // Starts at a value that is expected to survive Clear and Copy, which shows that a button
    // which keeps the dialog open writes no result.
    int result = -1;
    EXPECT_FALSE(ErrorDialog_Proc(&request, ERROR_DIALOG_CLEAR, &result));
    EXPECT_EQ(request.text, nullptr);
    // Copy after Clear has nothing to copy and keeps the dialog open.
    EXPECT_FALSE(ErrorDialog_Proc(&request, ERROR_DIALOG_COPY, &result));
    EXPECT_EQ(result, -1);
    // A true return closes the dialog, and the result then tells which button did it.
    EXPECT_TRUE(ErrorDialog_Proc(&request, ERROR_DIALOG_IGNORE, &result));
    EXPECT_EQ(result, ERROR_DIALOG_RESULT_IGNORE);
    EXPECT_TRUE(ErrorDialog_Proc(&request, ERROR_DIALOG_ABORT, &result));
    EXPECT_EQ(result, ERROR_DIALOG_RESULT_ABORT);

    if (platform::Display_IsAvailable()) GTEST_SKIP() << "a display would show the dialog";
    // Clear set the text to null above, so the request is filled again. Without a display to show
    // it on, running the dialog counts as choosing Abort.
    request = {"text", true};
    EXPECT_EQ(ErrorDialog_Run(&request), ERROR_DIALOG_RESULT_ABORT);
}

TEST_F(ErrorTexts, TheLastTextIsSharedWithWhoeverSetsIt) {
    RValue text;
    text.flags = 0;
    Value_InitString(&text, "set by the game");
    Error_SetLastText(text.str);
    // Comparing pointers shows that the string is shared, not copied. Its two references belong to
    // the local value and to the remembered text.
    EXPECT_EQ(Error_GetLastText(), text.str);
    EXPECT_EQ(text.str->refs, 2);
    // Drops the local reference. The text has to stay readable through the one that
    // Error_SetLastText took.
    Value_Free(&text);
    EXPECT_EQ(LastText(), "set by the game");
}

TEST(EventNames, DescriptionsAndNames) {
    struct Case {
        int32_t type;
        int32_t subtype;
        const char* description;
    };
    // Many subtypes are offsets into a range: under type 7, 15 is user event 5 and 47 is outside
    // view 7. An unknown subtype keeps the wording of its group, so 59 gives "Other Event" but 64
    // gives "Async Event". A type without a description gives <Unknown Event> whatever the
    // subtype. The leading space of the step texts is expected, and it explains the double space
    // in the error headings.
    const Case cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 3, "Alarm Event for alarm 3"},
        {3, 2, " Step Event2"},
        {4, 99, " Step Event<undefined>"},
        {5, 37, "Keyboard Event for <Left> Key"},
        {5, 300, "Keyboard Event for <unknown> Key"},
        {6, 25, "Mouse Event for Joystick 1 Button 5"},
        {6, 42, "Mouse Event for Joystick 2 Button 7"},
        {6, 61, "Mouse Event for Mouse Wheel Down"},
        {6, 12, "Mouse Event for <unknown>"},
        {7, 15, "Other Event: User Defined 5"},
        {7, 47, "Other Event: Outside View 7"},
        {7, 58, "Other Event: Animation Update"},
        {7, 59, "Other Event: <unknown>"},
        {7, 62, "Async Event: HTTP"},
        {7, 64, "Async Event: <unknown>"},
        {7, 80, "Async Event: Audio Playback Ended"},
        {8, 64, "Draw Event"},
        {9, 65, "Key Press Event for A-key Key"},
        {10, 100, "Key Release Event for Keypad-4 Key"},
        {10, 116, "Key Release Event for F5 Key"},
        {10, 48, "Key Release Event for 0-key Key"},
        {10, 111, "Key Release Event for Keypad / Key"},
        {11, 0, "<Unknown Event>"},
        {12, 0, "<Unknown Event>"},
        {13, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
        {15, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases) {
        // The streamed type and subtype identify the failing row, as the rows carry no name.
        EXPECT_STREQ(Event_GetDescription(c.type, c.subtype), c.description) << c.type << "," << c.subtype;
    }
}

}  // namespace
