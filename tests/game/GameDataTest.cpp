/*
 * Checks the game's data file against tables written out below: room names and layers, starting
 * objects, object parents, persistence, and the English texts. The tests about data each boot
 * their own harness and ask the game's functions for the answers, while the last one starts the
 * runner as a separate program. The world tags are shared by two tests: joined with the room lists
 * they give the expected room names, and joined with a key prefix they give the text keys. Tags
 * and rooms are therefore matched by position, and a change to one list has to keep the other in
 * step.
 */
#include "support/GameHarness.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using harness::Value;

// The level rooms of the five worlds in play order, and their tags (slot n is the n-th tag).
const char* const kWorldRooms[5] = {
    "18 27 8 5 35 12 17 4 15 6 21 28 7 106 13 23 107 11 29 34 31 22 33 9 134",
    "37 39 40 41 44 46 154 47 49 59 50 51 38 54 42 52 56 48 57 58 152 153 155 61 60",
    "62 63 64 65 66 157 10 72 162 69 73 76 77 75 78 80 82 81 156 68 159 160 161 158 84",
    "91 99 86 87 85 100 89 95 101 92 164 20 94 96 98 88 168 102 103 93 163 165 166 167 105",
    "108 109 104 110 111 112 114 113 115 117 118 120 132 122 123 124 125 126 127 128 129 130 131 121 133"};
// Each string pairs word by word with the same string of kWorldRooms, so the first entries make
// room 18 tag A of world 1. Reordering one list alone would rename rooms without changing any
// count.
const char* const kWorldTags[5] = {
    "A B C D E G J M H I Q N P E2 R K S2 F O U I2 V T 99 Y135",
    "A B C E F H P2 I K V L M O R D N S J T U AA AB W2 X Y",
    "A B C D E 2 Zorbit2 J 7 G K Q N M O R T S 1 F 4 5 6 3 V",
    "1 K B C A L E F M 2 4 P G I S D 8 N O R 3 5 6 7 T",
    "A B C D E F G H I J K L X N O P Q R S T U V W M Y"};
// The row is the world less one and the column the secret level less one, so 175 at [1][1] is the
// second secret level of world 2. There is no row for world 5.
const int kSecretRooms[4][4] = {{170, 171, 172, 173}, {174, 175, 176, 177}, {180, 181, 182, 183}, {184, 185, 186, 187}};

// Splits at spaces and drops empty words, so doubled, leading or trailing spaces add nothing.
std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* c = text;; ++c) {
        // The terminator closes a word just as a space does, which lets the last word be stored
        // before the function returns. It is also the only way out of the loop.
        if (*c == ' ' || *c == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*c == '\0') return words;
        } else {
            word += *c;
        }
    }
}

// Room index to the name the catalogue gives it: levels, secret levels and hubs.
std::map<int, std::string> CatalogueNames() {
    // A map keyed by room keeps one entry for a room listed twice, so a repeat shows up as a total
    // below 144 in the test that uses it.
    std::map<int, std::string> names = {{138, "SuperHub"}, {150, "World2Hub"}, {188, "SuperHubReal"}};
    for (int w = 0; w < 5; ++w) {
        const std::vector<std::string> rooms = Words(kWorldRooms[w]), tags = Words(kWorldTags[w]);
        // An EXPECT is used because ASSERT needs a function returning void. The loop below takes
        // its bound from the rooms and indexes the tags with it, so the tags must be at least as
        // many.
        EXPECT_EQ(rooms.size(), 25u);
        for (size_t n = 0; n < rooms.size(); ++n) {
            // Room 27 with tag B becomes World1LevelB. Tag 99 is the exception, as its name
            // carries no world.
            names[std::stoi(rooms[n])] = tags[n] == "99" ? "Level99" : "World" + std::to_string(w + 1) + "Level" + tags[n];
        }
    }
    for (int w = 0; w < 4; ++w) {
        for (int s = 0; s < 4; ++s) {
            names[kSecretRooms[w][s]] = "World" + std::to_string(w + 1) + "Level" + std::to_string(s + 1) + "Goo";
        }
    }
    return names;
}

TEST(GameDataTest, TheRoomTableHoldsTheCatalogueAndEveryRoomItsLayers) {
    const std::map<int, std::string> catalogue = CatalogueNames();
    // The sum is 5 x 25 world levels, 4 x 4 secret levels and 3 hubs.
    ASSERT_EQ(catalogue.size(), 144u) << "141 levels and 3 hubs, no room twice";
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    EXPECT_EQ(game.room(), 0);
    EXPECT_EQ(game.call("room_get_name", {Value::Of(192)}).Text(), "Room_Steam_Entry") << "the demo's way in comes last";
    // Room 192 exists and 193 does not, which fixes the bound of the loop below.
    EXPECT_FALSE(game.call("room_exists", {Value::Of(193)}).Number());

    const std::vector<std::string> everywhere = {"Main", "GUI", "Pixelate_Back", "Pixelate_Background", "Pixelate_Middle",
                                                 "Pixelate_Front", "Objects_Back"};
    std::set<std::string> names;
    for (int room = 0; room < 193; ++room) {
        const std::string name = game.call("room_get_name", {Value::Of(room)}).Text();
        EXPECT_TRUE(names.insert(name).second) << "room " << room << " repeats " << name;
        const auto listed = catalogue.find(room);
        if (listed != catalogue.end()) {
            EXPECT_EQ(name, listed->second) << "room " << room;
        }

        // The layer questions are answered for the current room, so the change has to have
        // happened first. The assertion ends the test if it has not, since the checks would then
        // look at the wrong room.
        game.goto_room(room);
        game.run(1);
        ASSERT_EQ(game.room(), room);
        std::vector<std::string> layers = everywhere;
        // Only levels and hubs are required to have this layer; other rooms are not tested for it
        // either way.
        if (listed != catalogue.end()) layers.push_back("Tiles");
        for (const std::string& layer : layers) {
            EXPECT_TRUE(game.call("layer_exists", {Value::Of(layer)}).Number()) << name << " lacks " << layer;
        }
    }
}

TEST(GameDataTest, TheFirstRoomsHoldWhatTheGameStartsFrom) {
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    // The counts are exact: an extra instance fails as surely as a missing one.
    const struct {
        int room;
        const char* object;
        size_t count;
    } kCases[] = {
        {190, "obj_logo_zorbitstudios", 1},
        {191, "obj_logo_qb", 1},
        {135, "obj_intro_cutscene", 1},
        {18, "obj_level_settings", 1},
        {18, "obj_player", 1},  // made by the spawn marker, which goes
        {18, "obj_goal", 1},
        {27, "obj_goal", 1},
        {138, "obj_goal_section", 4},  // the world sections derive from it
    };
    for (const auto& c : kCases) {
        game.goto_room(c.room);
        game.run(1);
        EXPECT_EQ(game.instances(c.object).size(), c.count) << c.object << " in room " << c.room;
    }
    // The loop ends in room 138, so the first level has to be entered again before its layer is
    // asked for.
    game.goto_room(18);
    game.run(1);
    EXPECT_TRUE(game.call("layer_exists", {Value::Of("Tiles_Lava")}).Number()) << "the lava gap";
}

// Ancestry reaches through several parents: 182 is under 412 and 412 is under 143, so 182 is below
// 143 too. The indices are fixed numbers, so renumbering the objects breaks these rows even if the
// parents stay the same.
TEST(GameDataTest, ObjectsSitUnderTheParentsTheCodeTests) {
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    const struct {
        int child, ancestor;
        bool is;
    } kCases[] = {
        {290, 48, false},   // the player is updated apart from the level entities
        {330, 48, true},   {347, 48, true},  {193, 327, true}, {83, 103, true},  {241, 143, true},
        {182, 412, true},  {259, 412, true}, {340, 412, true}, {118, 412, true}, {412, 143, true},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(game.call("object_is_ancestor", {Value::Of(c.child), Value::Of(c.ancestor)}).Number() != 0, c.is)
            << c.child << " under " << c.ancestor;
    }
    // Objects 290 and 48 share this ancestor although 290 is not below 48, so a test against 48
    // leaves the player out and a test against obj_entity takes it in.
    const int entity = int(game.call("asset_get_index", {Value::Of("obj_entity")}).Number());
    EXPECT_TRUE(game.call("object_is_ancestor", {Value::Of(290), Value::Of(entity)}).Number());
    EXPECT_TRUE(game.call("object_is_ancestor", {Value::Of(48), Value::Of(entity)}).Number());
    for (int persistent : {285, 209, 332, 140, 263, 190, 357, 226}) {
        EXPECT_TRUE(game.call("object_get_persistent", {Value::Of(persistent)}).Number()) << persistent;
    }
}

// Every text key that the game's code looks up has an English text: the level, world and hub
// names, the skins and potion colours, and the menus.
TEST(GameDataTest, TheEnglishTableHoldsEveryKeyTheCodeLooksUp) {
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    // Cuts the data path at its last slash, so dir/file leads to dir/i18n/en.json. GAME_DATA has
    // to contain a forward slash for this to find the folder.
    const std::string path = std::string(GAME_DATA).substr(0, std::string(GAME_DATA).rfind('/')) + "/i18n/en.json";
    const Value table = game.call("json_parse", {Value::Of(probe::ReadText(path))});
    // Follows a dotted key one struct at a time: ui.settings.on reads ui, then settings, then on.
    auto text = [&](const std::string& key) {
        Value node = table;
        for (size_t start = 0; start <= key.size();) {
            // Without a further dot, find gives the largest size_t, and the minimum turns that
            // into the key's end. The next start is then one past the size, which ends the loop.
            const size_t dot = std::min(key.find('.', start), key.size());
            // A text or a missing member has no members to look into, so a key that goes on beyond
            // it counts as having no text.
            if (node.IsString() || node.IsUndefined()) return std::string();
            node = game.call("variable_struct_get", {node, Value::Of(key.substr(start, dot - start))});
            start = dot + 1;
        }
        return node.Text();
    };
    std::vector<std::string> keys = {"levelname.hub.name", "customization.skins.skin", "customization.colors.potion_color",
                                     "ui.menu.start_new_game", "ui.settings.on", "ui.settings.audio.master_volume",
                                     "ui.settings.controls.throw_potion", "ui.settings.gameplay.language",
                                     "ui.settings.video.window_scale"};
    for (const char* skin : {"default", "cyclops", "cluck", "baldie", "fizz", "wizard", "swimmer", "mushroom", "ulo", "vesk", "death"}) {
        keys.push_back(std::string("customization.skins.") + skin);
    }
    for (const char* colour : {"pink", "cyan", "green", "purple", "red", "blue", "yellow", "mauve", "grey", "brown", "orange",
                               "acid", "auburn", "white", "black", "rainbow"}) {
        keys.push_back(std::string("customization.colors.") + colour);
    }
    for (int w = 0; w < 5; ++w) {
        const std::string world = "levelname.world_" + std::to_string(w + 1);
        keys.push_back(world + ".name");
        // The tag is used as it stands, so world 1 asks for level_99 although the room itself is
        // called Level99.
        for (const std::string& tag : Words(kWorldTags[w])) keys.push_back(world + ".level_" + tag);
        // The test on w in the loop condition skips world 5, which has no secret levels.
        for (int s = 1; w < 4 && s <= 4; ++s) keys.push_back(world + ".level_" + std::to_string(s) + "Goo");
    }
    // Guards the list itself: 9 single keys, 11 skins, 16 colours, 5 world names, 125 levels and
    // 16 secret levels make 182.
    EXPECT_EQ(keys.size(), 9u + 11 + 16 + 5 + 125 + 16);
    for (const std::string& key : keys) EXPECT_NE(text(key), "") << key;
    EXPECT_EQ(text("levelname.world_5.level_1Goo"), "") << "world 5 has no secret levels";
}

TEST(GameDataTest, TheRunnerStartsTheGameHeadlessAndExitsCleanly) {
    // Whether the program exited is checked apart from its exit code, and its output is printed
    // when the code is not 0.
    const probe::RunResult run = probe::RunProgram(GAME_RUNNER, {"-game", GAME_DATA, "-headless"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
