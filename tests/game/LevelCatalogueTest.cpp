/*
 * Checks the level catalogue and the target times that the game's own scripts build against values
 * written out here. One booted game is shared by the tests, and a manager instance created in it
 * holds the lists. The fixture turns those nested game lists into vectors indexed by world and
 * slot, both from zero. One test checks the rooms and that none occurs twice, one checks tick
 * values and their conversion to timer text and back, and one builds the achievement names itself
 * before reading them.
 */
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using harness::Value;

// The target times as the level tables write them, slot n of a world first.
const char* const kGoldTexts[5] = {
    "00:03.000 00:02.500 00:03.000 00:03.000 00:02.000 00:08.000 00:07.500 00:10.000 00:08.000 00:02.500 00:02.000 00:03.500 00:04.500"
    " 00:05.500 00:08.000 00:04.500 00:11.000 00:04.000 00:08.000 00:06.500 00:12.000 00:09.000 00:30.000 00:15.000 00:32.000",
    "00:05.000 00:07.000 00:03.000 00:06.000 00:05.000 00:07.000 00:14.000 00:06.000 00:07.000 00:05.000 00:09.000 00:06.000 00:14.000"
    " 00:06.000 00:13.000 00:06.000 00:05.000 00:08.000 00:11.000 00:03.000 00:12.000 00:13.000 00:15.000 00:08.000 00:35.000",
    "00:06.000 00:03.000 00:05.000 00:04.000 00:05.000 00:07.000 00:03.000 00:06.000 00:10.000 00:32.000 00:10.000 00:05.000 00:06.000"
    " 00:07.000 00:09.000 00:10.000 00:08.000 00:06.000 00:20.000 00:08.000 00:15.000 00:18.000 00:15.000 00:12.000 00:29.000",
    "00:03.000 00:08.000 00:18.000 00:11.000 00:09.000 00:14.000 00:09.000 00:06.000 00:05.000 00:05.000 00:14.000 00:08.000 00:25.000"
    " 00:12.000 00:25.000 00:11.000 00:25.000 00:13.000 00:07.000 00:08.000 00:13.000 00:15.000 00:20.000 00:16.000 00:18.000",
    "00:08.000 00:11.000 00:05.000 00:09.000 00:14.000 00:23.000 00:15.000 00:10.000 00:18.000 00:11.000 00:12.000 00:07.000 00:18.000"
    " 00:13.000 00:16.000 00:11.000 00:09.000 00:13.000 00:10.000 00:12.000 00:22.000 00:13.000 00:06.000 00:07.000 00:50.000",
};
// Same layout as the gold table, one row of 25 times per world, compared slot by slot. The second
// literal of a row starts with a space because adjacent literals are joined as they stand. Without
// it the 13th and 14th times would merge into one word and the row would give 24.
const char* const kDeveloperTexts[5] = {
    "00:01.450 00:00.950 00:01.900 00:00.833 00:00.800 00:04.583 00:05.683 00:07.933 00:04.433 00:01.150 00:01.050 00:02.266 00:01.633"
    " 00:03.016 00:03.700 00:02.916 00:06.850 00:02.433 00:02.250 00:03.416 00:04.533 00:02.833 00:24.166 00:07.283 00:17.350",
    "00:04.166 00:05.433 00:02.900 00:05.800 00:03.833 00:06.166 00:12.583 00:04.150 00:05.433 00:04.166 00:08.266 00:05.050 00:13.633"
    " 00:05.016 00:10.700 00:05.250 00:04.000 00:07.433 00:09.916 00:02.416 00:10.350 00:11.433 00:12.166 00:07.283 00:29.916",
    "00:04.283 00:01.583 00:03.800 00:03.266 00:03.583 00:04.916 00:01.916 00:04.800 00:04.700 00:20.000 00:08.700 00:04.633 00:04.166"
    " 00:06.283 00:05.350 00:08.266 00:06.166 00:05.416 00:17.416 00:04.800 00:13.350 00:15.283 00:09.633 00:10.166 00:24.633",
    "00:01.916 00:06.283 00:14.416 00:09.916 00:08.633 00:11.916 00:06.350 00:04.800 00:03.633 00:03.800 00:12.283 00:07.166 00:19.350"
    " 00:10.283 00:20.166 00:10.283 00:20.416 00:11.166 00:05.916 00:07.166 00:11.916 00:12.800 00:17.700 00:14.583 00:16.166",
    "00:06.150 00:10.383 00:03.116 00:08.583 00:12.350 00:20.650 00:10.116 00:07.616 00:16.883 00:08.750 00:10.283 00:05.616 00:16.800"
    " 00:10.916 00:14.616 00:09.916 00:08.150 00:11.550 00:08.583 00:10.250 00:19.816 00:11.983 00:05.200 00:05.950 00:46.516",
};
// Four rows of four times, because the fifth world has no secret levels.
const char* const kGoldSecretTexts[4] = {
    "00:12.000 00:14.000 00:14.000 00:26.000",
    "00:18.000 00:17.000 00:17.000 00:30.000",
    "00:14.000 00:24.000 00:25.000 00:22.000",
    "00:25.000 00:12.000 00:20.000 00:22.000",
};
// Row and slot match the gold secret table, so 00:09.916 here is checked against 00:12.000 there.
const char* const kDeveloperSecretTexts[4] = {
    "00:09.916 00:10.500 00:11.983 00:24.250",
    "00:16.400 00:14.516 00:13.483 00:27.200",
    "00:11.883 00:21.950 00:23.916 00:18.500",
    "00:22.550 00:10.883 00:17.416 00:19.550",
};

// Splits at spaces and treats the terminator as one more separator, so the last word is stored
// before the return. Repeated, leading or trailing spaces add no empty words, and an empty text
// gives an empty vector.
std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* c = text;; ++c) {
        if (*c != ' ' && *c != '\0') {
            word += *c;
            continue;
        }
        if (!word.empty()) words.push_back(word);
        word.clear();
        if (*c == '\0') return words;
    }
}

// The game booted once for the suite, with a bare instance standing in for the game manager, on
// which the catalogue and the target times are built as the manager's Create event builds them.
class LevelCatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new harness::GameHarness(harness::Options(GAME_DATA));
        ASSERT_TRUE(game_->boot());
        const Value object = game_->call("asset_get_index", {Value::Of("obj_manager")});
        manager_ = int(game_->call("instance_create_depth", {Value::Of(0), Value::Of(0), Value::Of(0), object}).Number());
        // The manager goes into the game's global before the scripts run, and both scripts run as
        // that instance, so that the lists they build can be read back from it through Var.
        game_->call("variable_global_set", {Value::Of("manager"), Value::Of(manager_)});
        game_->call_as(manager_, "scr_init_levels");
        game_->call_as(manager_, "scr_init_gold_and_dev_times");
    }
    static void TearDownTestSuite() {
        delete game_;
        // Cleared so that the static pointer does not outlive the game it pointed to.
        game_ = nullptr;
    }

    static Value Var(const std::string& name) { return game_->var(manager_, name); }
    // Reads the size once and then copies index by index. Entries are taken as numbers, which also
    // fits the handles of inner lists; Lists relies on that to go one level deeper.
    static std::vector<double> List(const Value& list) {
        std::vector<double> entries;
        const int size = int(game_->call("ds_list_size", {list}).Number());
        for (int i = 0; i < size; ++i) entries.push_back(game_->call("ds_list_find_value", {list, Value::Of(i)}).Number());
        return entries;
    }
    // The inner lists of an outer list, by world index.
    static std::vector<std::vector<double>> Lists(const std::string& outer) {
        std::vector<std::vector<double>> lists;
        for (double handle : List(Var(outer))) lists.push_back(List(Value::Of(handle)));
        return lists;
    }

    // Static because GoogleTest makes a new fixture object for each test while the booted game has
    // to last for the suite. Whatever one test changes in the game is still changed for the next.
    static harness::GameHarness* game_;
    static int manager_;
};

harness::GameHarness* LevelCatalogueTest::game_ = nullptr;
int LevelCatalogueTest::manager_ = -1;

TEST_F(LevelCatalogueTest, WorldsLevelsSecretsHubsAndMetaRooms) {
    const auto worlds = Lists("list_worlds"), secrets = Lists("list_worlds_secrets");
    ASSERT_EQ(worlds.size(), 5u);
    ASSERT_EQ(secrets.size(), 5u);
    EXPECT_TRUE(secrets[4].empty()) << "world 5 has no secret levels";
    EXPECT_EQ(worlds[2][6], 10) << "play order is not room order";
    EXPECT_EQ(worlds[0][24], 134);
    EXPECT_EQ(List(Var("list_hubs")), (std::vector<double>{138, 150, 138, 138, 138}));
    EXPECT_EQ(Var("room_super_hub").Number(), 188);

    // The set drops repeated rooms while count adds up the list sizes, so equal totals prove that
    // no room occurs twice. The total fits 5 x 25 levels plus 4 x 4 secret levels: 125 + 16 = 141.
    std::set<double> rooms;
    size_t count = 0;
    for (const auto* lists : {&worlds, &secrets}) {
        for (const auto& list : *lists) {
            count += list.size();
            rooms.insert(list.begin(), list.end());
        }
    }
    EXPECT_EQ(count, 141u);
    EXPECT_EQ(rooms.size(), 141u) << "a room is in two lists";
    // The super hub and the two rooms found in list_hubs must not be reachable as levels.
    for (double room : {188.0, 138.0, 150.0}) EXPECT_EQ(rooms.count(room), 0u) << room;

    const Value meta = Var("meta_rooms");
    ASSERT_EQ(game_->call("array_length", {meta}).Number(), 7);
    const double kMeta[7] = {0, 2, 136, 135, 190, 191, 189};
    // Compared index by index, so the order of the array counts as well as its contents.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(game_->call("array_get", {meta, Value::Of(i)}).Number(), kMeta[i]) << i;
    for (double room : kMeta) EXPECT_EQ(rooms.count(room), 0u) << room;
}

TEST_F(LevelCatalogueTest, TargetTimesAreTicksParallelToTheLevels) {
    const auto gold = Lists("list_worlds_gold_times"), developer = Lists("list_worlds_dev_times");
    const auto goldSecret = Lists("list_worlds_gold_times_secrets"), developerSecret = Lists("list_worlds_dev_times_secrets");
    // The outer sizes are asserted first because check walks the developer lists and the text
    // tables by the size of the gold lists.
    ASSERT_EQ(gold.size(), 5u);
    ASSERT_EQ(developer.size(), 5u);
    ASSERT_EQ(goldSecret.size(), 4u) << "world 5 has no secret times";
    ASSERT_EQ(developerSecret.size(), 4u);
    // Sixty ticks make a second: 1.450 x 60 = 87, and 46.516 x 60 = 2790.96, which rounds to 2791.
    EXPECT_EQ(developer[0][0], 87);   // 00:01.450
    EXPECT_EQ(developer[0][3], 50);   // 00:00.833, 49.98 rounded
    EXPECT_EQ(developer[4][24], 2791);  // 00:46.516
    EXPECT_EQ(gold[4][24], 3000);     // 00:50.000

    int texts = 0;
    // Every developer time is below its gold time, and every text is what the timer shows for its
    // ticks, so that a target time reads on screen as the tables write it.
    auto check = [&](const std::vector<std::vector<double>>& golds, const std::vector<std::vector<double>>& developers,
                     const char* const* goldTexts, const char* const* developerTexts, size_t size) {
        for (size_t w = 0; w < golds.size(); ++w) {
            // A failed ASSERT leaves just the lambda, not the test. The count of texts at the end
            // then falls short as well, since the remaining slots were not visited.
            ASSERT_EQ(golds[w].size(), size);
            ASSERT_EQ(developers[w].size(), size);
            const std::vector<std::string> goldWords = Words(goldTexts[w]), developerWords = Words(developerTexts[w]);
            ASSERT_EQ(goldWords.size(), size);
            ASSERT_EQ(developerWords.size(), size);
            for (size_t i = 0; i < size; ++i) {
                EXPECT_LT(developers[w][i], golds[w][i]) << "world " << w << " slot " << i;
                for (const auto& [ticks, text] : {std::make_pair(golds[w][i], goldWords[i]),
                                                  std::make_pair(developers[w][i], developerWords[i])}) {
                    // The two directions round differently. 2791 ticks are 46.5167 seconds and
                    // show as 46.516, cut off, while 46.516 seconds are 2790.96 ticks and become
                    // 2791, rounded to the nearest. That is what lets a text survive the round
                    // trip.
                    EXPECT_EQ(game_->call("scr_ticks_to_timer", {Value::Of(ticks)}).Text(), text) << ticks;
                    EXPECT_EQ(game_->call("scr_timer_to_ticks", {Value::Of(text)}).Number(), ticks) << text;
                    ++texts;
                }
            }
        }
    };
    check(gold, developer, kGoldTexts, kDeveloperTexts, 25);
    check(goldSecret, developerSecret, kGoldSecretTexts, kDeveloperSecretTexts, 4);
    // A gold and a developer text for each of the 141 levels: 2 x (125 + 16) = 282.
    EXPECT_EQ(texts, 282);
}

TEST_F(LevelCatalogueTest, AchievementIdentifiersEndWithTheLateTwo) {
    // The suite's set-up does not run this script, so the test has to build the list before it
    // reads the global.
    game_->call("scr_init_achievements");
    const Value list = game_->global("list_achievements_names");
    // With the size fixed at 27, indices 25 and 26 below are the end of the list.
    ASSERT_EQ(game_->call("ds_list_size", {list}).Number(), 27);
    auto at = [&](int i) { return game_->call("ds_list_find_value", {list, Value::Of(i)}).Text(); };
    EXPECT_EQ(at(0), "beat_world_1");
    EXPECT_EQ(at(8), "first_soul");
    EXPECT_EQ(at(24), "beat_world_5_dia");
    EXPECT_EQ(at(25), "first_diamond");
    EXPECT_EQ(at(26), "4_souls");
}

}  // namespace
