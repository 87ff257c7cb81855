// The game's leaderboards as a player's runs reach them: requests made by the game's scripts, the
// calls they make to the online-service stand-in (read back from its call log), the answers the
// controller stores, and the board names and time submissions, on the real game data with a new
// slot 1.
#include "network/AsyncRequest.h"
#include "support/GameHarness.h"
#include "SteamCallLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using harness::Value;

// Object indices for GameHarness::instances. There is one controller, the same instance that the
// global steam_controller names; a request instance lives from the requester script until its call
// is accepted or its fifth attempt is refused.
constexpr int kController = 209, kRequest = 211;
constexpr int kSteamEvent = 69;
constexpr int kMainMenuRoom = 2;
// The kinds are the keys of the controller's three maps and the value of a request's
// _request_type. Kind 3 has no constant because no test here sends it; its executor is the entry
// count one.
constexpr int kUpload = 0, kRange = 1, kAroundUser = 2, kFriends = 4;

// Each test boots a game of its own through Start, or through Boot when it has to watch the first
// frames. game_ is null until then, so no other helper may be called earlier. Requests then move
// by frames: a script makes the request instance, the next frame makes the service call, and the
// frame after that brings the answer.
class LeaderboardsTest : public ::testing::Test {
protected:
    // Boots the game with the stand-in's switches (environment variable to value), makes slot 1 and
    // waits in the main menu, whose frames cost little.
    void Start(std::vector<std::pair<const char*, const char*>> switches = {}) {
        Boot(std::move(switches));
        // The first frame leaves the boot room. Only then is the menu asked for, and one more
        // frame carries out that change.
        game_->run(1);
        game_->goto_room(kMainMenuRoom);
        game_->run(1);
        ASSERT_EQ(game_->room(), kMainMenuRoom);
    }
    void Boot(std::vector<std::pair<const char*, const char*>> switches = {}) {
        for (const auto& [variable, value] : switches) {
            setenv(variable, value, 1);
            set_.push_back(variable);
        }
        game_ = std::make_unique<harness::GameHarness>(harness::Options(GAME_DATA));
        ASSERT_TRUE(game_->boot());
        // The slot is chosen first, as text and not as a number, because the two scripts that
        // follow take no argument saying which slot they work on.
        Call("variable_global_set", {Value::Of("savefile_current"), Value::Of("1")});
        Call("scr_new_savefile");
        Call("scr_save_savefile");
    }
    void TearDown() override {
        // The game goes down while its switches still stand; after that they are removed, so that
        // the next test in this process does not inherit them. The reset does nothing if a test
        // has already dropped the game itself.
        game_.reset();
        for (const char* variable : set_) unsetenv(variable);
    }

    Value Call(const char* name, std::initializer_list<Value> args = {}) { return game_->call(name, args); }
    Value Text(const std::string& text) { return Value::Of(text); }
    Value Number(double number) { return Value::Of(number); }
    int Controller() { return int(game_->global("steam_controller").Number()); }
    // The value a controller map holds for the kind.
    Value Stored(const char* map, int kind) {
        // For steam_id_map and steam_object_map a plain -1 means that nothing has been recorded or
        // stored for the kind; a stored answer is an array of entry structs.
        return Call("ds_map_find_value", {game_->var(Controller(), map), Number(kind)});
    }
    Value Field(const Value& entry, const char* name) { return Call("variable_struct_get", {entry, Text(name)}); }
    Value At(const Value& array, int i) { return Call("array_get", {array, Number(i)}); }
    double Length(const Value& array) { return Call("array_length", {array}).Number(); }

    std::vector<LoggedCall> Calls(const std::string& function = {}) {
        // The log is read anew on every call, so a count taken before a frame can be compared with
        // one taken after it. Filtering keeps the order, which makes back() the latest call; an
        // empty name keeps every call.
        std::vector<LoggedCall> calls = ReadCallLog(game_->steamCallLog());
        std::erase_if(calls, [&](const LoggedCall& call) { return !function.empty() && call.function != function; });
        return calls;
    }
    // Counts whole lines that match exactly, so an expected text must include the ids and numbers
    // the game prints.
    long Logged(const std::string& line) { return std::count(game_->console().begin(), game_->console().end(), line); }
    bool LoggedStart(const std::string& start) {
        return std::any_of(game_->console().begin(), game_->console().end(),
                           [&](const std::string& line) { return line.starts_with(start); });
    }

    // Uploads a time of the first level through the game's requester and runs until its answer.
    void Upload(double ticks) {
        Call("scr_steamworks_request_upload_score", {Text("Level 1-1"), Number(ticks)});
        // One frame sends the call and the second delivers its answer, so the result can be
        // examined as soon as this returns.
        game_->run(2);
    }
    // Posts an answer of the service as the stand-in would, and runs the frame that delivers it.
    void Answer(std::initializer_list<std::pair<const char*, Value>> entries) {
        const Value map = Call("ds_map_create");
        // Only the keys given are put in the map. Leaving one out of the list is how a test posts
        // an answer that lacks it.
        for (const auto& [key, value] : entries) Call("ds_map_add", {map, Text(key), value});
        Async_PostMapEvent(int32_t(map.Number()), kSteamEvent);
        game_->run(1);
    }

    std::unique_ptr<harness::GameHarness> game_;
    // Holds the pointers only, so the variable names passed to Start or Boot must outlive the
    // test, as string literals do.
    std::vector<const char*> set_;
};

TEST_F(LeaderboardsTest, TheControllerPumpsTheServiceFromStartUpToGameEnd) {
    Boot();
    const std::vector<int> controllers = game_->instances(kController);
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_EQ(Controller(), controllers[0]);
    // Listed in the order of the kinds, so that the index is the map key: 2 is the download around
    // the user, 3 the entry count.
    const char* kExecutors[] = {"scr_execute_upload_score", "scr_execute_download_scores",
                                "scr_execute_download_scores_around_user", "scr_execute_download_leaderboard_entry_count",
                                "scr_execute_download_friends"};
    for (int kind = 0; kind <= 4; ++kind) {
        EXPECT_EQ(Stored("steam_id_map", kind).Number(), -1) << kind;
        EXPECT_EQ(Stored("steam_object_map", kind).Number(), -1) << kind;
        EXPECT_EQ(Call("script_get_name", {Stored("steam_script_map", kind)}).Text(), kExecutors[kind]) << kind;
    }
    EXPECT_EQ(game_->var(Controller(), "upload_ID").Number(), -1);

    // The first frame leaves the boot room, which cuts its step short before the End Step.
    ASSERT_EQ(game_->run(1), 1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(game_->run(10), 10);
    // The unfiltered and the filtered count are both ten, so ten frames make one steam_update each
    // and no other call.
    EXPECT_EQ(Calls().size(), 10u);
    EXPECT_EQ(Calls("steam_update").size(), 10u);
    Call("game_end");
    game_->run(1);
    ASSERT_FALSE(game_->running());
    // Copied while game_ still exists. The log is read only after the harness is gone, so calls
    // made during its teardown would count too.
    const std::string log = game_->steamCallLog();
    game_.reset();
    const std::vector<LoggedCall> calls = ReadCallLog(log);
    // Ten updates and one shutdown: the frame that ends the game adds no further update.
    ASSERT_EQ(calls.size(), 11u);
    EXPECT_EQ(calls.back().function, "steam_shutdown");
}

TEST_F(LeaderboardsTest, CleanUpDestroysTheMapsThatAreStillThere) {
    Start();
    // The handles are collected first, because the controller's variables cannot be read once its
    // instance is destroyed.
    std::vector<Value> maps;
    for (const char* name : {"steam_id_map", "steam_script_map", "steam_object_map"}) {
        maps.push_back(game_->var(Controller(), name));
    }
    // One of the three maps is destroyed beforehand, so the controller's clean-up has to cope with
    // a handle that is already dead and still free the other two.
    Call("ds_map_destroy", {maps[1]});
    Call("instance_destroy", {Number(Controller())});
    EXPECT_TRUE(game_->instances(kController).empty());
    for (const Value& map : maps) EXPECT_EQ(Call("ds_exists", {map, Number(1)}).Number(), 0);
    EXPECT_FALSE(LoggedStart("ERROR"));
}

TEST_F(LeaderboardsTest, AnUploadIsCalledOnTheNextFrameAndItsAnswerLogged) {
    Start();
    Call("scr_steamworks_request_upload_score", {Text("Level 1-1"), Number(100)});
    std::vector<int> requests = game_->instances(kRequest);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(game_->var(requests[0], "_request_type").Number(), kUpload);
    const Value args = game_->var(requests[0], "steam_script_request_args");
    ASSERT_EQ(Length(args), 2);
    EXPECT_EQ(At(args, 0).Text(), "Level 1-1");
    // 100 ticks at 60 a second are 1666.67 ms, and the fraction is dropped. The conversion is done
    // by the requester, before any call is made.
    EXPECT_EQ(At(args, 1).Number(), 1666);
    EXPECT_TRUE(Calls("steam_upload_score").empty()) << "the requester makes no call itself";

    game_->run(1);
    const std::vector<LoggedCall> uploads = Calls("steam_upload_score");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].arguments, "[\"Level 1-1\",1666.0]");
    EXPECT_TRUE(game_->instances(kRequest).empty());
    // The recorded id is what ties a later answer to this call, so it has to equal the value the
    // service call returned.
    EXPECT_EQ(Stored("steam_id_map", kUpload).Number(), uploads[0].result);
    game_->run(1);
    const std::string id = std::to_string(int(uploads[0].result));
    EXPECT_EQ(Logged("request_id: " + id), 1);
    EXPECT_EQ(Logged("Successfully sent request."), 1);
    EXPECT_EQ(Logged("leaderboard post ID:" + id + " to lb:Level 1-1 with score:1666 updated=1"), 1);
    EXPECT_EQ(Logged("- Succeeded"), 1);
    EXPECT_EQ(Stored("steam_object_map", kUpload).Number(), -1) << "an upload answer stores nothing";

    // A slower time leaves the board's best.
    Upload(120);
    const std::string second = std::to_string(int(Calls("steam_upload_score").back().result));
    EXPECT_EQ(Logged("leaderboard post ID:" + second + " to lb:Level 1-1 with score:2000 updated=0"), 1);
    Call("scr_steamworks_request_download_scores_range", {Text("Level 1-1"), Number(1), Number(10)});
    game_->run(2);
    const Value entries = Stored("steam_object_map", kRange);
    ASSERT_EQ(Length(entries), 1);
    EXPECT_EQ(Field(At(entries, 0), "score").Number(), 1666);
}

TEST_F(LeaderboardsTest, TicksBecomeWholeMilliseconds) {
    Start();
    // 59 ticks are 983.33 ms and 1 tick is 16.67 ms, so 983 and 16 show that the result is cut
    // off, not rounded; 60 ticks give exactly 1000.
    const struct {
        double ticks, score;
    } kCases[] = {{100, 1666}, {60, 1000}, {59, 983}, {0, 0}, {1, 16}};
    for (const auto& c : kCases) {
        Call("scr_steamworks_request_upload_score", {Text("b"), Number(c.ticks)});
        const std::vector<int> requests = game_->instances(kRequest);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(At(game_->var(requests[0], "steam_script_request_args"), 1).Number(), c.score) << c.ticks;
        // Lets this request be sent and disappear, so that the next case again finds exactly one.
        game_->run(1);
    }
}

TEST_F(LeaderboardsTest, DownloadAnswersAreStoredByTheirKind) {
    Start({{"STEAMWORKS_FRIENDS", R"([["Ann", 900], ["Bob", 5000]])"}});
    // Gives the player 1666 on the board, a time between those of the two friends.
    Upload(100);
    Call("scr_steamworks_request_download_scores_range", {Text("Level 1-1"), Number(1), Number(10)});
    game_->run(2);
    const std::vector<LoggedCall> ranges = Calls("steam_download_scores");
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].arguments, "[\"Level 1-1\",1.0,10.0]");
    const Value global = Stored("steam_object_map", kRange);
    // The friends set above do not appear in the global range; the player's own upload is its one
    // entry.
    ASSERT_EQ(Length(global), 1);
    EXPECT_EQ(Field(At(global, 0), "rank").Number(), 1);
    EXPECT_EQ(Field(At(global, 0), "name").Text(), "Player");
    EXPECT_EQ(Field(At(global, 0), "score").Number(), 1666);
    // Kept as text so that later checks compare the content. The answers posted below carry an
    // empty list, so storing one of them would show as a difference.
    const std::string globalText = Call("string", {global}).Text();

    // A failed answer to the range call accepted last leaves the list it had.
    Answer({{"event_type", Text("leaderboard_download")}, {"id", Stored("steam_id_map", kRange)}, {"status", Number(0)},
            {"entries", Text(R"({"entries":[]})")}});
    EXPECT_EQ(Call("string", {Stored("steam_object_map", kRange)}).Text(), globalText);
    // An answer to no recorded call, or without an id, is not recognised.
    Answer({{"event_type", Text("leaderboard_download")}, {"id", Number(999)}, {"status", Number(1)},
            {"entries", Text(R"({"entries":[]})")}});
    Answer({{"event_type", Text("leaderboard_download")}, {"status", Number(1)}, {"entries", Text(R"({"entries":[]})")}});
    EXPECT_EQ(Call("string", {Stored("steam_object_map", kRange)}).Text(), globalText);

    // Around the user: only its own kind changes.
    Call("scr_steamworks_request_download_scores_around_user", {Text("Level 1-1"), Number(-2), Number(2)});
    game_->run(2);
    EXPECT_EQ(Calls("steam_download_scores_around_user").at(0).arguments, "[\"Level 1-1\",-2.0,2.0]");
    EXPECT_EQ(Length(Stored("steam_object_map", kAroundUser)), 1);
    EXPECT_EQ(Call("string", {Stored("steam_object_map", kRange)}).Text(), globalText);
    EXPECT_EQ(Stored("steam_object_map", kFriends).Number(), -1);

    // The user and two friends, in rank order.
    Call("scr_steamworks_request_download_scores_friends", {Text("Level 1-1")});
    game_->run(2);
    const Value friends = Stored("steam_object_map", kFriends);
    ASSERT_EQ(Length(friends), 3);
    // Lowest time first: Ann with 900, the player with 1666, Bob with 5000, which gives ranks 1 to
    // 3.
    const char* kNames[] = {"Ann", "Player", "Bob"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Field(At(friends, i), "name").Text(), kNames[i]) << i;
        EXPECT_EQ(Field(At(friends, i), "rank").Number(), i + 1) << i;
    }

    // A board without entries gives an empty list, not none.
    Call("scr_steamworks_request_download_scores_range", {Text("Level 2-2"), Number(1), Number(10)});
    game_->run(2);
    const Value empty = Stored("steam_object_map", kRange);
    // An empty list and the -1 for none are different results, so the type is checked before the
    // length.
    EXPECT_EQ(Call("is_array", {empty}).Number(), 1);
    EXPECT_EQ(Length(empty), 0);
}

TEST_F(LeaderboardsTest, OfTwoRangeCallsInOneFrameOnlyTheOneRecordedLastIsStored) {
    Start();
    Upload(100);
    Call("scr_steamworks_request_download_scores_range", {Text("Level 1-1"), Number(1), Number(10)});
    Call("scr_steamworks_request_download_scores_range", {Text("Level 2-2"), Number(1), Number(10)});
    game_->run(1);
    const std::vector<LoggedCall> ranges = Calls("steam_download_scores");
    ASSERT_EQ(ranges.size(), 2u) << "both are sent in the same frame";
    EXPECT_TRUE(game_->instances(kRequest).empty());
    // Both requests are of the same kind and share one key, so the second call's id replaces the
    // first one's. When the answers arrive, only the second matches.
    EXPECT_EQ(Stored("steam_id_map", kRange).Number(), ranges[1].result);
    game_->run(1);
    const Value stored = Stored("steam_object_map", kRange);
    EXPECT_EQ(Call("is_array", {stored}).Number(), 1);
    // The two boards differ in length, one entry against none, so the length tells which answer
    // was kept.
    EXPECT_EQ(Length(stored), 0) << "the answer for the board with an entry came for an older call";
}

TEST_F(LeaderboardsTest, ARefusedRequestRetriesEverySecondAndGivesUpAfterFiveAttempts) {
    // The number is how many calls are refused. Five uses up every attempt, while the 1 in the
    // room-change test lets the second attempt through.
    Start({{"STEAMWORKS_REFUSE_CALLS", "5"}});
    Call("scr_steamworks_request_upload_score", {Text("Level 1-1"), Number(100)});
    std::vector<int> attemptFrames;
    int gone = -1;
    // Frames count from 0, the first one run after the request. The limit of 250 leaves room
    // beyond the last attempt on frame 240 and ends the loop if the request never goes away.
    for (int frame = 0; frame < 250 && gone < 0; ++frame) {
        const size_t before = Calls("steam_upload_score").size();
        game_->run(1);
        if (Calls("steam_upload_score").size() > before) attemptFrames.push_back(frame);
        if (game_->instances(kRequest).empty()) gone = frame;
    }
    // Attempts lie 60 frames apart, one second at 60 frames a second.
    EXPECT_EQ(attemptFrames, (std::vector<int>{0, 60, 120, 180, 240}));
    // The request is removed in the same frame as its fifth refusal, without waiting for another
    // second.
    EXPECT_EQ(gone, 240);
    for (const LoggedCall& call : Calls("steam_upload_score")) EXPECT_EQ(call.result, -1);
    EXPECT_EQ(Logged("request_id: -1"), 5);
    EXPECT_EQ(Logged("Request failed. Type: 0"), 5);
    // One fewer than the failures, because the fifth gives up instead of announcing a retry.
    EXPECT_EQ(Logged("Attempt to retry sending request..."), 4);
    EXPECT_EQ(Logged("Couldnt send request after 5 attempts. Type: 0"), 1);
    EXPECT_EQ(Stored("steam_id_map", kUpload).Number(), -1) << "no refused call is recorded";
}

TEST_F(LeaderboardsTest, ARequestWaitingForItsRetryOutlivesARoomChange) {
    Start({{"STEAMWORKS_REFUSE_CALLS", "1"}});
    game_->goto_room(18);
    game_->run(1);
    ASSERT_EQ(game_->room(), 18);
    Call("scr_steamworks_request_upload_score", {Text("Level 1-1"), Number(100)});
    game_->run(1);
    ASSERT_EQ(Calls("steam_upload_score").size(), 1u);
    game_->goto_room(27);
    game_->run(1);
    ASSERT_EQ(game_->room(), 27);
    EXPECT_EQ(game_->instances(kRequest).size(), 1u);
    // The frame of the change cut its step short: the request's timer missed it.
    ASSERT_TRUE(game_->run_until([&] { return Calls("steam_upload_score").size() == 2; }, 60));
    const std::vector<LoggedCall> uploads = Calls("steam_upload_score");
    // An accepted call returns a positive id, a refused one -1.
    EXPECT_GT(uploads[1].result, 0.5);
    EXPECT_TRUE(game_->instances(kRequest).empty());
    EXPECT_EQ(Stored("steam_id_map", kUpload).Number(), uploads[1].result);
}

TEST_F(LeaderboardsTest, EveryLevelBoardIsCreatedSortedByTimeInMilliseconds) {
    Start();
    Call("scr_steamworks_create_all_leaderboards");
    const std::vector<LoggedCall> creates = Calls("steam_create_leaderboard");
    // 125 numbered levels, 25 in each of five worlds, and then 16 lettered ones, A to D in each of
    // four worlds.
    ASSERT_EQ(creates.size(), 141u);
    const struct {
        size_t index;
        const char* board;
    } kCases[] = {{0, "Level 1-1"}, {24, "Level 1-25"}, {124, "Level 5-25"}, {125, "Level 1-A"}, {140, "Level 4-D"}};
    // A numbered level stands at 25 * (world - 1) + level - 1, so 5-25 is at 124 and the lettered
    // boards begin at 125.
    for (const auto& c : kCases) {
        EXPECT_EQ(creates[c.index].arguments, std::string("[\"") + c.board + "\",1.0,3.0]") << c.index;
    }
    EXPECT_TRUE(game_->instances(kRequest).empty()) << "made directly, not as requests";
}

TEST_F(LeaderboardsTest, LevelsAreNamedByWorldAndLevelOrSecretLetter) {
    Start();
    // The word for "level" in the game's current language. The English variant keeps the fixed
    // word "Level", the form in which the boards are created and times submitted.
    const std::string level = Call("str", {Text("ui.menu.level"), Value()}).Text();
    ASSERT_FALSE(level.empty());
    const struct {
        Value world, level;
        const char* name;
    } kCases[] = {{Number(0), Number(0), "1-1"}, {Number(4), Number(24), "5-25"}, {Number(2), Text("B"), "3-B"},
                  {Number(0), Text("E"), "1-E"}};
    for (const auto& c : kCases) {
        EXPECT_EQ(Call("scr_get_leaderboard_level_name_english", {c.world, c.level}).Text(), std::string("Level ") + c.name);
        EXPECT_EQ(Call("scr_get_leaderboard_level_name", {c.world, c.level}).Text(), level + " " + c.name);
    }
}

TEST_F(LeaderboardsTest, TimesAreSubmittedUnderTheirBoardNames) {
    Start();
    const int manager = int(game_->global("manager").Number());
    // World 2 counts from 0: the save data files this level under "2-B", while its board is called
    // "Level 3-B".
    Call("variable_instance_set", {Number(manager), Text("current_world"), Number(2)});
    Call("variable_instance_set", {Number(manager), Text("current_level"), Text("B")});
    Call("scr_submit_best_time");
    EXPECT_TRUE(game_->instances(kRequest).empty()) << "a level without a time";

    // A best time of 120 ticks for the secret level 2-B.
    const Value levels = Call("scr_internal_get_map", {Number(1)});
    const Value stats = Call("ds_map_find_value", {levels, Text("2-B")});
    // Element 0 of the stats is the best time in ticks. The array is put back into the map and the
    // map back into the save, so the test does not depend on whether the getters return copies.
    Call("array_set", {stats, Number(0), Number(120)});
    Call("ds_map_set", {levels, Text("2-B"), stats});
    Call("scr_internal_set_map", {Number(1), levels});
    // Confirms that the time is where the game's own lookup finds it, before the submission relies
    // on it.
    ASSERT_EQ(Call("scr_get_levelstat", {Number(2), Text("B"), Number(0)}).Number(), 120);
    Call("scr_submit_best_time");
    std::vector<int> requests = game_->instances(kRequest);
    ASSERT_EQ(requests.size(), 1u);
    Value args = game_->var(requests[0], "steam_script_request_args");
    EXPECT_EQ(At(args, 0).Text(), "Level 3-B");
    EXPECT_EQ(At(args, 1).Number(), 2000);
    // Sends the level's request, so that the count of one below refers to the full-run submission
    // alone.
    game_->run(1);

    // Element 2 of the savefile holds the full-run time in ticks: 216000 / 60 is 3600 seconds,
    // submitted as 3600000 ms.
    Call("array_set", {game_->global("savefile"), Number(2), Number(216000)});
    Call("scr_submit_any_percent_time");
    requests = game_->instances(kRequest);
    ASSERT_EQ(requests.size(), 1u);
    args = game_->var(requests[0], "steam_script_request_args");
    EXPECT_EQ(At(args, 0).Text(), "Any%");
    EXPECT_EQ(At(args, 1).Number(), 3600000);
    game_->run(1);
    EXPECT_EQ(Calls("steam_upload_score").back().arguments, "[\"Any%\",3600000.0]");
}

}  // namespace
