/*
 * Checks the link between a running game and the companion program that edits its settings, by
 * playing both ends. A test calls SetConfig as the game or sends raw packets as the companion,
 * moves time on with FrameAt, then looks at the settings, the console lines, the count of settings
 * events and the packets that came back. Each packet is a four-byte length followed by JSON text.
 * Packets come out in the order they were sent, so every one has to be read before the next can be
 * checked. Mark starts a new count, so the numbers after it belong to the latest step alone.
 */
#include "wallpaper/WallpaperFixture.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "wallpaper/NetworkManager.h"

#include <string>
#include <vector>

namespace wallpaper {
namespace {

constexpr int64_t kInterval = NetworkManager::kPingInterval;
// Compared byte for byte, so the space after the colon matters; the text is 16 characters long.
constexpr char kPing[] = "{\"type\": \"ping\"}";

// Two sliders in a section, a checkbox, a text, and items that declare nothing.
constexpr char kDeclaration[] = R"([
    {"type": "section", "name": "audio", "children": [
        {"type": "slider", "name": "volume", "value": 0.5},
        {"type": "slider", "name": "music", "value": 0.25}]},
    {"type": "checkbox", "name": "shadows", "value": true},
    {"type": "text", "name": "title", "value": "night"},
    {"type": "label", "name": "caption"},
    {"type": "slider", "value": 3},
    {"type": "section", "name": "flat", "value": 7}
])";

class WallpaperLinkTest : public WallpaperTest {
protected:
    // Connected at the first ping, with the declaration sent and both packets read.
    void Declare() {
        // The ping of that first interval is consumed in here, so the next packet to read is
        // already the declaration.
        ConnectAtFirstPing();
        SetConfig(kDeclaration);
        ASSERT_TRUE(companion_.ReadPacket().has_value());
        ASSERT_TRUE(companion_.ReadPacket().has_value());
        // Events and console lines caused by the declaration itself are left out of what the test
        // counts afterwards.
        Mark();
    }
};

TEST_F(WallpaperLinkTest, PingsWhenTheIntervalHasPassedAndEveryIntervalAfter) {
    Boot();
    // The connection exists once the game has booted; only the ping waits for the interval.
    ASSERT_TRUE(companion_.Accept());
    // One tick short of the interval pins the boundary: nothing is sent at kInterval - 1, and the
    // ping goes out at exactly kInterval.
    FrameAt(kInterval - 1);
    EXPECT_FALSE(companion_.Pending());
    FrameAt(kInterval);
    // The exact bytes: the length 16, then the text with its one space.
    std::string bytes(4, '\0');
    // The length is stored lowest byte first and counts the text alone, so 16 fits in the first
    // byte and the other three stay zero.
    bytes[0] = 16;
    EXPECT_EQ(Packet(kPing), bytes + kPing);
    EXPECT_EQ(companion_.ReadPacket(), std::optional<std::string>(kPing));
    FrameAt(2 * kInterval - 1);
    EXPECT_FALSE(companion_.Pending());
    FrameAt(2 * kInterval);
    EXPECT_EQ(companion_.ReadPacket(), std::optional<std::string>(kPing));
}

TEST_F(WallpaperLinkTest, SetConfigSendsTheDeclarationThenTheValuesAndTellsEveryInstance) {
    Boot();
    ConnectAtFirstPing();
    Mark();
    SetConfig(R"([{"type": "slider", "name": "volume", "value": 0.5}])");
    // One event for each of two instances; a single settings change therefore counts as 2
    // throughout these tests.
    EXPECT_EQ(SettingsEvents(), 2);
    // A packet that never came becomes an empty text, so the checks below fail with a message
    // instead of reading an empty optional.
    const std::string definition = companion_.ReadPacket().value_or("");
    EXPECT_EQ(JsonAt(definition, "type").Text(), "config_definition") << definition;
    // JsonAt shows an array only as this placeholder, so the search on the raw text below is what
    // proves the item is in it.
    EXPECT_EQ(JsonAt(definition, "value").Text(), "[array]") << definition;
    // The declaration passed in has a space after the colon and this text has none: the packet is
    // written anew from the parsed items, not copied from the argument.
    EXPECT_NE(definition.find(R"("name":"volume")"), std::string::npos) << definition;
    const std::string values = companion_.ReadPacket().value_or("");
    EXPECT_EQ(JsonAt(values, "type").Text(), "config") << values;
    EXPECT_DOUBLE_EQ(JsonAt(values, "value.volume").Number(), 0.5) << values;
    EXPECT_DOUBLE_EQ(Setting("volume").Number(), 0.5);
}

TEST_F(WallpaperLinkTest, SettingsTooLargeForOnePacketStayHereAndAreNamed) {
    Boot();
    ConnectAtFirstPing();
    Mark();
    // 70000 characters exceed the limit of 65536 by themselves, and both the declaration and the
    // values carry this text, so neither packet can fit.
    const std::string text(70000, 'x');
    SetConfig(R"([{"type": "text", "name": "long", "value": ")" + text + R"("}])");
    EXPECT_EQ(Setting("long").Text(), text);
    EXPECT_EQ(SettingsEvents(), 2);
    EXPECT_FALSE(companion_.Pending());
    // The declaration, then the values: each named, neither sent, and the link stays.
    int named = 0;
    for (const std::string& line : game_->console())
        named += line.rfind("NetworkManager::Send, message of ", 0) == 0 && line.ends_with(" bytes is larger than 65536 bytes.");
    EXPECT_EQ(named, 2) << ConsoleSinceMark();
    // The next ping still arrives, and as the first packet, which shows that no part of the
    // refused ones was written to the stream.
    FrameAt(2 * kInterval);
    EXPECT_EQ(companion_.ReadPacket(), std::optional<std::string>(kPing));
}

TEST_F(WallpaperLinkTest, DeclarationItemsBecomeMembersAndSections) {
    Boot();
    SetConfig(kDeclaration);
    EXPECT_DOUBLE_EQ(Setting("audio.volume").Number(), 0.5);
    EXPECT_DOUBLE_EQ(Setting("audio.music").Number(), 0.25);
    // A checkbox's true reads back as the number 1.
    EXPECT_DOUBLE_EQ(Setting("shadows").Number(), 1);
    EXPECT_EQ(Setting("title").Text(), "night");
    // A section without children is an item like any other.
    EXPECT_DOUBLE_EQ(Setting("flat").Number(), 7);
    // The label has a name but no value, so it makes no member.
    EXPECT_FALSE(HasSetting("caption"));
    // The events follow the declaration, not its items: several settings were made, yet each
    // instance is told once.
    EXPECT_EQ(SettingsEvents(), 2);
}

TEST_F(WallpaperLinkTest, AFaultyDeclarationKeepsThePreviousSettings) {
    struct Case {
        const char* name;
        const char* declaration;
        const char* error;
    };
    // The messages give the kind as a number: 2 for the array and 3 for null. The last two cases
    // hide the fault behind a good item or inside a section, so the check has to reach every level
    // before anything is replaced.
    const Case cases[] = {
        {"not an array", "5", "Error in LiveWallpaper config definition. Expected array."},
        {"item not an object", "[1]", "Error in LiveWallpaper config definition. Array members should be objects."},
        {"children not an array", R"([{"type": "section", "name": "s", "children": 5}])",
         "Error in LiveWallpaper config definition. Expected array in children property in section."},
        {"array value", R"([{"name": "volume", "value": 0.1}, {"name": "list", "value": [1]}])",
         "Error in LiveWallpaper config definition. Unsupported value of property 'list' of kind '2'."},
        {"nested null value", R"([{"type": "section", "name": "audio", "children": [{"name": "n", "value": null}]}])",
         "Error in LiveWallpaper config definition. Unsupported value of property 'n' of kind '3'."},
    };
    Boot();
    ConnectAtFirstPing();
    SetConfig(kDeclaration);
    ASSERT_TRUE(companion_.ReadPacket().has_value());
    ASSERT_TRUE(companion_.ReadPacket().has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        EXPECT_EQ(SetConfigError(c.declaration), c.error);
        EXPECT_EQ(SettingsEvents(), 0);
        EXPECT_FALSE(companion_.Pending());
        // The last case declares an audio section of its own without a volume; finding 0.5 here
        // shows that the old section was not swapped out.
        EXPECT_DOUBLE_EQ(Setting("audio.volume").Number(), 0.5);
        EXPECT_FALSE(HasSetting("list"));
        ASSERT_TRUE(game_->running());
    }
}

TEST_F(WallpaperLinkTest, ConnectedAppliesItsValueThenSendsTheDeclarationAndValues) {
    Boot();
    Declare();
    // Only the volume is named, and the value is nested like the section that declared it.
    companion_.Send(Packet(R"({"type": "connected", "value": {"audio": {"volume": 0.75}}})"));
    FrameAt(kInterval + 1);
    EXPECT_DOUBLE_EQ(Setting("audio.volume").Number(), 0.75);
    EXPECT_EQ(SettingsEvents(), 2);
    EXPECT_EQ(JsonAt(companion_.ReadPacket().value_or(""), "type").Text(), "config_definition");
    const std::string values = companion_.ReadPacket().value_or("");
    EXPECT_EQ(JsonAt(values, "type").Text(), "config") << values;
    // The reply carries 0.75 and not the declared 0.5, so the companion's value must be applied
    // before the values are sent.
    EXPECT_DOUBLE_EQ(JsonAt(values, "value.audio.volume").Number(), 0.75) << values;

    // Without a value it only sends.
    Mark();
    companion_.Send(Packet(R"({"type": "connected"})"));
    FrameAt(kInterval + 2);
    EXPECT_EQ(SettingsEvents(), 0);
    EXPECT_TRUE(companion_.ReadPacket().has_value());
    EXPECT_TRUE(companion_.ReadPacket().has_value());
}

TEST_F(WallpaperLinkTest, UpdatesAddMembersAndAResetRestoresTheDeclaredValues) {
    Boot();
    Declare();
    companion_.Send(Packet(R"({"type": "config_update", "value": {"audio": {"volume": 0.1}, "title": "day", "extra": 9}})"));
    FrameAt(kInterval + 1);
    EXPECT_DOUBLE_EQ(Setting("audio.volume").Number(), 0.1);
    EXPECT_EQ(Setting("title").Text(), "day");
    EXPECT_DOUBLE_EQ(Setting("extra").Number(), 9);
    EXPECT_EQ(SettingsEvents(), 2);
    // An update is not echoed to the companion; a reset, further down, does send the values back.
    EXPECT_FALSE(companion_.Pending());

    // An update without a value changes nothing.
    Mark();
    companion_.Send(Packet(R"({"type": "config_update"})"));
    FrameAt(kInterval + 2);
    EXPECT_EQ(SettingsEvents(), 0);

    companion_.Send(Packet(R"({"type": "config_reset"})"));
    FrameAt(kInterval + 3);
    EXPECT_DOUBLE_EQ(Setting("audio.volume").Number(), 0.5);
    EXPECT_EQ(Setting("title").Text(), "night");
    // The declaration has no "extra", so a reset has nothing to restore it to and leaves the 9 in
    // place.
    EXPECT_DOUBLE_EQ(Setting("extra").Number(), 9);
    EXPECT_EQ(SettingsEvents(), 2);
    // The first packet after a reset is already the values; no declaration goes ahead of it.
    const std::string values = companion_.ReadPacket().value_or("");
    EXPECT_EQ(JsonAt(values, "type").Text(), "config") << values;
    EXPECT_EQ(JsonAt(values, "value.title").Text(), "night") << values;
    EXPECT_DOUBLE_EQ(JsonAt(values, "value.extra").Number(), 9) << values;
}

TEST_F(WallpaperLinkTest, PacketsAreHandledWholeAndInOrderHoweverTheyArrive) {
    Boot();
    Declare();
    // Two in one read: the second wins.
    companion_.Send(Packet(R"({"type": "config_update", "value": {"title": "first"}})") +
                    Packet(R"({"type": "config_update", "value": {"title": "second"}})"));
    FrameAt(kInterval + 1);
    EXPECT_EQ(Setting("title").Text(), "second");
    // Two packets times two instances: the first update is applied and announced too, not skipped
    // in favour of the second.
    EXPECT_EQ(SettingsEvents(), 4);

    // One split inside its length and one inside its text: each handled once, when whole.
    const std::string text = R"({"type": "config_update", "value": {"extra": 1}})";
    const std::string processed =
        "NetworkManager::Process, processing message of " + std::to_string(text.size()) + " bytes: " + text + ".";
    // Splitting at 2 cuts the four-byte length in half; splitting at 20 leaves the length whole
    // and 16 bytes of text. The second pass sets "extra" to the 1 it already holds, and the
    // instances are told all the same.
    for (const size_t split : {size_t(2), size_t(20)}) {
        SCOPED_TRACE(split);
        Mark();
        const std::string packet = Packet(text);
        companion_.Send(packet.substr(0, split));
        FrameAt(kInterval + 2);
        EXPECT_EQ(SettingsEvents(), 0);
        companion_.Send(packet.substr(split));
        FrameAt(kInterval + 3);
        EXPECT_EQ(SettingsEvents(), 2);
        EXPECT_EQ(Count(processed), 1);
    }
}

std::string TooLarge(uint32_t length) {
    return "NetworkManager::Process, packet of " + std::to_string(length) +
           " bytes is larger than 65536 bytes; connection dropped.";
}

TEST_F(WallpaperLinkTest, HostilePacketsAreDroppedWithOneLineAndTheGameRunsOn) {
    // What ends the connection: the runner drops it, the companion hangs up, or it stays.
    enum class Then { Dropped, CompanionHangsUp, Stays };
    struct Case {
        const char* name;
        std::string bytes;
        std::string line;
        Then then;
    };
    std::string length70000 = Packet(std::string(100, 'x'));
    // 70000 is 0x00011170, stored lowest byte first. The explicit count of 4 keeps the final zero
    // byte, which would otherwise end the string. Only 100 bytes follow, so the length alone must
    // decide the drop.
    length70000.replace(0, 4, std::string("\x70\x11\x01\x00", 4));
    // In the case with stray bytes before a packet, the length is read from "xyz" and the first
    // byte of the real length, 16: 78 79 7A 10, lowest first, gives 0x107A7978.
    const Case cases[] = {
        {"length 70000", length70000, TooLarge(70000), Then::Dropped},
        {"length 0xFFFFFFFF", std::string(4, '\xFF') + "{}", TooLarge(0xFFFFFFFFu), Then::Dropped},
        // Held as the start of a length until more comes; here the companion goes instead.
        {"3 stray bytes alone", "xyz", "NetworkManager::Process, read 3 bytes.", Then::CompanionHangsUp},
        {"3 stray bytes before a packet", "xyz" + Packet(kPing), TooLarge(0x107A7978u), Then::Dropped},
        {"empty packet", Packet(""), "JSON parse error of packet.", Then::Stays},
        {"not JSON", Packet("this is not {json"), "JSON parse error of packet.", Then::Stays},
        {"JSON array", Packet("[1, 2, 3]"), "Unsupported structure of packet.", Then::Stays},
        {"update with a number", Packet(R"({"type": "config_update", "value": 5})"),
         "Error in LiveWallpaper config update. Expected object as argument.", Then::Stays},
        // Nothing of it is applied, not even the member before the fault.
        {"update with a list", Packet(R"({"type": "config_update", "value": {"title": "lost", "list": [1]}})"),
         "Error in LiveWallpaper config update. Unsupported value of property 'list' of kind '2'.", Then::Stays},
    };
    Boot();
    Declare();
    // Declare left the clock at the first ping. The cases share one game and one clock, so each
    // must leave a working connection and unchanged settings for the next.
    int64_t now = kInterval;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        companion_.Send(c.bytes);
        FrameAt(++now);
        EXPECT_EQ(Count(c.line), 1) << ConsoleSinceMark();
        EXPECT_EQ(SettingsEvents(), 0);
        EXPECT_EQ(Setting("title").Text(), "night");
        EXPECT_FALSE(HasSetting("list"));
        if (c.then == Then::CompanionHangsUp) {
            companion_.HangUp();
            FrameAt(++now);
            FrameAt(++now);
            // The closed end is read once, not every frame.
            EXPECT_EQ(Count("NetworkManager::Process, read 0 bytes."), 1) << ConsoleSinceMark();
        }
        ASSERT_TRUE(game_->running());
        if (c.then == Then::Dropped) {
            EXPECT_TRUE(companion_.Closed());
        }
        // The same connection serves the next case, which also proves that the bad packet was
        // consumed whole.
        if (c.then == Then::Stays) continue;
        // The next interval connects again.
        now += kInterval;
        // A full interval after the last frame a ping is due whenever the previous one went out;
        // the runner reconnects and sends it within this one frame.
        FrameAt(now);
        ASSERT_TRUE(companion_.Accept());
        EXPECT_EQ(companion_.ReadPacket(), std::optional<std::string>(kPing));
    }
}

}  // namespace
}  // namespace wallpaper
