/*
 * Checks how one stack frame becomes text: the name, then a colon and the stored line plus one
 * unless that line is negative, cut to fit the caller's buffer.
 */
#include "runtime/code/StackTraceText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(StackTraceText, AFrameIsItsNameAndTheLineAfterItsOwnWhenTheLineIsKnown) {
    const struct {
        const char* name;
        // Stored lines count from zero, so 41 prints as 42. INT32_MAX must print 2147483648, a sum
        // that 32 signed bits cannot hold.
        int32_t line;
        const char* expected;
    } cases[] = {
        {"ovl_Script_a", 0, "ovl_Script_a:1"},
        {"ovl_Script_a", 41, "ovl_Script_a:42"},
        {"ovl_Script_a", -1, "ovl_Script_a"},
        {"ovl_Script_a", INT32_MIN, "ovl_Script_a"},
        {"ovl_Script_a", INT32_MAX, "ovl_Script_a:2147483648"},
        {nullptr, 9, ":10"},
    };
    for (const auto& c : cases) {
        const StackTraceFrame frame{nullptr, c.name, c.line};
        char text[64];
        EXPECT_EQ(StackTrace_FormatFrame(frame, text, sizeof text), std::string(c.expected).size()) << c.expected;
        EXPECT_STREQ(text, c.expected);
    }
}

TEST(StackTraceText, ATextLongerThanTheBufferIsCutAndStillTerminated) {
    const StackTraceFrame frame{nullptr, "ovl_Script_long", 1233};
    char text[8] = "xxxxxxx";
    // Eight bytes hold seven characters and the terminator; the return value counts what was
    // written.
    EXPECT_EQ(StackTrace_FormatFrame(frame, text, sizeof text), 7u);
    EXPECT_STREQ(text, "ovl_Scr");
    EXPECT_EQ(StackTrace_FormatFrame(frame, text, 0), 0u);
    EXPECT_STREQ(text, "ovl_Scr") << "no room: nothing written";
}

}  // namespace
