// The demo's leaderboard screen against the service stand-in: uploads with and without details,
// downloads turned into rows by the button that asked, and answers that change nothing.
#include "SteamDemoFixture.h"

#include <regex>

namespace {

using namespace steamdemo;
using harness::Value;

constexpr int kLeaderboardRoom = 146, kEntry = 279;
constexpr const char* kBoard = "TVLeaderboard_10/29/21--";

// The store's file with ten players on the demo's board, the first with details.
std::string TenEntries() {
    std::string entries;
    for (int i = 0; i < 10; ++i) {
        entries += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) + R"(", "userID": )" +
                   std::to_string(1000 + i) + R"(, "score": )" + std::to_string(100 + i) +
                   (i == 0 ? R"(, "details": "2A48692100")" : "") + "}";
    }
    return R"({"leaderboards": {")" + std::string(kBoard) +
           R"(": {"sort_method": 1, "display_type": 1, "entries": [)" + entries + "]}}}";
}

class SteamLeaderboardDemoTest : public Fixture {
protected:
    void ToLeaderboards() {
        EnterDemo();
        Goto(kLeaderboardRoom);
    }
    std::vector<int> Rows() {
        std::vector<int> rows = game_->instances(kEntry);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool Download(const char* button) {
        Perform(Only(button), 7);
        return game_->run_until([&] { return !Rows().empty(); }, 5);
    }
};

TEST_F(SteamLeaderboardDemoTest, AnUploadIsLoggedWithItsRequestId) {
    Boot();
    ToLeaderboards();
    const int upload = Only("Obj_Steam_Leaderboard_Upload");
    EXPECT_EQ(game_->var(upload, "text").Text(), "Score");
    EXPECT_EQ(game_->var(upload, "upload_ID").Number(), -4);
    Perform(upload, 7);
    const std::vector<LoggedCall> sent = Calls("steam_upload_score_ext");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::regex_match(sent[0].arguments, std::regex(R"(\["TVLeaderboard_10\\/29\\/21--",\d+\.0,1\.0\])")))
        << sent[0].arguments;
    const double id = game_->var(upload, "upload_ID").Number();
    EXPECT_GT(id, 0.5);
    EXPECT_EQ(Lines("POST steam_create_leaderboard").size(), 1u);
    EXPECT_EQ(Lines("upload_ID: "), std::vector<std::string>{"upload_ID: " + std::to_string(int(id))});

    // The entry made shows an empty details line.
    ASSERT_TRUE(Download("Obj_Steam_Leaderboard_Download_General"));
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(game_->var(Rows()[0], "name").Text(), "Player");
    EXPECT_EQ(game_->var(Rows()[0], "data").Text(), "");
}

TEST_F(SteamLeaderboardDemoTest, DetailsTravelWithTheScoreAndComeBackAsTheirText) {
    Boot();
    ToLeaderboards();
    Perform(Only("Obj_Steam_Leaderboard_UploadWithBuff"), 7);
    EXPECT_GT(game_->var(Only("Obj_Steam_Leaderboard_UploadWithBuff"), "upload_ID").Number(), 0.5);
    EXPECT_EQ(Calls("steam_upload_score_buffer_ext").size(), 1u);
    ASSERT_TRUE(Download("Obj_Steam_Leaderboard_Download_General"));
    EXPECT_TRUE(std::regex_match(game_->var(Rows()[0], "data").Text(), std::regex(R"(Player was here :\) \((\d|\d\d|100)\))")))
        << game_->var(Rows()[0], "data").Text();

    // The byte 57 and the user's line, uploaded as the button does.
    const Value block = game_->call("buffer_create", {Value::Of(256), Value::Of(0), Value::Of(1)});
    game_->call("buffer_write", {block, Value::Of(1), Value::Of(57)});
    game_->call("buffer_write", {block, Value::Of(11), Value::Of("Player was here :)")});
    game_->call("steam_upload_score_buffer_ext", {Value::Of(kBoard), Value::Of(5), block, Value::Of(1)});
    Run(2);
    ASSERT_TRUE(Download("Obj_Steam_Leaderboard_Download_AroundUser"));
    const int row = Rows()[0];
    EXPECT_EQ(game_->var(row, "data").Text(), "Player was here :) (57)");
    EXPECT_EQ(game_->var(row, "score_").Number(), 5) << "a forced upload replaces the entry";
    const std::vector<float> tops = LineTops(Drawn(row));
    ASSERT_EQ(tops.size(), 3u) << "rank and name, score, details";
}

TEST_F(SteamLeaderboardDemoTest, TenEntriesMakeTenRowsThatTheNextClickTakesAwayAtOnce) {
    Boot({}, {{"STEAMWORKS_FRIENDS", R"([["Ann", 900]])"}}, {{"steamworks.json", TenEntries()}});
    ToLeaderboards();
    const int general = Only("Obj_Steam_Leaderboard_Download_General");
    EXPECT_EQ(game_->var(general, "request").Number(), -4);
    ASSERT_TRUE(Download("Obj_Steam_Leaderboard_Download_General"));
    EXPECT_EQ(Calls("steam_download_scores").at(0).arguments, R"(["TVLeaderboard_10\/29\/21--",1.0,10.0])");
    const std::vector<int> rows = Rows();
    ASSERT_EQ(rows.size(), 10u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(game_->var(rows[i], "x").Number(), 800) << i;
        EXPECT_EQ(game_->var(rows[i], "y").Number(), 110 + 120 * int(i)) << i;
        EXPECT_EQ(game_->var(rows[i], "rank").Number(), double(i + 1)) << i;
        EXPECT_EQ(game_->var(rows[i], "name").Text(), "P" + std::to_string(i)) << i;
        EXPECT_EQ(game_->var(rows[i], "userID").Number(), 1000 + int(i)) << i;
    }
    EXPECT_EQ(game_->var(rows[0], "data").Text(), "Hi! (42)") << "the stored details: 42, then the text";
    EXPECT_EQ(game_->var(rows[1], "data").Text(), "");
    EXPECT_TRUE(MatchesScreen("game_steam_leaderboard"));

    // Another button's click: the rows go before its answer comes; only the asker takes it.
    Perform(Only("Obj_Steam_Leaderboard_Download_Friends"), 7);
    EXPECT_TRUE(Rows().empty());
    ASSERT_TRUE(game_->run_until([&] { return !Rows().empty(); }, 5));
    Run(2);
    ASSERT_EQ(Rows().size(), 1u) << "the friend alone: the user has no entry";
    EXPECT_EQ(game_->var(Rows()[0], "name").Text(), "Ann");
}

TEST_F(SteamLeaderboardDemoTest, AnswersOfAnotherKindRequestOrShapeMakeNoRows) {
    Boot();
    ToLeaderboards();
    const int general = Only("Obj_Steam_Leaderboard_Download_General");
    SetVar(general, "request", Value::Of(77));
    const std::string entries = R"({\"entries\": [{\"rank\": 1, \"score\": 9, \"name\": \"Ann\", \"userID\": 5}]})";
    const struct {
        const char* name;
        std::string answer;
        size_t rows;
    } kCases[] = {
        {"another kind", R"({"event_type": "leaderboard_upload", "id": 77, "num_entries": 1, "entries": ")" + entries + R"("})", 0},
        {"another request", R"({"event_type": "leaderboard_download", "id": 78, "num_entries": 1, "entries": ")" + entries + R"("})", 0},
        {"no entries", R"({"event_type": "leaderboard_download", "id": 77, "num_entries": 0, "entries": ")" + entries + R"("})", 0},
        {"no JSON object", R"({"event_type": "leaderboard_download", "id": 77, "num_entries": 1, "entries": "[1, 2]"})", 0},
        {"its own", R"({"event_type": "leaderboard_download", "id": 77, "num_entries": 1, "entries": ")" + entries + R"("})", 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        setenv("STEAMWORKS_POST_ANSWER", c.answer.c_str(), 1);
        Run(2);
        EXPECT_EQ(Rows().size(), c.rows);
    }
}

}  // namespace
