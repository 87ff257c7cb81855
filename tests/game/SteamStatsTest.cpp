// The demo's statistics and achievements screen against the service stand-in: the stat buttons'
// calls and what they leave in the store, the panel's lines, the achievement buttons' locked look,
// the reset, and the global figures on the console.
#include "SteamDemoFixture.h"

namespace {

using namespace steamdemo;
using harness::Value;

constexpr int kSocialRoom = 145;

// Most checks here compare the log of service calls with what the screen shows. The usual pattern
// is to note the log's length, act or run a frame, and then look at the calls added since.
class SteamStatsTest : public Fixture {
protected:
    // EnterDemo comes first because the controller that pumps the service comes from the entry
    // room; without it, answers would wait for a test to call steam_update itself.
    void ToSocial() {
        EnterDemo();
        Goto(kSocialRoom);
    }
    // The kind names the reading function. Whole-number stats use the default, while FeetTraveled
    // and AverageSpeed need steam_get_stat_float.
    double Stat(const char* name, const char* kind = "steam_get_stat_int") {
        return game_->call(kind, {Value::Of(name)}).Number();
    }
    // The calls made since the mark, those of the functions named only.
    std::vector<LoggedCall> CallsSince(size_t mark, const std::set<std::string>& functions) {
        std::vector<LoggedCall> calls = Calls();
        // The mark is an earlier length of the log: with a mark of 10 and 14 calls now, the last
        // four remain, in order, before the filter. A mark beyond the end is cut to the log's size
        // and leaves an empty list.
        calls.erase(calls.begin(), calls.begin() + long(std::min(mark, calls.size())));
        std::erase_if(calls, [&](const LoggedCall& c) { return functions.count(c.function) == 0; });
        return calls;
    }
    // The button of the achievement whose label the room gives.
    int SetButton(const std::string& label) {
        for (const int id : game_->instances("Obj_Steam_Achievement_Set")) {
            if (game_->var(id, "text").Text() == label) return id;
        }
        ADD_FAILURE() << label;
        return -1;
    }
    int ClearButton(const std::string& achievement) {
        for (const int id : game_->instances("Obj_Steam_Achievement_Clear")) {
            // Matched by the achievement's name, because the label of such a button is just an X
            // and can't tell one from another.
            if (game_->var(id, "achievement").Text() == achievement) return id;
        }
        ADD_FAILURE() << achievement;
        return -1;
    }
    double Number(const std::string& line) { return std::strtod(line.c_str(), nullptr); }
};

TEST_F(SteamStatsTest, WinsAndLossesCountGamesEachReadJustBeforeItsWrite) {
    Boot();
    ToSocial();
    size_t mark = Calls().size();
    Perform(Only("Obj_Steam_Stat_Win"), 7);
    const std::set<std::string> kStatCalls = {"steam_get_stat_int", "steam_set_stat_int"};
    std::vector<LoggedCall> calls = CallsSince(mark, kStatCalls);
    // Asserted, not just expected, because the loop below indexes the four-entry table with the
    // number of calls.
    ASSERT_EQ(calls.size(), 4u);
    // One win raises two counters. Each is read as 0 and written back as 1, and the first is
    // finished before the second is read.
    const std::pair<const char*, const char*> kWin[] = {{"steam_get_stat_int", R"(["NumGames"])"},
                                                        {"steam_set_stat_int", R"(["NumGames",1.0])"},
                                                        {"steam_get_stat_int", R"(["NumWins"])"},
                                                        {"steam_set_stat_int", R"(["NumWins",1.0])"}};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].function, kWin[i].first) << i;
        EXPECT_EQ(calls[i].arguments, kWin[i].second) << i;
    }
    Perform(Only("Obj_Steam_Stat_Lose"), 7);
    // One win and one loss: both count as a game, so NumGames is 2 while the other two are 1 each.
    EXPECT_EQ(Stat("NumGames"), 2);
    EXPECT_EQ(Stat("NumWins"), 1);
    EXPECT_EQ(Stat("NumLosses"), 1);

    // The panel's six lines, each query made as its line is drawn.
    mark = Calls().size();
    const std::vector<float> tops = LineTops(Drawn(Only("Obj_Steam_StatsInfo")));
    ASSERT_EQ(tops.size(), 6u);
    // The lines start at 100 and follow every 30 pixels, so the sixth lies near 250. The margin of
    // 6 allows for the gap between a line's position and the top of its glyphs.
    for (size_t line = 0; line < tops.size(); ++line) EXPECT_NEAR(tops[line], 100 + 30 * line, 6) << line;
    calls = CallsSince(mark, {"steam_stats_ready", "steam_get_stat_int", "steam_get_stat_float"});
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].result, 2) << "NumGames";
    EXPECT_EQ(calls[5].arguments, R"(["AverageSpeed"])");
}

TEST_F(SteamStatsTest, DistanceAndSpeedTakeRandomAmountsWithinTheirBounds) {
    Boot();
    ToSocial();
    const int feet = Only("Obj_Steam_Stat_FeetsTraveled"), speed = Only("Obj_Steam_Stat_AverageSpeed");
    double travelled = 0;
    for (int click = 0; click < 8; ++click) {
        Perform(feet, 7);
        const double now = Stat("FeetTraveled", "steam_get_stat_float");
        // FeetTraveled accumulates, so the amount of one click is the difference from the reading
        // before it. Zero is within bounds for a single click, which is why only the total of
        // eight must be above zero.
        EXPECT_GE(now - travelled, 0);
        EXPECT_LT(now - travelled, 1000);
        travelled = now;
        Perform(speed, 7);
    }
    EXPECT_GT(travelled, 0);
    const std::vector<LoggedCall> samples = Calls("steam_set_stat_avg_rate");
    ASSERT_EQ(samples.size(), 8u);
    for (const LoggedCall& sample : samples) {
        double amount = -1, length = -1;
        // The stat's name is part of the pattern, so a call for another stat converts no number
        // and stops the test here. A result of 2 means that both amount and length were read.
        ASSERT_EQ(std::sscanf(sample.arguments.c_str(), R"(["AverageSpeed",%lf,%lf])", &amount, &length), 2) << sample.arguments;
        EXPECT_TRUE(amount >= 0 && amount < 1000) << amount;
        EXPECT_TRUE(length >= 0 && length < 2000) << length;
    }
    EXPECT_GT(Stat("AverageSpeed", "steam_get_stat_float"), 0) << "the samples' amounts over their lengths";
}

TEST_F(SteamStatsTest, AnUnlockedAchievementLocksItsButtonAFrameLateAndXAndResetWork) {
    Boot();
    ToSocial();
    const int winner = SetButton("Winner"), clear = ClearButton("ACH_WIN_ONE_GAME");
    EXPECT_EQ(game_->var(clear, "text").Text(), "X");
    EXPECT_FALSE(game_->var(winner, "locked").Number());
    // The service is told at once, but the button notices in its next step and changes its frame
    // one step after that: locked is true after the first Run, and the frame goes from 0 to 2
    // after the second.
    Perform(winner, 7);
    EXPECT_EQ(Calls("steam_set_achievement").back().arguments, R"(["ACH_WIN_ONE_GAME"])");
    Run(1);
    EXPECT_TRUE(game_->var(winner, "locked").Number()) << "the step after the service reports it";
    EXPECT_EQ(Frame(winner), 0) << "the look follows a frame later";
    Run(1);
    EXPECT_EQ(Frame(winner), 2);
    EXPECT_FALSE(game_->var(SetButton("Champion"), "locked").Number());
    // The picture is taken only once the locked look has settled; a frame earlier it would still
    // show the button unlocked.
    EXPECT_TRUE(MatchesScreen("game_steam_social"));

    Perform(clear, 7);
    Run(1);
    EXPECT_FALSE(game_->var(winner, "locked").Number());

    // Reset All: the stats go back to what the service reports after it.
    Perform(Only("Obj_Steam_Stat_Win"), 7);
    Perform(Only("Obj_Steam_Stat_FeetsTraveled"), 7);
    const int reset = Only("Obj_Steam_Achievement_ResetAll");
    EXPECT_EQ(game_->var(reset, "text").Text(), "Reset All");
    Perform(reset, 7);
    EXPECT_EQ(Calls("steam_reset_all_stats_achievements").back().arguments, "[]");
    const size_t mark = Calls().size();
    Run(1);
    const std::vector<LoggedCall> panel = CallsSince(mark, {"steam_get_stat_int", "steam_get_stat_float"});
    ASSERT_GE(panel.size(), 5u);
    // The panel reads five stats per drawing, so the last five calls are its latest figures;
    // earlier reads in the frame aren't judged. The assertion above keeps the unsigned subtraction
    // from wrapping.
    for (size_t i = panel.size() - 5; i < panel.size(); ++i) EXPECT_EQ(panel[i].result, 0) << panel[i].arguments;
}

TEST_F(SteamStatsTest, TheGlobalFiguresArePrintedEveryStepAndInFullAsTheirAnswersArrive) {
    // Two updates without answers give two frames with the starting figures; the answers come in
    // the third.
    Boot({}, {{"STEAMWORKS_HOLD_UPDATES", "2"}});
    EnterDemo();
    // Known values for the global figures to report, set before the room is entered because
    // entering it sends the requests: 3 wins and one achievement held by 100 percent.
    game_->call("steam_set_stat_int", {Value::Of("NumWins"), Value::Of(3)});
    game_->call("steam_set_achievement", {Value::Of("ACH_WIN_100_GAMES")});
    // The console lines of the frames run, without the runner's own about rooms and surfaces.
    const auto run = [&](int frames) {
        const size_t mark = game_->console().size();
        Run(frames);
        std::vector<std::string> lines(game_->console().begin() + long(mark), game_->console().end());
        // Answers whose text begins with the success field are dropped, while those that begin
        // with event_type stay, since the test compares them.
        std::erase_if(lines, [](const std::string& line) {
            return line.find(" surface (id ") != std::string::npos || line.find("tilemap") != std::string::npos ||
                   line.starts_with("Steam ASYNC: {\"success\"");
        });
        return lines;
    };
    Goto(kSocialRoom);
    const std::vector<LoggedCall> requests = Calls("steam_request_global_stats");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].arguments, "[60.0]");
    const std::vector<LoggedCall> percentages = Calls("steam_request_global_achievement_percentages");
    ASSERT_EQ(percentages.size(), 1u);
    // Builds the console line of an answer. The id is the number the request returned, printed as
    // a real: a request that returned 5 is answered with id 5.0.
    const auto answer = [](const char* type, const LoggedCall& request) {
        return "Steam ASYNC: {\"event_type\":\"" + std::string(type) + "\",\"id\":" + std::to_string(int(request.result)) +
               ".0,\"status\":1.0}";
    };
    EXPECT_EQ(run(1), (std::vector<std::string>{"0", "0", "-1"})) << "not answered yet";
    EXPECT_EQ(run(1), (std::vector<std::string>{"0", "0", "-1"}));
    // The step prints first and already sees the 3, then each answer prints its own line followed
    // by its details. The order is part of the check, because the whole list is compared.
    EXPECT_EQ(run(1), (std::vector<std::string>{
                          "3", "0", "-1",
                          answer("steam_request_global_stats", requests[0]),
                          "3", "0", "[ 3 ]", "[ 0 ]",
                          answer("steam_request_global_achievement_percentages", percentages[0]),
                          R"({ name : "ACH_WIN_100_GAMES", percent : 100, achieved : 1 })"}));
    EXPECT_EQ(run(1), (std::vector<std::string>{"3", "0", "-1"})) << "the demo asks for a label, no achievement";

    // A bare event name arrives as an answer with no other field. The console shows that answer
    // and the usual three figures, but no details.
    setenv("STEAMWORKS_POST_ANSWER", "user_stats_received", 1);
    EXPECT_EQ(run(1), (std::vector<std::string>{"3", "0", "-1", R"(Steam ASYNC: {"event_type":"user_stats_received"})"}))
        << "another answer: silent";
}

}  // namespace
