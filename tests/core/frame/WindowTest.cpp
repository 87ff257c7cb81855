/*
 * Exercises window handling at three levels: fitting a size to the screen, the message procedure
 * with no window, and a real window on SDL's offscreen driver. Messages change Window_State and
 * g_Display at once, but a frame sees input after a poll, and quits and synthesised keys wait in
 * the queue for Run_PumpMessages. A test therefore sends, pumps or polls, and then checks. Much of
 * this state is global and outlives a test, so the fixtures reset what they rely on.
 */
#include "core/datafile/GameData.h"
#include "core/datafile/GameOptions.h"
#include "core/startup/Runner.h"
#include "core/frame/Window.h"
#include "core/services/Graphics.h"
#include "graphics/device/Display.h"
#include "input/DirectKeys.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "platform/window/KeyCodes.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using platform::WindowMessage;

TEST(WindowFitToScreenTest, SizesBeyondTheScreenAreCutStepByStep) {
    struct Case {
        const char* name;
        int32_t width, height;
        uint32_t flags;
        int32_t expectedWidth, expectedHeight;
    };
    // The height left on a 1080 screen is 1080 - 30 - 2 * 4 = 1042. With the aspect kept, 4000 x
    // 3000 is first cut to 1920 x 1440 and then to 1042 high, which gives 1920 * 1042 / 1440 =
    // 1389 wide. The decoration is not taken off the width: without aspect it stays 1920.
    const Case cases[] = {
        {"keeps aspect through both cuts", 4000, 3000, 0x10, 1389, 1042},
        {"without aspect each side is cut alone", 4000, 3000, 0, 1920, 1042},
        {"borderless leaves no room for decoration", 1000, 1200, 0x4000, 1000, 1080},
        {"a size that fits is kept", 800, 600, 0x10, 800, 600},
    };
    for (const Case& c : cases) {
        const WindowSize size = Window_FitToScreen(c.width, c.height, 1920, 1080, 4, 30, c.flags);
        EXPECT_EQ(size.width, c.expectedWidth) << c.name;
        EXPECT_EQ(size.height, c.expectedHeight) << c.name;
    }
}

// Messages straight into the procedure, with no window behind them.
class WindowProcedureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Window_State = WindowState();
        g_GameOptions = GameOptions();
        ForgetDisplayRequests();
        IO_Init();
        IO_Update();  // the first poll seeds the pending side
        // Taking a quit off the queue sets this to 0, so it has to start at 1 for the quit to
        // show.
        g_Runner.running = 1;
        g_Runner.quitReceived = false;
    }
    void TearDown() override {
        g_Runner.running = 0;
        g_Runner.quitReceived = false;
        g_GameOptions = GameOptions();
        ForgetDisplayRequests();
    }
    // The display's side of the window's requests, as no display had seen any.
    static void ForgetDisplayRequests() {
        g_Display.fullscreenRequested = g_Display.fullscreenActive = false;
        g_Display.pendingWidth = g_Display.pendingHeight = -1;
        g_Display.userSized = false;
    }

    static int64_t Send(WindowMessage message, uint64_t wParam = 0, int64_t lParam = 0) {
        return Window_Procedure(message, wParam, lParam);
    }
};

TEST_F(WindowProcedureTest, ControlAndAltAlsoPressTheirSidedKeysShiftOnlyItself) {
    // The extended bit picks the right-hand Control, and its absence the left-hand Alt. Shift gets
    // no sided key from that bit, as checked below.
    Send(WindowMessage::KeyDown, platform::KEY_CONTROL, platform::LPARAM_EXTENDED_KEY);
    EXPECT_FALSE(IO_KeyDown(platform::KEY_CONTROL)) << "the frame sees keys from its next poll";
    IO_PollPending();
    EXPECT_TRUE(IO_KeyDown(platform::KEY_CONTROL));
    EXPECT_TRUE(IO_KeyDown(platform::KEY_RIGHT_CONTROL));
    EXPECT_FALSE(IO_KeyDown(platform::KEY_LEFT_CONTROL));

    Send(WindowMessage::SysKeyDown, platform::KEY_ALT, 0);
    IO_PollPending();
    EXPECT_TRUE(IO_KeyDown(platform::KEY_ALT));
    EXPECT_TRUE(IO_KeyDown(platform::KEY_LEFT_ALT));

    Send(WindowMessage::KeyDown, platform::KEY_SHIFT, platform::LPARAM_EXTENDED_KEY);
    IO_PollPending();
    EXPECT_TRUE(IO_KeyDown(platform::KEY_SHIFT));
    EXPECT_FALSE(IO_KeyDown(platform::KEY_RIGHT_SHIFT));

    Send(WindowMessage::KeyUp, platform::KEY_CONTROL, platform::LPARAM_EXTENDED_KEY);
    IO_PollPending();
    EXPECT_FALSE(IO_KeyDown(platform::KEY_CONTROL));
    EXPECT_FALSE(IO_KeyDown(platform::KEY_RIGHT_CONTROL));
}

TEST_F(WindowProcedureTest, AltEnterTogglesFullscreenOnlyWithTheOptionAndIsTakenEitherWay) {
    g_GameOptions.altEnterFullscreen = false;
    // The 13 is the Enter character. A return of 0 means the message is taken, here even while the
    // option is off and nothing changes.
    EXPECT_EQ(Send(WindowMessage::SysCommand, platform::SYS_COMMAND_KEY_MENU, 13), 0);
    EXPECT_FALSE(Window_GetFullscreen());
    EXPECT_EQ(Window_State.resetCountdown, 0);

    g_GameOptions.altEnterFullscreen = true;
    Send(WindowMessage::SysCommand, platform::SYS_COMMAND_KEY_MENU, 13);
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(Window_State.resetCountdown, WINDOW_RESET_FRAMES);
}

TEST_F(WindowProcedureTest, TheFirstSizeMessageNeverRequestsAResize) {
    // Width in the low 16 bits, height in the next 16.
    const int64_t size = 800 | (600 << 16);
    Send(WindowMessage::Size, platform::SIZE_KIND_RESTORED, size);
    EXPECT_EQ(g_Display.pendingWidth, -1);

    // A minimised window reports 0 x 0, which must not become a display size. The restore after it
    // does request one, although the size is the same as in the first message.
    Send(WindowMessage::Size, platform::SIZE_KIND_MINIMISED, 0);
    EXPECT_EQ(g_Display.pendingWidth, -1);

    Send(WindowMessage::Size, platform::SIZE_KIND_RESTORED, size);
    EXPECT_EQ(g_Display.pendingWidth, 800);
    EXPECT_EQ(g_Display.pendingHeight, 600);
    EXPECT_TRUE(g_Display.userSized) << "the reset keeps the window where the user left it";
    EXPECT_EQ(Window_State.resetCountdown, WINDOW_RESET_FRAMES);
}

TEST_F(WindowProcedureTest, CloseAndAltF4EndTheLoopOnceTheQueueIsDrained) {
    // The second round is Alt+F4, which comes as a system key press. Both post a quit and leave
    // running alone; the pump that takes the quit off the queue clears it and reports the game
    // end.
    for (WindowMessage close : {WindowMessage::Close, WindowMessage::SysKeyDown}) {
        g_Runner.running = 1;
        // New in each round, so the line found cannot be left from the round before.
        ReportCapture capture;
        Send(close, close == WindowMessage::SysKeyDown ? platform::KEY_F4 : 0);
        EXPECT_EQ(g_Runner.running, 1) << "the quit waits in the queue";
        Run_PumpMessages();
        EXPECT_EQ(g_Runner.running, 0);
        EXPECT_TRUE(g_Runner.quitReceived);
        EXPECT_NE(std::find(capture.Lines().begin(), capture.Lines().end(), "###game_end###254\n"), capture.Lines().end());
    }
}

TEST_F(WindowProcedureTest, MouseCaptureFollowsTheButtonsHeldAndNeverGoesNegative) {
    // A captured mouse may be left of the window, so the packed x has to keep its sign.
    const int64_t at = platform::PackPoint(-5, 7);
    Send(WindowMessage::MouseMove, 0, at);
    Send(WindowMessage::LeftButtonDown, 0, at);
    Send(WindowMessage::ExtraButtonDown, uint64_t(2) << 16, at);
    EXPECT_EQ(Window_State.captureCount, 2);
    IO_PollPending();
    EXPECT_EQ(IO_GetLastButton(0), 5u);
    EXPECT_EQ(Window_GetMouseX(), -5) << "client coordinates, not the room's";
    EXPECT_EQ(Window_GetMouseY(), 7);
    Send(WindowMessage::LeftButtonUp, 0, at);
    Send(WindowMessage::ExtraButtonUp, uint64_t(2) << 16, at);
    // A release with no press before it: the count is already 0 and must not drop to -1.
    Send(WindowMessage::RightButtonUp, 0, at);
    EXPECT_EQ(Window_State.captureCount, 0);
}

TEST_F(WindowProcedureTest, WheelIsAlwaysTakenAndActivationForgetsKeysAndButtonsButNotTheText) {
    // The delta sits in the high 16 bits as a signed value, hence the cast; -120 counts as one
    // notch down.
    EXPECT_EQ(Send(WindowMessage::MouseWheel, uint64_t(uint16_t(-120)) << 16), 0);
    EXPECT_EQ(Send(WindowMessage::MouseWheel, 0), 0) << "a zero delta is taken too";
    Send(WindowMessage::KeyDown, 'A', 0);
    Send(WindowMessage::Char, 'a');
    Send(WindowMessage::LeftButtonDown, 0, 0);
    IO_PollPending();
    EXPECT_EQ(IO_WheelDown(0), 1);
    EXPECT_EQ(IO_WheelUp(0), 0);
    // The releases may go to another window after a switch, so held keys and buttons are dropped
    // here, or they would stay down.
    Send(WindowMessage::ActivateApp, 0);
    IO_Update();
    EXPECT_EQ(IO_KeyDown('A'), 0);
    EXPECT_EQ(IO_ButtonDown(1, 0), 0);
    EXPECT_EQ(IO_GetMouseButton(0), 0u);
    EXPECT_STREQ(IO_GetKeyString(), "a");
}

TEST_F(WindowProcedureTest, UnknownCursorKindsAreRememberedButChangeNothing) {
    Window_SetCursor(-3);
    EXPECT_EQ(Window_State.currentCursor, 2);
    // No cursor matches -20: the getter returns the number asked for, while the cursor in use
    // stays at 2, the one set by -3.
    Window_SetCursor(-20);
    EXPECT_EQ(Window_GetCursor(), -20);
    EXPECT_EQ(Window_State.currentCursor, 2);
}

TEST_F(WindowProcedureTest, SizeRequestsLeaveALastCountdownFrameAloneAndEmptySizesAreIgnored) {
    // A request that arrives with one frame left stores its size but does not start the countdown
    // afresh.
    Window_State.resetCountdown = 1;
    Window_SetSize(320, 240);
    EXPECT_EQ(g_Display.pendingWidth, 320);
    EXPECT_TRUE(g_Display.userSized);
    EXPECT_EQ(Window_State.resetCountdown, 1);
    // One empty side refuses the whole request, so the valid 100 in the second call is not taken
    // either.
    Window_SetSize(0, 240);
    Window_SetSize(100, -1);
    EXPECT_EQ(g_Display.pendingWidth, 320);
    EXPECT_EQ(g_Display.pendingHeight, 240);
}

// Only a change of the windowed style, with windowed mode asked for, resets the display.
TEST_F(WindowProcedureTest, ShowBorderCountsDownOnlyWhenTheWindowedStyleChangesInWindowedMode) {
    Window_SetShowBorder(true);
    EXPECT_EQ(Window_State.resetCountdown, 0) << "the style it already has";
    Window_SetShowBorder(false);
    EXPECT_FALSE(Window_GetShowBorder());
    EXPECT_EQ(Window_State.resetCountdown, WINDOW_RESET_FRAMES);

    Window_State.resetCountdown = 0;
    Window_SetFullscreen(true);
    // Cleared again, so that a count seen below could come from the border change alone.
    Window_State.resetCountdown = 0;
    Window_SetShowBorder(true);
    EXPECT_TRUE(Window_GetShowBorder()) << "kept for leaving fullscreen";
    EXPECT_EQ(Window_State.resetCountdown, 0) << "fullscreen is asked for";
}

}  // namespace

namespace {

// A real window of the offscreen video driver, made from the header as start-up makes it.
class OffscreenWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this when its video starts, so it must be set before a window is made.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        g_GameOptions = GameOptions();
        g_GameData.infoFlags = HEADER_FLAG_SIZEABLE | HEADER_FLAG_SHOW_CURSOR;
        g_GameData.displayName = "Probe Window";
        g_Runner.running = 1;
    }
    void TearDown() override {
        Window_Destroy();
        g_GameData = GameDataState();
        g_Runner.running = 0;
    }
};

TEST_F(OffscreenWindowTest, CreatedFromTheHeaderResizedAtOnceAndDestroyedWithAQuit) {
    Runner_ConnectDisplay();
    Window_Create(640, 480);
    ASSERT_TRUE(Window_State.exists);
    EXPECT_EQ(Window_GetCaption(), "Probe Window");
    EXPECT_EQ(Window_GetWidth(), 640);
    EXPECT_EQ(Window_GetHeight(), 480);
    EXPECT_EQ(Window_GetCursor(), 0) << "the header shows the cursor";
    EXPECT_TRUE(Window_GetShowBorder());

    Window_SetSize(320, 200);
    EXPECT_EQ(Window_GetWidth(), 320) << "the window takes the size before the countdown runs";
    EXPECT_EQ(Window_GetHeight(), 200);
    EXPECT_EQ(Window_State.resetCountdown, WINDOW_RESET_FRAMES) << "the swap chain waits for it";
    // No frames run here to count this down, and TearDown does not reset g_Display, so the pending
    // request is withdrawn by hand.
    Window_State.resetCountdown = 0;
    g_Display.pendingWidth = g_Display.pendingHeight = -1;

    Window_Destroy();
    EXPECT_FALSE(Window_State.exists);
    Run_PumpMessages();
    EXPECT_EQ(g_Runner.running, 0) << "a destroyed window posts a quit";
}

TEST_F(OffscreenWindowTest, SynthesisedKeysArriveThroughTheProcedureAndKeysThatTypeNothingMakeTheirCharacter) {
    Window_Create(320, 200);
    ASSERT_TRUE(Window_State.exists);
    IO_Init();
    IO_Update();  // the first poll seeds the pending side
    struct Case {
        const char* name;
        int32_t key;
        int32_t lastChar;
    };
    const Case cases[] = {
        {"backspace", platform::KEY_BACKSPACE, 8},
        {"tab", platform::KEY_TAB, 9},
        {"enter", platform::KEY_ENTER, 13},
        {"escape", platform::KEY_ESCAPE, 27},
    };
    for (const Case& c : cases) {
        // Makes sure the character checked below comes from this key and not from the case before.
        IO_SetLastChar(0);
        IO_KeyboardKeyPress(c.key);
        // The press waits in the queue: the pump hands it to the procedure, and the poll then
        // makes it this frame's state.
        Run_PumpMessages();
        IO_Update();
        EXPECT_EQ(IO_KeyPressed(c.key), 1) << c.name;
        EXPECT_EQ(IO_GetLastChar(), c.lastChar) << c.name;
        IO_KeyboardKeyRelease(c.key);
        Run_PumpMessages();
        IO_Update();
        EXPECT_EQ(IO_KeyReleased(c.key), 1) << c.name;
    }
    EXPECT_STREQ(IO_GetKeyString(), "") << "none of them is text";

    IO_KeyboardKeyPress(platform::KEY_RIGHT_CONTROL);
    Run_PumpMessages();
    IO_Update();
    EXPECT_EQ(IO_KeyDown(platform::KEY_CONTROL), 1);
    EXPECT_EQ(IO_KeyDown(platform::KEY_RIGHT_CONTROL), 1) << "a sided key comes back as its side";

    EXPECT_FALSE(IO_KeyboardCheckDirect(platform::KEY_CONTROL)) << "synthesised keys never reach the system";
    EXPECT_FALSE(IO_KeyboardCheckDirect(-5) || IO_KeyboardCheckDirect(300));

    const bool numLock = IO_KeyboardGetNumLock();
    IO_KeyboardSetNumLock(!numLock);
    EXPECT_EQ(IO_KeyboardGetNumLock(), !numLock);
    IO_KeyboardSetNumLock(numLock);
    EXPECT_EQ(IO_KeyboardGetNumLock(), numLock);
    Run_PumpMessages();
}

TEST_F(OffscreenWindowTest, VisibleRectsGiveThePartOnEachDisplayAndOnlyAWindowOnNoDisplayIsBroughtBack) {
    Window_Create(320, 200);
    ASSERT_TRUE(Window_State.exists);
    std::vector<double> rects;
    // Eight numbers for the one display: first the overlap with the given edges, then the
    // display's own rectangle, whose right edge is rects[6]. The list is cleared before the next
    // call, so that the new result is read from index 0.
    ASSERT_EQ(Window_GetVisibleRects(-100, -50, 100, 60, &rects), 1);
    ASSERT_EQ(rects.size(), 8u);
    EXPECT_EQ(std::vector<double>(rects.begin(), rects.begin() + 4), (std::vector<double>{0, 0, 100, 60}));
    const double displayRight = rects[6];

    rects.clear();
    Window_GetVisibleRects(int32_t(displayRight), 0, int32_t(displayRight) + 50, 50, &rects);
    EXPECT_EQ(std::vector<double>(rects.begin(), rects.begin() + 4), (std::vector<double>{0, 0, 0, 0}))
        << "touching the edge is no overlap";

    // The 320-wide window then spans -40 to 280 and still overlaps the display, so it is left
    // alone. At -1000 its right edge is -680, and x is corrected while y and the width stay.
    Window_SetPosition(-40, 10);
    Window_KeepOnDisplay();
    EXPECT_EQ(Window_GetX(), -40) << "partly on the display is on it";

    Window_SetPosition(-1000, 10);
    Window_KeepOnDisplay();
    EXPECT_EQ(Window_GetX(), 0);
    EXPECT_EQ(Window_GetY(), 10);
    EXPECT_EQ(Window_GetWidth(), 320);
}

}  // namespace
