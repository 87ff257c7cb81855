// The online-service demo as a player meets it on the real game data: its controller entered
// through its own room, the screens' buttons clicked through scripted input, the read-outs drawn,
// and the calls the demo makes read back from the service stand-in's call log.
#include "SteamDemoFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using harness::Value;
using namespace steamdemo;
using SteamDemoTest = steamdemo::Fixture;

constexpr int kOverlayRoom = 144;

// The overlay screen's buttons in their room's order (rows of three from x 110, y 210), each with
// the calls one release over it makes.
struct OverlayButton {
    const char* object;
    // Where the click lands. The window has the drawing size, so the same numbers serve as room
    // and window pixels.
    int x, y;
    std::vector<std::pair<std::string, std::string>> calls;  // function, arguments
};
// The order matters: the test clicks the buttons one after another in this order and matches the
// log against it. Numbers appear in the log with a decimal part and slashes are escaped. The user
// and store buttons first ask for the application's id and then pass it on, which is why 480.0 is
// among their arguments.
const OverlayButton kOverlayButtons[] = {
    {"Obj_Steam_Overlay_Friends", 110, 210, {{"steam_activate_overlay", "[0.0]"}}},
    {"Obj_Steam_Overlay_Community", 290, 210, {{"steam_activate_overlay", "[1.0]"}}},
    {"Obj_Steam_Overlay_Players", 470, 210, {{"steam_activate_overlay", "[2.0]"}}},
    {"Obj_Steam_Overlay_Setting", 110, 250, {{"steam_activate_overlay", "[3.0]"}}},
    {"Obj_Steam_Overlay_GameGroup", 290, 250, {{"steam_activate_overlay", "[4.0]"}}},
    {"Obj_Steam_Overlay_Achievements", 470, 250, {{"steam_activate_overlay", "[5.0]"}}},
    {"Obj_Steam_Overlay_Browser", 110, 290, {{"steam_activate_overlay_browser", R"(["https:\/\/example.com\/"])"}}},
    {"Obj_Steam_Overlay_User", 290, 290, {{"steam_get_app_id", "[]"}, {"steam_activate_overlay_user", "[\"chat\",480.0]"}}},
    {"Obj_Steam_Overlay_Store", 470, 290, {{"steam_get_app_id", "[]"}, {"steam_activate_overlay_store", "[480.0]"}}},
};

// One instance's values as the room creation code table gives them: variable to text or number.
struct Assignment {
    // isText tells which of text and number holds the value; the other keeps its default.
    std::string variable, text;
    bool isText = false;
    double number = 0;
};

// The demo rooms' creation code, by room name, in each room's order of coded instances.
std::map<std::string, std::vector<std::vector<Assignment>>> DemoRoomCode() {
    std::map<std::string, std::vector<std::vector<Assignment>>> rooms;
    std::ifstream table(std::string(GAME_TESTS_DIR) + "/../../game/levels/roomcc.txt");
    for (std::string line; std::getline(table, line);) {
        if (!line.starts_with("Room_Steam_")) continue;
        const std::string room = line.substr(0, line.find(' '));
        std::vector<Assignment> values;
        // name=value pairs after "<room> <n> Create"; a text value is quoted and may hold blanks.
        for (size_t at = line.find(" Create ") + 8; at < line.size();) {
            const size_t equals = line.find('=', at);
            // The character right after the equals sign decides the kind: a quotation mark means
            // text, anything else is parsed as a number.
            Assignment a{line.substr(at, equals - at), "", line[equals + 1] == '"'};
            // One past the value, including a closing quotation mark. For text="Hi there" x=5,
            // counted from the start of the pairs, equals is 4 and end is 15, so the text is the 8
            // characters from 6. The next pair starts at 16, and its number ends with the line,
            // where no blank is found and the line's size is taken.
            const size_t end = a.isText ? line.find('"', equals + 2) + 1 : std::min(line.find(' ', equals), line.size());
            if (a.isText) {
                a.text = line.substr(equals + 2, end - equals - 3);
            } else {
                a.number = std::stod(line.substr(equals + 1, end - equals - 1));
            }
            values.push_back(a);
            at = end + 1;
        }
        // Each line adds one row, even when a room has several, so a row's place is its instance's
        // place among the room's coded ones.
        rooms[room].push_back(values);
    }
    return rooms;
}

TEST_F(SteamDemoTest, TheEntryRoomOpensTheMainScreenWithOneControllerThatPumpsEveryStep) {
    Boot();
    Goto(kEntryRoom);
    EXPECT_EQ(game_->instances(kController).size(), 1u);
    Run(1);
    EXPECT_EQ(game_->room(), kMainRoom) << "at the next room change";
    // Called for its check alone: the change of rooms must neither lose the controller nor add a
    // second one.
    Only(kController);
    const size_t updates = Calls("steam_update").size();
    Run(5);
    // One update for each frame holds only because Boot removed the leaderboard controller, which
    // pumps the service too.
    EXPECT_EQ(Calls("steam_update").size(), updates + 5);

    game_->call("game_end");
    Run(1);
    ASSERT_FALSE(game_->running());
    // The path is copied before the game is destroyed, as the game is what supplies it. The log is
    // read only afterwards, so a second shutdown made while the game is torn down would be counted
    // as well.
    const std::string log = game_->steamCallLog();
    game_.reset();
    const std::vector<LoggedCall> calls = ReadCallLog(log);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const LoggedCall& c) { return c.function == "steam_shutdown"; }), 1);
    EXPECT_EQ(calls.back().function, "steam_shutdown");
}

TEST_F(SteamDemoTest, WithoutTheServiceTheEntryRoomStaysAndShowsTheNotice) {
    Boot({}, {{"STEAMWORKS_NOT_INITIALISED", "1"}});
    // The notice takes the current font and colour, which nothing in the entry room sets.
    game_->call("draw_set_font", {Value::Of(14)});
    game_->call("draw_set_colour", {Value::Of(0xFFFFFF)});
    // Goes to the room directly, since EnterDemo asserts that the main screen follows, and here it
    // must not.
    Goto(kEntryRoom);
    const size_t updates = Calls("steam_update").size();
    Run(10);
    EXPECT_EQ(game_->room(), kEntryRoom);
    EXPECT_EQ(Calls("steam_update").size(), updates + 10) << "pumped every step all the same";
    EXPECT_TRUE(MatchesScreen("game_steam_not_logged_in"));

    // The information screen draws its ten lines all the same.
    Goto(kMainRoom);
    const std::vector<float> tops = LineTops(Drawn(Only("Obj_Steam_GeneralInfo")));
    ASSERT_EQ(tops.size(), 10u);
    for (size_t line = 0; line < tops.size(); ++line) EXPECT_NEAR(tops[line], 100 + 30 * line, 6) << line;
}

TEST_F(SteamDemoTest, EveryAnswerIsLoggedAndCloudChangesAreShownInOneMessage) {
    // The avatar is there at once: its answer would come in among the lines.
    Boot({}, {{"STEAMWORKS_AVATAR_READY", "1"}});
    EnterDemo();
    // The demo's lines since the mark, without the runner's own about its surfaces.
    const auto linesFrom = [&](size_t mark) {
        // The mark is an earlier size of the console, so the copy begins with the first line
        // printed after it.
        std::vector<std::string> lines(game_->console().begin() + long(mark), game_->console().end());
        std::erase_if(lines, [](const std::string& line) { return line.find(" surface (id ") != std::string::npos; });
        return lines;
    };
    size_t mark = game_->console().size();
    // Set while the game is running, and answered within the next frame. TearDown unsets it, so
    // that it doesn't reach the next test.
    setenv("STEAMWORKS_POST_ANSWER", "remote_storage_local_file_change", 1);
    Run(1);
    EXPECT_EQ(linesFrom(mark), (std::vector<std::string>{
                                   "Steam ASYNC: {\"event_type\":\"remote_storage_local_file_change\"}",
                                   "Dynamic Steam Cloud callback ...", "We have 0 changes", "Done."}));
    // The handler's separate console lines are one thing and its message another: the player sees
    // a single dialog with the heading and the count.
    EXPECT_EQ(s_messages, std::vector<std::string>{"Dynamic Cloud Sync:\n0 changes"});

    mark = game_->console().size();
    setenv("STEAMWORKS_POST_ANSWER", "playback_status_has_changed", 1);
    Run(1);
    EXPECT_EQ(linesFrom(mark), (std::vector<std::string>{"Steam ASYNC: {\"event_type\":\"playback_status_has_changed\"}",
                                                         "playback_change_detected"}));
    // Still the one message from the cloud change: a playback change is logged without a dialog.
    EXPECT_EQ(s_messages.size(), 1u);
}

TEST_F(SteamDemoTest, TheRKeyRestartsTheGameAndLeavesTheServiceRunning) {
    Boot("frame 5 press R\n");
    EnterDemo();
    // EnterDemo has used two frames, so this runs two more and stops just before the frame with
    // the key press. The room check that follows shows that nothing restarted earlier.
    RunTo(4);
    ASSERT_EQ(game_->room(), kMainRoom);
    Run(1);
    EXPECT_EQ(game_->room(), 0) << "the game starts again from its first room";
    EXPECT_TRUE(Calls("steam_shutdown").empty());
    // The controller survives changes of room but not a restart, so the demo has to be entered
    // again through its own room.
    EXPECT_TRUE(game_->instances(kController).empty());
}

TEST_F(SteamDemoTest, ButtonsLeadFromScreenToScreenAndEveryInstanceHoldsItsTableValues) {
    // Social, then Leaderboards, then its Back; then each other room's Back.
    const int kOtherRooms[] = {139, 141, 142, 143, 144, 145, 147, 148};
    std::string input = "frame 5 click 540 140\nframe 10 click 110 330\nframe 15 click 560 330\n";
    // Each room gets six frames, and its Back is clicked in the third frame after RunTo. For the
    // first room, RunTo stops at 19, Goto uses frame 20, the click comes at 22 and the main screen
    // is checked at 23. Changing the spacing here means changing the loop at the end too.
    for (int k = 0; k < int(std::size(kOtherRooms)); ++k) input += "frame " + std::to_string(22 + 6 * k) + " click 560 330\n";
    Boot(input);
    const auto code = DemoRoomCode();
    // The counts are pinned first, because a parser that dropped rows or pairs would leave
    // checkValues with less to compare. The ten rooms are 139 to 148, and each is visited below.
    ASSERT_EQ(code.size(), 10u);
    ASSERT_EQ(code.at("Room_Steam_Social").size(), 13u);
    ASSERT_EQ(code.at("Room_Steam_Input")[1].size(), 4u) << "font, valign, halign and the note";
    const auto checkValues = [&] {
        const std::string room = game_->call("room_get_name", {Value::Of(game_->room())}).Text();
        SCOPED_TRACE(room);
        std::vector<int> placed = game_->instances("Obj_Tavi_text");
        std::sort(placed.begin(), placed.end());  // the coded ones come first in each room
        const auto& rows = code.at(room);
        // A room may hold more labels than coded rows, and the extra ones are not checked. Fewer
        // would make the indexing below run past the end. The assertion leaves only this lambda,
        // not the test.
        ASSERT_GE(placed.size(), rows.size());
        for (size_t n = 0; n < rows.size(); ++n) {
            for (const Assignment& a : rows[n]) {
                const Value held = game_->var(placed[n], a.variable);
                if (a.isText) {
                    EXPECT_EQ(held.Text(), a.text) << n << " " << a.variable;
                } else {
                    EXPECT_EQ(held.Number(), a.number) << n << " " << a.variable;
                }
            }
        }
    };

    EnterDemo();
    checkValues();
    RunTo(6);
    EXPECT_EQ(game_->room(), 145);
    checkValues();
    RunTo(11);
    EXPECT_EQ(game_->room(), 146);
    checkValues();
    RunTo(16);
    EXPECT_EQ(game_->room(), kMainRoom) << "the leaderboards' Back goes to the main screen";
    for (int k = 0; k < int(std::size(kOtherRooms)); ++k) {
        SCOPED_TRACE(kOtherRooms[k]);
        RunTo(19 + 6 * k);
        Goto(kOtherRooms[k]);
        checkValues();
        RunTo(23 + 6 * k);
        EXPECT_EQ(game_->room(), kMainRoom);
        // Checks that there is still exactly one controller after this round trip.
        Only(kController);
    }
}

TEST_F(SteamDemoTest, AButtonsFrameFollowsThePointerThePressAndTheLock) {
    Boot("frame 3 mouse 30 196\nframe 4 mouse 29 196\nframe 6 click 110 210\n"
         "frame 9 mouse 110 210\nframe 10 click 110 210\n");
    // Uses the first frame, so the pointer positions scripted from frame 3 on are all still to
    // come.
    Goto(kOverlayRoom);
    const int friends = Only("Obj_Steam_Overlay_Friends");
    RunTo(3);
    // The button stands at 110, 210, so its box reaches 80 pixels to the left and 14 up. One pixel
    // further left, in the next frame, it is no longer touched.
    EXPECT_EQ(Frame(friends), 1) << "the bounding box's corner is over it";
    RunTo(4);
    EXPECT_EQ(Frame(friends), 0) << "a pixel outside";
    RunTo(6);
    EXPECT_EQ(Frame(friends), 0) << "the step of the press";
    RunTo(7);
    EXPECT_EQ(Frame(friends), 1) << "the next step";
    EXPECT_EQ(Calls("steam_activate_overlay").size(), 1u);

    // Locking overrides the rest: the button shows frame 2 while the pointer merely rests on it
    // and also through the second click, at frame 10.
    SetVar(friends, "locked", Value::Of(1));
    for (int frame = 8; frame <= 12; ++frame) {
        RunTo(frame);
        EXPECT_EQ(Frame(friends), 2) << frame;
    }
    EXPECT_EQ(Calls("steam_activate_overlay").size(), 2u) << "a locked button's release still acts";
}

TEST_F(SteamDemoTest, EachOverlayButtonMakesItsCallsAndThePanelShowsThreeLines) {
    std::string input;
    for (int k = 0; k < int(std::size(kOverlayButtons)); ++k) {
        // The clicks come at frames 3, 6 and so on up to 27. The checks stop at 5, 8 and so on up
        // to 29, two frames after a click and one before the next, so each sees just its own
        // button's calls added.
        input += "frame " + std::to_string(3 + 3 * k) + " click " + std::to_string(kOverlayButtons[k].x) + " " +
                 std::to_string(kOverlayButtons[k].y) + "\n";
    }
    // Moves the pointer off the buttons, so that none is lit in the picture compared at the end.
    input += "frame 40 mouse 0 0\n";
    Boot(input);
    Goto(kOverlayRoom);
    for (const OverlayButton& button : kOverlayButtons) {
        EXPECT_EQ(game_->var(Only(button.object), "targetRoom").Number(), -4) << button.object;
    }
    const auto buttonCalls = [&] {
        std::vector<LoggedCall> calls = Calls();
        // Leaves out the controller's and the panel's other calls. The application id query has to
        // stay, because two of the buttons make it.
        std::erase_if(calls, [](const LoggedCall& c) {
            return !c.function.starts_with("steam_activate_") && c.function != "steam_get_app_id";
        });
        return calls;
    };
    size_t seen = 0;
    for (int k = 0; k < int(std::size(kOverlayButtons)); ++k) {
        SCOPED_TRACE(kOverlayButtons[k].object);
        RunTo(5 + 3 * k);
        const std::vector<LoggedCall> calls = buttonCalls();
        // An exact count shows that a click made no extra calls, and it keeps the indexing below
        // in range. The first seven buttons bring seen to 7, the user button to 9 and the store
        // button to 11.
        ASSERT_EQ(calls.size(), seen + kOverlayButtons[k].calls.size());
        for (const auto& [function, arguments] : kOverlayButtons[k].calls) {
            EXPECT_EQ(calls[seen].function, function);
            EXPECT_EQ(calls[seen].arguments, arguments);
            ++seen;
        }
    }

    const std::vector<float> tops = LineTops(Drawn(Only("Obj_Steam_OverlayInfo")));
    ASSERT_EQ(tops.size(), 3u);
    for (size_t line = 0; line < tops.size(); ++line) EXPECT_NEAR(tops[line], 100 + 30 * line, 6) << line;
    RunTo(41);
    EXPECT_TRUE(MatchesScreen("game_steam_overlay"));
}

TEST_F(SteamDemoTest, TheMainScreenReadsOutTheUserAndTheApplication) {
    Boot();
    EnterDemo();
    Run(1);
    const int info = Only("Obj_Steam_GeneralInfo");
    // Taken after the frame has run, since drawing the screen makes the same queries. Only the
    // single Draw event performed next falls after it.
    const size_t before = Calls().size();
    const std::vector<float> tops = LineTops(Drawn(info));
    ASSERT_EQ(tops.size(), 10u);
    for (size_t line = 0; line < tops.size(); ++line) EXPECT_NEAR(tops[line], 100 + 30 * line, 6) << line;
    std::vector<LoggedCall> calls = Calls();
    calls.erase(calls.begin(), calls.begin() + long(before));
    const char* kQueries[] = {"steam_initialised", "steam_current_game_language", "steam_available_languages",
                              "steam_is_user_logged_on", "steam_get_user_steam_id", "steam_get_user_account_id",
                              "steam_get_app_id", "steam_is_screenshot_requested", "steam_get_persona_name",
                              "steam_utils_is_steam_running_on_steam_deck"};
    ASSERT_EQ(calls.size(), std::size(kQueries)) << "each query once, in order";
    for (size_t q = 0; q < std::size(kQueries); ++q) EXPECT_EQ(calls[q].function, kQueries[q]);

    // The user id keeps all its 64 bits; the account id is its low half.
    const Value id = game_->call("steam_get_user_steam_id");
    // Compared as text because a double can't hold this id: at this size doubles are 16 apart, and
    // it would become 76561197960265728. The id is that number plus 1, which is why the low half
    // is 1.
    EXPECT_EQ(game_->call("string", {id}).Text(), "76561197960265729");
    EXPECT_EQ(game_->call("steam_get_user_account_id").Number(), 1);
    EXPECT_EQ(game_->call("steam_get_persona_name").Text(), "Player");
    EXPECT_TRUE(MatchesScreen("game_steam_main"));
}

TEST_F(SteamDemoTest, LabelsAndTextBoxesDrawAsTheirVariablesSay) {
    Boot();
    Goto(kMainRoom);
    // Creates an instance by its object's name at 100, 100 in the current room, so that its
    // variables start with the object's defaults and not with values from the room's creation
    // code.
    const auto make = [&](const char* object) {
        const Value index = game_->call("asset_get_index", {Value::Of(object)});
        return int(game_->call("instance_create_depth", {Value::Of(100), Value::Of(100), Value::Of(0), index}).Number());
    };
    const auto vertexCount = [](const std::vector<CapturedBatch>& batches) {
        int32_t count = 0;
        for (const CapturedBatch& batch : batches) count += batch.count;
        return count;
    };
    const int label = make("Obj_Tavi_text");
    EXPECT_EQ(vertexCount(Drawn(label)), 0) << "no sprite and no text";
    SetVar(label, "sprite_index", Value::Of(686));
    const int spriteOnly = vertexCount(Drawn(label));
    EXPECT_GT(spriteOnly, 0);
    SetVar(label, "text", Value::Of("A"));
    // More vertices than with the sprite alone mean that the text is drawn in addition to the
    // sprite and does not replace it.
    EXPECT_GT(vertexCount(Drawn(label)), spriteOnly);

    const int box = make("Obj_Tavi_textbox");
    SetVar(box, "text", Value::Of("Some words that wrap inside the box"));
    // The vertices in drawing order, however the batch splits them.
    const auto vertices = [&] {
        // Joins the raw bytes, so the comparison covers everything stored in each vertex,
        // positions included, and not just how many there are.
        std::vector<uint8_t> bytes;
        for (const CapturedBatch& batch : Drawn(box)) bytes.insert(bytes.end(), batch.bytes.begin(), batch.bytes.end());
        return bytes;
    };
    const std::vector<uint8_t> topLeft = vertices();
    SetVar(box, "halign", Value::Of(2));
    SetVar(box, "valign", Value::Of(2));
    // Identical bytes show that the text box ignores both alignment variables and keeps its text
    // where it was.
    EXPECT_EQ(vertices(), topLeft);
}

}  // namespace
