/*
 * Calls the Base64 and digest builtins by name and compares the text they answer with fixed
 * results. The fixture joins the shared call harness to a sandbox with a game folder and a save
 * area, so the file digests run on real files. A test passes its arguments to Text, which makes
 * the call, checks that a string came back and returns a copy to compare.
 */
#include "functions/DigestBuiltins.h"

#include "BuiltinCalls.h"
#include "CallArgs.h"
#include "data/SandboxFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DigestBuiltins : public BuiltinCalls, protected SandboxWorld {
protected:
    // Registration comes last, after the harness is up; the tests then find the builtins by name.
    // TearDown undoes the steps in reverse.
    void SetUp() override {
        BuiltinCalls::SetUp();
        EnterWorld();
        Code_Function_AddAll(Digest_Builtins);
    }
    void TearDown() override {
        LeaveWorld();
        BuiltinCalls::TearDown();
    }

    // The text a call answers; every one of these answers a string.
    std::string Text(const char* name, CallArgs&& args) {
        const RValue& answer = Call(name, args.values);
        EXPECT_EQ(Value_Kind(&answer), VALUE_STRING) << name;
        // EXPECT_EQ does not stop the test, so the kind is checked again before str is followed. A
        // string value with a null text reads as empty, because a std::string must not be built
        // from a null pointer.
        return Value_Kind(&answer) == VALUE_STRING && answer.str->text ? answer.str->text : "";
    }
    std::string Text(const char* name, const char* text) { return Text(name, {StringValue(text)}); }
};

TEST_F(DigestBuiltins, EveryNameIsRegisteredOnceWithOneArgument) {
    const Registration expected[] = {
        {"base64_encode", 1}, {"base64_decode", 1},   {"md5_string_unicode", 1},  {"md5_string_utf8", 1},
        {"md5_file", 1},      {"sha1_string_unicode", 1}, {"sha1_string_utf8", 1}, {"sha1_file", 1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(DigestBuiltins, Base64PadsShortGroupsAndDecodesUpToTheFirstBreakOrZeroByte) {
    struct Case {
        const char* what;
        const char* builtin;
        const char* text;
        const char* expected;
    };
    // Worked example: "a" is 0x61, whose eight bits fill the groups 24 and 16, giving "YQ" and two
    // pads. In the other direction "YQBi" holds the bytes 61 00 62, and the answer ends at the 00.
    const Case cases[] = {
        {"one letter pads with two", "base64_encode", "a", "YQ=="},
        {"two letters pad with one", "base64_encode", "ab", "YWI="},
        {"three letters need no padding", "base64_encode", "abc", "YWJj"},
        {"the empty text", "base64_encode", "", ""},
        {"UTF-8 bytes are encoded", "base64_encode", "\xC3\xA9", "w6k="},
        {"padded", "base64_decode", "YWI=", "ab"},
        {"unpadded reads like padded", "base64_decode", "YWI", "ab"},
        {"a line break ends the text", "base64_decode", "YWJj\nZGVm", "abc"},
        {"a zero byte ends the result", "base64_decode", "YQBi", "a"},
        {"nothing to decode", "base64_decode", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.builtin, c.text), c.expected) << c.what;
}

TEST_F(DigestBuiltins, TextDigestsHashUtf8OrSixteenBitUnitsWithoutSurrogates) {
    struct Case {
        const char* what;
        const char* builtin;
        const char* text;
        const char* expected;
    };
    // The unicode digests hash 16-bit units, low byte first. U+1F600 is split into F600 and 0001,
    // not into the surrogates D83D and DE00 that UTF-16 would use.
    const Case cases[] = {
        {"U+00E9 as E9 00", "md5_string_unicode", "\xC3\xA9", "ed71e8ffd3d8c47c1a2e22c53cd384aa"},
        {"U+1F600 as 00 F6 01 00", "md5_string_unicode", "\xF0\x9F\x98\x80", "3a027bf5e5541e10f98dc576cc42b991"},
        {"U+00E9 as C3 A9", "md5_string_utf8", "\xC3\xA9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
        {"SHA-1 of U+00E9 as E9 00", "sha1_string_unicode", "\xC3\xA9", "29cb44b6fba6968e58a7088a126fedc445f76645"},
        {"SHA-1 of UTF-8", "sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.builtin, c.text), c.expected) << c.what;
    EXPECT_EQ(Text("md5_string_utf8", {RealValue(12)}), "c20ad4d76fe97759aa27a0c99bff6710") << "a number as its text";
}

TEST_F(DigestBuiltins, FileDigestsPreferTheSaveAreaAndGiveNothingForAMissingFile) {
    // The two copies differ in content, so the digest tells which one was read.
    WriteText(game / "both.txt", "game copy");
    fs::create_directories(fs::path(SavePath("both.txt")).parent_path());
    WriteText(SavePath("both.txt"), "save copy");
    WriteText(game / "game.txt", "game copy");
    // Twenty rounds of 256 give 5120 bytes with every byte value, zero included, so a digest that
    // stopped at a zero byte would not match.
    std::string large;
    for (int i = 0; i < 20; ++i)
        for (int b = 0; b < 256; ++b) large += char(b);
    WriteText(game / "large.bin", large);

    EXPECT_EQ(Text("md5_file", "both.txt"), "0a3da00edef4b5059db16c1b0799bbfb") << "the save area's copy";
    EXPECT_EQ(Text("sha1_file", "game.txt"), "b7466c7f6c6215c3ac3436254a30af77f318cc10") << "the game's copy";
    EXPECT_EQ(Text("md5_file", "large.bin"), "cdf42aa40dd5d52b504e8a068136b905") << "read in several pieces";
    EXPECT_EQ(Text("md5_file", "missing.txt"), "");
    EXPECT_EQ(Text("sha1_file", "missing.txt"), "");
}

}  // namespace
