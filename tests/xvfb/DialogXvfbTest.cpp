// The dialog windows on a real X display, as `xvfb-run` starts one: a test thread plays the player,
// typing and clicking into the dialog window by its id while the game's thread waits in the dialog.
// Without an X display every test is skipped.
#include "support/RunnerProcess.h"
#include "xvfb/XvfbGameTest.h"

#include "core/services/Dialogs.h"
#include "network/AsyncRequest.h"
#include "platform/window/GameWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using harness::Value;

constexpr const char* kCaption = "Dialog probe";

// The dialog windows themselves, whatever the environment says of the display.
const DialogService kWindows = {
    [](const char*) {},
    platform::DialogWindow_RunModal,
    [](const platform::DialogContent& content, const platform::DialogProcedure& procedure) {
        platform::DialogWindow_OpenModeless(content, procedure);
    },
    platform::DialogWindow_PickFile,
};

// The id of the dialog window with the caption, once it is open; 0 when none opens within ten seconds.
uint32_t AwaitDialog(const std::string& caption) {
    for (int tries = 0; tries < 1000; ++tries) {
        for (const platform::DialogWindowInfo& dialog : platform::DialogWindow_List()) {
            if (dialog.caption == caption) return dialog.windowId;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

void PushText(uint32_t window, const char* text) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

void PushKey(uint32_t window, SDL_Keycode key, SDL_Scancode scancode) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event = {};
        event.type = type;
        event.key.windowID = window;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }
}

// A left click at the client point: the pointer moves there, presses and lets go.
void PushClick(uint32_t window, int32_t x, int32_t y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        event = {};
        event.type = type;
        event.button.windowID = window;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

class DialogXvfbTest : public XvfbGameTest {
protected:
    void SetUp() override {
        BootOnX11();
        if (!game_) return;
        game_->call("window_set_caption", {Value::Of(kCaption)});
        game_->run(2);
        platform::WindowMessageRecord record;
        while (platform::GameWindow_PollMessage(&record)) {
        }
        Dialog_Service = kWindows;
    }
    void TearDown() override {
        Dialog_Service = Dialog_DefaultService;
        game_.reset();
    }
};

TEST_F(DialogXvfbTest, AModalInputTakesTheTypedTextAndTheGameWindowHearsNoKeyNorDeactivation) {
    std::thread player([] {
        const uint32_t window = AwaitDialog(kCaption);
        if (window == 0) return;
        PushText(window, "abc");
        PushKey(window, SDLK_RETURN, SDL_SCANCODE_RETURN);
    });
    const Value typed = game_->call("get_string", {Value::Of("Name?"), Value::Of("")});
    player.join();
    ASSERT_TRUE(typed.IsString());
    EXPECT_EQ(typed.Text(), "abc");
    EXPECT_TRUE(platform::DialogWindow_List().empty());
    platform::WindowMessageRecord record;
    while (platform::GameWindow_PollMessage(&record)) {
        using platform::WindowMessage;
        const WindowMessage message = record.message;
        EXPECT_TRUE(message != WindowMessage::KeyDown && message != WindowMessage::KeyUp && message != WindowMessage::Char)
            << "message " << int(message) << " key " << record.wParam;
        EXPECT_TRUE(message != WindowMessage::ActivateApp && message != WindowMessage::KillFocus)
            << "the focus going to the dialog and back is no deactivation";
    }
}

// The question's No button, where the template puts it once the one-line prompt has been fitted:
// in the default font a dialog unit is 1.75 by 1.625 pixels and a line 13 pixels high.
TEST_F(DialogXvfbTest, AnAsynchronousQuestionAnsweredNoPostsStatusZero) {
    const int32_t id = int32_t(game_->call("show_question_async", {Value::Of("Continue?")}).Number());
    const uint32_t window = AwaitDialog(kCaption);
    ASSERT_NE(window, 0u);
    const int32_t promptDelta = 2 * 13 - 49;
    PushClick(window, 369 + 44, 86 + promptDelta + 11);
    platform::WindowMessageRecord record;
    while (platform::GameWindow_PollMessage(&record)) {
    }
    EXPECT_TRUE(platform::DialogWindow_List().empty()) << "No closes the question";
    MutexLock lock(Async_HttpMutex());
    const HTTP_REQ_CONTEXT* answered = nullptr;
    for (const HTTP_REQ_CONTEXT* request = AsyncRequestQueue; request; request = request->next) {
        if (request->id == id) answered = request;
    }
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->state, ASYNC_STATE_FINISHED) << "delivered by the next async pass";
    EXPECT_EQ(answered->httpStatus, 0);
}

// A message nobody answered before the game ended closes with the video layer.
TEST_F(DialogXvfbTest, AnUnansweredDialogGoesWithTheVideoLayer) {
    game_->call("show_message_async", {Value::Of("Still here")});
    ASSERT_NE(AwaitDialog(kCaption), 0u);
    game_.reset();
    EXPECT_TRUE(platform::DialogWindow_List().empty());
}

TEST_F(DialogXvfbTest, TheSavePickerAddsTheFiltersExtension) {
    const std::string folder = folder_ + "/picked";
    std::filesystem::create_directories(folder);
    std::thread player([] {
        const uint32_t window = AwaitDialog("Save notes");
        if (window != 0) PushKey(window, SDLK_RETURN, SDL_SCANCODE_RETURN);
    });
    const Value path = game_->call("get_save_filename_ext", {Value::Of("Text|*.txt;*.log|All|*.*"), Value::Of("notes"),
                                                             Value::Of(folder), Value::Of("Save notes")});
    player.join();
    ASSERT_TRUE(path.IsString());
    EXPECT_EQ(path.Text(), folder + "/notes.txt");
}

}  // namespace
