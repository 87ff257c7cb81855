/*
 * Checks the localized level names and the skin and colour catalogues by running the game's own
 * scripts in a harness. The fixture boots the game, makes a manager instance and lets the scripts
 * fill lists that hang on that instance or on globals; its helpers turn list handles into C++
 * strings and vectors that the tests index. Both tests build everything once, count the live
 * lists, build again and compare the counts, then look at what a language change does to names and
 * selections.
 */
#include "game/GlobalSave.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using harness::Value;

// The game on its real string tables, with a bare game manager on which the level catalogue is
// built as the manager's Create event builds it.
class NamesAndCataloguesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_.boot());
        game_.call("scr_init_languages");
        PrepareGlobalSave(game_);
        const Value object = game_.call("asset_get_index", {Value::Of("obj_manager")});
        manager_ = int(game_.call("instance_create_depth", {Value::Of(0), Value::Of(0), Value::Of(0), object}).Number());
        // The id goes into the global before the level scripts run, so that code reaching the
        // manager through the global and code running as the instance work on the same one.
        game_.call("variable_global_set", {Value::Of("manager"), Value::Of(manager_)});
        game_.call_as(manager_, "scr_init_levels");
        game_.call_as(manager_, "scr_init_gold_and_dev_times");
        game_.call_as(manager_, "scr_init_world_and_level_names");
    }

    Value At(const Value& list, int i) { return game_.call("ds_list_find_value", {list, Value::Of(i)}); }
    int Size(const Value& list) { return int(game_.call("ds_list_size", {list}).Number()); }
    // Keeps the list's order, so that index i of the result is entry i of the list; an empty list
    // gives an empty vector.
    std::vector<std::string> Texts(const Value& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < Size(list); ++i) texts.push_back(At(list, i).Text());
        return texts;
    }
    // The name lists of an outer list of the manager, by world index.
    std::vector<std::vector<std::string>> Names(const std::string& outer) {
        std::vector<std::vector<std::string>> names;
        const Value lists = game_.var(manager_, outer);
        // The entries of the outer list are list handles themselves, which Texts can read in turn.
        for (int i = 0; i < Size(lists); ++i) names.push_back(Texts(At(lists, i)));
        return names;
    }
    std::string Str(const std::string& key) { return game_.call("str", {Value::Of(key)}).Text(); }
    Value Field(const Value& entry, const std::string& field) {
        return game_.call("variable_struct_get", {entry, Value::Of(field)});
    }
    // The number of lists that exist among the first handles; rebuilds must not leave lists behind.
    int LiveLists() {
        int live = 0;
        for (int handle = 0; handle < 400; ++handle) {
            // Only handles 0 to 399 are asked, so a leaked list shows in the count only if its
            // handle lies below 400.
            live += int(game_.call("ds_exists", {Value::Of(handle), Value::Of(2)}).Number());
        }
        return live;
    }

    harness::GameHarness game_{harness::Options(GAME_DATA)};
    int manager_ = -1;
};

TEST_F(NamesAndCataloguesTest, NamesFollowTheLanguageInListsParallelToTheCatalogue) {
    // The first change of language builds the skin and colour catalogues too.
    game_.call("scr_change_language", {Value::Of(0)});
    // Counted after that first change, or the skin and colour lists it builds would look like
    // leaks at the end.
    const int before = LiveLists();
    // Language 0 is built a second time before the switch to 1, so a rebuild without any change of
    // language is covered too.
    for (const double language : {0.0, 1.0}) {
        game_.call("scr_change_language", {Value::Of(language)});
        const auto worlds = Texts(game_.var(manager_, "list_worlds_names"));
        const auto levels = Names("list_worlds_level_names");
        const auto secrets = Names("list_worlds_level_names_secrets");
        // These sizes are asserted because the lines below index the vectors directly, and a short
        // one would be read past its end.
        ASSERT_EQ(worlds.size(), 5u);
        ASSERT_EQ(levels.size(), 5u);
        ASSERT_EQ(secrets.size(), 4u) << "world 5 has no secret levels";
        EXPECT_EQ(worlds[0], Str("levelname.world_1.name"));
        // The literal pins the language itself: the comparison with Str above would also hold if
        // both sides had stayed in the old language.
        EXPECT_EQ(worlds[0], language == 1 ? "Der Turm" : "The Tower");
        // Indices count from 0 while the keys count worlds from 1: levels[2][6] is the seventh
        // level of world_3.
        EXPECT_EQ(levels[2][6], Str("levelname.world_3.level_Zorbit2"));
        EXPECT_EQ(levels[0][24], Str("levelname.world_1.level_Y135"));
        EXPECT_EQ(levels[3][0], Str("levelname.world_4.level_1"));
        EXPECT_EQ(secrets[3][3], Str("levelname.world_4.level_4Goo"));
        // Both numbers are list handles, so being equal means being the same list, not merely
        // having the same names.
        EXPECT_EQ(game_.var(manager_, "list_world_level_names_3").Number(),
                  At(game_.var(manager_, "list_worlds_level_names"), 2).Number())
            << "built from the global object, the lists are the manager's";
        std::vector<std::string> all = worlds;
        for (const auto* lists : {&levels, &secrets}) {
            for (const auto& list : *lists) {
                EXPECT_EQ(list.size(), lists == &levels ? 25u : 4u);
                all.insert(all.end(), list.begin(), list.end());
            }
        }
        for (const std::string& name : all) {
            // find returns 0 only when the text begins with "ERROR"; the word further on, or not
            // at all, passes.
            EXPECT_NE(name.find("ERROR"), 0u) << "every key has its text";
        }
    }
    // Language 1 is still set from the last round of the loop, so this is its text.
    EXPECT_EQ(Str("levelname.world_3.level_Zorbit2"), "Vulkan 7");
    EXPECT_EQ(LiveLists(), before) << "a rebuild destroys the lists it replaces";

    // Without a living manager a language change builds no names.
    game_.call("instance_destroy", {Value::Of(manager_)});
    // The global still holds the destroyed manager's id here; the locale shows that the language
    // changes all the same.
    game_.call("scr_change_language", {Value::Of(0)});
    EXPECT_EQ(game_.call("current_locale").Text(), "en");
}

TEST_F(NamesAndCataloguesTest, SkinsAndColoursWithTheirSpritesColoursAndNames) {
    game_.call("scr_init_skin_colors");
    game_.call("scr_init_skin_sprites");
    // Taken after one full build, so that the second build has old lists to replace and the count
    // must come out even.
    const int before = LiveLists();
    game_.call("scr_init_skin_colors");
    game_.call("scr_init_skin_sprites");
    EXPECT_EQ(LiveLists(), before) << "building again leaves two lists of each kind";

    // Fetched after the second build, since handles from the first would name lists that it
    // replaced.
    const Value skins = game_.global("list_skin_sprites"), colors = game_.global("list_skin_colors");
    ASSERT_EQ(Size(skins), 11);
    ASSERT_EQ(Size(colors), 16);
    EXPECT_EQ(Size(game_.global("list_skin_sprites_unlocked")), 0);
    EXPECT_EQ(Size(game_.global("list_skin_colors_unlocked")), 0);
    EXPECT_EQ(Field(At(skins, 0), "key_name").Text(), "default");
    EXPECT_EQ(Field(At(skins, 0), "idle").Number(), 505);
    EXPECT_EQ(Field(At(skins, 10), "key_name").Text(), "death");
    EXPECT_EQ(Field(At(skins, 10), "fall_hit").Number(), 0);
    EXPECT_EQ(Field(At(skins, 5), "key_name").Text(), "greybeard");
    // The two keys differ for this entry: its key name is "greybeard", but its text comes from
    // "customization.skins.wizard".
    EXPECT_EQ(Field(At(skins, 5), "name").Text(), game_.call("string_upper", {Value::Of(Str("customization.skins.wizard"))}).Text());
    EXPECT_EQ(Field(At(colors, 0), "key_name").Text(), "pink");
    // Red 219, green 63, blue 253.
    EXPECT_EQ(Field(At(colors, 0), "potion_1").Number(), 0xFD3FDB);
    EXPECT_EQ(Field(At(colors, 15), "key_name").Text(), "rainbow");
    for (const char* field : {"potion_1", "potion_2", "puddle", "light_potion", "light_puddle"}) {
        EXPECT_EQ(Field(At(colors, 15), field).Number(), -1) << field;
    }
    for (const Value* list : {&skins, &colors}) {
        for (int i = 0; i < Size(*list); ++i) {
            const std::string name = Field(At(*list, i), "name").Text();
            // Upper-casing leaves a text unchanged only if it is in upper case already.
            EXPECT_EQ(name, game_.call("string_upper", {Value::Of(name)}).Text());
            EXPECT_NE(name.find("ERROR"), 0u) << Field(At(*list, i), "key_name").Text();
        }
    }

    // The getters read the selection of the global save record; a build selects the first entry.
    EXPECT_EQ(game_.call("scr_get_skin_sprite_idle").Number(), 505);
    EXPECT_EQ(game_.call("scr_get_skin_sprite_name").Text(), "default");
    EXPECT_EQ(game_.call("scr_get_skin_color_potion_1").Number(), 0xFD3FDB);
    EXPECT_EQ(game_.call("scr_get_skin_color_name").Text(), "pink");
    EXPECT_EQ(game_.call("scr_get_skin_color_light_puddle_specific", {Value::Of(8)}).Number(), 0xFFFFFF);
    // 10 and 15 are the last valid indices of the 11 skins and 16 colours.
    game_.call("scr_change_skin_sprite", {Value::Of(10)});
    game_.call("scr_change_skin_color", {Value::Of(15)});
    EXPECT_EQ(game_.call("scr_get_skin_sprite_fall_hit").Number(), 0);
    EXPECT_EQ(game_.call("scr_get_skin_color_puddle").Number(), -1);
    // A selection outside the catalogue reads the first entry.
    game_.call("scr_change_skin_sprite", {Value::Of(11)});
    // Index 11 is one past the last skin, so 83 is the walk sprite of entry 0.
    EXPECT_EQ(game_.call("scr_get_skin_sprite_walk").Number(), 83);

    // A language change renames every entry but keeps keys and sprites, and selects the first again.
    game_.call("scr_change_language", {Value::Of(1)});
    // Read from the global again, because the language change has rebuilt the list.
    const Value renamed = game_.global("list_skin_sprites");
    EXPECT_EQ(Field(At(renamed, 3), "key_name").Text(), "baldie");
    EXPECT_EQ(Field(At(renamed, 3), "fall_hit").Number(), 4);
    EXPECT_EQ(Field(At(renamed, 3), "name").Text(), "GLATZKOPF");
    EXPECT_EQ(Field(At(game_.global("list_skin_colors"), 14), "name").Text(), "SCHWARZ");
    // Colour 15, "rainbow", was selected before the language change, so "pink" shows that the
    // selection was reset.
    EXPECT_EQ(game_.call("scr_get_skin_color_name").Text(), "pink");
}

}  // namespace
