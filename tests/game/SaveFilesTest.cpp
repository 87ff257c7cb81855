/*
 * Runs the game's own save scripts inside a harness and checks the slot saves, the global save,
 * the unlock scripts and the removal of leftover temporary files. The tests call Start to bring
 * the game up, then change the records through the scripts or by field number, save, load, and
 * compare record with file. The live state sits in the game's globals: the arrays "savefile" and
 * "savefile_global", and the maps "savemap" and "savemap_global". On disk a save is a compressed
 * map text, some of whose entries are map texts themselves, so the helpers unpack, edit and repack
 * at both levels.
 */
#include "game/GlobalSave.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using harness::Value;

constexpr const char* kGlobalFile = "SaveDataGlobal.sav";
// The buffer type used for both reading and writing. It adds no closing zero, which is why
// WritePacked can make its buffer exactly as long as the text.
constexpr int kBufferText = 13;

// The game started as the boot starts it, as far as the save files need: the globals they read,
// the cosmetic catalogues, a bare game manager with the level catalogue, the global save loaded
// or made and written, and the slot save prepared.
class SaveFilesTest : public ::testing::Test {
protected:
    // The files in saves are in the save area before the boot, so a test can stage what an earlier
    // run left. ASSERT_TRUE needs a function that returns void, so Start reports a failed boot to
    // gtest and not to its caller.
    void Start(std::map<std::string, std::string> saves = {}) {
        game_ = std::make_unique<harness::GameHarness>(harness::Options(GAME_DATA, {}, std::move(saves)));
        ASSERT_TRUE(game_->boot());
        game_->call("scr_init_languages");
        PrepareGlobalSave(*game_);
        game_->call("scr_init_skin_colors");
        game_->call("scr_init_skin_sprites");
        const Value object = game_->call("asset_get_index", {Value::Of("obj_manager")});
        const int manager =
            int(game_->call("instance_create_depth", {Value::Of(0), Value::Of(0), Value::Of(0), object}).Number());
        Global("manager", Value::Of(manager));
        game_->call_as(manager, "scr_init_levels");

        // A staged global save takes the load path. Without one the new record is written at once,
        // so the file is there from the first start on and tests can read it right after Start.
        if (game_->call("file_exists", {Value::Of(kGlobalFile)}).Number() != 0) {
            game_->call("scr_load_savefile_global");
        } else {
            game_->call("scr_new_savefile_global");
            game_->call("scr_save_savefile_global");
        }
        // A test that works on a slot record still has to call scr_new_savefile or put a record in
        // the global itself.
        game_->call("scr_init_savefile");
    }

    void Global(const std::string& name, const Value& value) {
        game_->call("variable_global_set", {Value::Of(name), value});
    }
    // Asks for the global anew at each call, so it also follows a load that puts another array in
    // its place.
    Value Field(const char* record, int i) { return game_->call("array_get", {game_->global(record), Value::Of(i)}); }
    // Changes the array the global holds, without setting the global again; the next save script
    // has to see the new value.
    void SetField(const char* record, int i, const Value& value) {
        game_->call("array_set", {game_->global(record), Value::Of(i), value});
    }
    std::string Kind(const Value& value) { return game_->call("typeof", {value}).Text(); }
    // Goes through the runtime's bool so that the value has the kind "bool", the kind the tests
    // demand of achievements and unlock states.
    Value True() { return game_->call("bool", {Value::Of(1)}); }
    bool Exists(const std::string& file) { return game_->call("file_exists", {Value::Of(file)}).Number() != 0; }

    // The entries of a map text, key (as text) to value, with the kinds of the keys.
    std::map<std::string, Value> Entries(const Value& text, std::map<std::string, std::string>* keyKinds = nullptr) {
        std::map<std::string, Value> entries;
        const Value map = game_->call("ds_map_create");
        game_->call("ds_map_read", {map, text});
        // An undefined key ends the walk, so an empty map gives no entries. Find-next goes on from
        // the key itself, so key must keep its own kind and not be replaced by its text.
        for (Value key = game_->call("ds_map_find_first", {map}); !key.IsUndefined();
             key = game_->call("ds_map_find_next", {map, key})) {
            // Keys of different kinds can share a text: a number 3 and a text "3" would fall on
            // one entry here. A test that cares about the kind asks for keyKinds.
            const std::string name = game_->call("string", {key}).Text();
            entries[name] = game_->call("ds_map_find_value", {map, key});
            if (keyKinds) (*keyKinds)[name] = Kind(key);
        }
        game_->call("ds_map_destroy", {map});
        return entries;
    }
    // The map text inside a save file.
    std::string FileText(const std::string& file) {
        // Undoes WritePacked. Decompressing makes a second buffer, so the packed one can go at
        // once and the plain one after its text is copied out.
        const Value packed = game_->call("buffer_load", {Value::Of(file)});
        const Value plain = game_->call("buffer_decompress", {packed});
        game_->call("buffer_delete", {packed});
        const std::string text = game_->call("buffer_read", {plain, Value::Of(kBufferText)}).Text();
        game_->call("buffer_delete", {plain});
        return text;
    }
    // Writes the text as a save file's compressed bytes.
    void WritePacked(const std::string& file, const std::string& text) {
        // With the buffer as long as the text, the compressed range holds the text and nothing
        // after it, and FileText reads the same characters back.
        const Value plain = game_->call("buffer_create", {Value::Of(double(text.size())), Value::Of(0), Value::Of(1)});
        game_->call("buffer_write", {plain, Value::Of(kBufferText), Value::Of(text)});
        const Value packed = game_->call("buffer_compress", {plain, Value::Of(0), Value::Of(double(text.size()))});
        game_->call("buffer_save", {packed, Value::Of(file)});
        game_->call("buffer_delete", {plain});
        game_->call("buffer_delete", {packed});
    }
    std::string Path(const std::string& file) {
        const std::string area = game_->saveArea();
        // Puts one slash between folder and name whether or not the save area ends with one.
        return area.ends_with("/") ? area + file : area + "/" + file;
    }
    std::string Bytes(const std::string& file) {
        // Reads the raw file past the runtime, still compressed. A file that can't be opened gives
        // an empty string.
        std::ifstream in(Path(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const std::string& file, const std::string& bytes) {
        // Truncating matters when the new bytes are fewer than the old: without it the tail of the
        // earlier save would stay behind them.
        std::ofstream(Path(file), std::ios::binary | std::ios::trunc) << bytes;
    }
    // The save's map text with one entry changed (or removed, for an undefined value).
    std::string Edited(const std::string& file, const std::string& key, const Value& value) {
        // Only returns the changed text; the file stays as it is until the caller hands the text
        // to WritePacked. A default Value() serves as the undefined value that removes the entry.
        const Value map = game_->call("ds_map_create");
        game_->call("ds_map_read", {map, Value::Of(FileText(file))});
        if (value.IsUndefined()) {
            game_->call("ds_map_delete", {map, Value::Of(key)});
        } else {
            game_->call("ds_map_set", {map, Value::Of(key), value});
        }
        const std::string text = game_->call("ds_map_write", {map}).Text();
        game_->call("ds_map_destroy", {map});
        return text;
    }
    // The console lines that tell of a damaged save file.
    int DamageLines() {
        // Counts over the whole console of the running game, so a test that expects one more line
        // must take the count before the load and compare with that.
        return int(std::count_if(game_->console().begin(), game_->console().end(),
                                 [](const std::string& line) { return line.find("Save file \"") != std::string::npos; }));
    }
    // Calls an unlock-state script of the slot or global save with a key.
    Value Check(const char* script, const char* key) { return game_->call(script, {Value::Of(key)}); }
    // The slot record as texts, field by field, for comparing two states.
    std::vector<std::string> SlotTexts() {
        // Turns all 16 fields into text, so the result is a snapshot that later changes to the
        // record can't reach.
        std::vector<std::string> texts;
        for (int i = 0; i < 16; ++i) texts.push_back(game_->call("string", {Field("savefile", i)}).Text());
        return texts;
    }

    // Null until Start, and the helpers use it unchecked, so Start comes first. gtest makes a new
    // fixture for each test, so no game passes from one test to the next.
    std::unique_ptr<harness::GameHarness> game_;
};

TEST_F(SaveFilesTest, ANewSlotHoldsEveryLevelWithOnlyTheFirstUnlocked) {
    Start();
    // Chosen before the record is made, to show that making a new record leaves the choice of slot
    // alone.
    Global("savefile_current", Value::Of("2"));
    game_->call("scr_new_savefile");
    EXPECT_EQ(game_->global("savefile_current").Text(), "2");
    EXPECT_EQ(Field("savefile", 0).Text(), "0-0");
    for (int i = 2; i <= 6; ++i) EXPECT_EQ(Field("savefile", i).Number(), 0) << i;
    EXPECT_EQ(Field("savefile", 11).Number(), -1);

    const auto levels = Entries(Field("savefile", 1));
    // Worlds 0 to 4 with levels 0 to 24 give 5 * 25 = 125 keys, and worlds 0 to 3 with A to D give
    // 4 * 4 = 16 more: 141.
    ASSERT_EQ(levels.size(), 141u);
    for (const char* key : {"0-0", "4-24", "0-A", "3-D"}) EXPECT_EQ(levels.count(key), 1u) << key;
    EXPECT_EQ(levels.count("4-A"), 0u) << "world 5 has no secret levels";
    for (const auto& [key, entry] : levels) {
        ASSERT_EQ(game_->call("array_length", {entry}).Number(), 8) << key;
        EXPECT_EQ(game_->call("array_get", {entry, Value::Of(0)}).Number(), -1) << key;
        // Place 4 of a level's eight values is its unlocked state, so it is 1 for "0-0" alone.
        EXPECT_EQ(game_->call("array_get", {entry, Value::Of(4)}).Number(), key == "0-0" ? 1 : 0) << key;
    }

    std::map<std::string, std::string> keyKinds;
    const auto achievements = Entries(Field("savefile", 7), &keyKinds);
    ASSERT_EQ(achievements.size(), 27u);
    // Entries has turned the keys into text, so "0" to "26" are looked up as text while keyKinds
    // shows that the map itself holds them as int64.
    for (int k = 0; k < 27; ++k) {
        const std::string key = std::to_string(k);
        EXPECT_EQ(keyKinds.at(key), "int64") << key;
        EXPECT_EQ(Kind(achievements.at(key)), "bool") << key;
        EXPECT_EQ(achievements.at(key).Number(), 0) << key;
    }
    // Fields 13 and 14 are the slot's skin and potion colour unlocks. A new slot has all of them
    // at 0, even "default" and "pink", which a new global save has at 1.
    for (const auto& [field, count] : {std::pair{13, 11u}, std::pair{14, 16u}}) {
        const auto unlocks = Entries(Field("savefile", field));
        EXPECT_EQ(unlocks.size(), count) << field;
        for (const auto& [key, value] : unlocks) EXPECT_EQ(value.Number(), 0) << key;
    }
}

TEST_F(SaveFilesTest, SavingAndLoadingKeepsEveryEntryAndKeysOfNoField) {
    Start();
    game_->call("scr_new_savefile");
    SetField("savefile", 3, Value::Of(12));
    Global("savefile_current", Value::Of("1"));
    // Put straight into the map behind the record, under a key no field has. It reaches the file
    // only if the save writes that whole map and not just the record's fields.
    game_->call("ds_map_set", {game_->global("savemap"), Value::Of("__extra"), Value::Of("kept")});
    // Without an argument the slot comes from savefile_current, here "1"; the later call with "2"
    // names its file itself.
    game_->call("scr_save_savefile");
    const auto first = game_->save_map("1.sav");
    // The 16 fields of the record and "__extra" make 17.
    ASSERT_EQ(first.size(), 17u);

    game_->call("scr_load_savefile", {Value::Of("1")});
    game_->call("scr_save_savefile", {Value::Of("2")});
    const auto second = game_->save_map("2.sav");
    ASSERT_EQ(second.size(), first.size());
    // The sizes are equal and each key of the first file is found in the second, so neither has a
    // key the other lacks. Values are compared as texts, which covers numbers, flags and nested
    // map texts alike.
    for (const auto& [key, value] : first) {
        ASSERT_EQ(second.count(key), 1u) << key;
        EXPECT_EQ(game_->call("string", {second.at(key)}).Text(), game_->call("string", {value}).Text()) << key;
    }
    EXPECT_EQ(second.at("__extra").Text(), "kept");
    EXPECT_EQ(second.at("__total_deaths").Number(), 12);

    // A buffer of a slot file's bytes loads the same and stays the caller's.
    game_->call("scr_new_savefile");
    const Value bytes = game_->call("buffer_load", {Value::Of("1.sav")});
    game_->call("scr_load_savefile", {bytes});
    // The new record made just before had 0 here, so the 12 can only have come from the buffer.
    EXPECT_EQ(Field("savefile", 3).Number(), 12);
    EXPECT_EQ(game_->call("buffer_exists", {bytes}).Number(), 1);
    game_->call("buffer_delete", {bytes});
    // The time in the line differs from run to run, so only the words around it are matched.
    EXPECT_TRUE(std::any_of(game_->console().begin(), game_->console().end(), [](const std::string& line) {
        return line.starts_with("Saved file in ") && line.find(" microseconds") != std::string::npos;
    }));

    // With no slot chosen the record goes to "none.sav", as the game has always done.
    Global("savefile_current", Value::Of("none"));
    game_->call("scr_save_savefile");
    EXPECT_TRUE(Exists("none.sav"));
    game_->call("scr_delete_savefile", {Value::Of("none")});
    EXPECT_FALSE(Exists("none.sav"));
    // No "3.sav" was ever written here; deleting an absent slot just has to come back.
    game_->call("scr_delete_savefile", {Value::Of("3")});
}

TEST_F(SaveFilesTest, AFixedRecordGivesTheExpectedMapText) {
    Start();
    // One level instead of 141 keeps the expected text short. The map is written to text first
    // because the record holds its levels as text.
    const Value levels = game_->call("ds_map_create");
    // Eight values, as in every level entry. Numbers and bools are kept apart on purpose, since
    // the kind of a value is part of what the map text has to keep.
    const Value entry = game_->call("Array", {Value::Of(300), Value::Of(900), Value::Of(2), True(), True(), True(),
                                              game_->call("bool", {Value::Of(0)}), True()});
    game_->call("ds_map_add", {levels, Value::Of("0-0"), entry});
    const Value levelsText = game_->call("ds_map_write", {levels});
    game_->call("ds_map_destroy", {levels});
    // Sixteen values in field order: the levels text is field 1, and the -1 is field 11, where a
    // new slot has it too.
    const Value record = game_->call("Array", {
        Value::Of("2_14"), levelsText, Value::Of(3600), Value::Of(5), Value::Of(1), Value::Of(1), Value::Of(0),
        Value::Of("9301000000000000"), True(), game_->call("bool", {Value::Of(0)}), True(), Value::Of(-1), True(),
        Value::Of("9301000000000000"), Value::Of("9301000000000000"), True()});
    Global("savefile", record);
    game_->call("scr_save_savefile", {Value::Of("fixed")});

    std::ifstream golden(std::string(GAME_TESTS_DIR) + "/SaveFilesTest_fixed_record.txt");
    ASSERT_TRUE(golden.good());
    std::stringstream expected;
    expected << golden.rdbuf();
    // A text file may close with a line end that the map text doesn't have, so trailing line ends
    // are dropped before comparing.
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Compares the unpacked text, so the outcome doesn't hang on how the compressor packs it. It
    // does hang on the order of the map's entries: a change of that order shows up here as well.
    EXPECT_EQ(FileText("fixed.sav"), text);
}

TEST_F(SaveFilesTest, AFirstStartWritesANewGlobalSave) {
    Start();
    ASSERT_TRUE(Exists(kGlobalFile));
    const auto saved = game_->save_map(kGlobalFile);
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(saved.at("__version").Text(), "4");
    EXPECT_EQ(saved.at("__skin").Number(), 0);
    EXPECT_EQ(saved.at("__potion_color").Number(), 0);
    // The third part of each row is the catalogue's size, the second the one key that starts
    // unlocked; the counts of 1 below follow from it.
    for (const auto& [field, first, count] : {std::tuple{"__skin_unlocks", "default", 11u},
                                              std::tuple{"__potion_color_unlocks", "pink", 16u}}) {
        const auto unlocks = Entries(saved.at(field));
        EXPECT_EQ(unlocks.size(), count) << field;
        for (const auto& [key, value] : unlocks) EXPECT_EQ(value.Number(), key == first ? 1 : 0) << key;
    }
    EXPECT_EQ(game_->call("scr_check_savefile_global_for_version").Number(), 1);
    EXPECT_EQ(game_->call("scr_count_skins").Number(), 1);
    EXPECT_EQ(game_->call("scr_count_potion_colors").Number(), 1);
    // Having no file yet is a normal first start and must not be reported as damage.
    EXPECT_EQ(DamageLines(), 0);
}

TEST_F(SaveFilesTest, TheVersionIsKeptAsStoredAndMissingFieldsKeepTheirDefaults) {
    Start();
    game_->call("scr_set_savefile_global_potion_color", {Value::Of(0)});
    game_->call("scr_save_savefile_global");
    // Two entries change at once, so this works on the map directly; Edited changes one.
    const Value map = game_->call("ds_map_create");
    game_->call("ds_map_read", {map, Value::Of(FileText(kGlobalFile))});
    game_->call("ds_map_set", {map, Value::Of("__version"), Value::Of("3")});
    game_->call("ds_map_delete", {map, Value::Of("__potion_color")});
    WritePacked(kGlobalFile, game_->call("ds_map_write", {map}).Text());
    game_->call("ds_map_destroy", {map});

    game_->call("scr_init_savefile_global");
    EXPECT_EQ(game_->call("scr_check_savefile_global_for_version").Number(), 0) << "the record before any load";
    // A colour other than the default is put in memory first. If the load merely skipped the
    // missing entry, the 5 would still be there; the 0 shows that the load goes back to the
    // default.
    game_->call("scr_set_savefile_global_potion_color", {Value::Of(5)});
    game_->call("scr_load_savefile_global");
    // The load neither raises the stored version nor refuses it: "3" stays and the version check
    // answers 0, where a new save with "4" gets 1.
    EXPECT_EQ(Field("savefile_global", 0).Text(), "3");
    EXPECT_EQ(game_->call("scr_check_savefile_global_for_version").Number(), 0);
    EXPECT_EQ(game_->call("scr_get_option_potion_color").Number(), 0);
    EXPECT_EQ(DamageLines(), 0);
}

// Each damaged file is set aside and the game goes on: an unreadable one as if it were missing,
// one whose fields are of the wrong kind with those fields at their defaults.
TEST_F(SaveFilesTest, DamagedFilesAreSetAsideAndTheGameGoesOn) {
    Start();
    game_->call("scr_new_savefile");
    SetField("savefile", 3, Value::Of(9));
    game_->call("scr_save_savefile", {Value::Of("1")});
    // Both good files are kept in memory now, because the loops below write over them again and
    // again.
    const std::string goodSlot = Bytes("1.sav");
    const std::string goodGlobal = Bytes(kGlobalFile);
    const Value text = Value::Of("text");

    // The choice rests on mapText: if it is empty, bytes go to the file as they are. That is how
    // the "empty" case, with both empty, gives a file of length zero. The global loop reads
    // neither readable nor deaths, as that save is written anew either way.
    struct Case {
        const char* name;
        std::string bytes;  // the file's bytes; empty: packed from the map text
        std::string mapText;
        bool readable;
        double deaths;  // field 3 of the slot record after the load
    };
    // The four unreadable files, then those of the record at hand.
    const auto cases = [&](const std::string& good, const std::string& wrongKinds, std::vector<Case> own) {
        // Field 3 was saved as 9, yet all of these expect 0: four can't be read at all, and in the
        // slot's fifth the deaths themselves are the field of the wrong kind.
        std::vector<Case> all = {
            {"empty", "", "", false, 0},
            {"truncated", good.substr(0, good.size() / 2), "", false, 0},
            {"not zlib", "this is no zlib stream", "", false, 0},
            {"zlib of no map text", "", "no map text at all", false, 0},
            {"wrong field kinds", "", wrongKinds, true, 0},
        };
        all.insert(all.end(), own.begin(), own.end());
        return all;
    };

    // The slot: a text where a number belongs, a stat entry that is no array of eight, and number
    // keys beside the levels' text keys, which a walk of the keys by find-next cannot pass (a
    // number equals the text that parses as it).
    const auto levelsWith = [&](const std::vector<std::pair<Value, Value>>& entries) {
        // Works on two levels: the entries go into the levels map, and its text then replaces
        // "__levels" in the save's own map. The levels come from the record in memory, the rest
        // from "1.sav".
        const Value levels = game_->call("ds_map_create");
        game_->call("ds_map_read", {levels, Field("savefile", 1)});
        for (const auto& [key, entry] : entries) game_->call("ds_map_set", {levels, key, entry});
        const Value written = game_->call("ds_map_write", {levels});
        game_->call("ds_map_destroy", {levels});
        return Edited("1.sav", "__levels", written);
    };
    std::vector<std::pair<Value, Value>> numberKeys;
    for (int k = 0; k < 5; ++k) {
        // Each number key gets a proper array of eight, so the kind of the key is the only thing
        // wrong with this file.
        numberKeys.emplace_back(Value::Of(k), game_->call("array_create", {Value::Of(8), Value::Of(0)}));
    }
    // The list of cases is built once, before the first pass, so every Edited call here still
    // reads the good "1.sav". The short entry for "0-3" costs only that entry: the file stays
    // readable and the 9 deaths are kept.
    for (const Case& c : cases(goodSlot, Edited("1.sav", "__total_deaths", text),
                               {{"number keys beside the level keys", "", levelsWith(numberKeys), false, 0},
                                {"short stat entry", "",
                                 levelsWith({{Value::Of("0-3"), game_->call("Array", {Value::Of(1), Value::Of(2)})}}),
                                 true, 9}})) {
        SCOPED_TRACE(std::string("slot: ") + c.name);
        // An older set-aside file is already in the way, so the test also shows that the newly
        // damaged one takes its place.
        WriteBytes("1.sav.bad", "older");
        if (c.mapText.empty()) {
            WriteBytes("1.sav", c.bytes);
        } else {
            WritePacked("1.sav", c.mapText);
        }
        game_->call("scr_new_savefile");
        // Neither a failed nor a partial load may keep this 77; field 2 must be 0 afterwards in
        // every case.
        SetField("savefile", 2, Value::Of(77));  // what a slot loaded before left
        const int lines = DamageLines();
        game_->call("scr_load_savefile", {Value::Of("1")});
        ASSERT_TRUE(game_->running());
        // Exactly one line for each damaged file, however many entries in it are wrong.
        EXPECT_EQ(DamageLines(), lines + 1);
        EXPECT_NE(Bytes("1.sav.bad"), "older");
        EXPECT_EQ(Exists("1.sav"), c.readable) << "an unreadable slot shows as empty";
        EXPECT_EQ(Field("savefile", 2).Number(), 0);
        EXPECT_EQ(Field("savefile", 3).Number(), c.deaths);
        const auto entries = Entries(Field("savefile", 1));
        // Whatever was damaged, the record ends with all 141 levels, each tested entry whole and
        // "0-0" still unlocked, so the game can be played on.
        ASSERT_EQ(entries.size(), 141u);
        EXPECT_EQ(game_->call("array_length", {entries.at("0-3")}).Number(), 8);
        EXPECT_EQ(game_->call("array_get", {entries.at("0-0"), Value::Of(4)}).Number(), 1);
    }

    // The global save: a text that is no map where a map belongs, and a skin past the catalogue.
    for (const Case& c : cases(goodGlobal, Edited(kGlobalFile, "__skin_unlocks", text),
                               {{"skin 40", "", Edited(kGlobalFile, "__skin", Value::Of(40)), true, 9}})) {
        SCOPED_TRACE(std::string("global: ") + c.name);
        WriteBytes(std::string(kGlobalFile) + ".bad", "older");
        if (c.mapText.empty()) {
            WriteBytes(kGlobalFile, c.bytes);
        } else {
            WritePacked(kGlobalFile, c.mapText);
        }
        const int lines = DamageLines();
        game_->call("scr_load_savefile_global");
        ASSERT_TRUE(game_->running());
        EXPECT_EQ(DamageLines(), lines + 1);
        EXPECT_NE(Bytes(std::string(kGlobalFile) + ".bad"), "older");
        // Differs from a slot, where an unreadable file leaves nothing under its name: here a file
        // with version "4" must be back in every case.
        ASSERT_TRUE(Exists(kGlobalFile)) << "the global save is written anew";
        EXPECT_EQ(game_->save_map(kGlobalFile).at("__version").Text(), "4");
        EXPECT_EQ(Field("savefile_global", 1).Number(), 0);
        EXPECT_EQ(Check("scr_check_skin_unlocked_global", "default").Number(), 1);
        EXPECT_EQ(game_->call("scr_count_skins").Number(), 1);
    }
}

// A run that ended between writing a save's temporary file and renaming it left that file; the next
// start removes such files, and only them.
TEST_F(SaveFilesTest, TemporariesOfEndedWritersAreRemovedAtStart) {
    // No process has a pid past the kernel's largest (at most 2^22), so these writers have ended.
    const std::string ended = "2147483647", live = std::to_string(getpid());
    struct Case {
        std::string name;
        bool kept;
    };
    // A file goes only if its name has something before ".tmp-", then a pid above 0 and within 31
    // bits, a dash, and digits up to the end, and that process has ended. The first three qualify,
    // in a subfolder and for a file other than a save too. Each later row breaks one of these
    // conditions: 2147483648, for instance, is one past 2^31 - 1.
    const Case cases[] = {
        {"1.sav.tmp-" + ended + "-0", false},
        {"sub/folder/2.sav.tmp-" + ended + "-41", false},
        {"settings.ini.tmp-2147483646-7", false},
        {"1.sav.tmp-" + live + "-0", true},  // its writer may still rename it
        {"1.sav", true},
        {".tmp-" + ended + "-0", true},  // no name before the mark
        {"1.sav.tmp-" + ended, true},
        {"1.sav.tmp-" + ended + "-0x", true},
        {"1.sav.tmp-" + ended + "-", true},
        {"1.sav.tmp--0", true},
        {"1.sav.tmp-0-0", true},
        {"1.sav.tmp-2147483648-0", true},  // past the range of pids
        {"1.sav.tmp-x" + ended + "-0", true},
        {"notes.txt", true},
    };
    std::map<std::string, std::string> files;
    for (const Case& c : cases) files[c.name] = "bytes of " + c.name;
    // The slash makes the matching name a folder. The cleanup must leave it alone together with
    // what is in it.
    files["3.sav.tmp-" + ended + "-0/inside"] = "a folder of that name is no temporary";
    Start(files);
    for (const Case& c : cases) EXPECT_EQ(Exists(c.name), c.kept) << c.name;
    EXPECT_EQ(Bytes("notes.txt"), "bytes of notes.txt");
    EXPECT_TRUE(Exists("3.sav.tmp-" + ended + "-0/inside"));
}

TEST_F(SaveFilesTest, ALoadStartsFromANewSlotAndLeavesNothingBehind) {
    Start();
    game_->call("scr_new_savefile");
    SetField("savefile", 3, Value::Of(7));
    // Slot 1 gets values unlike a new record's in fields 3 and 15, so anything it leaves behind
    // would show in slot 2.
    SetField("savefile", 15, True());
    game_->call("scr_save_savefile", {Value::Of("1")});
    game_->call("scr_new_savefile");
    game_->call("scr_save_savefile", {Value::Of("2")});
    // Slot 2 now has no deaths entry at all, so its load has nothing to put over slot 1's 7 and
    // must begin from a new record to reach 0.
    WritePacked("2.sav", Edited("2.sav", "__total_deaths", Value()));

    // Made and deleted at once just to learn which id comes next. A buffer or map that the two
    // loads failed to free would turn up at the probe's id or shortly after it, which the loops
    // below search.
    const Value probeBuffer = game_->call("buffer_create", {Value::Of(1), Value::Of(0), Value::Of(1)});
    game_->call("buffer_delete", {probeBuffer});
    const Value probeMap = game_->call("ds_map_create");
    game_->call("ds_map_destroy", {probeMap});

    game_->call("scr_load_savefile", {Value::Of("1")});
    EXPECT_EQ(Field("savefile", 3).Number(), 7);
    game_->call("scr_load_savefile", {Value::Of("2")});
    EXPECT_EQ(Field("savefile", 3).Number(), 0) << "slot 1's value does not leak into slot 2";
    EXPECT_EQ(Field("savefile", 15).Number(), 0);
    EXPECT_EQ(DamageLines(), 0);

    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(game_->call("buffer_exists", {Value::Of(probeBuffer.Number() + i)}).Number(), 0) << i;
    }
    // These two maps are meant to live on and may lie within the searched ids, so they are left
    // out of the check.
    const double kept[] = {game_->global("savemap").Number(), game_->global("savemap_global").Number()};
    for (int i = 0; i < 32; ++i) {
        const double map = probeMap.Number() + i;
        if (std::find(std::begin(kept), std::end(kept), map) != std::end(kept)) continue;
        EXPECT_EQ(game_->call("ds_exists", {Value::Of(map), Value::Of(1)}).Number(), 0) << i;
    }
}

TEST_F(SaveFilesTest, UnlocksChangeTheRecordAndTheFileOnlyAtTheNextSave) {
    Start();
    game_->call("scr_unlock_skin_global", {Value::Of("cluck")});
    EXPECT_EQ(Check("scr_check_skin_unlocked_global", "cluck").Number(), 1);
    // Reads the file, not the record: the unlock is already true in the game but still 0 on disk
    // until the save below.
    EXPECT_EQ(Entries(game_->save_map(kGlobalFile).at("__skin_unlocks")).at("cluck").Number(), 0);
    game_->call("scr_save_savefile_global");
    EXPECT_EQ(Entries(game_->save_map(kGlobalFile).at("__skin_unlocks")).at("cluck").Number(), 1);
    EXPECT_EQ(game_->call("scr_count_skins").Number(), 2);

    // A language change reloads the file: what was saved stays, the rest follows the file.
    game_->call("scr_unlock_skin_global", {Value::Of("baldie")});
    game_->call("scr_load_savefile_global");
    EXPECT_EQ(Check("scr_check_skin_unlocked_global", "cluck").Number(), 1);
    EXPECT_EQ(Check("scr_check_skin_unlocked_global", "baldie").Number(), 0);

    // Builds the lists again from the reloaded unlocks, so "baldie" must not be counted in them.
    game_->call("scr_recreate_skin_lists");
    EXPECT_EQ(game_->call("ds_list_size", {game_->global("list_skin_sprites_unlocked")}).Number(), 2);
    EXPECT_EQ(game_->call("ds_list_size", {game_->global("list_skin_colors_unlocked")}).Number(), 1);
}

TEST_F(SaveFilesTest, CosmeticsAreSoldInCatalogueOrder) {
    Start();
    game_->call("scr_new_savefile");
    // No skin is unlocked in a new slot, yet the answer is "default", the start of the catalogue;
    // the next one for sale follows from there.
    EXPECT_EQ(game_->call("scr_get_last_skin_unlocked").Text(), "default");
    EXPECT_EQ(game_->call("scr_get_last_potion_color_unlocked").Text(), "pink");
    EXPECT_EQ(game_->call("scr_get_next_skin", {game_->call("scr_get_last_skin_unlocked")}).Text(), "cyclops");
    EXPECT_EQ(game_->call("scr_sale").Number(), 1);
    // An unknown key gives undefined, which tells it apart from a known skin that is still locked
    // and gives a bool.
    EXPECT_TRUE(Check("scr_check_skin_unlocked", "nothing").IsUndefined());
    EXPECT_EQ(Kind(Check("scr_check_skin_unlocked", "cyclops")), "bool");

    // A sale enters the unlock in the slot and in the global save, as the two checks below show
    // for "cyan".
    EXPECT_EQ(game_->call("scr_unlock_next_potion_color").Number(), 1);
    EXPECT_EQ(Check("scr_check_potion_color_unlocked", "cyan").Number(), 1);
    EXPECT_EQ(Check("scr_check_potion_color_unlocked_global", "cyan").Number(), 1);
    EXPECT_EQ(game_->call("scr_sale").Number(), 0);

    // Of 16 colours "pink" is the start, so 15 are for sale: one was sold above and these 14
    // finish the list at "rainbow".
    for (int i = 1; i < 15; ++i) EXPECT_EQ(game_->call("scr_unlock_next_potion_color").Number(), 1) << i;
    EXPECT_EQ(game_->call("scr_get_last_potion_color_unlocked").Text(), "rainbow");
    EXPECT_EQ(game_->call("scr_check_if_rainbow_color_last").Number(), 1);
    EXPECT_EQ(game_->call("scr_get_next_potion_color", {Value::Of("rainbow")}).Number(), -1);
    // Both records are taken as text before the call that has nothing left to sell, which must
    // answer 0 and change neither.
    const auto before = SlotTexts();
    const std::string globalBefore = game_->call("string", {game_->global("savefile_global")}).Text();
    EXPECT_EQ(game_->call("scr_unlock_next_potion_color").Number(), 0);
    EXPECT_EQ(SlotTexts(), before);
    EXPECT_EQ(game_->call("string", {game_->global("savefile_global")}).Text(), globalBefore);

    // Selling follows the slot, wearing the global save: unlocking all in the slot sells out the
    // skins without making one wearable.
    game_->call("scr_unlock_all_skins");
    EXPECT_EQ(game_->call("scr_get_last_skin_unlocked").Text(), "death");
    EXPECT_EQ(game_->call("scr_unlock_next_skin").Number(), 0);
    // This count follows the global save, where only "default" is unlocked.
    EXPECT_EQ(game_->call("scr_count_skins").Number(), 1);
    EXPECT_EQ(game_->call("scr_get_skin_sprite_idle_last").Number(), 123) << "the idle sprite of \"death\"";
}

TEST_F(SaveFilesTest, TheChosenSkinIsWrittenAtOnceAndReadAtTheNextStart) {
    Start();
    game_->call("scr_new_savefile");
    // The default is skin 0, so three sales in catalogue order reach skin 3, which is chosen
    // below.
    game_->call("scr_unlock_next_skin");
    game_->call("scr_unlock_next_skin");
    game_->call("scr_unlock_next_skin");
    game_->call("scr_save_savefile_global");
    game_->call("scr_set_option_skin", {Value::Of(3)});
    game_->call("scr_set_savefile_global_potion_color", {Value::Of(1)});  // chosen, but not written
    // Taken from the disk while the game still runs. The skin was written when it was chosen, but
    // the colour is only in the record, so these bytes still have colour 0.
    const std::string saved = Bytes(kGlobalFile);
    // The first game has to be gone before the second start; assigning in Start alone would build
    // the new one while the old still lived.
    game_.reset();

    Start({{kGlobalFile, saved}});
    EXPECT_EQ(game_->call("scr_get_option_skin").Number(), 3);
    EXPECT_EQ(game_->call("scr_get_savefile_global_potion_color").Number(), 0);
    EXPECT_EQ(DamageLines(), 0);
}

}  // namespace
