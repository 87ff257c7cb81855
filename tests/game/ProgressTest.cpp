// A slot's progress under the real game data: level statistics and the currencies they pay,
// unlocking, the progress counters and the achievements with their calls to the online-service
// stand-in.
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

// Positions in a level's stat array, in the order the game's scripts keep them. Whole arrays are
// compared in this order: {-1, 0, 0, 0, 1, 0, 0, 0} is a level unlocked but never finished, as -1
// means no best time.
enum Stat { kBest, kSpent, kDeaths, kCollectable, kUnlocked, kGold, kDiamond, kKey };
// Positions in the global savefile array, which the game's scripts share, so each value must match
// theirs. kLevels holds the whole level map as one text; Levels() turns it back into arrays.
enum Field {
    kLevels = 1,
    kTotalTime = 2,
    kTotalDeaths = 3,
    kGoldField = 4,
    kSouls = 5,
    kSecretKeys = 6,
    kAchievements = 7,
    kAnyPercent = 11
};
// Achievement ids run from 0 to 26 and index both the slot's achievement map and the global list
// of names.
constexpr int kAchievementCount = 27;
// Times are counted in ticks, 60 to the second: 60 * 60 * 60 = 216000 ticks.
constexpr double kOneHour = 60 * 60 * 60;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// The game booted to its first room, with slot 1 made new through the game's own scripts.
class ProgressTest : public ::testing::Test {
protected:
    // Each test calls this first, since every helper below works through game_. The saves, file
    // name to content, are in place before the boot, so a test can decide what the game finds
    // there.
    void Start(std::map<std::string, std::string> saves = {}) {
        game_ = std::make_unique<harness::GameHarness>(harness::Options(GAME_DATA, {}, std::move(saves)));
        ASSERT_TRUE(game_->boot());
        // The slot's number is given as text; scr_save_savefile later writes the slot to 1.sav.
        Call("variable_global_set", {Text("savefile_current"), Text("1")});
        Call("scr_new_savefile");
    }

    Value Call(const std::string& script, std::initializer_list<Value> args = {}) { return game_->call(script, args); }
    double Number(const std::string& script, std::initializer_list<Value> args = {}) {
        return Call(script, args).Number();
    }
    // Fetches the global anew on each call, so a test may run scr_new_savefile between two reads
    // without holding on to an old array.
    Value SlotField(int field) { return Call("array_get", {game_->global("savefile"), Num(field)}); }
    // Writes straight into the live slot, past the scripts that normally earn the value, so a test
    // can stand exactly on a threshold.
    void SetSlotField(int field, double value) {
        Call("array_set", {game_->global("savefile"), Num(field), Num(value)});
    }
    // The game's own conversion, so that keys built here match the game's: the number 3 becomes
    // "3" without decimals, and a letter stays as it is.
    std::string Str(const Value& value) { return Call("string", {value}).Text(); }

    // Gives -1 for a level without an entry. For kBest that is also the value of an unfinished
    // level, so kUnlocked, which is 0 or 1 for a real entry, tells the two apart.
    double StatOf(const Value& world, const Value& level, Stat stat) {
        return Number("scr_get_levelstat", {world, level, Num(stat)});
    }
    // Sets one element of a level's stat array, through the game's own map scripts.
    void Mark(const Value& world, const Value& level, Stat stat, double value = 1) {
        // The level must already have an entry, because its array is looked up, changed in one
        // place and handed back with the map. No run is recorded, so a mark can be set without a
        // time or a payment.
        const Value map = Call("scr_internal_get_levelstats");
        const Value stats = Call("ds_map_find_value", {map, Text(Str(world) + "-" + Str(level))});
        Call("array_set", {stats, Num(stat), Num(value)});
        Call("scr_internal_set_levelstats", {world, level, map, stats});
    }
    // Plays one run into the statistics and tells whether the level was there to take it. A time
    // of -1 is a run that ended without a finish; spent and deaths are added to the level's
    // totals.
    bool Record(const Value& world, const Value& level, double time, double spent, double deaths, bool collectable,
                bool key) {
        return Number("scr_set_levelstats",
                      {world, level, Num(time), Num(spent), Num(deaths), Num(collectable), Num(key)}) != 0;
    }
    // The level map of a map text, key to stat array.
    std::map<std::string, Value> Levels(const Value& text) {
        std::map<std::string, Value> levels;
        // The text is read into a temporary map, so the arrays returned are copies: changing them
        // would not reach the slot. They stay usable after the map is destroyed.
        const Value map = Call("ds_map_create");
        Call("ds_map_read", {map, text});
        // The walk ends when the game returns undefined for the key after the last one; an empty
        // map ends it at once.
        for (Value key = Call("ds_map_find_first", {map}); !key.IsUndefined();
             key = Call("ds_map_find_next", {map, key})) {
            levels[Str(key)] = Call("ds_map_find_value", {map, key});
        }
        Call("ds_map_destroy", {map});
        return levels;
    }
    // Copies a game array into a vector, so one comparison covers length, order and values, and a
    // failure prints both sides.
    std::vector<double> Elements(const Value& array) {
        std::vector<double> elements;
        for (int i = 0; i < Number("array_length", {array}); ++i)
            elements.push_back(Number("array_get", {array, Num(i)}));
        return elements;
    }
    // The slot's achievement values by id.
    std::vector<bool> Achievements() {
        std::vector<bool> values(kAchievementCount);
        // The values are copied out before the map is destroyed; any nonzero value counts as
        // earned.
        const Value map = Call("scr_internal_get_achievement");
        for (int id = 0; id < kAchievementCount; ++id) values[id] = Number("ds_map_find_value", {map, Num(id)}) != 0;
        Call("ds_map_destroy", {map});
        return values;
    }
    // Names come out by id, not in the order they were earned, so the lists the tests expect are
    // in id order too.
    std::vector<std::string> Unlocked() {
        std::vector<std::string> names;
        const std::vector<bool> values = Achievements();
        for (int id = 0; id < kAchievementCount; ++id) {
            if (values[id])
                names.push_back(Call("ds_list_find_value", {game_->global("list_achievements_names"), Num(id)}).Text());
        }
        return names;
    }
    // The first argument of every call of the function to the stand-in, in order.
    std::vector<std::string> SteamCalls(const std::string& function) {
        std::vector<std::string> names;
        // The log is read from its beginning each time, so the result covers all calls since the
        // game started and grows over a test.
        std::ifstream log(game_->steamCallLog());
        // The closing quote after the function's name makes the match exact, and the first
        // argument must be a string; lines of other calls are passed over.
        const std::regex call("\\{\"function\":\"" + function + "\",\"arguments\":\\[\"([^\"]*)\"");
        std::smatch match;
        for (std::string line; std::getline(log, line);) {
            if (std::regex_search(line, match, call)) names.push_back(match[1]);
        }
        return names;
    }
    // Counts console lines equal to the whole text. The console keeps growing, so a test compares
    // the counts before and after a step.
    long Logged(const std::string& line) { return std::count(game_->console().begin(), game_->console().end(), line); }

    // Made by Start(). The test framework builds a new fixture for each test, so no slot or
    // service state passes from one test to the next.
    std::unique_ptr<harness::GameHarness> game_;
};

TEST_F(ProgressTest, RunsOfALevelSetItsStatisticsAndPayEachMarkOnce) {
    Start();
    // A time equal to a bound earns its mark, so the bounds themselves serve as run times.
    const double gold = Number("scr_get_gold_time", {Num(0), Num(0)});
    const double developer = Number("scr_get_dev_time", {Num(0), Num(0)});
    const double bothTime = Number("scr_get_dev_time", {Num(0), Num(1)});
    // The gold run must earn gold without the diamond, so the two bounds have to differ. The rows
    // also rely on the gold time being below 900, as the run of 900 earns nothing.
    ASSERT_GT(gold, developer);

    // Each row lists the run, the level's statistics after it, and what this run alone pays. The
    // rows build on one slot and can't be reordered: the time spent grows 1000, 2200, 3100, then
    // 3150 with the death, which leaves the best time at 900.
    const struct {
        const char* what;
        int level;
        double time, spent, deaths;
        bool collectable, key;
        double best, spentTotal, deathsTotal;
        bool collectableMark, goldMark, diamondMark, keyMark;
        double goldPaid, soulsPaid, keysPaid;
    } kRuns[] = {
        {"first finish", 0, 1000, 1000, 0, false, false, 1000, 1000, 0, false, false, false, false, 0, 0, 0},
        {"slower finish", 0, 1200, 1200, 0, false, false, 1000, 2200, 0, false, false, false, false, 0, 0, 0},
        {"faster finish", 0, 900, 900, 0, false, false, 900, 3100, 0, false, false, false, false, 0, 0, 0},
        {"death", 0, -1, 50, 1, false, false, 900, 3150, 1, false, false, false, false, 0, 0, 0},
        {"gold time, collectable", 0, gold, gold, 0, true, false, gold, 3150 + gold, 1, true, true, false, false, 1, 1,
         0},
        {"again", 0, gold, gold, 0, true, false, gold, 3150 + 2 * gold, 1, true, true, false, false, 0, 0, 0},
        {"developer time, key", 0, developer, developer, 0, false, true, developer, 3150 + 2 * gold + developer, 1,
         true, true, true, true, 0, 0, 1},
        {"key again", 0, developer, 0, 0, false, true, developer, 3150 + 2 * gold + developer, 1, true, true, true,
         true, 0, 0, 0},
        {"both marks at once", 1, bothTime, bothTime, 0, false, false, bothTime, bothTime, 0, false, true, true, false,
         1, 0, 0},
    };
    for (const auto& run : kRuns) {
        SCOPED_TRACE(run.what);
        // The currencies add up over the rows, so each payment is checked as the difference across
        // one run.
        const double goldBefore = SlotField(kGoldField).Number(), soulsBefore = SlotField(kSouls).Number();
        const double keysBefore = SlotField(kSecretKeys).Number();
        ASSERT_TRUE(Record(Num(0), Num(run.level), run.time, run.spent, run.deaths, run.collectable, run.key));
        const std::vector<double> stats = Elements(Levels(SlotField(kLevels)).at("0-" + std::to_string(run.level)));
        // The fifth element is the unlocked mark: a new slot has it on level 0 alone, and
        // recording a run on level 1 does not set it.
        const std::vector<double> expected = {
            run.best, run.spentTotal, run.deathsTotal, double(run.collectableMark),
            double(run.level == 0), double(run.goldMark), double(run.diamondMark), double(run.keyMark)};
        EXPECT_EQ(stats, expected);
        EXPECT_EQ(SlotField(kGoldField).Number() - goldBefore, run.goldPaid);
        EXPECT_EQ(SlotField(kSouls).Number() - soulsBefore, run.soulsPaid);
        EXPECT_EQ(SlotField(kSecretKeys).Number() - keysBefore, run.keysPaid);
    }

    // What the slot file holds after a save, read back by name.
    Call("scr_save_savefile");
    // Reading the file rather than the live array shows that the statistics and currencies survive
    // the save.
    const auto saved = game_->save_map("1.sav");
    ASSERT_EQ(saved.count("__levels"), 1u);
    const auto levels = Levels(saved.at("__levels"));
    EXPECT_EQ(Elements(levels.at("0-0")),
              (std::vector<double>{developer, 3150 + 2 * gold + developer, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Elements(levels.at("0-1")), (std::vector<double>{bothTime, bothTime, 0, 0, 0, 1, 1, 0}));
    // One gold from each of the two levels. The diamonds added nothing of their own, and repeated
    // marks were not paid again.
    EXPECT_EQ(saved.at("__currency_gold").Number(), 2);
    EXPECT_EQ(saved.at("__currency_souls").Number(), 1);
    EXPECT_EQ(saved.at("__secret_keys").Number(), 1);
}

TEST_F(ProgressTest, LevelsWithoutAnEntryRecordNothing) {
    Start();
    const std::string before = SlotField(kLevels).Text();
    // Both runs claim the collectable and the key, which would pay on a real level, so the zero
    // sum below shows that the refusal comes before any payment.
    for (const double world : {99.0, 7.0}) {
        SCOPED_TRACE(world);
        const long lines = Logged("Invalid level, levelstats are not getting saved!");
        EXPECT_FALSE(Record(Num(world), Num(0), 100, 100, 0, true, true));
        EXPECT_EQ(Logged("Invalid level, levelstats are not getting saved!"), lines + 1);
        EXPECT_EQ(SlotField(kLevels).Text(), before);
        EXPECT_EQ(SlotField(kGoldField).Number() + SlotField(kSouls).Number() + SlotField(kSecretKeys).Number(), 0);
    }
    // -1 means no entry at all; the 0 for level 1 below means an entry that is still locked.
    EXPECT_EQ(StatOf(Num(0), Text("E"), kUnlocked), -1);
    EXPECT_EQ(StatOf(Num(99), Num(0), kBest), -1);
    EXPECT_EQ(StatOf(Num(0), Num(0), kUnlocked), 1);
    EXPECT_EQ(StatOf(Num(0), Num(1), kUnlocked), 0);
}

TEST_F(ProgressTest, BestTimesAloneAndASlotsTotals) {
    Start();
    // The first time replaces the initial -1 although it is larger, 600 is ignored as slower, and
    // 400 takes over.
    for (const auto& [time, best] : {std::pair{500.0, 500.0}, {600.0, 500.0}, {400.0, 400.0}}) {
        Call("scr_set_levelstat_besttime", {Num(0), Num(2), Num(time)});
        EXPECT_EQ(StatOf(Num(0), Num(2), kBest), best) << time;
    }
    EXPECT_EQ(StatOf(Num(0), Num(2), kSpent), 0);

    SetSlotField(kTotalTime, 4321);
    SetSlotField(kTotalDeaths, 12);
    Call("scr_save_savefile");
    // A fresh slot in memory ensures that the totals can come only from the saved file.
    Call("scr_new_savefile");
    const Value totals = Call("scr_get_total_stats", {Text("1")});
    EXPECT_EQ(Elements(totals), (std::vector<double>{4321, 12}));
    // The best time of 400 was gone from memory after the new slot, so finding it here shows that
    // asking for the totals loaded the saved slot in its place.
    EXPECT_EQ(StatOf(Num(0), Num(2), kBest), 400) << "the slot stays loaded";
}

TEST_F(ProgressTest, ANewSlotHasOnlyTheFirstLevelUnlocked) {
    Start();
    EXPECT_EQ(Number("scr_get_last_unlocked_normal_level", {Num(0)}), 0);
    // -1 stands for a world with no level unlocked, as 0 is already its first level.
    EXPECT_EQ(Number("scr_get_last_unlocked_normal_level", {Num(1)}), -1);
    EXPECT_EQ(Number("scr_check_if_world_is_unlocked", {Num(0)}), 1);
    EXPECT_EQ(Number("scr_check_if_world_is_unlocked", {Num(1)}), 0);
    EXPECT_EQ(Number("scr_check_if_any_secret_unlocked"), 0);
    EXPECT_EQ(Number("scr_check_if_unlocked_any_secret_level"), 0);
    // The text counts worlds and levels from 1, so world 0, level 0 reads "1 - 1".
    EXPECT_EQ(Call("scr_get_last_unlocked_normal_level_all_worlds_string").Text(), "1 - 1");
}

TEST_F(ProgressTest, TheNextLevelFollowsPlayOrderAndStopsAtTheLast) {
    Start();
    const struct {
        // Level 24 is the last of a world, so the step after 0-24 is 1-0. The very last level
        // leads to itself, and a world outside the catalogue also ends at 4-24.
        int world, level;
        const char* unlocked;
    } kCases[] = {{0, 0, "0-1"}, {0, 24, "1-0"}, {3, 24, "4-0"}, {4, 23, "4-24"}, {4, 24, "4-24"}, {7, 3, "4-24"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.world) + "-" + std::to_string(c.level));
        // A fresh slot for each case, so that unlocks from earlier rows can't hide a wrong one.
        Call("scr_new_savefile");
        const auto before = Levels(SlotField(kLevels));
        Call("scr_unlock_next_level", {Num(c.world), Num(c.level)});
        const auto after = Levels(SlotField(kLevels));
        // Only a mark may change: the next level already has its entry, and none is added.
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [key, stats] : after) {
            const bool expected = key == c.unlocked || key == "0-0";
            EXPECT_EQ(Number("array_get", {stats, Num(kUnlocked)}) != 0, expected) << key;
        }
    }
}

TEST_F(ProgressTest, UnlockingLevelsAndSecrets) {
    Start();
    // A letter no world uses still gets an entry, and counts as the world's secret.
    EXPECT_EQ(Number("scr_check_if_world_has_secrets_unlocked", {Num(0)}), 0);
    Call("scr_unlock_level", {Num(0), Text("E")});
    EXPECT_EQ(Elements(Levels(SlotField(kLevels)).at("0-E")), (std::vector<double>{-1, 0, 0, 0, 1, 0, 0, 0}));
    // A new slot has 141 entries, 5 worlds of 25 levels and 16 secret levels; the E makes one
    // more.
    EXPECT_EQ(Levels(SlotField(kLevels)).size(), 142u);
    EXPECT_EQ(Number("scr_check_if_world_has_secrets_unlocked", {Num(0)}), 1);
    EXPECT_EQ(Number("scr_check_if_any_secret_unlocked"), 0) << "no world of the catalogue has an E";

    Call("scr_unlock_level", {Num(2), Text("C")});
    EXPECT_EQ(Number("scr_check_if_world_has_secrets_unlocked", {Num(2)}), 1);
    EXPECT_EQ(Number("scr_check_if_any_secret_unlocked"), 1);
    EXPECT_EQ(Number("scr_check_if_world_has_secrets_unlocked", {Num(4)}), 0);

    // Levels after the first locked one do not count.
    for (const int level : {1, 2, 3, 4, 5, 7}) Call("scr_unlock_level", {Num(0), Num(level)});
    // Level 7 is open but 6 is not, so the search stops at 5, which the text below shows as 6.
    EXPECT_EQ(Number("scr_get_last_unlocked_normal_level", {Num(0)}), 5);
    EXPECT_EQ(Call("scr_get_last_unlocked_normal_level_all_worlds_string").Text(), "1 - 6");
    for (int level = 6; level < 25; ++level) Call("scr_unlock_level", {Num(0), Num(level)});
    EXPECT_EQ(Call("scr_get_last_unlocked_normal_level_all_worlds_string").Text(), "1 - 25");

    Call("scr_unlock_all_levels");
    EXPECT_EQ(Call("scr_get_last_unlocked_normal_level_all_worlds_string").Text(), "5 - 25");
    for (int world = 0; world < 5; ++world) {
        EXPECT_EQ(Number("scr_check_if_world_is_unlocked", {Num(world)}), 1) << world;
        EXPECT_EQ(Number("scr_get_last_unlocked_normal_level", {Num(world)}), 24) << world;
    }
    Call("scr_unlock_all_secrets");
    int secrets = 0;
    for (const auto& [key, stats] : Levels(SlotField(kLevels))) {
        // E is left out on purpose: the entry 0-E made above would otherwise raise the count to
        // 17.
        if (key.find_first_of("ABCD") != std::string::npos)
            secrets += Number("array_get", {stats, Num(kUnlocked)}) != 0;
    }
    EXPECT_EQ(secrets, 16);
}

TEST_F(ProgressTest, CountersSumTheMarksOfTheLevelMap) {
    Start();
    for (int world = 0; world < 5; ++world) {
        EXPECT_EQ(Number("scr_count_golds_of_world", {Num(world)}), 0);
        EXPECT_EQ(Number("scr_check_if_world_gold", {Num(world)}), 0);
        EXPECT_EQ(Number("scr_check_if_world_diamond", {Num(world)}), 0);
        EXPECT_EQ(Number("scr_check_if_world_beaten", {Num(world)}), 0);
    }
    EXPECT_EQ(Number("scr_count_souls"), 0);

    // Diamonds over worlds, a secret level's marks under its letter.
    const std::pair<int, const char*> kDiamonds[] = {{0, "3"}, {0, "A"}, {1, "D"}, {4, "24"}};
    for (const auto& [world, level] : kDiamonds) {
        // Digits sort before 'A', so "3" and "24" are passed as numbers and "A" and "D" as text,
        // the way the game names its levels.
        Mark(Num(world), level[0] >= 'A' ? Text(level) : Num(std::stoi(level)), kDiamond);
    }
    double sum = 0;
    const double kPerWorld[] = {2, 1, 0, 0, 1};
    for (int world = 0; world < 5; ++world) {
        EXPECT_EQ(Number("scr_count_diamonds_of_world", {Num(world)}), kPerWorld[world]) << world;
        sum += kPerWorld[world];
    }
    EXPECT_EQ(Number("scr_count_diamonds"), sum);

    Mark(Num(0), Text("A"), kKey);
    // The mark on secret level B must not be counted, while the one on level 2 must, so the soul
    // counters give 1 and not 2.
    Mark(Num(0), Text("B"), kCollectable);
    Mark(Num(0), Num(2), kCollectable);
    EXPECT_EQ(Number("scr_get_world_key_count", {Num(0)}), 1);
    EXPECT_EQ(Number("scr_get_world_key_count", {Num(4)}), 0);
    EXPECT_EQ(Number("scr_get_world_collectable_count", {Num(0)}), 1) << "secret levels hold no souls";
    EXPECT_EQ(Number("scr_count_souls"), 1);

    // The last level alone makes a world beaten.
    Mark(Num(2), Num(24), kBest, 3000);
    EXPECT_EQ(Number("scr_check_if_world_beaten", {Num(2)}), 1);
    EXPECT_EQ(Number("scr_check_if_world_beaten", {Num(1)}), 0);
}

TEST_F(ProgressTest, AWorldIsAllGoldWithEveryOneOfItsLevels) {
    Start();
    // World 0: 25 levels and 4 secret levels; world 4: 25 levels and none.
    std::vector<Value> world0;
    for (int level = 0; level < 25; ++level) world0.push_back(Num(level));
    for (const char* letter : {"A", "B", "C", "D"}) world0.push_back(Text(letter));
    // Stops one short of the end: 28 of the 29 levels are gold, and the missing one, the secret
    // level D, keeps the world from being all gold.
    for (size_t i = 0; i + 1 < world0.size(); ++i) Mark(Num(0), world0[i], kGold);
    EXPECT_EQ(Number("scr_count_golds_of_world", {Num(0)}), 28);
    EXPECT_EQ(Number("scr_check_if_world_gold", {Num(0)}), 0);
    Mark(Num(0), world0.back(), kGold);
    EXPECT_EQ(Number("scr_check_if_world_gold", {Num(0)}), 1);

    for (int level = 0; level < 24; ++level) Mark(Num(4), Num(level), kGold);
    EXPECT_EQ(Number("scr_check_if_world_gold", {Num(4)}), 0);
    Mark(Num(4), Num(24), kGold);
    EXPECT_EQ(Number("scr_count_golds_of_world", {Num(4)}), 25);
    EXPECT_EQ(Number("scr_check_if_world_gold", {Num(4)}), 1);
    // Gold marks on every level say nothing about diamonds; those are counted separately.
    EXPECT_EQ(Number("scr_check_if_world_diamond", {Num(4)}), 0);
    for (int level = 0; level < 25; ++level) Mark(Num(4), Num(level), kDiamond);
    EXPECT_EQ(Number("scr_check_if_world_diamond", {Num(4)}), 1);

    // The achievements of world 5's gold and diamond marks can be earned.
    Call("scr_check_achievements");
    // Achievement names count worlds from 1, so world 0 appears as 1 and world 4 as 5. The
    // diamonds set for world 4 also bring first_diamond.
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"beat_world_1_gold", "beat_world_5_gold", "beat_world_5_dia",
                                                    "first_diamond"}));
}

TEST_F(ProgressTest, ANewSlotEarnsNoAchievementAndTellsTheServiceNothing) {
    Start();
    std::vector<std::string> before;
    // A text copy of the first 16 fields, taken before any check, to find afterwards which ones
    // moved.
    for (int i = 0; i < 16; ++i) before.push_back(Str(SlotField(i)));
    Call("scr_check_achievements");
    EXPECT_EQ(Unlocked(), std::vector<std::string>{});
    EXPECT_TRUE(SteamCalls("steam_set_achievement").empty());
    // Each check logs one line with a duration that varies, hence the pattern. The count has to be
    // taken before the second check below adds another line.
    EXPECT_EQ(std::count_if(game_->console().begin(), game_->console().end(),
                            [](const std::string& line) {
                                return std::regex_match(line,
                                                        std::regex("Checked achievements in [0-9]+ microseconds"));
                            }),
              1);

    // Earning one changes the achievement field alone.
    SetSlotField(kTotalDeaths, 1);
    // The test's own change is entered in the copy, so the loop reports only what the check itself
    // altered.
    before[kTotalDeaths] = "1";
    Call("scr_check_achievements");
    for (int i = 0; i < 16; ++i) {
        if (i == kAchievements) continue;
        EXPECT_EQ(Str(SlotField(i)), before[i]) << "field " << i;
    }
    EXPECT_NE(Str(SlotField(kAchievements)), before[kAchievements]);
}

TEST_F(ProgressTest, AchievementThresholds) {
    Start();
    // The rows sit on both sides of each bound: 69 deaths and 16 keys are enough, while the time
    // must be strictly below 216000 ticks. The -1 of a slot without a full run is lower still and
    // must not pass as a fast one.
    const struct {
        const char* what;
        int field;
        double value;
        std::vector<std::string> unlocked;
    } kCases[] = {
        {"first death", kTotalDeaths, 1, {"death_1"}},
        {"68 deaths", kTotalDeaths, 68, {"death_1"}},
        {"69 deaths", kTotalDeaths, 69, {"death_1", "death_69"}},
        {"no full run", kAnyPercent, -1, {}},
        {"one hour", kAnyPercent, kOneHour, {}},
        {"a tick under one hour", kAnyPercent, kOneHour - 1, {"speedrunner"}},
        {"15 keys", kSecretKeys, 15, {}},
        {"16 keys", kSecretKeys, 16, {"all_keys"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Starting over clears the slot's achievements from the row before. The service may still
        // hold them, but Unlocked() reads the slot.
        Call("scr_new_savefile");
        SetSlotField(c.field, c.value);
        Call("scr_check_achievements");
        EXPECT_EQ(Unlocked(), c.unlocked);
    }
    // Called without a bound, both scripts must answer 0 rather than fail.
    EXPECT_EQ(Number("scr_check_if_reached_deaths"), 0) << "no bound reaches nothing";
    EXPECT_EQ(Number("scr_check_if_any_percent_time_is_lower_than"), 0);
}

TEST_F(ProgressTest, SoulsAreCountedFromTheLevelsInOneCheck) {
    Start();
    // Four marks meet both conditions at once, so a single check has to grant the first soul and
    // the fourth together.
    for (const int level : {0, 1, 2, 3}) Mark(Num(1), Num(level), kCollectable);
    SetSlotField(kSouls, 0);  // spent: the achievements count what was found
    Call("scr_check_achievements");
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"first_soul", "4_souls"}));
    EXPECT_EQ(SteamCalls("steam_set_achievement"), (std::vector<std::string>{"first_soul", "4_souls"}));

    // Checked again, the same two are offered again, and the service has them already.
    Call("scr_check_achievements");
    // Every check asks the service about each achievement whose condition holds: two checks of two
    // make four questions, but the two set calls of the first check stay the only ones.
    EXPECT_EQ(SteamCalls("steam_get_achievement"),
              (std::vector<std::string>{"first_soul", "4_souls", "first_soul", "4_souls"}));
    EXPECT_EQ(SteamCalls("steam_set_achievement").size(), 2u);
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"first_soul", "4_souls"}));
}

TEST_F(ProgressTest, AnAchievementTheServiceHasIsNotSetAgain) {
    // The service takes its starting state from this file, so it already holds death_1 while the
    // new slot does not.
    Start({{"steamworks.json", R"({"achievements": {"death_1": true}})"}});
    SetSlotField(kTotalDeaths, 1);
    Call("scr_check_achievements");
    EXPECT_EQ(Unlocked(), std::vector<std::string>{"death_1"}) << "the slot records it all the same";
    EXPECT_EQ(SteamCalls("steam_get_achievement"), std::vector<std::string>{"death_1"});
    EXPECT_TRUE(SteamCalls("steam_set_achievement").empty());

    // The store alone: no service call until a check finds the condition.
    Call("scr_unlock_achievement", {Num(12)});
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"death_1", "speedrunner"}));
    // The one question is from the check above; storing an achievement directly asked nothing.
    EXPECT_EQ(SteamCalls("steam_get_achievement").size(), 1u);
}

TEST_F(ProgressTest, ClearingTellsTheServiceEveryAchievementInOrder) {
    Start();
    // One achievement is earned first, so that the clearing has something to undo at the service
    // and something to leave alone in the slot.
    SetSlotField(kTotalDeaths, 1);
    Call("scr_check_achievements");
    Call("scr_clear_achievements");
    std::vector<std::string> names;
    for (int id = 0; id < kAchievementCount; ++id) {
        names.push_back(Call("ds_list_find_value", {game_->global("list_achievements_names"), Num(id)}).Text());
    }
    // All 27 names are sent, earned or not, in the order of their ids.
    EXPECT_EQ(SteamCalls("steam_clear_achievement"), names);
    EXPECT_EQ(Number("steam_get_achievement", {Text("death_1")}), 0);
    EXPECT_EQ(Unlocked(), std::vector<std::string>{"death_1"}) << "the slot keeps its own";
}

}  // namespace
