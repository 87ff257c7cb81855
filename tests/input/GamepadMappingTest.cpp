/*
 * Checks how gamepad mapping strings are parsed, stored, printed and applied to raw controller
 * values. The parsing tests look at the entries, the name and the platform of a mapping, and
 * others feed it a small set of raw axes, buttons and hats and read back one input or a whole
 * device. Mappings added from a list go into a database that outlives a test, so the fixture
 * empties it afterwards. Complaints about bad strings are read from captured console output.
 */
#include "input/GamepadDevice.h"
#include "input/GamepadMapping.h"
#include "network/AsyncRequest.h"
#include "runtime/diagnostics/Console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Raw controller values that a mapping reads.
struct Raw {
    // The raw device has 6 axes, 12 buttons and one hat, all at rest. The tests rely on these
    // sizes: a button index of 12 or an axis index of 6 already lies beyond it.
    std::vector<float> axes = std::vector<float>(6, 0.0f);
    std::vector<float> buttons = std::vector<float>(12, 0.0f);
    std::vector<int32_t> hats = std::vector<int32_t>(1, 0);

    // Passes each array with its length, which is what lets a mapping that names a missing input
    // answer 0.
    float Value(const GamepadMapping& mapping, int32_t input) const {
        return getMappedPadValueForMappingInput(mapping, input, axes.data(), int32_t(axes.size()), buttons.data(),
                                                int32_t(buttons.size()), hats.data(), int32_t(hats.size()));
    }
    void Apply(const GamepadMapping& mapping, GamepadDevice* pad) const {
        GamepadMapping_Apply(mapping, axes.data(), int32_t(axes.size()), buttons.data(), int32_t(buttons.size()),
                             hats.data(), int32_t(hats.size()), pad);
    }
};

// Puts a fixed GUID and name in front, so a test spells out only its fields. The result names no
// platform unless the fields do.
std::unique_ptr<GamepadMapping> Parse(const std::string& fields) {
    return GamepadMapping_Parse(("03000000aaaa00000000000000000000,Test pad," + fields).c_str());
}

// Console lines written while it lives.
class ConsoleCapture {
public:
    // The callback is a lambda without captures and cannot reach this object, so the lines are
    // kept in a static list. That list is emptied here because it still holds what an earlier
    // capture collected.
    ConsoleCapture() {
        lines().clear();
        Console_SetStdoutEnabled(false);
        Console_SetOutputCallback([](const char* text) { lines().push_back(text); });
    }
    // Sets the callback to null instead of restoring an earlier one, so captures must follow one
    // another and not nest.
    ~ConsoleCapture() {
        Console_SetOutputCallback(nullptr);
        Console_SetStdoutEnabled(true);
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> collected;
        return collected;
    }
};

class GamepadMappingTest : public ::testing::Test {
protected:
    // The database and the queue of posted requests are shared by the whole process. Without this,
    // a mapping or an arrival from one test would still be there in the next.
    void TearDown() override {
        GamepadMapping_ClearDatabase();
        // Connecting a pad posts its arrival.
        Async_DiscardRequests();
    }
};

TEST_F(GamepadMappingTest, AGuidAndANameAloneMapNothing) {
    const auto mapping = GamepadMapping_Parse("03000000aaaa00000000000000000000,Bare,");
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->name, "Bare");
    EXPECT_EQ(mapping->platform, MAPPING_RUNNING_PLATFORM) << "a string naming no platform is this platform's";
    // A second comma is needed for a string to count as a mapping. With it, an empty field list
    // still gives an object whose entries are all unset; without it, the parse gives null.
    for (const GamepadMappingEntry& entry : mapping->entries) EXPECT_EQ(entry.kind, MAPPING_NONE);
    EXPECT_EQ(GamepadMapping_Parse("no commas"), nullptr);
    EXPECT_EQ(GamepadMapping_Parse("guid,name without second comma"), nullptr);
}

TEST_F(GamepadMappingTest, HalvesOfOneRawAxisMakeTheWholeStick) {
    const auto mapping = Parse("+leftx:+a3,-leftx:-a3,");
    Raw raw;
    // Negative values must come from the '-' half and positive ones from the '+' half, with 0
    // where they meet, so the pair acts like a plain leftx:a3.
    for (float v : {-1.0f, -0.5f, -0.25f, 0.0f, 0.3f, 1.0f}) {
        raw.axes[3] = v;
        EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_LEFT_X), v) << v;
    }
}

TEST_F(GamepadMappingTest, AButtonAsThePlusHalfAlwaysAnswers) {
    const auto mapping = Parse("+leftx:b3,-leftx:b2,");
    Raw raw;
    // Only the button of the '-' half is down here. The '+' half is asked first and a released
    // button already counts as its answer, 0, so the stick cannot go negative with this mapping.
    raw.buttons[2] = 1;
    EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_LEFT_X), 0) << "the '-' half is never reached";
    raw.buttons[3] = 1;
    EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_LEFT_X), 1);
}

TEST_F(GamepadMappingTest, RawValuesBecomeTheRangesOfTheirInputs) {
    const auto mapping = Parse("a:b1,lefttrigger:a2,dpup:h0.1,dpright:h0.2,-lefty:-a1,righty:a4,start:b40,");
    Raw raw;
    raw.buttons[1] = 1;
    // An axis runs from -1 to 1 and a trigger from 0 to 1, so a resting axis of 0 becomes (0 + 1)
    // / 2 = 0.5.
    raw.axes[2] = 0;
    raw.axes[1] = -0.5f;
    raw.axes[4] = -1;
    // The hat value is a set of bits: 3 is 1 for up plus 2 for right, so h0.1 and h0.2 both answer
    // 1.
    raw.hats[0] = 3;
    EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_A), 1);
    EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_LEFT_TRIGGER), 0.5f) << "a full axis as a trigger: half way";
    EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_DPAD_UP), 1);
    EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_DPAD_RIGHT), 1);
    EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_LEFT_Y), -0.5f) << "the '-' half answers -1..0";
    EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_RIGHT_Y), -1);
    EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_START), 0) << "a button beyond the device";
    EXPECT_FLOAT_EQ(raw.Value(*mapping, MAPPING_B), 0) << "an input the mapping leaves out";
}

TEST_F(GamepadMappingTest, TheMappingAddedLastWinsForItsGuid) {
    // The same GUID as in the strings, as bytes: each pair of hex digits is one byte, and the
    // bytes not listed are zero.
    const uint8_t guid[16] = {0x03, 0, 0, 0, 0xaa, 0xaa};
    EXPECT_EQ(GamepadMapping_Find(guid), nullptr);
    const std::string text = "03000000aaaa00000000000000000000,Old,a:b0,\n# a comment\r\n"
                             "03000000AAAA00000000000000000000,New,a:b1,\r\n"
                             "03000000aaaa00000000000000000000,Windows only,a:b2,platform:Windows,";
    // Three rows count and the comment line does not. The row for Windows is stored as well,
    // though the lookup passes over it, so this test expects to run on another platform.
    EXPECT_EQ(GamepadMapping_ParseList(text.data(), text.size()), 3);
    ASSERT_NE(GamepadMapping_Find(guid), nullptr);
    EXPECT_EQ(GamepadMapping_Find(guid)->name, "New") << "newest of this platform, GUID without regard to case";
    EXPECT_TRUE(GamepadMapping_Find(guid)->inDatabase);
    // The Windows row was added last, so it is printed before the others even though the lookup
    // never chose it.
    const std::string all = GamepadMapping_DatabaseText();
    EXPECT_LT(all.find("Windows only"), all.find("New")) << "newest first";
}

TEST_F(GamepadMappingTest, TheSampleRowsParseAndPrintBackWithoutSigns) {
    const struct {
        const char* row;
        const char* printed;
    } kCases[] = {
        {"03000000300f00000a01000000000000,3 In 1 Conversion Box,a:b2,b:b1,back:b9,dpdown:h0.4,dpleft:h0.8,"
         "dpright:h0.2,dpup:h0.1,leftshoulder:b6,leftstick:b10,lefttrigger:b4,leftx:a0,lefty:a1,rightshoulder:b7,"
         "rightstick:b11,righttrigger:b5,rightx:a3,righty:a2,start:b8,x:b3,y:b0,platform:Windows,",
         "03000000300f00000a01000000000000,3 In 1 Conversion Box,platform:Windows,a:b2,b:b1,x:b3,y:b0,"
         "leftshoulder:b6,rightshoulder:b7,lefttrigger:b4,righttrigger:b5,start:b8,leftstick:b10,rightstick:b11,"
         "dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,rightx:a3,righty:a2,back:b9,"},
        {"030000007d0400000840000000000000,Gravis Destroyer Tilt,+leftx:h0.2,+lefty:h0.4,-leftx:h0.8,-lefty:h0.1,"
         "a:b1,b:b2,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,x:b0,y:b3,"
         "platform:Windows,",
         "030000007d0400000840000000000000,Gravis Destroyer Tilt,platform:Windows,a:b1,b:b2,x:b0,y:b3,"
         "leftshoulder:b4,rightshoulder:b5,dpup:a1,dpdown:a1,dpleft:a0,dpright:a0,+leftx:h0.2,-leftx:h0.8,"
         "+lefty:h0.4,-lefty:h0.1,"},
        {"030000006d0400000bc2000000000000,Logitech WingMan Action Pad,a:b0,b:b1,back:b2,dpdown:h0.4,dpleft:h0.8,"
         "dpright:h0.2,dpup:h0.1,leftshoulder:b6,leftstick:b8,lefttrigger:a5~,leftx:a0,lefty:a1,rightshoulder:b7,"
         "rightstick:b5,righttrigger:a2~,start:b8,x:b3,y:b4,platform:Windows,",
         "030000006d0400000bc2000000000000,Logitech WingMan Action Pad,platform:Windows,a:b0,b:b1,x:b3,y:b4,"
         "leftshoulder:b6,rightshoulder:b7,lefttrigger:a5,righttrigger:a2,start:b8,leftstick:b8,rightstick:b5,"
         "dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,back:b2,"},
    };
    // Printing puts the platform after the name and the fields in a fixed order, whatever order
    // the row had. Marks on the raw side are lost, so +a1 prints as a1 and a5~ as a5, while the
    // sign of a half input such as +leftx stays.
    for (const auto& c : kCases) {
        const auto mapping = GamepadMapping_Parse(c.row);
        ASSERT_NE(mapping, nullptr) << c.row;
        EXPECT_EQ(mapping->platform, PLATFORM_WINDOWS);
        EXPECT_EQ(mapping->ToString(), c.printed);
    }
    // The marks missing from the printed text are still held in the entries' flags. A mapping
    // printed and parsed again would therefore lose its inversions and half axes.
    const auto wingman = GamepadMapping_Parse(kCases[2].row);
    EXPECT_EQ(wingman->entries[MAPPING_LEFT_TRIGGER].flags, MAPPING_INVERTED);
    const auto gravis = GamepadMapping_Parse(kCases[1].row);
    EXPECT_EQ(gravis->entries[MAPPING_DPAD_DOWN].flags, MAPPING_POSITIVE);
    EXPECT_EQ(gravis->entries[MAPPING_DPAD_LEFT].flags, MAPPING_NEGATIVE);
}

// Strings from files, the environment or scripts: whatever they hold, the parse ends sound.
TEST_F(GamepadMappingTest, HostileStringsParseSafely) {
    const struct {
        const char* what;
        const char* fields;
        int32_t aKind, aIndex;
        bool reported;
    } kCases[] = {
        {"trailing comma", "a:b1,", MAPPING_BUTTON, 1, false},
        {"a field without a colon ends the string", "a:b1,junk,b:b2,", MAPPING_BUTTON, 1, false},
        {"missing colon first", "ab1,a:b2,", MAPPING_NONE, -1, false},
        {"button beyond int32", "a:b99999999999,", MAPPING_NONE, -1, true},
        {"hat mask beyond int32", "a:h0.99999999999,", MAPPING_NONE, -1, true},
        {"hat number of two digits", "a:h12.1,", MAPPING_NONE, -1, true},
        {"no number", "a:b,", MAPPING_NONE, -1, true},
        {"unknown letter keeps the earlier value", "a:b3,a:z1,", MAPPING_BUTTON, 3, true},
        {"named twice: the later wins", "a:b3,a:b4,", MAPPING_BUTTON, 4, false},
        {"empty value and unknown key", "a:,wheel:b1,", MAPPING_NONE, -1, false},
    };
    // Only the entry for a is compared, so each case puts its fault on or before that field. An
    // index of -1 goes with an unset entry. Faults in a value are reported on the console, while a
    // missing colon, an empty value or an unknown key passes without a message.
    for (const auto& c : kCases) {
        ConsoleCapture console;
        const auto mapping = Parse(c.fields);
        ASSERT_NE(mapping, nullptr) << c.what;
        EXPECT_EQ(mapping->entries[MAPPING_A].kind, c.aKind) << c.what;
        EXPECT_EQ(mapping->entries[MAPPING_A].index, c.aIndex) << c.what;
        bool reported = false;
        // Searches all captured lines, since the report need not be the last one. A result of 0
        // from find means the line starts with the message.
        for (const std::string& line : ConsoleCapture::lines())
            reported = reported || line.find("Unable to parse gamepad mapping value - ") == 0;
        EXPECT_EQ(reported, c.reported) << c.what;
    }
    // A list row that does not parse adds nothing to the count, and the report quotes the row with
    // its line break.
    ConsoleCapture console;
    const std::string list = "not a mapping\n";
    EXPECT_EQ(GamepadMapping_ParseList(list.data(), list.size()), 0);
    ASSERT_FALSE(ConsoleCapture::lines().empty());
    EXPECT_EQ(ConsoleCapture::lines().back(), "Unable to parse mapping string - not a mapping\n");
}

TEST_F(GamepadMappingTest, UnnamedRawInputsFollowTheStandardLayout) {
    const struct {
        const char* what;
        const char* fields;
        int32_t buttons, axes;
    } kCases[] = {
        {"12 buttons, 10 named", "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,"
                                 "leftstick:b8,rightstick:b9,leftx:a0,lefty:a1,",
         19, 8},
        {"a button named twice counts once", "a:b0,b:b0,leftx:a0,+rightx:+a0,", 17 + 11, 4 + 5},
        {"indices beyond the device count for nothing", "a:b12,b:b99,leftx:a6,", 17 + 12, 4 + 6},
        {"every button named", "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,"
                               "righttrigger:b7,guide:b8,start:b9,leftstick:b10,rightstick:b11,",
         17, 10},
    };
    // The standard layout takes 17 buttons and 4 axes, and raw inputs that no field names are
    // added after it. The first case names 10 of 12 buttons and 2 of 6 axes, giving 17 + 2 = 19
    // and 4 + 4 = 8. The second names one button and one axis, each twice, giving 28 and 9. The
    // raw hat adds nothing to the hat count.
    for (const auto& c : kCases) {
        const auto mapping = Parse(c.fields);
        GamepadDevice pad(128, 40);
        pad.SetConnected(true);
        Raw raw;
        for (size_t b = 0; b < raw.buttons.size(); ++b) raw.buttons[b] = b == 10 || b == 11 ? 1.0f : 0.0f;
        raw.Apply(*mapping, &pad);
        EXPECT_EQ(pad.GetButtonCount(), c.buttons) << c.what;
        EXPECT_EQ(pad.GetAxisCount(), c.axes) << c.what;
        EXPECT_EQ(pad.GetHatCount(), 0) << c.what;
    }
    // The first case: raw buttons 10 and 11 are unnamed and come last.
    GamepadDevice pad(128, 40);
    pad.SetConnected(true);
    Raw raw;
    // Raw button 6 is named as back and lands at 16, the last standard place. Buttons 10 and 11
    // have no name and follow at 17 and 18 in raw order. Place 0 belongs to a, whose raw button 0
    // is up.
    raw.buttons[10] = raw.buttons[11] = raw.buttons[6] = 1;
    raw.Apply(*Parse(kCases[0].fields), &pad);
    EXPECT_EQ(pad.GetButtonValue(17), 1);
    EXPECT_EQ(pad.GetButtonValue(18), 1);
    EXPECT_EQ(pad.GetButtonValue(16), 1) << "back";
    EXPECT_EQ(pad.GetButtonValue(0), 0);
}

}  // namespace
