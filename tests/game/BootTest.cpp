// The game's start-up as a player meets it: the real game data booted on an empty or damaged save
// area, then one frame in the boot room. The offscreen display is 1024 x 768, so the fullscreen
// scale is 2.
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kManager = 285;
// Object indices in the order in which the game must create them; the test of the services
// compares neighbours in this list, so the order matters.
constexpr int kServices[] = {kManager, 209, 332, 140, 263};

// Boots, runs the first frame in the boot room and checks that nothing went wrong on the way; the
// frame's end leaves the boot room for the studio logo.
void BootOneFrame(harness::GameHarness& game) {
    // A failed ASSERT leaves only this function and the caller carries on, so the first failure
    // reported is the one that explains those after it.
    ASSERT_TRUE(game.boot());
    ASSERT_EQ(game.run(1), 1);
    ASSERT_TRUE(game.running());
    ASSERT_FALSE(game.printed_error());
    ASSERT_EQ(game.room(), 190);
}

// One game is booted for the whole suite and shared by its tests. A change made by one test is
// seen by those that run later, so a test has to undo whatever the others rely on.
class BootTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new harness::GameHarness(harness::Options(GAME_DATA));
        BootOneFrame(*game_);
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }
    // Stops a test before its body can use the helpers below, which all go through the pointer.
    void SetUp() override { ASSERT_NE(game_, nullptr); }

    static double Global(const char* name) { return game_->global(name).Number(); }
    // The global "manager" holds the instance id of the manager, whose variables are then read by
    // name.
    static double Manager(const char* name) { return game_->var(int(Global("manager")), name).Number(); }
    static Value Call(const char* script, std::initializer_list<Value> args = {}) { return game_->call(script, args); }

    static harness::GameHarness* game_;
};

harness::GameHarness* BootTest::game_ = nullptr;

// The mouse lock, the aim sensitivity and the throw indicator size are left out: the loaded
// settings' appliers set them from their own scales. The starts of the boot room and of the
// studio logo have run: each froze time and counted the gate-block sound down once.
TEST_F(BootTest, EveryGlobalHasItsStartValue) {
    // Some of these follow from one another: the window is the 640 x 360 picture times the scale
    // of 2, so 1280 x 720. play_switchblock_timer is -2 because two room starts each took one from
    // 0. The value -4 is GameMaker's "noone".
    const std::map<std::string, double> numbers = {
        {"no_clean_up", 0}, {"cheating", 0}, {"debug", 0}, {"nomusic", 0}, {"reloaded", 0}, {"credits", 0},
        {"same_level", 0}, {"meta_tick", 0}, {"game_tick", 0}, {"game_tick_micro", 0}, {"level_tick", 0},
        {"completed_level_time_value", 0}, {"is_hub", 0}, {"entered_through_cauldron", 0}, {"menu_active", 0},
        {"pause", 0}, {"freeze_player", 0}, {"freeze_time", 1}, {"gold_counter", 0}, {"soul_counter", 0},
        {"secret_key_counter", 0}, {"_GUI_mass_removal", 0}, {"_GUI_next_element", -4}, {"_creator", -4},
        {"mouse_controls", 1}, {"rebind_screen", 0}, {"key_image_limit", 4}, {"enable_cursor", 1},
        {"seed_deco", 1}, {"grav", 1}, {"vspd_max", 1}, {"regrow_time", 180}, {"draw_width", 640},
        {"draw_height", 360}, {"scale", 2}, {"window_width", 1280}, {"window_height", 720}, 
        {"high_res_width", 2560}, {"high_res_height", 1440}, {"deadzone", 0.1}, {"master_volume", 0.5},
        {"music_volume", 1}, {"sound_volume", 1}, {"ambient_volume", 1}, {"music_index", -1},
        {"ambient_index", -1}, {"master_reduce", 1}, {"music_reduce", 1}, {"ambient_reduce", 1},
        {"mute_on_focus_loss", 0}, {"lost_focus", 0}, {"play_arrowshoot", 0}, {"play_arrowhit", 0},
        {"play_switchblock_timer", -2}, {"request_retry_max", 5}, {"request_timespan", 60}, {"cost_skin", 4},
        {"cost_potion_color", 10}, {"cost_potion_color_sale", 1}, {"screenshake_value", 100},
        {"particle_density", 100}, {"enable_game_timer", 0}, {"enable_level_timer", 0},
        {"enable_death_counter", 0}, {"smart_controls", 1},
        {"auto_skip_level_clear", 0}, {"show_level_name_box", 1},
        {"option_heat", 1}, {"heat", 0}, {"color_rainbow", 0}, {"replay", 0}, {"replay_list", -1},
        {"language", 0},
    };
    // Allows for the last bits of rounding, which matters for a fraction such as the deadzone's
    // 0.1.
    for (const auto& [name, value] : numbers) EXPECT_DOUBLE_EQ(Global(name.c_str()), value) << name;

    const std::map<std::string, std::string> texts = {
        {"version", "V1.0.3"},
        {"version_savefile", "4"},
        {"savefile_global_filename", "SaveDataGlobal.sav"},
        {"intro_video", "media/quillbo.mp4"},
    };
    for (const auto& [name, text] : texts) EXPECT_EQ(game_->global(name).Text(), text) << name;
}

TEST_F(BootTest, TheLavaShaderUniformsAndTheTrailFormatAreReady) {
    for (const char* name : {"u_pixelH_Wave", "u_pixelW_Wave", "u_springCount", "u_springCount_v", "u_time"}) {
        // GameMaker answers -1 for a uniform that the shader does not have.
        EXPECT_NE(Global(name), -1) << name;
    }
    const double format = Global("vertex_format_uv");
    EXPECT_GE(format, 0);
    // The format is tested by using it: one position and one texture coordinate are written, and
    // the buffer must then count exactly one whole vertex.
    const Value buffer = Call("vertex_create_buffer");
    Call("vertex_begin", {buffer, Value::Of(format)});
    Call("vertex_position", {buffer, Value::Of(0), Value::Of(0)});
    Call("vertex_texcoord", {buffer, Value::Of(0), Value::Of(0)});
    Call("vertex_end", {buffer});
    EXPECT_EQ(Call("vertex_get_number", {buffer}).Number(), 1) << "position and texture coordinate fill a vertex";
    Call("vertex_delete_buffer", {buffer});
    EXPECT_FALSE(game_->printed_error());
}

TEST_F(BootTest, TheServicesExistInCreationOrderAndTheBootObjectIsGone) {
    std::vector<int> ids;
    for (const int object : kServices) {
        const std::vector<int> found = game_->instances(object);
        // Fatal, because found[0] is read right after it.
        ASSERT_EQ(found.size(), 1u) << object;
        EXPECT_EQ(game_->var(found[0], "x").Number(), 0) << object;
        EXPECT_EQ(game_->var(found[0], "y").Number(), 0) << object;
        ids.push_back(found[0]);
    }
    // GameMaker hands out instance ids in rising order, so a smaller id means an earlier creation.
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]) << kServices[i];
    EXPECT_TRUE(game_->instances("obj_init").empty());
}

TEST_F(BootTest, TheSaveAreaHoldsTheGlobalSaveControlsAndSettings) {
    for (const char* file : {"SaveDataGlobal.sav", "controls.ini", "settings.ini"}) {
        EXPECT_TRUE(std::filesystem::exists(game_->saveArea() + file)) << file;
    }
    EXPECT_EQ(Call("scr_get_setting", {Value::Of(0)}).Number(), 3) << "fullscreen is the first start's mode";
}

TEST_F(BootTest, TheParticleCatalogueTypesAreNumberedByTheirIndex) {
    const Value types = game_->global("part_types");
    ASSERT_EQ(Call("array_length", {types}).Number(), 28);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(Call("array_get", {types, Value::Of(i)}).Number(), i);
    // The array could hold the right numbers without the types behind them, so each one is also
    // looked up in the particle system.
    for (int i = 0; i < 28; ++i) EXPECT_EQ(Call("part_type_exists", {Value::Of(i)}).Number(), 1) << i;
}

TEST_F(BootTest, TheManagerHoldsTheFlowStateWithTheApplicationSurfaceOff) {
    ASSERT_EQ(game_->instances(kManager).at(0), int(Global("manager")));
    EXPECT_EQ(Manager("game_state_current"), 3) << "the studio logo's";
    EXPECT_EQ(Manager("current_world"), 99);
    EXPECT_EQ(Manager("current_level"), 0);
    EXPECT_EQ(Manager("current_hub_spawner"), 99) << "each room start copies the world";
    EXPECT_EQ(Manager("video_end_duration"), 150);
    EXPECT_EQ(Manager("surf_high_res"), -1);
    // The expected colour is made by the game's own function, so the order of its bytes can't
    // matter. With saturation 0 it is a grey of brightness 170.
    EXPECT_EQ(Manager("ambient_light"), Call("make_color_hsv", {Value::Of(0), Value::Of(0), Value::Of(170)}).Number());
    EXPECT_EQ(Global("queue_fragments_size"), 100);
    EXPECT_EQ(Global("queue_potions_size"), 10);
    // The two sizes above are globals of their own and not the length of a queue, which starts
    // empty.
    EXPECT_EQ(Call("ds_queue_size", {game_->global("queue_fragments")}).Number(), 0);
    EXPECT_EQ(Call("application_surface_is_enabled").Number(), 0);
}

TEST_F(BootTest, TheCatalogueLookupsAnswerFromTheManager) {
    // Both arguments are Values because a level is given as a number or, if it is a secret one, as
    // a letter.
    const auto gold = [](Value world, Value level) { return Call("scr_get_gold_time", {world, level}).Number(); };
    EXPECT_EQ(Call("scr_get_worldcount").Number(), 5);
    EXPECT_EQ(Call("scr_get_levelcount_secrets", {Value::Of(4)}).Number(), 0);
    EXPECT_EQ(Call("scr_get_levelcount_secrets", {Value::Of(0)}).Number(), 4);
    EXPECT_EQ(Call("scr_get_sectioncount", {Value::Of(2)}).Number(), 25);

    // Each pair misses for another reason: world 4 has no secret levels, 5 is past the five worlds
    // counted from 0, 99 is the hub, and 25 is one past level 24, whose time is checked below.
    const struct {
        Value world, level;
    } noTime[] = {
        {Value::Of(4), Value::Of("A")}, {Value::Of(5), Value::Of(0)}, {Value::Of(99), Value::Of(0)}, {Value::Of(0), Value::Of(25)},
    };
    for (const auto& [world, level] : noTime) {
        EXPECT_EQ(gold(world, level), -1) << world.Number() << "-" << level.Text();
        EXPECT_EQ(Call("scr_get_dev_time", {world, level}).Number(), -1) << world.Number() << "-" << level.Text();
    }
    // The expected times go through the game's own conversion, so both sides are in ticks and no
    // tick rate is written down here.
    EXPECT_EQ(gold(Value::Of(0), Value::Of(24)), Call("scr_timer_to_ticks", {Value::Of("00:32.000")}).Number());
    EXPECT_EQ(gold(Value::Of(2), Value::Of("C")), Call("scr_timer_to_ticks", {Value::Of("00:25.000")}).Number());
    EXPECT_EQ(Call("scr_get_dev_time", {Value::Of(3), Value::Of("B")}).Number(),
              Call("scr_timer_to_ticks", {Value::Of("00:10.883")}).Number());

    const std::string hub = Call("str", {Value::Of("levelname.hub.name")}).Text();
    // For world 99 the level plays no part: a number and a letter both give the hub's name.
    EXPECT_EQ(Call("scr_get_level_name", {Value::Of(99), Value::Of(3)}).Text(), hub);
    EXPECT_EQ(Call("scr_get_level_name", {Value::Of(99), Value::Of("B")}).Text(), hub);
    // If the text were missing, both sides of the two checks above would be the same error string
    // and would agree for nothing.
    EXPECT_NE(hub, "ERROR: NO LOCALIZED STRING");
    // The secret names are a list of lists, by world and then by position. Letters count from A as
    // 0, so "B" is found at position 1.
    const Value secretNames = game_->var(int(Global("manager")), "list_worlds_level_names_secrets");
    const Value worldOne = Call("ds_list_find_value", {secretNames, Value::Of(1)});
    EXPECT_EQ(Call("scr_get_level_name", {Value::Of(1), Value::Of("B")}).Text(),
              Call("ds_list_find_value", {worldOne, Value::Of(1)}).Text());
    // The room ids are nested in the same way, here the first level of the first world.
    EXPECT_EQ(Call("scr_get_room_id", {Value::Of(0), Value::Of(0)}).Number(),
              Call("ds_list_find_value", {Call("ds_list_find_value", {game_->var(int(Global("manager")), "list_worlds"), Value::Of(0)}), Value::Of(0)}).Number());
    EXPECT_TRUE(Call("scr_get_world_name", {Value::Of(99)}).IsUndefined());
    EXPECT_FALSE(Call("scr_get_world_name", {Value::Of(0)}).Text().empty());
    EXPECT_EQ(Call("scr_get_meta_room", {Value::Of(0)}).Number(), 0) << "the boot room";

    // Only a single capital letter counts as a secret level; a small letter, two letters or a
    // number do not.
    for (const char* letter : {"A", "E"}) EXPECT_EQ(Call("scr_check_if_secret_level", {Value::Of(letter)}).Number(), 1) << letter;
    for (const Value& level : {Value::Of("a"), Value::Of("AB"), Value::Of(0)}) {
        EXPECT_EQ(Call("scr_check_if_secret_level", {level}).Number(), 0) << level.Text();
    }
    // "E" is the last letter converted, to 4. "F" and plain numbers come back unchanged, and so
    // does 5 in the other direction.
    EXPECT_EQ(Call("scr_convert_secret_to_number", {Value::Of("E")}).Number(), 4);
    EXPECT_EQ(Call("scr_convert_secret_to_number", {Value::Of("F")}).Text(), "F");
    EXPECT_EQ(Call("scr_convert_secret_to_number", {Value::Of(3)}).Number(), 3);
    EXPECT_EQ(Call("scr_convert_number_to_secret", {Value::Of(5)}).Number(), 5);
    // No goal section is in the room at this point, so the answer is "noone".
    EXPECT_EQ(Call("scr_get_world_goal", {Value::Of(2)}).Number(), -4);

    const Value list = Call("ds_list_create");
    Call("scr_fill_times_secret_temp", {list});
    ASSERT_EQ(Call("ds_list_size", {list}).Number(), 4);
    EXPECT_EQ(Call("ds_list_find_value", {list, Value::Of(3)}).Number(), Call("scr_timer_to_ticks", {Value::Of("99:99.000")}).Number());
    // The second fill adds to the same list without clearing it: 4 secret times and 25 normal ones
    // make 29.
    Call("scr_fill_times_temp", {list});
    EXPECT_EQ(Call("ds_list_size", {list}).Number(), 29);
    Call("ds_list_destroy", {list});
}

TEST_F(BootTest, TheGameStateAndTimeFreezeReadAndWriteTheirVariables) {
    EXPECT_EQ(Call("scr_get_game_state").Number(), 3);
    Call("scr_set_game_state", {Value::Of(5)});
    EXPECT_EQ(Manager("game_state_current"), 5);
    EXPECT_EQ(Call("scr_get_game_state").Number(), 5);
    // Called without an argument, the script stores undefined, and the getter hands that back.
    Call("scr_set_game_state");
    EXPECT_TRUE(Call("scr_get_game_state").IsUndefined());
    // Puts the studio logo's state back, which other tests on this shared game expect.
    Call("scr_set_game_state", {Value::Of(3)});

    Call("scr_freeze_time");
    EXPECT_EQ(Global("freeze_time"), 1);
    Call("scr_unfreeze_time");
    // freeze_time stays 0 from here on, while the boot left it at 1, so the test of the start
    // values has to run before this one.
    EXPECT_EQ(Global("freeze_time"), 0);
}

// Goal sections placed in the boot room answer for their worlds; a world without one has none.
TEST_F(BootTest, TheWorldGoalIsTheFirstGoalSectionOfThatWorld) {
    // The object is looked up by name, so the test does not depend on its index.
    const Value section = Call("asset_get_index", {Value::Of("obj_goal_section")});
    std::vector<Value> made;
    for (int world : {1, 2}) {
        made.push_back(Call("instance_create_depth", {Value::Of(0), Value::Of(0), Value::Of(0), section}));
        Call("variable_instance_set", {made.back(), Value::Of("world_index"), Value::Of(world)});
    }
    EXPECT_EQ(Call("scr_get_world_goal", {Value::Of(1)}).Number(), made[0].Number());
    EXPECT_EQ(Call("scr_get_world_goal", {Value::Of(2)}).Number(), made[1].Number());
    // Sections exist now, but none for world 3, so it is the world index that decides and not
    // merely that a section is there.
    EXPECT_EQ(Call("scr_get_world_goal", {Value::Of(3)}).Number(), -4);
    // Without this the sections would stay in the shared game, where another test expects world 2
    // to have no goal.
    for (const Value& id : made) Call("instance_destroy", {id});
}

// The loaded settings size the window and the debris pool. The first start fills the display;
// a windowed start gets the picture times the scale.
TEST(BootSettingsTest, TheLoadedSettingsSizeTheWindowAndTheDebrisPool) {
    // The second case leaves the scale out and gets 2, so 640 x 360 becomes 1280 x 720; the third
    // sets it to 1 and keeps the picture's own size. The pool takes the particle density as it is:
    // 100 by default, then 50 and 0.
    const struct {
        const char* settings;
        bool fullscreen;
        double width, height, pool;
    } cases[] = {
        {nullptr, true, 1024, 768, 100},
        {"[video]\r\ndisplay_mode=\"1\"\r\nparticle_density=\"50\"\r\n", false, 1280, 720, 50},
        {"[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\nparticle_density=\"0\"\r\n", false, 640, 360, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings.ini");
        std::map<std::string, std::string> saves;
        // With null, no settings.ini is placed in the save area, which is what makes that case a
        // first start.
        if (c.settings) saves["settings.ini"] = c.settings;
        harness::GameHarness game(harness::Options(GAME_DATA, {}, saves));
        BootOneFrame(game);
        game.run(10);
        EXPECT_EQ(game.call("window_get_fullscreen").Number(), c.fullscreen);
        EXPECT_EQ(game.call("window_get_width").Number(), c.width);
        EXPECT_EQ(game.call("window_get_height").Number(), c.height);
        EXPECT_EQ(game.global("queue_fragments_size").Number(), c.pool);
    }
}

// Every damaged save file the game meets at start-up leaves the defaults in place and is written
// anew; none of them ends the boot.
TEST(BootDamagedFilesTest, ADamagedSaveFileDoesNotEndTheBoot) {
    const struct {
        const char* file;
        // A std::string, because one case begins with zero bytes. Its length is given explicitly
        // there, since a plain literal would end at the first zero and be the same as the empty
        // file.
        std::string bytes;
    } cases[] = {
        {"SaveDataGlobal.sav", ""},
        {"SaveDataGlobal.sav", std::string("\x78\x9c\x4b\x4c", 4)},
        {"SaveDataGlobal.sav", "this is no compressed map"},
        {"settings.ini", ""},
        {"settings.ini", "[video]\r\nv_sync=\"true\"\r\nshow_fps=\"true\"\r\n"},
        {"settings.ini", "[video\r\n=\"\r\n\x01\x02"},
        {"controls.ini", ""},
        {"controls.ini", "[controls]\r\njump=\"abc\"\r\nup=\"abc,65\"\r\n"},
        {"controls.ini", std::string("\0\0\xff\xfe[controls", 12)},
    };
    for (const auto& [file, bytes] : cases) {
        // The trace gives the length and not the content, which may not be printable.
        SCOPED_TRACE(std::string(file) + ": " + std::to_string(bytes.size()) + " bytes");
        harness::GameHarness game(harness::Options(GAME_DATA, {}, {{file, bytes}}));
        BootOneFrame(game);
        // One manager and no boot object left show that the start-up ran through to its end.
        EXPECT_EQ(game.instances(kManager).size(), 1u);
        EXPECT_TRUE(game.instances("obj_init").empty());
        // Each case supplies just one of the three files, so the other two must have been created
        // from nothing.
        for (const char* written : {"SaveDataGlobal.sav", "controls.ini", "settings.ini"}) {
            EXPECT_TRUE(std::filesystem::exists(game.saveArea() + written)) << written;
        }
    }
}

}  // namespace
