// The super hub answering the player: the portal opens its world's level select, the mirror and the
// stand their pages of the pause screen, the bell and the vending machine sell skins and potion
// colours, and the doors light up while touched and stay away once opened.
#include "game/SuperHub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using harness::Value;

// The manager's current_world in the super hub itself. A test that still reads 99 after a confirm
// knows that no world was chosen, while 0 means the first world's portal was served.
constexpr int kSuperHubWorld = 99;
constexpr int kPortal = 74, kMirror = 364, kBell = 113, kMachine = 196, kStand = 50, kReaperCutscene = 40;
constexpr int kWorldDoor = 21, kCosmeticsDoor = 34, kSpeedrunDoor = 403;
// Positions in the slot's savefile array, read with Field and written with SetField. The door
// tests use 8, 9 and 12 of the same array as plain numbers.
constexpr int kGoldField = 4, kSoulsField = 5, kAchievementsField = 7;
// The key of the all-skins achievement in the achievements map, not a number of skins.
constexpr int kAllSkins = 13;

// The TEST bodies are not members of the fixture, so SuperHub's own Num is out of their reach
// without its prefix. This one gives them the short form.
Value Num(double number) { return Value::Of(number); }

// The super hub, with the pause screen's pages and the world-1 portal at hand.
struct Hub : SuperHub {
    // Reads the first obj_manager. With no manager in the room, at(0) throws and ends the test
    // instead of reading some other instance.
    double OfManager(const char* name) { return game.var(game.instances("obj_manager").at(0), name).Number(); }
    std::string GlobalSaveName() { return game.global("savefile_global_filename").Text(); }
    // Both saves gone, so that a test sees which a purchase writes.
    void DeleteSaves() {
        // The slot's file name is fixed, but the global save's name is asked of the game, so the
        // helper follows whatever name the game uses.
        for (const std::string& name : {std::string("1.sav"), GlobalSaveName()}) Call("file_delete", {Text(name)});
        // ASSERT_FALSE needs a function returning void and leaves this helper only: a failure is
        // recorded, but the calling test runs on.
        ASSERT_FALSE(FileExists("1.sav"));
    }
    // Looks up a pause screen element by its path, with the pause menu's root as the calling
    // instance, and returns the element's instance id.
    int Element(const std::string& path) {
        const int root = game.instances("obj_menu_pausemenu").at(0);
        return int(CallAs(root, "scr_GUI_get", {Text(path)}).Number());
    }
    // The element whose pause_menu_mode tells which page is open: 1 is the level select, 2 the
    // outfits and 3 the full-run board.
    int Screen() { return Element("|/Screen_Pause"); }
    int Portal() { return game.instances(kPortal).at(0); }
    // Moves x alone, so the player keeps the height they stand at. The tick afterwards lets the
    // game notice the contact; without it the prompt's touching would still be the old value.
    void StandInPortal() {
        Set(player, "x", Get(Portal(), "x"));
        game.run(1);
    }
};

TEST(Hub, TheOpenPortalOpensItsWorldsLevelSelectAndHoldsThePlayer) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    // A stand or portal keeps the instance id of its prompt in tooltip_object. Script numbers come
    // back as doubles, hence the cast.
    const int prompt = int(hub.Get(hub.Portal(), "tooltip_object"));
    ASSERT_EQ(hub.Get(hub.Portal(), "portal_active"), 1);
    EXPECT_EQ(hub.Get(prompt, "touching"), 0);

    hub.StandInPortal();
    EXPECT_EQ(hub.Get(prompt, "touching"), 1);
    EXPECT_NE(hub.Get(prompt, "tooltip_image"), -1);
    // A second tick without moving shows that touching lasts as long as the contact and is not set
    // for the step of arrival alone.
    hub.game.run(1);
    EXPECT_EQ(hub.Get(prompt, "touching"), 1) << "still standing in it";
    hub.Confirm();
    EXPECT_EQ(hub.OfManager("current_world"), 0);
    EXPECT_EQ(hub.OfManager("current_level"), 0);
    EXPECT_EQ(hub.Flag("menu_active"), 1);
    EXPECT_EQ(hub.Flag("freeze_player"), 1);
    // The level select freezes the player and marks a menu as active but leaves pause at 0, unlike
    // the mirror's and the stand's pages, which set it.
    EXPECT_EQ(hub.Flag("pause"), 0);
    EXPECT_EQ(hub.Get(hub.Screen(), "pause_menu_mode"), 1) << "the level select";
    hub.game.run(1);
    EXPECT_EQ(hub.Get(hub.Element("|/Screen_Pause/Super_Levelselect/Levelselect/Button_Level_1"), "active"), 1);
}

TEST(Hub, ThePortalsPromptGoesInTheFirstStepAfterThePlayerLeft) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    const int prompt = int(hub.Get(hub.Portal(), "tooltip_object"));
    hub.StandInPortal();
    ASSERT_EQ(hub.Get(prompt, "touching"), 1);
    // One tick after the jump has to be enough: the prompt may not linger for another step.
    hub.Set(hub.player, "x", hub.Get(hub.Portal(), "x") - 60);
    hub.game.run(1);
    EXPECT_EQ(hub.Get(prompt, "touching"), 0);
}

TEST(Hub, ALockedPortalShowsNoPromptAndIgnoresConfirm) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    // Locked by hand before the player arrives, since the room's portal starts out active.
    hub.Set(hub.Portal(), "portal_active", 0);
    const int prompt = int(hub.Get(hub.Portal(), "tooltip_object"));
    hub.StandInPortal();
    // An empty list means that no sound at all was heard, so a locked portal does not even give
    // the refusal sound that the bell and the machine use.
    EXPECT_EQ(hub.ConfirmAndListen(), std::vector<std::string>{});
    EXPECT_EQ(hub.Get(prompt, "touching"), 0);
    EXPECT_EQ(hub.OfManager("current_world"), kSuperHubWorld);
    EXPECT_EQ(hub.Flag("menu_active"), 0);
    EXPECT_EQ(hub.Flag("freeze_player"), 0);
}

// Both are served in one step, the portal first: the mirror's outfit page, opened after it, is the
// one that shows, paused.
TEST(Hub, PortalAndMirrorTouchedTogetherAreServedPortalFirst) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    hub.StandInPortal();
    // The mirror is added while the player is still in the portal, so a single confirm meets both.
    const int mirror = hub.Beside(kMirror);
    hub.game.run(1);
    EXPECT_EQ(hub.Get(int(hub.Get(mirror, "tooltip_object")), "touching"), 1);
    hub.Confirm();
    // The mirror's page hides the level select, so the portal's work shows only in the manager:
    // current_world has gone from 99 to 0.
    EXPECT_EQ(hub.OfManager("current_world"), 0) << "the portal was served";
    EXPECT_EQ(hub.Get(hub.Screen(), "pause_menu_mode"), 2);
    // This comes from the mirror, because the portal alone leaves pause at 0.
    EXPECT_EQ(hub.Flag("pause"), 1);
    EXPECT_EQ(hub.Flag("menu_active"), 1);
    EXPECT_EQ(hub.Flag("freeze_player"), 1);
}

TEST(Hub, TheStandOpensTheFullRunBoardPaused) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    const int stand = hub.Beside(kStand);
    hub.Confirm();
    EXPECT_EQ(hub.Get(int(hub.Get(stand, "tooltip_object")), "touching"), 1);
    EXPECT_EQ(hub.Get(hub.Screen(), "pause_menu_mode"), 3);
    EXPECT_EQ(hub.Flag("pause"), 1);
    EXPECT_EQ(hub.Flag("freeze_player"), 1);
    EXPECT_EQ(hub.OfManager("current_world"), kSuperHubWorld);
}

// The full-run board's page label shows the page its host turned to, as the level boards' do.
TEST(Hub, TheFullRunBoardsPageLabelFollowsItsPage) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    hub.Beside(kStand);
    hub.Confirm();
    ASSERT_EQ(hub.Get(hub.Screen(), "pause_menu_mode"), 3);
    // The label is reached in three steps: the screen holds the panel, the panel its text
    // container, and the container the label. The name leaderboards_page means two things here: on
    // the container it is the label's id, on the screen the number of the page.
    const int panel = int(hub.Get(hub.Screen(), "container_leaderboards"));
    const int label = int(hub.Get(int(hub.Get(panel, "container_texts_leaderboards")), "leaderboards_page"));
    // The expected word is taken from the game's own texts and put in capitals, so the test does
    // not depend on the language in use.
    const std::string page = hub.Call("string_upper", {hub.Call("str", {Value::Of("ui.menu.page")})}).Text();
    hub.game.run(1);
    EXPECT_EQ(hub.game.var(label, "text").Text(), page + " 1");
    hub.Set(hub.Screen(), "leaderboards_page", 2);
    hub.game.run(1);
    EXPECT_EQ(hub.game.var(label, "text").Text(), page + " 2");
}

// The stands glow in their colours, their prompts above them on the GUI layer.
TEST(Hub, TheStandsGlowAndHoldTheirPromptsAbove) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    // Colours hold red in the lowest byte, then green, then blue, so 193 + 75 * 256 + 255 * 65536
    // is red 193, green 75, blue 255. The last member is the prompt's distance above the stand in
    // pixels.
    const struct {
        int object;
        double colour, above;
    } kStands[] = {
        {kMirror, 193 + 75 * 256 + 255 * 65536, 70},
        {kStand, 0xffffff, 70},
        {kMachine, 193 + 75 * 256 + 255 * 65536, 120},
    };
    for (const auto& stand : kStands) {
        SCOPED_TRACE(stand.object);
        const int id = hub.Create(100, 200, stand.object, "Objects_Middle");
        const int prompt = int(hub.Get(id, "tooltip_object"));
        EXPECT_EQ(hub.Get(prompt, "x"), 100);
        // y grows downwards, so above means subtracting: for a stand at 200 the prompt is at 130,
        // and at 80 for the machine.
        EXPECT_EQ(hub.Get(prompt, "y"), 200 - stand.above);
        EXPECT_EQ(hub.Call("layer_get_name", {Num(hub.Get(prompt, "layer"))}).Text(), "GUI");
        EXPECT_EQ(hub.Get(id, "light_color"), stand.colour);
        EXPECT_EQ(hub.Get(id, "light_scale"), 0.7);
        EXPECT_NEAR(hub.Get(id, "light_alpha"), 0.9, 1e-9);
        // A sprite_index of -1 means no sprite. With neither a sprite nor a mask an instance
        // collides with nothing, and the player could not be found touching the stand.
        EXPECT_NE(hub.Get(id, "sprite_index"), -1) << "it has a mask";
    }
}

TEST(Hub, TheBellSellsTheNextSkinForFourSouls) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    hub.Beside(kBell);
    const std::string skin = hub.Call("scr_get_last_skin_unlocked").Text();

    // One soul below the price. The saves are deleted after the balance is set, so a file found
    // later was written by the confirm.
    hub.SetField(kSoulsField, 3);
    hub.DeleteSaves();
    EXPECT_EQ(hub.ConfirmAndListen(), std::vector<std::string>{"snd_effect_22"}) << "three souls are too few";
    EXPECT_EQ(hub.Field(kSoulsField), 3);
    EXPECT_EQ(hub.Call("scr_get_last_skin_unlocked").Text(), skin);
    EXPECT_EQ(hub.Count(kReaperCutscene), 0);
    EXPECT_EQ(hub.Flag("freeze_player"), 0);
    EXPECT_FALSE(hub.FileExists("1.sav"));

    hub.SetField(kSoulsField, 4);
    hub.game.run(1);
    EXPECT_EQ(hub.ConfirmAndListen(), std::vector<std::string>{"snd_effect_36"});
    EXPECT_EQ(hub.Field(kSoulsField), 0);
    EXPECT_NE(hub.Call("scr_get_last_skin_unlocked").Text(), skin);
    EXPECT_EQ(hub.Flag("freeze_player"), 1);
    EXPECT_EQ(hub.Get(hub.player, "input_left"), 0);
    EXPECT_EQ(hub.Get(hub.player, "input_right"), 0);
    ASSERT_EQ(hub.Count(kReaperCutscene), 1);
    const int cutscene = hub.game.instances(kReaperCutscene).at(0);
    // The reaper walks once it exists, so its place of creation is checked through xstart and
    // ystart rather than x and y.
    EXPECT_EQ(hub.Get(cutscene, "xstart"), 2928);
    EXPECT_EQ(hub.Get(cutscene, "ystart"), 3536);
    EXPECT_EQ(hub.Call("layer_get_name", {Num(hub.Get(cutscene, "layer"))}).Text(), "Objects_Middle");
    ASSERT_TRUE(hub.FileExists("1.sav"));
    EXPECT_TRUE(hub.FileExists(hub.GlobalSaveName()));
    // The file must already hold the balance after payment: 4 - 4 = 0. Saving before charging
    // would leave 4 here.
    EXPECT_EQ(hub.game.save_map("1.sav").at("__currency_souls").Number(), 0);
}

// The purchase checks the achievements before it saves, so the slot file has the one it earned.
TEST(Hub, TheSkinThatCompletesTheSetHasItsAchievementInTheSameSave) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    hub.Beside(kBell);
    const int skins = int(hub.Call("ds_list_size", {hub.game.global("list_skin_sprites")}).Number());
    // One skin is owned from the start and one must be left for the bell, hence the size less two.
    // With five skins in the list, three are unlocked here and the bell sells the fifth.
    for (int i = 0; i < skins - 2; ++i) ASSERT_EQ(hub.Call("scr_unlock_next_skin").Number(), 1);
    // Run once by hand to show that the set is still incomplete, so the achievement found later
    // was earned by the purchase.
    hub.Call("scr_check_achievements");
    ASSERT_FALSE(hub.Call("ds_map_find_value", {hub.Call("scr_internal_get_achievement"), Num(kAllSkins)}).Number());

    hub.SetField(kSoulsField, 4);
    hub.Confirm();
    EXPECT_EQ(hub.Field(kSoulsField), 0);
    EXPECT_EQ(hub.Call("ds_map_find_value", {hub.Call("scr_internal_get_achievement"), Num(kAllSkins)}).Number(), 1);
    EXPECT_EQ(hub.game.save_map("1.sav").at("__achievements").Text(),
              hub.Call("array_get", {hub.game.global("savefile"), Num(kAchievementsField)}).Text());

    // Nothing is left: the bell refuses and keeps the souls.
    hub.Call("scr_unfreeze_player");
    // Nine souls would pay for two skins at four each, so the refusal comes from the empty
    // catalogue and not from the price.
    hub.SetField(kSoulsField, 9);
    hub.game.run(1);
    EXPECT_EQ(hub.ConfirmAndListen(), std::vector<std::string>{"snd_effect_22"});
    EXPECT_EQ(hub.Field(kSoulsField), 9);
    // This is the cutscene of the purchase above; the refused confirm has added no second one.
    EXPECT_EQ(hub.Count(kReaperCutscene), 1);
}

// The first colour of a slot costs 1 gold, whatever the player holds; the next ones 10.
TEST(Hub, TheMachineSellsTheFirstColourForOneGoldAndTheNextForTen) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    const int machine = hub.Beside(kMachine);
    ASSERT_EQ(hub.Call("scr_sale").Number(), 1);

    hub.SetField(kGoldField, 1);
    hub.DeleteSaves();
    hub.game.run(1);
    EXPECT_EQ(hub.Get(int(hub.Get(machine, "tooltip_object")), "touching"), 1);
    EXPECT_EQ(hub.ConfirmAndListen(), std::vector<std::string>{}) << "a purchase is silent here";
    EXPECT_EQ(hub.Call("scr_get_last_potion_color_unlocked").Text(), "cyan");
    EXPECT_EQ(hub.Field(kGoldField), 0);
    EXPECT_EQ(hub.Call("scr_sale").Number(), 0) << "the sale has ended";
    EXPECT_EQ(hub.Flag("freeze_player"), 1);
    ASSERT_TRUE(hub.FileExists("1.sav"));
    EXPECT_TRUE(hub.FileExists(hub.GlobalSaveName()));
    EXPECT_EQ(hub.game.save_map("1.sav").at("__currency_gold").Number(), 0);

    hub.Call("scr_unfreeze_player");
    // One gold short of the full price, which applies now that the first colour is sold. A refusal
    // must neither charge nor freeze the player.
    hub.SetField(kGoldField, 9);
    hub.game.run(1);
    EXPECT_EQ(hub.ConfirmAndListen(), std::vector<std::string>{"snd_effect_22"});
    EXPECT_EQ(hub.Field(kGoldField), 9);
    EXPECT_EQ(hub.Flag("freeze_player"), 0);

    hub.SetField(kGoldField, 10);
    hub.game.run(1);
    hub.Confirm();
    EXPECT_EQ(hub.Field(kGoldField), 0);
}

TEST(Hub, DuringTheSaleEvenARichPlayerPaysOne) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    hub.Beside(kMachine);
    hub.SetField(kGoldField, 25);
    hub.Confirm();
    // 25 - 1 = 24; the full price would leave 15.
    EXPECT_EQ(hub.Field(kGoldField), 24);
    EXPECT_EQ(hub.Call("scr_get_last_potion_color_unlocked").Text(), "cyan");
}

// Each door lights up from one side only and goes dark in the first step the player is away.
TEST(Hub, TheDoorsLightUpWhileThePlayerTouchesThem) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    // The cases below are measured from the player's box, read once here, so the player must not
    // move while they run.
    const double left = hub.Get(hub.player, "bbox_left"), right = hub.Get(hub.player, "bbox_right");
    const double top = hub.Get(hub.player, "bbox_top"), bottom = hub.Get(hub.player, "bbox_bottom");
    const int door = hub.Create(0, 0, kWorldDoor, "Objects_Middle");
    const int skins = hub.Create(0, 0, kCosmeticsDoor, "Objects_Middle");
    const int speedrun = hub.Create(0, 0, kSpeedrunDoor, "Objects_Middle");
    // Both edges belong to the box, hence the + 1: edges 10 and 41 make a width of 32.
    const double doorWidth = hub.Get(door, "bbox_right") - hub.Get(door, "bbox_left") + 1;
    const double speedrunWidth = hub.Get(speedrun, "bbox_right") - hub.Get(speedrun, "bbox_left") + 1;
    // x and y are where the door is put, as the top left of its box. For the speed-run door on the
    // left, with the player's left edge at 100 and a door 32 wide, x is 100 - 4 - 32 = 64; its
    // right edge is then 95, 5 pixels away.
    const struct {
        const char* what;
        int door;
        double x, y;
        bool lit;
    } kCases[] = {
        {"the world-5 door right below", door, left, bottom + 1, true},
        {"the world-5 door a pixel lower", door, left, bottom + 2, false},
        {"the world-5 door beside", door, right + 1, top, false},
        {"the cosmetics door 5 pixels right", skins, right + 5, top, true},
        {"the cosmetics door 6 pixels right", skins, right + 6, top, false},
        {"the cosmetics door 5 pixels left", skins, left - 5 - doorWidth, top, false},
        {"the speed-run door 5 pixels left", speedrun, left - 4 - speedrunWidth, top, true},
        {"the speed-run door 6 pixels left", speedrun, left - 5 - speedrunWidth, top, false},
        {"the speed-run door 5 pixels right", speedrun, right + 5, top, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Parks all three doors far from the player, so that only the door of this case can be
        // touched.
        for (const int each : {door, skins, speedrun}) hub.Set(each, "x", -500);
        hub.Set(c.door, "x", c.x);
        hub.Set(c.door, "y", c.y);
        hub.game.run(1);
        EXPECT_EQ(hub.Get(c.door, "light_up"), c.lit);
        hub.Set(c.door, "x", -500);
        hub.game.run(1);
        EXPECT_EQ(hub.Get(c.door, "light_up"), 0) << "the first step after";
    }
}

TEST(Hub, AnOpenedDoorIsRemovedAndTheOthersStay) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    // The room has a world door already. With this second one the test sees that opening the door
    // removes each instance and not just the first.
    hub.Create(0, 0, kWorldDoor, "Objects_Middle");
    ASSERT_EQ(hub.Count(kCosmeticsDoor), 1) << "the room's own";
    ASSERT_EQ(hub.Count(kSpeedrunDoor), 1);
    hub.Call("scr_check_hub_doors");
    EXPECT_EQ(hub.Count(kWorldDoor), 2) << "no door is open on a new slot";
    // Field 12 belongs to the world-5 door, so the other two doors must survive the next check.
    hub.SetField(12, 1);
    hub.Call("scr_check_hub_doors");
    EXPECT_EQ(hub.Count(kWorldDoor), 0);
    EXPECT_EQ(hub.Count(kCosmeticsDoor), 1);
    EXPECT_EQ(hub.Count(kSpeedrunDoor), 1);
}

TEST(Hub, EachDoorsUnlockSetsItsFieldAndWritesTheSlot) {
    Hub hub;
    ASSERT_TRUE(hub.entered);
    const struct {
        const char* script;
        int field;
        const char* key;
    } kDoors[] = {
        {"scr_unlock_hub_door_world_5", 12, "__hub_door_world_5"},
        {"scr_unlock_hub_door_cosmetics", 8, "__hub_door_cosmetics"},
        {"scr_unlock_hub_door_speedrun", 9, "__hub_door_speedrun"},
    };
    for (const auto& door : kDoors) {
        SCOPED_TRACE(door.script);
        // Deleted again in each round; otherwise the file written for the previous door would
        // satisfy the check below.
        hub.DeleteSaves();
        // Also shows that the unlocks of earlier rounds did not touch this door's field.
        ASSERT_EQ(hub.Field(door.field), 0);
        hub.Call(door.script);
        EXPECT_EQ(hub.Field(door.field), 1);
        ASSERT_TRUE(hub.FileExists("1.sav"));
        EXPECT_EQ(hub.game.save_map("1.sav").at(door.key).Number(), 1);
    }
}

// A world's hub holds its own room as the manager's level, which no level name stands for: the
// banner and the pause screen name the world instead. Room 138 is the hub of the first world.
TEST(Hub, AWorldsHubIsNamedAfterItsWorld) {
    const struct {
        int room, world;
        const char* name;
    } kHubs[] = {{150, 1, "The Forest"}, {138, 0, "The Tower"}};
    for (const auto& [room, world, name] : kHubs) {
        SCOPED_TRACE(room);
        // Built anew in each round, so nothing of the first hub carries over into the second.
        NewSlotLevel hub(room);
        ASSERT_TRUE(hub.entered);
        const int manager = hub.game.instances("obj_manager").at(0);
        const Value current = hub.game.var(manager, "current_level");
        ASSERT_EQ(hub.game.var(manager, "current_world").Number(), world);
        ASSERT_EQ(current.Number(), room);
        EXPECT_EQ(hub.Call("scr_get_level_name", {Num(world), current}).Text(), name);
    }
}

// Worlds 1, 3, 4 and 5 share one hub room: sent back to it from a world, the player is in that
// world there, by name and by music, and the slot records that world.
TEST(Hub, TheSharedHubFollowsTheWorldThePlayerCameFrom) {
    // World 0 comes last, so its name and music have to replace those of world 4 and cannot simply
    // be left from the start.
    const struct {
        int world;
        const char* name;
        double music;
    } kWorlds[] = {{2, "The Volcano", 27}, {3, "The Moon", 21}, {4, "The End", 31}, {0, "The Tower", 13}};
    NewSlotLevel hub(SuperHub::kRoom);
    ASSERT_TRUE(hub.entered);
    const int manager = hub.game.instances("obj_manager").at(0);
    for (const auto& [world, name, music] : kWorlds) {
        SCOPED_TRACE(world);
        hub.Call("scr_enter_hub", {Num(world)});
        // Changing rooms takes some ticks. The wait ends when room 138 is current and a player
        // exists in it, and the test fails if that takes more than 5.
        ASSERT_TRUE(hub.game.run_until([&] { return hub.game.room() == 138 && hub.Player() != 0; }, 5));
        EXPECT_EQ(hub.game.var(manager, "current_world").Number(), world);
        EXPECT_EQ(hub.game.var(manager, "current_level").Number(), 138);
        EXPECT_EQ(hub.Flag("is_hub"), 1);
        EXPECT_EQ(hub.Call("scr_get_level_name", {Num(world), Num(138)}).Text(), name);
        // Both sides are turned into sound names first, so the test compares which music it is and
        // not the raw numbers.
        EXPECT_EQ(hub.Call("audio_get_name", {hub.game.global("music_index")}).Text(),
                  hub.Call("audio_get_name", {Num(music)}).Text());
        // Records the place in field 0 of the slot as world and room joined by an underscore, such
        // as 2_138 for the second world's successor in the shared hub.
        hub.Call("scr_set_current_level");
        EXPECT_EQ(hub.Call("array_get", {hub.game.global("savefile"), Num(0)}).Text(), std::to_string(world) + "_138");
    }
}

// The second world's hub: six portals along its floor, each leading to the second world's level
// select.
TEST(Hub, TheSecondWorldsHubHoldsSixPortalsIntoTheThicket) {
    NewSlotLevel hub(150);
    ASSERT_TRUE(hub.entered);
    const std::vector<int> portals = hub.game.instances(kPortal);
    ASSERT_EQ(portals.size(), 6u);
    // Worlds are counted from 0, so index 1 is the second world.
    for (const int portal : portals) EXPECT_EQ(hub.Get(portal, "world_index"), 1);
    EXPECT_EQ(hub.game.var(hub.Only(47), "world").Number(), 1);
    EXPECT_EQ(hub.game.var(hub.Only(47), "levelname").Text(), "Thornshade Thicket");
    // The reference picture belongs to this moment; a different number of ticks could catch moving
    // parts of the room in another position.
    hub.game.run(30);
    EXPECT_TRUE(MatchesScreen(hub.game, "game_room_150_world_2_hub"));
}

}  // namespace
