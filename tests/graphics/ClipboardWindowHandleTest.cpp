/*
 * Calls the clipboard and window-handle builtins by name and checks their answers. Both helpers
 * put the answer into the one shared result, so a returned reference shows a later answer as soon
 * as another call is made. The result is freed before the display goes down.
 */
#include "DisplayFixture.h"

#include "functions/BuiltinCalls.h"
#include "functions/ClipboardBuiltins.h"
#include "graphics/device/WindowHandleBuiltins.h"

namespace {

// The clipboard and the window handles on the offscreen display, whose video driver keeps no
// clipboard of its own: the process's clipboard serves.
class ClipboardWindowHandles : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        Function_Clipboard_Init();
        Value_InitUnset(&result_);
    }
    void TearDown() override {
        Value_Free(&result_);
        Code_Function_FreeAll();
        DisplayTest::TearDown();
    }

    const RValue& Clipboard(const char* builtin, const char* text = nullptr) {
        // A null text means a call without arguments, as the getters need. The empty string is not
        // null and is passed on, which is how the clipboard gets emptied.
        std::vector<RValue> args(text ? 1 : 0);
        if (text) Value_InitString(&args[0], text);
        CallBuiltinByName(result_, builtin, args);
        for (RValue& arg : args) Value_Free(&arg);
        return result_;
    }
    void* Handle(const char* builtin) {
        const RValue& answer = CallFamilyBuiltin(Misc_WindowHandleBuiltins, result_, builtin, {});
        EXPECT_EQ(Value_Kind(&answer), VALUE_PTR) << builtin;
        return answer.ptr;
    }

    RValue result_;
};

TEST_F(ClipboardWindowHandles, TextSurvivesTheClipboardAndTheEmptyTextEmptiesIt) {
    // The second text mixes characters of one to four UTF-8 bytes, so a conversion that handles
    // only short sequences would change it.
    const char* const kTexts[] = {"plain", "Grüße, ünïcödé ✓ 日本語 🎮"};
    for (const char* text : kTexts) {
        Clipboard("clipboard_set_text", text);
        EXPECT_EQ(Clipboard("clipboard_has_text").real, 1) << text;
        ASSERT_EQ(Value_Kind(&Clipboard("clipboard_get_text")), VALUE_STRING);
        EXPECT_STREQ(result_.str->text, text);
    }
    Clipboard("clipboard_set_text", "");
    EXPECT_EQ(Clipboard("clipboard_has_text").real, 0);
    // An emptied clipboard still answers with a string, never an unset value.
    ASSERT_EQ(Value_Kind(&Clipboard("clipboard_get_text")), VALUE_STRING);
    EXPECT_STREQ(result_.str->text, "");
}

TEST_F(ClipboardWindowHandles, TheWindowAndTheDeviceAreHandedOutAsPointers) {
    void* window = Handle("window_handle");
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(Handle("window_handle"), window) << "the same window all run";
    EXPECT_EQ(Handle("window_device"), static_cast<void*>(g_Display.device));
    EXPECT_NE(Handle("window_device"), nullptr) << "the device exists";
}

}  // namespace
