// The leaderboard panel as a player meets it: on the level-clear screen the camera slides in the
// level's board from the online-service stand-in's store; Q and E turn pages, X switches between
// the global and the friends' tab. The entry list is measured on the texts it hands to draw_text.
#include "game/ClearedLevel.h"
#include "game/PlayerRoom.h"
#include "game/SteamCallLog.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/TextDrawState.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/Conversions.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kRange = 1, kAroundUser = 2, kFriends = 4;
constexpr const char* kBoard = "Level 1-1";
constexpr const char* kPanel = "|/Screen_Levelclear/Container_Leaderboards";

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// The store of the stand-in with the first level's board holding other players' times, all slower
// than the run's, so that the player's own upload ranks first.
std::map<std::string, std::string> StoreWith(int others) {
    std::string entries;
    for (int i = 1; i <= others; ++i) {
        if (i > 1) entries += ",";
        entries += "{\"name\": \"Racer " + std::to_string(i) + "\", \"userID\": " + std::to_string(1000 + i) +
                   ", \"score\": " + std::to_string(5000 + 100 * i) + "}";
    }
    return {{"steamworks.json",
             std::string("{\"leaderboards\": {\"") + kBoard + "\": {\"sort_method\": 1, \"display_type\": 3, \"entries\": [" + entries +
                 "]}}}"}};
}

// Friends for the stand-in, each with one time on every board.
std::string Friends(int count) {
    std::string list = "[";
    for (int i = 1; i <= count; ++i) list += (i > 1 ? "," : "") + std::string("[\"Friend ") + std::to_string(i) + "\", 9000]";
    return list + "]";
}

// The level-clear screen with the panel opened by the camera on frame kOpen, on the store given.
// The replay starts the level again every 135 frames, building a new screen: the screen built on
// frame 407 lives until frame 541.
struct Board : ClearedLevel {
    static constexpr int kOpen = 410;

    explicit Board(const std::string& keys, int others = 20) : ClearedLevel("frame 410 press C\n" + keys, StoreWith(others)) {}

    int Screen() { return Element("|/Screen_Levelclear"); }
    double Host(const char* name) { return game.var(Screen(), name).Number(); }
    double Offset() { return game.var(Element(std::string(kPanel) + "/LB_Entry"), "lb_friends_offset").Number(); }
    std::string PageLabel() {
        const int texts = Element(std::string(kPanel) + "/Container_Texts_Leaderboards");
        return game.var(int(game.var(texts, "leaderboards_page").Number()), "text").Text();
    }
    std::string Title() { return game.var(Element(std::string(kPanel) + "/Level_Name"), "text").Text(); }
    double Stored(int kind) {
        const Value list = Call("ds_map_find_value",
                                {game.var(int(game.global("steam_controller").Number()), "steam_object_map"), Num(kind)});
        return Call("is_array", {list}).Number() != 0 ? Call("array_length", {list}).Number() : -1;
    }
    // The arguments of each call of the function in the stand-in's log, in order.
    std::vector<std::string> Calls(const std::string& function) {
        std::vector<std::string> arguments;
        for (const LoggedCall& call : ReadCallLog(game.steamCallLog())) {
            if (call.function == function) arguments.push_back(call.arguments);
        }
        return arguments;
    }
    std::string LastCall(const std::string& function) {
        const std::vector<std::string> calls = Calls(function);
        return calls.empty() ? std::string() : calls.back();
    }
};

std::string Range(double first, double last) {
    return "[\"" + std::string(kBoard) + "\"," + std::to_string(int(first)) + ".0," + std::to_string(int(last)) + ".0]";
}

TEST(LeaderboardPanelTest, GlobalPagesTurnWhileTheStoredPageReachesPastThemAndNeverBelowOne) {
    Board board("frame 416 press E\nframe 422 press Q\nframe 428 press Q\n");
    ASSERT_TRUE(board.EnterReplay());
    board.RunTo(Board::kOpen);
    EXPECT_EQ(board.Host("leaderboards_active"), 1);
    EXPECT_EQ(board.Title(), board.Call("scr_get_leaderboard_level_name", {Num(0), Num(0)}).Text());
    board.RunTo(415);
    ASSERT_EQ(board.Stored(kRange), 11) << "ten ranks and the one that tells of a next page";
    EXPECT_EQ(board.LastCall("steam_download_scores"), Range(1, 11));
    EXPECT_EQ(board.LastCall("steam_download_scores_around_user"), "[\"Level 1-1\",-2.0,2.0]");

    board.RunTo(418);
    EXPECT_EQ(board.Host("leaderboards_page"), 2);
    EXPECT_EQ(board.Host("leaderboards_start"), 11);
    EXPECT_EQ(board.LastCall("steam_download_scores"), Range(11, 21));
    EXPECT_EQ(board.Calls("steam_download_scores_around_user").size(), 1u) << "paging asks only for ranks";
    EXPECT_EQ(board.PageLabel(), board.Call("string_upper", {board.Call("str", {Text("ui.menu.page")})}).Text() + " 2");

    board.RunTo(424);
    EXPECT_EQ(board.Host("leaderboards_page"), 1);
    EXPECT_EQ(board.Host("leaderboards_start"), 1);
    EXPECT_EQ(board.LastCall("steam_download_scores"), Range(1, 11));
    const size_t ranges = board.Calls("steam_download_scores").size();
    board.RunTo(430);
    EXPECT_EQ(board.Host("leaderboards_page"), 1) << "page 1 is the first";
    EXPECT_EQ(board.Calls("steam_download_scores").size(), ranges);
}

TEST(LeaderboardPanelTest, APageOfTenRanksHasNoNextPage) {
    Board board("frame 416 press E\n", 9);
    ASSERT_TRUE(board.EnterReplay());
    board.RunTo(415);
    ASSERT_EQ(board.Stored(kRange), 10) << "nine others and the player";
    board.RunTo(418);
    EXPECT_EQ(board.Host("leaderboards_page"), 1);
    EXPECT_EQ(board.Host("leaderboards_start"), 1);
    EXPECT_EQ(board.Calls("steam_download_scores").size(), 1u);
}

// The answers wait five updates: both presses read the page that the opening stored.
TEST(LeaderboardPanelTest, TwoPressesBeforeTheAnswerTurnTwoPages) {
    setenv("STEAMWORKS_HOLD_UPDATES", "5", 1);
    Board board("frame 422 press E\nframe 424 press E\n");
    const bool entered = board.EnterReplay();
    unsetenv("STEAMWORKS_HOLD_UPDATES");
    ASSERT_TRUE(entered);
    board.RunTo(421);
    ASSERT_EQ(board.Stored(kRange), 11);
    board.RunTo(425);
    EXPECT_EQ(board.Host("leaderboards_page"), 3);
    EXPECT_EQ(board.Host("leaderboards_start"), 21);
}

// Friends' pages are windows of fifteen over the one list the tab's load stored; switching tabs
// keeps the page and the window, and loads the tab now open under the level's own name.
TEST(LeaderboardPanelTest, FriendsPagesAreWindowsOverOneListAndSwitchingKeepsThem) {
    setenv("STEAMWORKS_FRIENDS", Friends(30).c_str(), 1);
    Board board("frame 414 press X\nframe 420 press E\nframe 424 press E\nframe 428 press E\nframe 432 press X\n");
    const bool entered = board.EnterReplay();
    unsetenv("STEAMWORKS_FRIENDS");
    ASSERT_TRUE(entered);
    board.RunTo(413);
    board.Call("variable_instance_set", {Num(board.Element(std::string(kPanel) + "/Level_Name")), Text("text"), Text("")});
    board.RunTo(414);
    EXPECT_EQ(board.Host("leaderboards_type"), 1);
    EXPECT_EQ(board.Title(), board.Call("scr_get_leaderboard_level_name", {Num(0), Num(0)}).Text());
    const int seperator = board.Element(std::string(kPanel) + "/LB_Seperator");
    EXPECT_EQ(board.game.var(seperator, "x").Number(), -10000);
    board.RunTo(419);
    EXPECT_EQ(board.LastCall("steam_download_friends_scores"), "[\"Level 1-1\"]");
    ASSERT_EQ(board.Stored(kFriends), 31) << "the player and thirty friends";

    for (const auto& [frame, page, offset] : {std::tuple{421, 2, 15}, {425, 3, 30}, {429, 3, 30}}) {
        board.RunTo(frame);
        EXPECT_EQ(board.Host("leaderboards_page"), page) << frame;
        EXPECT_EQ(board.Offset(), offset) << frame;
    }
    EXPECT_EQ(board.Calls("steam_download_friends_scores").size(), 1u) << "friends' pages ask for nothing";
    const size_t ranges = board.Calls("steam_download_scores").size();
    board.RunTo(433);
    EXPECT_EQ(board.Host("leaderboards_type"), 0);
    EXPECT_EQ(board.Host("leaderboards_page"), 3);
    EXPECT_EQ(board.Offset(), 30);
    EXPECT_EQ(board.Host("leaderboards_start"), 1);
    EXPECT_EQ(board.game.var(seperator, "x").Number(), 0);
    EXPECT_EQ(board.Calls("steam_download_scores").size(), ranges + 1);
    EXPECT_EQ(board.LastCall("steam_download_scores"), Range(1, 11));
}

// The pause screen's full-run page: a switch titles the panel "Any%" and loads the "Any%" board;
// a refresh of a closed panel asks for nothing.
TEST(LeaderboardPanelTest, OnTheFullRunBoardASwitchTitlesAnyPercentAndAClosedPanelRefreshesNothing) {
    PlayerRoom room("frame 10 press X\n");
    ASSERT_TRUE(room.Enter());
    room.Call("scr_activate_menu");
    room.Call("scr_pause");
    room.Call("scr_show_fullrunleaderboardcontainer");
    const int root = room.game.instances("obj_menu_pausemenu").at(0);
    const int screen = int(room.CallAs(root, "scr_GUI_get", {Text("|/Screen_Pause")}).Number());
    const int title = int(room.CallAs(root, "scr_GUI_get", {Text("|/Screen_Pause/Container_Leaderboards/Level_Name")}).Number());
    EXPECT_EQ(room.game.var(title, "text").Text(), "Any%");
    room.Call("variable_instance_set", {Num(title), Text("text"), Text("")});
    room.game.run(10 - 2);
    EXPECT_EQ(room.game.var(screen, "leaderboards_type").Number(), 1);
    EXPECT_EQ(room.game.var(title, "text").Text(), "Any%");

    room.Call("variable_instance_set", {Num(screen), Text("leaderboards_active"), Num(0)});
    room.Call("variable_instance_set", {Num(title), Text("text"), Text("")});
    const int requests = int(room.game.instances(211).size());
    room.CallAs(screen, "scr_refresh_leaderboards", {Text("Any%"), Text("Any%")});
    EXPECT_EQ(room.game.instances(211).size(), size_t(requests)) << "no request";
    EXPECT_EQ(room.game.var(title, "text").Text(), "");
}

// A text that the entry list handed to draw_text, with the colour and alignment it drew in.
struct DrawnText {
    double x, y;
    std::string text;
    uint32_t colour;
    int32_t halign;
};

// Lends draw_text a recorder for the time of a test; the texts are drawn as before.
class DrawnTexts {
public:
    DrawnTexts() {
        int32_t id = -1, count = 0;
        const char* name = nullptr;
        Code_Function_IndexOf("draw_text", &id);
        Code_Function_Get(id, &name, &original_, &count);
        Code_Function_Replace("draw_text", &Record);
        texts_ = &drawn;
    }
    ~DrawnTexts() {
        Code_Function_Replace("draw_text", original_);
        texts_ = nullptr;
    }
    DrawnTexts(const DrawnTexts&) = delete;
    DrawnTexts& operator=(const DrawnTexts&) = delete;

    std::vector<DrawnText> drawn;

private:
    static void Record(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
        texts_->push_back({Value_ToReal(&args[0]), Value_ToReal(&args[1]), Value(&args[2]).Text(),
                           GR_Draw_Get_Colour() & 0xffffff, GR_Text_Get_Halign()});
        original_(result, self, other, argc, args);
    }
    static inline BuiltinFunction original_ = nullptr;
    static inline std::vector<DrawnText>* texts_ = nullptr;
};

// The pause screen's panel in a level, whose entry list draws the lists stored in the controller.
class EntryDrawingTest : public SharedPlayerRoomTest {
protected:
    int Root() { return room_->game.instances("obj_menu_pausemenu").at(0); }
    int Element(const std::string& path) { return int(room_->CallAs(Root(), "scr_GUI_get", {Text(path)}).Number()); }
    int Entries() { return Element("|/Screen_Pause/Container_Leaderboards/LB_Entry"); }
    // Stores entries of a kind as an answer would: a JSON array of entries, or -1 for none.
    void Store(int kind, const std::string& json) {
        const Value map = room_->game.var(int(room_->game.global("steam_controller").Number()), "steam_object_map");
        room_->Call("ds_map_set", {map, Num(kind), json == "-1" ? Num(-1) : room_->Call("json_parse", {Text(json)})});
    }
    void SetTab(int type, double offset = 0) {
        room_->Set(Element("|/Screen_Pause"), "leaderboards_type", type);
        room_->Set(Entries(), "lb_friends_offset", offset);
    }
    // The entry list's drawing pass, at the element's own position.
    std::vector<DrawnText> Draw() {
        DrawnTexts texts;
        room_->CallAs(Entries(), "event_user", {Num(5)});
        return texts.drawn;
    }
    double X() { return room_->Get(Entries(), "x"); }
    double Y() { return room_->Get(Entries(), "y"); }
};

std::string EntriesJson(int count, int firstRank = 1, const std::string& name = "Racer") {
    std::string json = "[";
    for (int i = 0; i < count; ++i) {
        json += (i ? "," : "") + std::string("{\"rank\": ") + std::to_string(firstRank + i) + ", \"name\": \"" + name + " " +
                std::to_string(firstRank + i) + "\", \"score\": " + std::to_string(60000 + i) + ", \"userID\": 7}";
    }
    return json + "]";
}

// The rank texts of the drawing (every third text), each as its row's y from the element's.
std::vector<double> RankRows(const std::vector<DrawnText>& drawn, double y) {
    std::vector<double> rows;
    for (size_t i = 0; i < drawn.size(); i += 3) rows.push_back(drawn[i].y - y);
    return rows;
}

std::vector<double> Rows(double from, int count) {
    std::vector<double> rows;
    for (int r = 0; r < count; ++r) rows.push_back(from + 17 * r);
    return rows;
}

TEST_F(EntryDrawingTest, TheGlobalTabDrawsTenRanksAndBelowThemTheFiveAroundThePlayer) {
    SetTab(0);
    Store(kRange, EntriesJson(11));
    Store(kAroundUser, EntriesJson(5, 40));
    std::vector<DrawnText> drawn = Draw();
    ASSERT_EQ(drawn.size(), 45u);
    std::vector<double> expected = Rows(0, 10);
    for (double row : Rows(179, 5)) expected.push_back(row);
    EXPECT_EQ(RankRows(drawn, Y()), expected);
    EXPECT_EQ(drawn[27].text, "10") << "the eleventh entry only tells of a next page";
    EXPECT_EQ(drawn[30].text, "40");

    Store(kAroundUser, "-1");
    drawn = Draw();
    EXPECT_EQ(RankRows(drawn, Y()), Rows(0, 10)) << "no list around the player: the ten ranks alone";
    Store(kRange, "-1");
    EXPECT_TRUE(Draw().empty());
}

TEST_F(EntryDrawingTest, TheFriendsTabDrawsFifteenFromItsWindow) {
    Store(kFriends, EntriesJson(20));
    SetTab(1, 15);
    const std::vector<DrawnText> drawn = Draw();
    EXPECT_EQ(RankRows(drawn, Y()), Rows(0, 5));
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].text, "16") << "the entry at index 15";
    SetTab(1, 20);
    EXPECT_TRUE(Draw().empty()) << "a window past the list's end";
    SetTab(0);
}

// Columns: rank left at x - 10, name left at x + 30, time right at x + 235.
TEST_F(EntryDrawingTest, RanksOneToThreeHaveTheirColoursAndLongNamesAreCut) {
    SetTab(0);
    Store(kAroundUser, "-1");
    Store(kRange, "[" + EntriesJson(4).substr(1, EntriesJson(4).size() - 2) +
                      ", {\"rank\": 5, \"name\": \"a player whose name runs on and on and on\", \"score\": 61234}]");
    room_->Call("draw_set_colour", {Num(0x123456)});
    const std::vector<DrawnText> drawn = Draw();
    ASSERT_EQ(drawn.size(), 15u);
    const uint32_t kColours[] = {0x25C8FF, 0xF1BB9F, 0x467ACF, 0xFFFFFF, 0xFFFFFF};
    for (int r = 0; r < 5; ++r) {
        for (int column = 0; column < 3; ++column) EXPECT_EQ(drawn[size_t(3 * r + column)].colour, kColours[r]) << r;
        EXPECT_EQ(drawn[size_t(3 * r)].x, X() - 10);
        EXPECT_EQ(drawn[size_t(3 * r)].halign, 0);
        EXPECT_EQ(drawn[size_t(3 * r + 1)].x, X() + 30);
        EXPECT_EQ(drawn[size_t(3 * r + 2)].x, X() + 235);
        EXPECT_EQ(drawn[size_t(3 * r + 2)].halign, 2);
    }
    EXPECT_EQ(drawn[1].text, "RACER 1");
    EXPECT_EQ(drawn[2].text, room_->Call("scr_millis_to_timer", {Num(60000)}).Text());
    const std::string cut = drawn[13].text;
    room_->Call("draw_set_font", {Num(7)});
    EXPECT_LE(room_->Call("string_width", {Text(cut)}).Number(), 130);
    EXPECT_GT(room_->Call("string_width", {Text(cut + "N")}).Number(), 130) << cut;
    EXPECT_EQ(std::string("A PLAYER WHOSE NAME RUNS ON AND ON AND ON").rfind(cut, 0), 0u) << cut;
    EXPECT_EQ(room_->Call("draw_get_colour").Number(), 0xFFFFFF) << "white after the call";
    EXPECT_EQ(room_->Call("draw_get_halign").Number(), 0) << "left after the call";
}

// An answer's entry without its time, name or rank takes no row, and nothing is reported.
TEST_F(EntryDrawingTest, AnEntryThatLacksAMemberIsSkipped) {
    SetTab(0);
    Store(kAroundUser, "-1");
    Store(kRange, R"([{"rank": 1, "name": "Ann", "score": 900}, {"rank": 2, "name": "Bob"}, {"rank": 3, "score": 1000},
                      {"name": "Cy", "score": 1100}, 5, {"rank": 6, "name": "Dee", "score": 1200}])");
    const size_t lines = room_->game.console().size();
    const std::vector<DrawnText> drawn = Draw();
    EXPECT_EQ(RankRows(drawn, Y()), Rows(0, 2));
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[4].text, "DEE");
    EXPECT_EQ(room_->game.console().size(), lines) << room_->game.console().back();
}

// The level-clear panel slid in on each tab, over the replay.
TEST(LeaderboardPanelGoldenTest, TheLevelClearPanelOnEachTab) {
    setenv("STEAMWORKS_FRIENDS", Friends(3).c_str(), 1);
    Board board("frame 470 press X\n");
    const bool entered = board.EnterReplay();
    unsetenv("STEAMWORKS_FRIENDS");
    ASSERT_TRUE(entered);
    for (const auto& [frame, name] : {std::pair{469, "game_room_18_level_clear_board_global"},
                                      std::pair{520, "game_room_18_level_clear_board_friends"}}) {
        board.RunTo(frame);
        board.Call("screen_save", {Text(std::string(name) + ".png")});
        testimage::Image image;
        ASSERT_TRUE(testimage::ReadPng(board.game.saveArea() + name + ".png", &image));
        EXPECT_TRUE(testimage::MatchesGolden(image, name));
    }
}

}  // namespace
