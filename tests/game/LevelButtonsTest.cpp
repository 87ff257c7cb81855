// A world's level buttons built in a fixture container under the main menu's root, on a new slot:
// where the grid and the secret column stand, what each button reads from the slot, how the buttons
// link for keys and pads, the characters a level's number is drawn with, what a button draws,
// choosing and pressing a button, and the plain level button.
#include "game/CapturedQuads.h"
#include "support/BatchCapture.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

// The rooms, objects and sprites are named by their index in the booted game's data, so these
// numbers hold only for that data and change with it.
constexpr int kMainMenuRoom = 2, kFirstLevelRoom = 18;
constexpr int kElement = 468, kLevelButton = 246, kPlainLevelButton = 1170;
constexpr int kMedal = 87, kSoulMark = 663, kKeyMark = 464, kLock = 256;
// The number the game's scripts hand back for "nothing here": a button side without a link holds
// it, and so does the sprite lookup for level -1.
constexpr double kNoone = -4;
// Positions in a level's stat array, which has eight elements, 0 to 7. Mark writes through them,
// so each value has to stay equal to the index the game's scripts read.
enum Stat { kCollectable = 3, kUnlocked = 4, kGold = 5, kDiamond = 6, kKey = 7 };

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// Packs a colour with red in the lowest byte, the order the game keeps its colours in. Rgb(255,
// 155, 49) is 255 + 39680 + 3211264 = 3251199, or 0x319bff. Whole numbers of this size are exact
// in a double, so the tests can compare them with EXPECT_EQ.
double Rgb(int red, int green, int blue) { return red + 256.0 * green + 65536.0 * blue; }

// A fixture screen "S" under the main menu's root, its start state, on a new slot 1; the buttons
// of a world are built into it as into the level select's container.
class LevelButtons {
public:
    // A window at twice the picture's size, the GUI drawn at scale 2.
    LevelButtons()
        : game(harness::Options(GAME_DATA, {}, {{"settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"2\"\r\n"}})) {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // boot is only recorded here and the set-up carries on.
        EXPECT_TRUE(game.boot());
        game.run(1);
        // The room is checked only after one more frame has run, as it is after a button press in
        // the tests below.
        game.goto_room(kMainMenuRoom);
        game.run(1);
        EXPECT_EQ(game.room(), kMainMenuRoom);
        // The slot is chosen before the script that makes the new save is called, and its number
        // is given as text.
        game.call("variable_global_set", {Text("savefile_current"), Text("1")});
        game.call("scr_new_savefile");
        root = game.instances("obj_GUI_menu").at(0);
        // Runs with the menu's root as the calling instance, so the screen is created from the
        // root. The name "S" must match the start state set on the root just below.
        screen = int(game.call_as(root, "scr_GUI_create", {Num(kElement), Text("S"), Num(0), Num(0)}).Number());
        game.call("variable_instance_set", {Num(root), Text("start_state"), Text("S")});
    }

    // A normal level is passed as a number counted from 0, a secret as a text of one letter.
    void Unlock(int world, const Value& level) { game.call("scr_unlock_level", {Num(world), level}); }
    // Both ends are included: 1 to 4 unlocks four levels. The tests start from 1 because level 0
    // of world 0 is already open on a new slot.
    void UnlockLevels(int world, int from, int to) {
        for (int level = from; level <= to; ++level) Unlock(world, Num(level));
    }
    // Each character is a secret of its own, so "AC" unlocks A and C and leaves B locked; an empty
    // text unlocks nothing.
    void UnlockSecrets(int world, const std::string& letters) {
        for (char letter : letters) Unlock(world, Text(std::string(1, letter)));
    }
    // Sets one element of a level's stat array through the game's own map scripts.
    void Mark(int world, const Value& level, Stat stat, bool value = true) {
        const Value map = game.call("scr_internal_get_levelstats");
        // The key joins world and level, as in "0-3" or "3-B". The game's own string function
        // writes the level, since it takes both numbers and letters and writes a whole number
        // without decimals.
        const std::string key = std::to_string(world) + "-" + game.call("string", {level}).Text();
        Value stats = game.call("ds_map_find_value", {map, Text(key)});
        // A level with no entry yet gets a fresh array, -1 in element 0 and 0 in the rest. An
        // existing array is kept, so marking gold and then diamond leaves both set.
        if (stats.IsUndefined()) stats = game.call("Array", {Num(-1), Num(0), Num(0), Num(0), Num(0), Num(0), Num(0), Num(0)});
        // The bool becomes 1 or 0. The changed array is then handed back to the game's script
        // together with the map it came from.
        game.call("array_set", {stats, Num(stat), Num(value)});
        game.call("scr_internal_set_levelstats", {Num(world), level, map, stats});
    }

    // The arguments start with the left and top of the grid, the number of levels and the number
    // of secrets, and go on to the column step 54 and the row step 46. With no secret unlocked,
    // button 8 stands at 193 + 54 * 2 = 301 and 70 + 46 * 1 = 116.
    void Build(int world, int count = 25, int secrets = 4) {
        game.call_as(screen, "scr_init_level_buttons",
                     {Num(193), Num(70), Num(count), Num(secrets), Num(5), Num(54), Num(46), Num(world)});
    }
    // The button named "Button_Level_" and the suffix; 0 when the screen holds none.
    int Button(const std::string& suffix) {
        // The screen keeps its children by name, and a missing name comes back as undefined.
        // Turning that into 0 lets a test ask whether a button exists at all, as for a locked
        // secret.
        const Value id = game.call("ds_map_find_value", {game.var(screen, "child_map"), Text("Button_Level_" + suffix)});
        return id.IsUndefined() ? 0 : int(id.Number());
    }
    // Counts the screen's child list, so a full world gives 25 plus one for each unlocked secret.
    int Buttons() { return int(game.call("ds_list_size", {game.var(screen, "child_list")}).Number()); }
    // A lone button made as the grid makes each of its own.
    int Single(int world, const Value& level) {
        // Every button made here has the same name, "One", so a test that needs several destroys
        // each before making the next. It stands at 0, 0, which lets the drawing tests read
        // positions as offsets within the button.
        const int button = int(game.call_as(screen, "scr_GUI_create", {Num(kLevelButton), Text("One"), Num(0), Num(0)}).Number());
        game.call_as(button, "scr_init_level_button", {Num(world), level});
        return button;
    }

    // The four links of a button, each the suffix of the button it names, or "-" for none.
    std::array<std::string, 4> Links(const std::string& suffix) {
        std::array<std::string, 4> links;
        // The button has to exist: Button's 0 for an unknown suffix is not caught here.
        const int button = Button(suffix);
        // This order is the order of the expected lists in the tests: left, right, top, bottom.
        const char* const names[] = {"left", "right", "top", "bottom"};
        for (int d = 0; d < 4; ++d) {
            const Value link = game.var(button, names[d]);
            if (!link.IsString()) {
                // A number other than the "no link" one becomes "?", which matches no expected
                // link and so fails the test visibly instead of passing as an empty side.
                links[d] = link.Number() == kNoone ? "-" : "?";
                continue;
            }
            const std::string prefix = "Button_Level_";
            // Searching backwards from position 0 can only match at the start, so this asks
            // whether the name begins with the prefix. "Button_Level_13" gives "13" and
            // "Button_Level_B" gives "B"; any other name is kept whole behind a "?".
            links[d] = link.Text().rfind(prefix, 0) == 0 ? link.Text().substr(prefix.size()) : "?" + link.Text();
        }
        return links;
    }

    // For variables that hold numbers. A secret's target_level is a text and is read through
    // game.var instead.
    double Get(int instance, const char* name) { return game.var(instance, name).Number(); }
    void Set(int instance, const char* name, double value) {
        game.call("variable_instance_set", {Num(instance), Text(name), Num(value)});
    }
    // The global holds the id of an instance, and the variable is read from that instance; the
    // current world and level are found there.
    double Manager(const char* name) { return game.var(int(game.global("manager").Number()), name).Number(); }
    // Asks the screen to change its state to the button's, then runs the one frame in which the
    // change takes effect. A locked button leaves the state as it was, so callers check the state
    // afterwards.
    void Focus(const std::string& suffix) {
        game.call_as(screen, "scr_GUI_schedule", {Text("Button_Level_" + suffix), Num(screen)});
        game.run(1);
    }
    // Searches all that this fixture's game has written to its console so far, not just the last
    // call's lines.
    bool ErrorShown() {
        for (const std::string& line : game.console()) {
            if (line.find("Non existing GUI element") != std::string::npos) return true;
        }
        return false;
    }

    // Held by value, so each LevelButtons boots a game of its own and takes nothing over from
    // another fixture.
    harness::GameHarness game;
    int root = 0, screen = 0;
};

using Links = std::array<std::string, 4>;

TEST(LevelButtonsTest, WithEverySecretLockedTheGridStandsFiveWide) {
    LevelButtons locked;
    locked.Build(0);
    EXPECT_EQ(locked.Buttons(), 25) << "no secret is unlocked";
    for (int i = 0; i < 25; ++i) {
        // Names count from 1 and levels from 0: button "1" leads to level 0 and button "25" to
        // level 24.
        const int button = locked.Button(std::to_string(i + 1));
        ASSERT_NE(button, 0) << i;
        EXPECT_EQ(locked.Get(button, "x"), 193 + 54 * (i % 5)) << i;
        // The whole-number division gives the row: i = 7 is row 1, so y is 116.
        EXPECT_EQ(locked.Get(button, "y"), 70 + 46 * (i / 5)) << i;
        EXPECT_EQ(locked.Get(button, "target_level"), i);
    }
}

TEST(LevelButtonsTest, AnUnlockedSecretMovesTheGridLeftAndStandsOnItsRow) {
    LevelButtons secrets;
    secrets.UnlockSecrets(0, "AC");
    secrets.Build(0);
    EXPECT_EQ(secrets.Buttons(), 27);
    // The grid moves left by 27, half a column step, which keeps the six columns centred where the
    // five were.
    EXPECT_EQ(secrets.Get(secrets.Button("1"), "x"), 166);
    EXPECT_EQ(secrets.Get(secrets.Button("25"), "x"), 166 + 54 * 4);
    EXPECT_EQ(secrets.Button("B"), 0) << "a locked secret leaves its row empty";
    for (const auto& [letter, row] : {std::pair{"A", 0}, std::pair{"C", 2}}) {
        const int button = secrets.Button(letter);
        ASSERT_NE(button, 0) << letter;
        // The secrets take the sixth column: 166 + 54 * 5 = 436.
        EXPECT_EQ(secrets.Get(button, "x"), 436);
        // A letter keeps its own row even when one above it is locked: C stands at 70 + 46 * 2 =
        // 162 without B.
        EXPECT_EQ(secrets.Get(button, "y"), 70 + 46 * row) << letter;
        EXPECT_EQ(secrets.game.var(button, "target_level").Text(), letter);
    }
}

TEST(LevelButtonsTest, EachButtonReadsItsLockColoursMedalAndMarksFromTheSlot) {
    LevelButtons fixture;
    fixture.UnlockLevels(0, 1, 4);
    fixture.Mark(0, Num(1), kGold);
    // Level 1 gets both medals on purpose: the expected border colour is then the diamond's, not
    // the gold's that level 2 shows.
    fixture.Mark(0, Num(1), kDiamond);
    fixture.Mark(0, Num(2), kGold);
    fixture.Mark(0, Num(3), kCollectable);
    fixture.Mark(0, Num(3), kKey);
    fixture.Unlock(2, Num(0));
    fixture.Unlock(7, Num(0));
    // The expected values of one button. The colours run bright, medium, dark, and a medal of -1
    // means that no medal was won.
    const struct Case {
        const char* label;
        int world;
        Value level;
        double unlocked, locked;
        std::array<double, 3> colours;
        double medal, collectable, key;
    } kCases[] = {
        {"both medals", 0, Num(1), 1, 0, {Rgb(236, 224, 255), Rgb(100, 68, 131), Rgb(51, 24, 59)}, Rgb(0, 205, 249), 0, 0},
        {"gold only", 0, Num(2), 1, 0, {Rgb(236, 224, 255), Rgb(100, 68, 131), Rgb(51, 24, 59)}, Rgb(255, 155, 49), 0, 0},
        {"soul and key", 0, Num(3), 1, 0, {Rgb(236, 224, 255), Rgb(100, 68, 131), Rgb(51, 24, 59)}, -1, 1, 1},
        {"locked", 0, Num(10), 0, 1, {Rgb(147, 146, 185), Rgb(74, 66, 110), Rgb(36, 25, 50)}, -1, 0, 0},
        {"locked secret", 3, Text("B"), 0, 1, {Rgb(146, 161, 185), Rgb(66, 76, 110), Rgb(26, 25, 50)}, -1, 0, 0},
        {"world 2", 2, Num(0), 1, 0, {Rgb(255, 224, 227), Rgb(131, 68, 68), Rgb(59, 33, 24)}, -1, 0, 0},
        {"world 7 as world 0", 7, Num(0), 1, 0, {Rgb(236, 224, 255), Rgb(100, 68, 131), Rgb(51, 24, 59)}, -1, 0, 0},
        // The slot has no entry for it: the statistics read as the slot's "none", -1.
        {"no entry", 7, Num(1), -1, 1, {Rgb(147, 146, 185), Rgb(74, 66, 110), Rgb(36, 25, 50)}, -1, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const int button = fixture.Single(c.world, c.level);
        EXPECT_EQ(fixture.Get(button, "target_world"), c.world);
        EXPECT_EQ(fixture.Get(button, "unlocked"), c.unlocked);
        // Checked apart from unlocked because the two are not simple opposites: a level without an
        // entry reads -1 as unlocked and still counts as locked.
        EXPECT_EQ(fixture.Get(button, "locked"), c.locked);
        EXPECT_EQ(fixture.Get(button, "color_bright"), c.colours[0]);
        EXPECT_EQ(fixture.Get(button, "color_medium"), c.colours[1]);
        EXPECT_EQ(fixture.Get(button, "color_dark"), c.colours[2]);
        EXPECT_EQ(fixture.Get(button, "color_time_border"), c.medal);
        EXPECT_EQ(fixture.Get(button, "collectable_found"), c.collectable);
        EXPECT_EQ(fixture.Get(button, "key_found"), c.key);
        // The next case makes another button of the same name, so this one has to go first.
        fixture.game.call("instance_destroy", {Num(button)});
    }
}

TEST(LevelButtonsTest, TheGridLinksByRowsAndColumnsAndStopsAtItsEdges) {
    LevelButtons fixture;
    fixture.Build(0);
    // Up and down are five apart and sideways is one apart, with no wrapping: 5 has no right link
    // although 6 exists. Only level 0 is open here, so locked buttons are linked like the rest.
    EXPECT_EQ(fixture.Links("1"), (Links{"-", "2", "-", "6"}));
    EXPECT_EQ(fixture.Links("5"), (Links{"4", "-", "-", "10"}));
    EXPECT_EQ(fixture.Links("6"), (Links{"-", "7", "1", "11"}));
    EXPECT_EQ(fixture.Links("13"), (Links{"12", "14", "8", "18"}));
    EXPECT_EQ(fixture.Links("21"), (Links{"-", "22", "16", "-"}));
    EXPECT_EQ(fixture.Links("25"), (Links{"24", "-", "20", "-"}));
}

// Each case: the levels unlocked (0 to last, then any more), the secrets unlocked, and the links
// of the buttons named.
TEST(LevelButtonsTest, TheSecretColumnLinksToTheRowEndsAndTheLastUnlockedLevel) {
    // The first two fields are levels counted from 0, while the links name buttons counted from 1.
    // With last = 7 the last unlocked button is "8". In these cases a secret's left link is the
    // end of its own row if that level is open, otherwise the last unlocked button: A goes to 5,
    // but B goes to 8 because 10 is locked.
    const struct Case {
        const char* label;
        int last;
        std::vector<int> more;
        const char* secrets;
        std::vector<std::pair<const char*, Links>> links;
    } kCases[] = {
        {"A and B, up to level 7", 7, {}, "AB",
         {{"8", {"7", "B", "3", "13"}}, {"5", {"4", "A", "-", "10"}}, {"A", {"5", "-", "-", "B"}}, {"B", {"8", "-", "A", "-"}},
          {"10", {"9", "-", "5", "15"}}}},
        {"C alone, up to level 12", 12, {}, "C",
         {{"13", {"12", "C", "8", "18"}}, {"5", {"4", "C", "-", "10"}}, {"10", {"9", "C", "5", "15"}}, {"C", {"13", "-", "-", "-"}}}},
        {"C alone, up to 12 and 14", 12, {14}, "C", {{"C", {"15", "-", "-", "-"}}}},
        {"A and C", 3, {}, "AC", {{"A", {"4", "-", "-", "C"}}, {"C", {"4", "-", "A", "-"}}, {"4", {"3", "A", "-", "9"}}}},
        {"up to the first of a row", 5, {}, "A", {{"6", {"5", "A", "1", "11"}}}},
        {"every level", 24, {}, "D", {{"25", {"24", "D", "20", "-"}}, {"20", {"19", "D", "15", "25"}}, {"D", {"20", "-", "-", "-"}}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        // A new fixture for each case, since unlocked levels would otherwise carry over into the
        // next.
        LevelButtons fixture;
        fixture.UnlockLevels(0, 1, c.last);
        for (int level : c.more) fixture.Unlock(0, Num(level));
        fixture.UnlockSecrets(0, c.secrets);
        fixture.Build(0);
        for (const auto& [button, links] : c.links) EXPECT_EQ(fixture.Links(button), links) << button;
    }
}

// A damaged slot with level 0 locked and a secret unlocked: there is no last unlocked level's
// button to link, and the secret leads nowhere to the left.
TEST(LevelButtonsTest, ASlotWithLevelZeroLockedStillBuilds) {
    LevelButtons fixture;
    // Clears only the unlocked element; the rest of the level's array stays as it was.
    fixture.Mark(0, Num(0), kUnlocked, false);
    fixture.UnlockSecrets(0, "A");
    // The case depends on the script finding no unlocked level, so the test stops here if it does
    // find one.
    ASSERT_EQ(fixture.game.call("scr_get_last_unlocked_normal_level", {Num(0)}).Number(), -1);
    fixture.Build(0);
    EXPECT_FALSE(fixture.ErrorShown());
    EXPECT_TRUE(fixture.game.running());
    EXPECT_EQ(fixture.Buttons(), 26);
    // The end of A's row is locked and there is no last unlocked button to fall back on, so all
    // four sides stay empty.
    EXPECT_EQ(fixture.Links("A"), (Links{"-", "-", "-", "-"}));
    EXPECT_EQ(fixture.Links("1"), (Links{"-", "2", "-", "6"}));
}

TEST(LevelButtonsTest, ALevelIsWrittenWithTheSpritesOfItsDigitsOrItsLetter) {
    LevelButtons fixture;
    // Level -1 gives the "nothing" number, unlike the unknown levels at the end of this test,
    // which give undefined.
    EXPECT_EQ(fixture.game.call("scr_get_sprite_level_number", {Num(-1)}).Number(), kNoone);
    // The argument is the number as written, not the level counted from 0. The sprites come tens
    // first: 19 is {539, 93}, the sprites of 1 and of 9.
    const struct {
        Value level;
        std::vector<double> sprites;
    } kCases[] = {{Num(0), {450}},      {Num(9), {93}},        {Num(10), {539, 450}}, {Num(19), {539, 93}},
                  {Num(20), {531, 450}}, {Num(25), {531, 52}}, {Text("A"), {336}},    {Text("C"), {90}},
                  {Text("D"), {289}}};
    for (const auto& c : kCases) {
        const Value sprites = fixture.game.call("scr_get_sprite_level_number", {c.level});
        SCOPED_TRACE(fixture.game.call("string", {c.level}).Text());
        ASSERT_EQ(fixture.game.call("is_array", {sprites}).Number(), 1);
        std::vector<double> read;
        for (int i = 0; i < fixture.game.call("array_length", {sprites}).Number(); ++i) {
            read.push_back(fixture.game.call("array_get", {sprites, Num(i)}).Number());
        }
        EXPECT_EQ(read, c.sprites);
    }
    // 25 and "D" are the last values with sprites, so 26 and "E" lie just past the end, and 2.5 is
    // no whole number.
    for (const Value& nothing : {Num(26), Text("E"), Num(2.5)}) {
        EXPECT_TRUE(fixture.game.call("scr_get_sprite_level_number", {nothing}).IsUndefined())
            << fixture.game.call("string", {nothing}).Text();
    }
}

// What a button hands to the vertex batch, in order: frame, rim and face, then its characters or
// lock, each twice, then its marks.
class ButtonDrawing : public ::testing::Test {
protected:
    std::vector<Quad> Draw(int button) {
        // The capture exists only while the button's drawing event runs, so the list holds nothing
        // but this button's quads.
        BatchCapture capture;
        fixture.game.call_as(button, "event_user", {Num(5)});
        return Quads(capture);
    }
    double Width(int sprite) { return fixture.game.call("sprite_get_width", {Num(sprite)}).Number(); }
    // Adds full opacity in the top byte, as the captured quads carry it: Rgb(19, 19, 19) becomes
    // 0xff131313. The colour must lie between 0 and 0xffffff, so the -1 of a button without a
    // medal must not be passed.
    static uint32_t Colour(double colour) { return 0xff000000u | uint32_t(colour); }

    // The test framework makes a new object for each test, so each drawing test boots its own
    // game.
    LevelButtons fixture;
};

TEST_F(ButtonDrawing, AOneDigitNumberIsCentredAndEmbossed) {
    fixture.UnlockLevels(0, 1, 9);
    // Level 8 is written as 9, the highest number with one digit.
    const int button = fixture.Single(0, Num(8));
    fixture.Set(button, "x", 100);
    fixture.Set(button, "y", 50);
    const std::vector<Quad> quads = Draw(button);
    // Three quads for frame, rim and face, and the one digit drawn twice.
    ASSERT_EQ(quads.size(), 5u);
    const double w = Width(93);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(quads[0].colour, Colour(Rgb(19, 19, 19)));
    EXPECT_EQ(quads[1].colour, Colour(fixture.Get(button, "color_bright")));
    EXPECT_EQ(quads[2].colour, Colour(fixture.Get(button, "color_medium")));
    for (int q = 0; q < 3; ++q) EXPECT_EQ(quads[q].Width(), 38) << q;
    // 19 is half of the button's width of 38, so a digit 6 wide starts at 100 + 19 - 3 = 116.
    EXPECT_EQ(quads[3].left, 100 + 19 - w / 2);
    EXPECT_EQ(quads[3].top, 50 + 13);
    EXPECT_EQ(quads[3].colour, Colour(fixture.Get(button, "color_dark")));
    EXPECT_EQ(quads[4].left, 100 + 19 - w / 2);
    // The second copy lies one pixel lower in the medium colour and over the dark one, which
    // leaves a dark edge along the top.
    EXPECT_EQ(quads[4].top, 50 + 14);
    EXPECT_EQ(quads[4].colour, Colour(fixture.Get(button, "color_medium")));
}

TEST_F(ButtonDrawing, ATwoDigitNumberIsCentredAsOneWithTwoPixelsBetween) {
    fixture.UnlockLevels(0, 1, 9);
    // Level 9 is written as 10, the first number with two digits.
    const int button = fixture.Single(0, Num(9));
    fixture.Set(button, "x", 100);
    fixture.Set(button, "y", 50);
    const std::vector<Quad> quads = Draw(button);
    ASSERT_EQ(quads.size(), 7u);
    // The two digits and the gap of 2 are centred as one block, so the sum of all three is halved.
    const double left = 100 + 19 - (Width(539) + Width(450) + 2) / 2;
    // Both digits are drawn dark first and then both in the medium colour, not one digit finished
    // before the other.
    const double lefts[] = {left, left + Width(539) + 2, left, left + Width(539) + 2};
    const double tops[] = {63, 63, 64, 64};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(quads[3 + c].left, lefts[c]) << c;
        EXPECT_EQ(quads[3 + c].top, tops[c]) << c;
        EXPECT_EQ(quads[3 + c].colour, Colour(fixture.Get(button, c < 2 ? "color_dark" : "color_medium"))) << c;
    }
    EXPECT_EQ(quads[4].left - (quads[3].left + quads[3].Width()), 2);
}

TEST_F(ButtonDrawing, ASecretShowsItsLetterAndTheMarksFollowIt) {
    fixture.UnlockSecrets(0, "B");
    fixture.Mark(0, Text("B"), kGold);
    fixture.Mark(0, Text("B"), kCollectable);
    fixture.Mark(0, Text("B"), kKey);
    const int button = fixture.Single(0, Text("B"));
    const std::vector<Quad> quads = Draw(button);
    // Three quads for the button, two for the letter, and one each for medal, soul and key.
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_EQ(quads[3].Width(), Width(101));
    EXPECT_EQ(quads[3].left, 19 - Width(101) / 2) << "the letter, not a number";
    EXPECT_EQ(quads[5].colour, Colour(Rgb(255, 155, 49))) << "the medal ring";
    EXPECT_EQ(quads[5].Width(), Width(kMedal));
    EXPECT_EQ(quads[6].left, 3);
    EXPECT_EQ(quads[6].Width(), Width(kSoulMark));
    // Plain white leaves the sprite's own colours as they are, whereas the medal ring is tinted.
    EXPECT_EQ(quads[6].colour, 0xffffffffu);
    EXPECT_EQ(quads[7].left, 2);
    EXPECT_EQ(quads[7].Width(), Width(kKeyMark));
}

TEST_F(ButtonDrawing, ALockedButtonShowsItsLockTwiceAndNoMarks) {
    // All three marks are set so that their absence from the drawing can come only from the lock.
    fixture.Mark(0, Num(6), kGold);
    fixture.Mark(0, Num(6), kCollectable);
    fixture.Mark(0, Num(6), kKey);
    const int button = fixture.Single(0, Num(6));
    ASSERT_EQ(fixture.Get(button, "locked"), 1);
    const std::vector<Quad> quads = Draw(button);
    // Three quads for the button and the lock drawn twice, with nothing after them.
    ASSERT_EQ(quads.size(), 5u);
    const double left = 19 - Width(kLock) / 2;
    EXPECT_EQ(quads[3].left, left);
    EXPECT_EQ(quads[3].top, 10);
    EXPECT_EQ(quads[3].colour, Colour(fixture.Get(button, "color_dark")));
    EXPECT_EQ(quads[4].top, 11);
    EXPECT_EQ(quads[4].colour, Colour(fixture.Get(button, "color_medium")));
    EXPECT_EQ(quads[4].Width(), Width(kLock));
}

TEST(LevelButtonsTest, ChoosingAButtonMakesItsLevelCurrentAndALockedOneCannotBeChosen) {
    LevelButtons fixture;
    fixture.UnlockLevels(0, 1, 7);
    fixture.Build(0);
    fixture.Focus("4");
    EXPECT_EQ(fixture.game.var(fixture.screen, "state").Text(), "Button_Level_4");
    EXPECT_EQ(fixture.Manager("current_world"), 0);
    // Button "4" stands for level 3.
    EXPECT_EQ(fixture.Manager("current_level"), 3);
    fixture.Focus("12");
    EXPECT_EQ(fixture.game.var(fixture.screen, "state").Text(), "Button_Level_4") << "level 11 is locked";
    EXPECT_EQ(fixture.Manager("current_level"), 3);
}

TEST(LevelButtonsTest, PressingAButtonUnpausesFreesThePlayerAndEntersTheLevel) {
    LevelButtons fixture;
    fixture.UnlockLevels(0, 1, 7);
    fixture.Build(0);
    // Both globals are set to 1 first, so that reading 0 afterwards proves that the press cleared
    // them.
    fixture.game.call("variable_global_set", {Text("pause"), Num(1)});
    fixture.game.call("variable_global_set", {Text("freeze_player"), Num(1)});
    fixture.game.call_as(fixture.Button("1"), "event_user", {Num(2)});
    // Read before another frame runs: the globals change within the press itself, while the room
    // is checked a frame later.
    EXPECT_EQ(fixture.game.global("pause").Number(), 0);
    EXPECT_EQ(fixture.game.global("freeze_player").Number(), 0);
    fixture.game.run(1);
    EXPECT_EQ(fixture.game.room(), kFirstLevelRoom);
}

TEST(LevelButtonsTest, ThePlainLevelButtonLightsUpWithTheFocusAndGoesStraightToItsRoom) {
    LevelButtons fixture;
    const auto plain = [&](const char* name) {
        return int(fixture.game.call_as(fixture.screen, "scr_GUI_create", {Num(kPlainLevelButton), Text(name), Num(0), Num(0)})
                       .Number());
    };
    const int button = plain("Plain"), other = plain("Other");
    EXPECT_EQ(fixture.Get(button, "target_world"), -1);
    fixture.game.call_as(fixture.screen, "scr_GUI_schedule", {Text("Plain"), Num(fixture.screen)});
    fixture.game.run(1);
    // Sprite 519 is the button in focus and 381 the one that has lost it; moving the focus swaps
    // them between the two buttons.
    EXPECT_EQ(fixture.Get(button, "sprite_index"), 519);
    fixture.game.call_as(fixture.screen, "scr_GUI_schedule", {Text("Other"), Num(fixture.screen)});
    fixture.game.run(1);
    EXPECT_EQ(fixture.Get(button, "sprite_index"), 381);
    EXPECT_EQ(fixture.Get(other, "sprite_index"), 519);

    // The target world is still -1 here, so the press must leave the game in the menu.
    fixture.game.call_as(button, "event_user", {Num(2)});
    fixture.game.run(1);
    EXPECT_EQ(fixture.game.room(), kMainMenuRoom) << "no level to go to";
    // World and level are both set before the second press, which then leads to room 27 for level
    // 1 of world 0.
    fixture.Set(button, "target_world", 0);
    fixture.Set(button, "target_level", 1);
    fixture.game.call_as(button, "event_user", {Num(2)});
    fixture.game.run(1);
    EXPECT_EQ(fixture.game.room(), 27);
}

TEST(LevelButtonsGoldenTest, AWorldsGridWithMedalsAndMarks) {
    LevelButtons fixture;
    fixture.UnlockLevels(0, 1, 7);
    // The marks are spread over the first three buttons so that the picture shows soul and key,
    // gold, and diamond each on a button of its own.
    fixture.Mark(0, Num(0), kCollectable);
    fixture.Mark(0, Num(0), kKey);
    fixture.Mark(0, Num(1), kGold);
    fixture.Mark(0, Num(2), kDiamond);
    fixture.Build(0);
    // The menu is activated after the grid is built, and two frames run before the picture is
    // taken.
    fixture.game.call("scr_activate_menu");
    fixture.game.run(2);
    const std::string name = "game_level_buttons.png";
    fixture.game.call("screen_save", {Text(name)});
    testimage::Image image;
    // The game saves the picture into its save area, so it is read back from there; without a
    // readable picture there is nothing to compare and the test stops.
    ASSERT_TRUE(testimage::ReadPng(fixture.game.saveArea() + name, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_level_buttons"));
}

}  // namespace
