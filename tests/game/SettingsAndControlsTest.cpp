// The settings table with its validation and change pipeline, the input actions with their
// polling, and the two ini files that keep them, on the real game data: the boot's steps are called
// by name, and the polling runs once a frame after the frame's input, as the game manager will.
#include "game/AppliedGlobals.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using harness::Value;

// The expected control list is sized by kActions and the expected settings are counted against
// kSettings, so adding an action or a setting to the game means changing both the count and the
// matching list.
constexpr int kActions = 19, kSettings = 21;
// Action indices.
constexpr int kLeft = 2, kRight = 3, kCamera = 6, kReset = 7, kBack = 8, kConfirm = 9, kMenuLeft = 11,
              kTabTwoRight = 17, kSpecial = 18;
// Virtual-key codes.
constexpr int kKeyR = 82, kKeyTab = 9;

// The game is created by Start and not by the constructor, so game_ is null until then and every
// helper here dereferences it. Each test calls Start first, with the save files and scripted input
// it needs.
class SettingsAndControlsTest : public ::testing::Test {
protected:
    // A second call replaces the running game with a new one, which lets one test go through
    // several save files. Start fills neither the settings nor the actions: a test still has to
    // call scr_init_settings or BootSteps. The ASSERT leaves only this function, not the calling
    // test.
    void Start(std::map<std::string, std::string> saves = {}, std::string input = {}, double deadzone = 0.1) {
        game_ = std::make_unique<harness::GameHarness>(harness::Options(GAME_DATA, std::move(input), std::move(saves)));
        ASSERT_TRUE(game_->boot());
        game_->call("variable_global_set", {Value::Of("deadzone"), Value::Of(deadzone)});
        PrepareSettingAppliers(*game_);
    }
    // The boot's steps for the actions and the settings, in its order.
    void BootSteps() {
        // The order matters: init sets the defaults, load lays the file's values over them, and
        // save writes the merged result back. That last step is what adds missing keys to an
        // incomplete file; saving before loading would put defaults over the player's values.
        for (const char* step : {"scr_init_controls", "scr_load_controls", "scr_save_controls", "scr_init_settings",
                                 "scr_load_settings", "scr_save_settings"}) {
            game_->call(step);
        }
    }

    Value Setting(int index) { return game_->call("scr_get_setting", {Value::Of(index)}); }
    Value Record(int index) { return game_->call("array_get", {game_->global("settings"), Value::Of(index)}); }
    Value Validate(const Value& record, const Value& value) {
        return game_->call("scr_validate_setting", {record, value});
    }
    // The type has to be checked by name, because Number() gives 0 or 1 for a flag as well as for
    // a number.
    std::string Kind(const Value& value) { return game_->call("typeof", {value}).Text(); }
    std::string Text(const Value& value) { return game_->call("string", {value}).Text(); }
    // The value stored in an ini file of the save area, or "(none)" for a missing key.
    std::string Ini(const char* file, const std::string& section, const std::string& key) {
        // A missing key and a key with an empty value both read as "", so existence is asked
        // separately. The file is closed again before returning, since the runtime holds one ini
        // file open at a time and the game's own load and save need it next.
        game_->call("ini_open", {Value::Of(file)});
        const bool exists = game_->call("ini_key_exists", {Value::Of(section), Value::Of(key)}).Number() != 0;
        const std::string text =
            game_->call("ini_read_string", {Value::Of(section), Value::Of(key), Value::Of("")}).Text();
        game_->call("ini_close");
        return exists ? text : "(none)";
    }
    // Binary mode keeps line ends, zero bytes and broken text exactly as they are on disk. A file
    // that cannot be opened gives an empty string.
    std::string Bytes(const std::string& file) {
        std::ifstream in(game_->saveArea() + file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Element 3 of an action's record is its list of codes, joined here with commas. This reads
    // what the game holds in memory, while Ini reads what was saved.
    std::string Bindings(int action) {
        const Value record = game_->call("array_get", {game_->global("actions"), Value::Of(action)});
        return game_->call("scr_array_to_string", {game_->call("array_get", {record, Value::Of(3)})}).Text();
    }

    // Runs one frame and polls the actions after its input, as the game manager's Step does first.
    // The game manager's step reads the actions at the start of each frame.
    void Frame() { ASSERT_EQ(game_->run(1), 1); }
    bool Held(int action) { return game_->call("scr_action_check", {Value::Of(action)}).Number() != 0; }
    bool Pressed(int action) { return game_->call("scr_action_check_pressed", {Value::Of(action)}).Number() != 0; }
    double ControllerType() { return game_->global("controller_type").Number(); }

    std::unique_ptr<harness::GameHarness> game_;
};

// Only the init step runs here, so no file can influence the records, and each value goes straight
// to the validator without being stored.
TEST_F(SettingsAndControlsTest, ValidationConvertsClampsRoundsAndFiltersByKind) {
    Start();
    game_->call("scr_init_settings");
    // This text setting allows the characters of "abc" and a length of 3. From "xcyaqbbc" the
    // filter drops x, y and q, leaving "cabbc", which is cut to "cab". The number 12 is no text
    // and gives "".
    const Value text = game_->call("scr_create_setting", {Value::Of("gameplay"), Value::Of("code"), Value::Of(""),
                                                          Value::Of(1), Value::Of("abc"), Value::Of(3)});
    struct Case {
        Value record;
        Value offered;
        Value expected;
        const char* kind;
    };
    // Display mode is limited to 1 to 3 and rounded with halves going to the even number: 2.5
    // gives 2, while scale turns 3.5 into 4 and 6.5 into 6. Volume keeps its fraction. Volume and
    // language are not limited by the validator, so 250 and -1 pass unchanged.
    const Value mode = Record(0), scale = Record(1), vSync = Record(2), heatHaze = Record(5), volume = Record(7),
                language = Record(19);
    // Number texts keep their digits and first point, so "12.5.1" becomes 12.51, and a text
    // without digits counts as 0, which display mode then raises to 1. Flags treat text and
    // numbers differently: the text "0.4" is on because it is not zero, but the number 0.5 is off
    // because a number must exceed one half.
    const Case cases[] = {
        {mode, Value::Of(0), Value::Of(1), "number"},
        {mode, Value::Of(7), Value::Of(3), "number"},
        {mode, Value::Of(2.5), Value::Of(2), "number"},
        {mode, Value::Of("2.6"), Value::Of(3), "number"},
        {mode, Value::Of("x"), Value::Of(1), "number"},
        {scale, Value::Of(6.5), Value::Of(6), "number"},
        {scale, Value::Of(3.5), Value::Of(4), "number"},
        {language, Value::Of(-1), Value::Of(-1), "number"},
        {language, Value::Of(12), Value::Of(12), "number"},
        {volume, Value::Of(250), Value::Of(250), "number"},
        {volume, Value::Of("75.5"), Value::Of(75.5), "number"},
        {volume, Value::Of("abc"), Value::Of(0), "number"},
        {volume, Value::Of(""), Value::Of(0), "number"},
        {volume, Value::Of("12.5.1"), Value::Of(12.51), "number"},
        {vSync, Value::Of("0.4"), Value::Of(1), "bool"},
        {vSync, Value::Of("-1"), Value::Of(1), "bool"},
        {vSync, Value::Of("0"), Value::Of(0), "bool"},
        {vSync, Value::Of(0.5), Value::Of(0), "bool"},
        {vSync, Value::Of(0.6), Value::Of(1), "bool"},
        {vSync, game_->call("variable_global_get", {Value::Of("settings_test_unset")}), Value::Of(0), "bool"},
        // A flag text without a digit keeps the setting's default.
        {vSync, Value::Of("true"), Value::Of(0), "bool"},
        {heatHaze, Value::Of(""), Value::Of(1), "bool"},
        {heatHaze, Value::Of("no"), Value::Of(1), "bool"},
        {text, Value::Of("xcyaqbbc"), Value::Of("cab"), "string"},
        {text, Value::Of(12), Value::Of(""), "string"},
    };
    for (const Case& c : cases) {
        const Value result = Validate(c.record, c.offered);
        const std::string where = Text(c.offered) + " for " + Text(game_->call("array_get", {c.record, Value::Of(1)}));
        EXPECT_EQ(Kind(result), c.kind) << where;
        // The expected value picks the comparison: texts must match exactly, while numbers get a
        // small tolerance because decimals such as 12.51 have no exact binary form.
        if (c.expected.IsString()) {
            EXPECT_EQ(result.Text(), c.expected.Text()) << where;
        } else {
            EXPECT_NEAR(result.Number(), c.expected.Number(), 1e-9) << where;
        }
    }
    EXPECT_TRUE(game_->running());
}

TEST_F(SettingsAndControlsTest, TheTableStartsAtItsDefaultsAndAChangeReachesTheSubscribersInOrder) {
    Start();
    game_->call("scr_init_settings");
    EXPECT_EQ(Setting(0).Number(), 3);
    EXPECT_EQ(Kind(Setting(2)), "bool");
    EXPECT_EQ(Setting(2).Number(), 0);
    EXPECT_EQ(Setting(7).Number(), 50);
    EXPECT_EQ(Setting(19).Number(), 0);
    EXPECT_EQ(Setting(1).Number(), 2) << "the offscreen display is 768 pixels high";
    // settings_subs holds one list of subscribers for each setting index, and init has already put
    // the apply script in the list for index 3.
    EXPECT_EQ(game_->call("ds_list_size", {game_->call("array_get", {game_->global("settings_subs"), Value::Of(3)})})
                  .Number(),
              1)
        << "the apply script alone";

    // A later subscriber runs with the validated value: saving from it writes the stored value.
    const Value save = game_->global("scr_save_settings");
    // Nothing has been saved in this test so far, so a value in settings.ini can only come from
    // this subscriber. If it ran before the new value was stored, the file would show the default
    // 100 instead of 150.
    game_->call("scr_sub_setting", {Value::Of(3), save});
    game_->call("scr_change_setting", {Value::Of(3), Value::Of("150abc")});
    EXPECT_EQ(Setting(3).Number(), 150);
    EXPECT_EQ(Ini("settings.ini", "video", "screenshake"), "150");

    // Entries hold the script alone and match on it; the apply script stays subscribed.
    EXPECT_EQ(game_->call("scr_unsub_setting", {Value::Of(3), save, Value()}).Number(), 1);
    // Unsubscribing returns 1 when an entry was removed and 0 when none matched. The second call
    // finds the entry already gone, and setting 4 was not given this script.
    EXPECT_EQ(game_->call("scr_unsub_setting", {Value::Of(3), save, Value()}).Number(), 0);
    EXPECT_EQ(game_->call("scr_unsub_setting", {Value::Of(4), save, Value()}).Number(), 0);
    // 20 differs from the saved 150, so the file shows whether the removed script still ran.
    game_->call("scr_change_setting", {Value::Of(3), Value::Of(20)});
    EXPECT_EQ(Setting(3).Number(), 20);
    EXPECT_EQ(Ini("settings.ini", "video", "screenshake"), "150") << "no longer subscribed";
    EXPECT_TRUE(game_->running());
}

TEST_F(SettingsAndControlsTest, TheFirstStartWritesEveryDefault) {
    Start();
    BootSteps();
    // Read across the three sections, the rows follow the table's index order, which is how the
    // bare indices in the other tests can be looked up: screenshake is 3, master_volume 7,
    // smart_controls_sensitivity 16 and language 19.
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>> settings = {
        {"video",
         {{"display_mode", "3"}, {"scale", "2"}, {"v_sync", "0"}, {"screenshake", "100"}, {"particle_density", "100"},
          {"heat_haze", "1"}, {"show_fps", "0"}}},
        {"audio",
         {{"master_volume", "50"}, {"music_volume", "100"}, {"sound_volume", "100"}, {"ambient_volume", "100"},
          {"mute_on_focus_loss", "0"}}},
        {"gameplay",
         {{"show_game_timer", "0"}, {"show_level_timer", "0"}, {"show_death_counter", "0"}, {"smart_controls", "1"},
          {"smart_controls_sensitivity", "100"}, {"throw_indicator_size", "100"}, {"auto_skip_level_clear", "0"},
          {"language", "0"}, {"show_level_name_box", "1"}}},
    };
    int keys = 0;
    for (const auto& [section, entries] : settings) {
        for (const auto& [key, text] : entries) {
            EXPECT_EQ(Ini("settings.ini", section, key), text) << key;
            ++keys;
        }
    }
    // This checks the length of the expected list itself, 7 video, 5 audio and 9 gameplay rows, so
    // a row dropped by mistake does not go unnoticed.
    EXPECT_EQ(keys, kSettings);

    // Rows follow the action indices, so menu_confirm is row 9. Small codes are keys, and codes
    // from 32769 up are pad buttons and axes. A minus sign means the axis's negative direction:
    // left is -32785 and right is 32785 on the same axis. One code may serve several actions, as
    // 67 does for camera and menu_tab_2_right.
    const char* controls[kActions][2] = {
        {"up", "87,38,32781,-32786"},        {"down", "83,40,32782,32786"},
        {"left", "65,37,32783,-32785"},      {"right", "68,39,32784,32785"},
        {"aim_stick", "33001"},              {"potion", "1,32774,32773,32775,32776"},
        {"camera", "67,32772"},              {"reset", "82,32777"},
        {"menu_back", "27,32770,32778"},     {"menu_confirm", "32,13,32769"},
        {"menu_up", "87,38,32781,-32786"},   {"menu_left", "65,37,32783,-32785"},
        {"menu_down", "83,40,32782,32786"},  {"menu_right", "68,39,32784,32785"},
        {"menu_tab_left", "81,32773"},       {"menu_tab_right", "69,32774"},
        {"menu_tab_2_left", "88,32775"},     {"menu_tab_2_right", "67,32776"},
        {"menu_special", "9,32777"},
    };
    for (const auto& [key, codes] : controls) EXPECT_EQ(Ini("controls.ini", "controls", key), codes) << key;
    // The loop above only looks up the listed keys, so an action added to the game would pass it;
    // comparing the count catches that.
    EXPECT_EQ(game_->global("actions_num").Number(), kActions);
    EXPECT_EQ(ControllerType(), 1) << "the keyboard and mouse, with no pad connected";
}

TEST_F(SettingsAndControlsTest, SavedFilesKeepWhatTheyHeldAndGainWhatTheyLacked) {
    // The files mix values to keep, values out of range, keys the game does not know and gaps, so
    // that one load and save shows how each is treated.
    Start({{"settings.ini", "[audio]\r\nmaster_volume=\"75.5\"\r\n[video]\r\nv_sync=\"7\"\r\ndisplay_mode=\"9\"\r\n"
                            "scale=\"0\"\r\n"},
           {"controls.ini", "[controls]\r\njump=\"32\"\r\nup=\"\"\r\nleft=\"66,67\"\r\n"}});
    BootSteps();
    // A fractional value is written with two decimals, so 75.5 comes back as "75.50", while whole
    // values have none. Out-of-range values are written back corrected: display_mode 9 becomes 3,
    // scale 0 becomes 1, and the flag 7 becomes 1.
    EXPECT_EQ(Setting(7).Number(), 75.5);
    EXPECT_EQ(Ini("settings.ini", "audio", "master_volume"), "75.50");
    EXPECT_EQ(Ini("settings.ini", "video", "v_sync"), "1");
    EXPECT_EQ(Ini("settings.ini", "video", "display_mode"), "3");
    EXPECT_EQ(Ini("settings.ini", "video", "scale"), "1");
    EXPECT_EQ(Ini("settings.ini", "audio", "music_volume"), "100");
    EXPECT_EQ(Ini("controls.ini", "controls", "potion"), "1,32774,32773,32775,32776");
    // "jump" is no action of the game, yet it survives, because saving updates the existing file
    // instead of replacing it.
    EXPECT_EQ(Ini("controls.ini", "controls", "jump"), "32");
    // An empty list is a choice and not a gap: the key exists, so the action stays without
    // bindings and does not get its default codes back.
    EXPECT_EQ(Ini("controls.ini", "controls", "up"), "");
    EXPECT_EQ(Ini("controls.ini", "controls", "left"), "66,67");
    EXPECT_EQ(Bindings(kLeft), "66,67");
}

TEST_F(SettingsAndControlsTest, HostileFilesLoadWithinTheOfferedRanges) {
    // Five hundred codes running from 65 to 90 over and over, far more than an action keeps.
    std::string many;
    for (int i = 0; i < 500; ++i) many += (i ? "," : "") + std::to_string(65 + i % 26);
    Start({{"settings.ini", "[video]\r\nv_sync=\"true\"\r\nheat_haze=\"\"\r\nparticle_density=\"99999\"\r\n"
                            "screenshake=\"-40\"\r\n[audio]\r\nmaster_volume=\"1e9\"\r\nmusic_volume=\"250\"\r\n"
                            "[gameplay]\r\nlanguage=\"-3\"\r\nsmart_controls_sensitivity=\"1000\"\r\n"},
           {"controls.ini", "[controls]\r\nup=\"abc,65\"\r\ndown=\"" + many + "\"\r\nreset=\"99999\"\r\n"
                            "left=\"a1,nan,inf,-,37\"\r\n"}},
          "frame 2 pad 0 attach generic\n"
          "frame 4 pad 0 hold 0 5\n");
    // Three frames take in the pad attached on frame 2 and stop just before frame 4, when its
    // button goes down. The files are therefore loaded before any input is held.
    game_->run(3);
    BootSteps();
    ASSERT_TRUE(game_->running());
    // Loading applies limits that the validator alone does not: a volume of 250 becomes 100 and a
    // language of -3 becomes 0. Likewise 99999 becomes 200, -40 becomes 0 and 1000 becomes 400.
    const std::pair<int, double> settings[] = {
        {2, 0},   // the flag's default
        {5, 1},   // the flag's default
        {4, 200}, {3, 0}, {7, 19},  // "1e9" reads as the digits 1 and 9
        {8, 100}, {19, 0}, {16, 400},
    };
    for (const auto& [index, value] : settings) EXPECT_EQ(Setting(index).Number(), value) << index;
    EXPECT_EQ(Bindings(0), "65");
    // Only the first sixteen codes of the long list are kept, 65 to 80.
    EXPECT_EQ(Bindings(1), "65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80");
    // Binding lists are read more strictly than settings: an entry that is not wholly a number is
    // dropped, so "a1" does not become 1 in the way "150abc" becomes 150 for a setting.
    EXPECT_EQ(Bindings(kLeft), "37");
    // The unknown code stays in the file as it was, but no key or button matches it when the
    // actions are polled.
    EXPECT_EQ(Ini("controls.ini", "controls", "reset"), "99999");

    Frame();
    EXPECT_TRUE(Held(kConfirm)) << "the pad's A is down";
    EXPECT_FALSE(Held(kReset)) << "99999 names no control";
    EXPECT_TRUE(game_->running());
}

// A file holding what the game never writes (bytes that are no text, a line that is neither a
// header, a key, a comment nor blank) is kept as ".bad" and written anew, keeping what its sound
// keys held; one that only lacks keys, or that a person edited with comments, is no damage.
TEST_F(SettingsAndControlsTest, DamagedFilesAreSetAsideAndWrittenAnew) {
    // The damage is placed between these two pieces, so the sound key before it shows what
    // survives the rewrite.
    const std::string head = "[audio]\r\nmaster_volume=\"40\"\r\n";
    const std::string tail = "music_volume=\"30\"\r\n";
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        bool damaged;
    };
    // The zero byte is added as a std::string because a plain literal would end there. "le\x02"
    // and "ft" are separate literals because the f would otherwise be read as another hex digit.
    // In the UTF-8 case, \xc3 opens a two-byte character that \x28 cannot complete. The last case
    // also has bare \n line ends, which are no damage either.
    const Case cases[] = {
        {"random bytes between the keys", "settings.ini", head + "\x93\x01\xfe\xff\x7f" + "\r\n" + tail, true},
        {"a line that is no key", "settings.ini", head + "loud please\r\n" + tail, true},
        {"a zero byte", "settings.ini", head + std::string(1, '\0') + "\r\n" + tail, true},
        {"a value that is no UTF-8", "settings.ini", head + "sound_volume=\"\xc3\x28\"\r\n" + tail, true},
        {"a header without its end", "settings.ini", head + "[gameplay\r\n" + tail, true},
        {"control bytes in a key", "controls.ini", "[controls]\r\nle\x02" "ft=\"66\"\r\nright=\"67\"\r\n", true},
        {"missing keys", "settings.ini", head + tail, false},
        {"comments, blank lines and a byte-order mark", "settings.ini",
         "\xEF\xBB\xBF; réglages\n\n" + head + "  # \xe2\x80\x94 quieter\n" + tail, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new game whose save area starts with this one file.
        Start({{c.file, c.text}});
        BootSteps();
        const std::string bad = std::string(c.file) + ".bad";
        EXPECT_EQ(game_->call("file_exists", {Value::Of(bad)}).Number() != 0, c.damaged);
        int lines = 0;
        // The comparison adds 1 for each matching console line, so damage must be reported exactly
        // once and a sound file not at all.
        for (const std::string& line : game_->console()) lines += line.find(" is damaged; kept as ") != std::string::npos;
        EXPECT_EQ(lines, c.damaged ? 1 : 0);
        if (c.damaged) {
            // The set-aside copy must equal the original byte for byte, including the broken part.
            EXPECT_EQ(Bytes(bad), c.text);
            // Only what the game writes: headers and quoted values of known keys.
            std::string text = Bytes(c.file);
            // Each pass checks the first line and then removes it together with its two line-end
            // bytes. The loop stops when no line end is left, so the empty remainder checked
            // afterwards proves that the last line was complete.
            for (size_t end; (end = text.find("\r\n")) != std::string::npos; text.erase(0, end + 2)) {
                const std::string line = text.substr(0, end);
                EXPECT_TRUE((line.starts_with("[") && line.ends_with("]")) ||
                            (line.find("=\"") != std::string::npos && line.ends_with("\"")))
                    << line;
                // The range check rejects bytes from 0x80 up whether char is signed or not: as
                // signed they are negative and fail the lower bound, as unsigned they fail the
                // upper one.
                EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char b) { return b >= 0x20 && b < 0x7f; })) << line;
                EXPECT_EQ(line.find("loud"), std::string::npos) << line;
            }
            EXPECT_EQ(text, "");
        }
        if (std::string(c.file) == "settings.ini") {
            EXPECT_EQ(Setting(7).Number(), 40) << "a sound key keeps its value";
            EXPECT_EQ(Ini("settings.ini", "audio", "master_volume"), "40");
        } else {
            // The control byte spoils only the key of "left", which therefore falls back to its
            // default codes, while the intact "right" keeps its saved 67.
            EXPECT_EQ(Bindings(kRight), "67");
            EXPECT_EQ(Ini("controls.ini", "controls", "left"), "65,37,32783,-32785");
        }
    }
}

TEST_F(SettingsAndControlsTest, KeysArePressedOnTheFrameTheyGoDownAndHeldWhileDown) {
    // Each hold line gives a first frame and a length: R is down on frames 1 and 2, Space and C on
    // frames 3 to 5. C is the default camera key, but the saved file empties that list.
    Start({{"controls.ini", "[controls]\r\ncamera=\"\"\r\n"}},
          "frame 1 hold R 2\n"
          "frame 3 hold VK_SPACE 3\n"
          "frame 3 hold C 3\n");
    BootSteps();
    struct Expect {
        bool resetHeld, resetPressed, confirmHeld, confirmPressed;
    };
    // Pressed is true only on the first frame of a hold, while held stays true until the key is
    // up.
    const Expect frames[] = {
        {true, true, false, false},   // frame 1: held from the first frame
        {true, false, false, false},  // frame 2
        {false, false, true, true},   // frame 3: Space goes down
        {false, false, true, false},  // frame 4
        {false, false, true, false},  // frame 5
        {false, false, false, false}, // frame 6
    };
    int frame = 1;
    for (const Expect& e : frames) {
        Frame();
        EXPECT_EQ(Held(kReset), e.resetHeld) << frame;
        EXPECT_EQ(Pressed(kReset), e.resetPressed) << frame;
        EXPECT_EQ(Held(kConfirm), e.confirmHeld) << frame;
        EXPECT_EQ(Pressed(kConfirm), e.confirmPressed) << frame;
        EXPECT_FALSE(Held(kCamera)) << "an empty list holds nothing, frame " << frame;
        // This action is also bound to C, so it shows that the key does arrive on frames 3 to 5
        // and that camera stays off only because its list is empty.
        EXPECT_EQ(Held(kTabTwoRight), frame >= 3 && frame <= 5) << frame;
        ++frame;
    }
    EXPECT_EQ(ControllerType(), 1);
}

TEST_F(SettingsAndControlsTest, PadsHoldByStickPastHalfAndTheLastDeviceSetsTheControllerType) {
    // No deadzone, so that the stick's reading is the axis value itself. The pads are generic ones:
    // the game data does not mark the fixed pads' family as used.
    Start({},
          "frame 1 pad 0 attach generic\n"
          "frame 3 pad 0 axis 0 16384\n"
          "frame 4 pad 0 axis 0 -16712\n"
          "frame 5 pad 0 axis 0 0\n"
          "frame 5 pad 0 hold 0 1\n"
          "frame 6 pad 0 hold 9 1\n",
          0);
    // The pad is attached on frame 1, and two frames are run so that the next Frame call is frame
    // 3, where the stick first moves.
    game_->run(2);
    BootSteps();

    Frame();  // frame 3
    // The pad may sit in any of the twelve slots, so the first connected one is searched for. With
    // none connected, slot ends at 12 and the axis check below fails.
    int slot = 0;
    while (slot < 12 && game_->call("gamepad_is_connected", {Value::Of(slot)}).Number() == 0) ++slot;
    // 16384 / 32768 is exactly 0.5, the boundary value. The stick has to go past half, so no
    // direction is held yet.
    EXPECT_DOUBLE_EQ(game_->call("gamepad_axis_value", {Value::Of(slot), Value::Of(32785)}).Number(), 0.5);
    for (int action : {kLeft, kRight, kMenuLeft}) EXPECT_FALSE(Held(action)) << action;

    // -16712 / 32768 is about -0.51, just past half to the negative side, so both actions bound to
    // -32785 are held and the opposite one is not.
    Frame();  // frame 4
    EXPECT_TRUE(Held(kLeft));
    EXPECT_TRUE(Held(kMenuLeft));
    EXPECT_FALSE(Held(kRight));
    EXPECT_EQ(ControllerType(), 0);

    // Keys come in through the runtime's own key simulation, which the next frame's input takes up:
    // scripted input drives either keys or pads.
    game_->call("keyboard_key_press", {Value::Of(kKeyR)});
    // R and the pad's first button are now down together. Actions are polled in index order and
    // the last one held sets the type, so menu_confirm (9) on the pad overrides reset (7) on the
    // keyboard.
    Frame();  // frame 5
    EXPECT_TRUE(Held(kReset));
    EXPECT_TRUE(Held(kConfirm));
    EXPECT_FALSE(Held(kLeft));
    EXPECT_EQ(ControllerType(), 0) << "menu_confirm, by the pad, comes after reset";
    // A simulated key stays down until it is released, so without this R would still be held on
    // frame 6.
    game_->call("keyboard_key_release", {Value::Of(kKeyR)});

    game_->call("keyboard_key_press", {Value::Of(kKeyTab)});
    // The devices swap roles here: menu_back (8) is held by the pad and menu_special (18) by Tab,
    // so the keyboard has the last word.
    Frame();  // frame 6
    EXPECT_TRUE(Held(kBack));
    EXPECT_TRUE(Held(kSpecial));
    EXPECT_EQ(ControllerType(), 1) << "menu_special, by the keyboard, comes after menu_back";
    game_->call("keyboard_key_release", {Value::Of(kKeyTab)});

    Frame();  // frame 7: nothing held
    for (int action = 0; action < kActions; ++action) EXPECT_FALSE(Held(action)) << action;
    // With nothing held, the type keeps the last device used instead of going back to a default.
    EXPECT_EQ(ControllerType(), 1);
}

// No frame runs in this test, so the arrays written by hand are what the queries read, without
// polling in between.
TEST_F(SettingsAndControlsTest, TheNavigationQueriesReadTheFirstMenuRoot) {
    Start();
    const Value object = game_->call("asset_get_index", {Value::Of("obj_GUI_menu")});
    std::vector<Value> roots;
    for (int i = 0; i < 2; ++i) {
        roots.push_back(game_->call("instance_create_depth", {Value::Of(0), Value::Of(0), Value::Of(0), object}));
    }
    // The two roots get opposite contents: the first holds menu_confirm and has menu_left pressed,
    // the second holds only menu_back. Reading the second root, or both together, would make at
    // least one check below fail.
    for (size_t i = 0; i < roots.size(); ++i) {
        const Value keys = game_->call("array_create", {Value::Of(kActions), Value::Of(0)});
        const Value pressed = game_->call("array_create", {Value::Of(kActions), Value::Of(0)});
        game_->call("array_set", {keys, Value::Of(i == 0 ? kConfirm : kBack), Value::Of(1)});
        game_->call("array_set", {pressed, Value::Of(kMenuLeft), Value::Of(i == 0 ? 1 : 0)});
        game_->call("variable_instance_set", {roots[i], Value::Of("nav_keys"), keys});
        game_->call("variable_instance_set", {roots[i], Value::Of("nav_keys_pressed"), pressed});
    }
    const auto check = [&](const char* query, int action) {
        return game_->call(query, {Value::Of(action)}).Number() != 0;
    };
    EXPECT_TRUE(check("nav_input_check", kConfirm));
    EXPECT_FALSE(check("nav_input_check", kBack)) << "only the first root counts";
    EXPECT_TRUE(check("nav_input_check_pressed", kMenuLeft));
    // menu_confirm is set in the first root's nav_keys but not in its nav_keys_pressed, so this
    // shows that the two queries read separate arrays.
    EXPECT_FALSE(check("nav_input_check_pressed", kConfirm));
}

}  // namespace
