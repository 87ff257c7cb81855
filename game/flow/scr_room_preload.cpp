// Recognises the room at its start and prepares what its kind needs: the game state, the music,
// the intro video, the screen object and the menus, the current world and level, the entry
// transition and the world's background pictures.
#include "common/GameCode.h"
#include "flow/SharedHub.h"

#include <initializer_list>
#include <vector>

namespace {

using namespace game;

// Sets up a room in one of two ways. A room that PrepareMetaRoom recognises gets its own state,
// music and screen there; any other is taken as a play room, looked up in the manager's lists and
// given music and an entry transition. Both ways meet again at the background pictures.
// FindInCatalogue has to run before StartLevelMusic and ChooseWorldPictures, because they read the
// current_world it leaves on the manager, and the music also depends on current_level.
constexpr int kRegrowBlock = 225;
constexpr int kSettingsScreen = 118;
constexpr int kPlayScreen = 182;
constexpr int kReplayScreen = 259;
constexpr int kEntryTransition = 261;  // obj_transition_in
constexpr int kWorld5Backdrop = 313;
constexpr int kMainMenuScreen = 340;
constexpr int kMusicRoom = 14;
constexpr int kPlainMenuRoom = 3;
constexpr int kSuperHubWorld = 99;
constexpr int kNoMusic = -1;

// Meta indices of the rooms that are recognised before the catalogue is searched, in test order.
enum Meta { kBoot = 0, kMainMenu = 1, kSkip = 2, kIntro = 3, kStudioLogo = 4, kPublisherLogo = 5, kMeta6 = 6 };

Value MetaRoom(const Script& s, int index) { return s.CallScript<"scr_get_meta_room">(index); }

void CreateScreen(const Script& s, int object) {
    s.Call<"instance_create_layer">(s.Get(BuiltinVar<"x">), s.Get(BuiltinVar<"y">), "Main", object);
}

// The meta rooms and room 14; false when the room is none of them.
bool PrepareMetaRoom(const Script& s, const Value& room) {
    const auto is = [&](int meta) { return Equal(room, MetaRoom(s, meta)); };
    // The boot room needs no setup but still counts as recognised, which keeps it off the play
    // path.
    if (is(kBoot)) return true;
    if (is(kSkip)) {
        s.CallScript<"scr_set_game_state">(2);
    } else if (is(kStudioLogo)) {
        s.CallScript<"scr_set_game_state">(3);
    } else if (is(kPublisherLogo)) {
        s.CallScript<"scr_set_game_state">(4);
        s.Call<"video_open">(s.Get(Global<"intro_video">));
        // Half the master volume: a setting of 0.8 plays the video at 0.4. Volume and looping act
        // on the video that is open, so they follow video_open.
        s.Call<"video_set_volume">(s.Get(Global<"master_volume">).Real() / 2);
        s.Call<"video_enable_loop">(false);
    } else if (is(kIntro)) {
        s.CallScript<"scr_set_music">(35, kNoMusic);
        s.CallScript<"scr_set_game_state">(5);
    } else if (is(kMeta6)) {
        s.CallScript<"scr_set_music">(11, kNoMusic);
        s.CallScript<"scr_set_game_state">(6);
        // A settings screen that already exists is kept, so a second one is never stacked on it,
        // and the menu is activated only together with a new screen.
        if (!s.Call<"instance_exists">(kSettingsScreen).Truth()) {
            CreateScreen(s, kSettingsScreen);
            s.CallScript<"scr_activate_menu">();
        }
    } else if (is(kMainMenu)) {
        s.CallScript<"scr_set_music">(11, kNoMusic);
        // Clearing the timer, the deaths and the skip flag here makes a run begun from the main
        // menu count from zero.
        s.Set(Global<"speedrun_timer">, 0);
        s.Set(Global<"death_counter">, 0);
        s.Set(Global<"flag_skipped">, false);
        s.CallScript<"scr_set_game_state">(0);
        CreateScreen(s, kMainMenuScreen);
        s.CallScript<"scr_activate_menu">();
    } else if (Equal(room, Value(kMusicRoom))) {
        s.CallScript<"scr_set_music">(11, kNoMusic);
        s.CallScript<"scr_set_game_state">(0);
    } else {
        return false;
    }
    return true;
}

void PreparePlayScreen(const Script& s) {
    // Set before the replay test, so replays and normal play share state 1.
    s.CallScript<"scr_set_game_state">(1);
    if (s.Get(Global<"replay">).Truth()) {
        // With a replay screen already present there is nothing to create, and its menu is not
        // activated a second time.
        if (s.Call<"instance_exists">(kReplayScreen).Truth()) return;
        CreateScreen(s, kReplayScreen);
        s.CallScript<"scr_activate_menu">();
        return;
    }
    CreateScreen(s, kPlayScreen);
    s.CallScript<"scr_deactivate_menu">();
}

// Finds the room among the hubs, levels and secret levels and records its world and level.
void FindInCatalogue(const Script& s, const Value& room) {
    const Value manager = s.Get(Global<"manager">);
    if (Equal(room, s.GetOn(manager, Var<"room_super_hub">))) {
        // The super hub has no index in the world lists, so it takes the number 99, and
        // current_level holds the room itself instead of a position.
        s.SetOn(manager, Var<"current_world">, kSuperHubWorld);
        s.SetOn(manager, Var<"current_section">, -1);
        s.SetOn(manager, Var<"current_level">, room);
        s.CallScript<"scr_check_hub_doors">();
        return;
    }
    // Tested before the search, so entering the hub of the current world leaves current_world as
    // it is.
    if (IsHubOfCurrentWorld(s, room)) {
        s.SetOn(manager, Var<"current_level">, room);
        s.Set(Global<"is_hub">, true);
        return;
    }
    const double worlds = s.CallScript<"scr_get_worldcount">().Real();
    for (int i = 0; i < worlds; ++i) {
        const Value hub = s.Call<"ds_list_find_value">(s.GetOn(manager, Var<"list_hubs">), i);
        if (Equal(hub, room)) {
            s.SetOn(manager, Var<"current_world">, i);
            s.SetOn(manager, Var<"current_level">, hub);
            s.Set(Global<"is_hub">, true);
            return;
        }
        const Value levels = s.Call<"ds_list_find_value">(s.GetOn(manager, Var<"list_worlds">), i);
        // ds_list_find_index gives -1 for a room that is not in the list; any other result is its
        // position, counted from 0. The third room in the list of world 1 is recorded as world 1,
        // level 2.
        const Value level = s.Call<"ds_list_find_index">(levels, room);
        if (!Equal(level, Value(-1))) {
            s.SetOn(manager, Var<"current_world">, i);
            s.SetOn(manager, Var<"current_level">, level);
            return;
        }
        const Value secrets = s.Call<"ds_list_find_value">(s.GetOn(manager, Var<"list_worlds_secrets">), i);
        const Value secret = s.Call<"ds_list_find_index">(secrets, room);
        if (!Equal(secret, Value(-1))) {
            s.SetOn(manager, Var<"current_world">, i);
            // The position is converted because the bare number would equal that of a normal level
            // in the same world.
            s.SetOn(manager, Var<"current_level">, s.CallScript<"scr_convert_number_to_secret">(secret));
            return;
        }
    }
    s.Call<"show_debug_message">("Room was not in level list!");
    // Only the level is marked unknown; current_world keeps its earlier value, and the music and
    // pictures that follow go by it.
    s.SetOn(manager, Var<"current_level">, -1);
}

// The world's music (asset 0 in every secret level) and the transition into the room.
void StartLevelMusic(const Script& s) {
    const Value manager = s.Get(Global<"manager">);
    if (s.CallScript<"scr_check_if_secret_level">(s.GetOn(manager, Var<"current_level">)).Truth()) {
        s.CallScript<"scr_set_music">(0, kNoMusic);
    } else {
        struct WorldMusic {
            int world, music, ambient;
        };
        static constexpr WorldMusic kMusic[] = {{0, 13, kNoMusic}, {1, 2, kNoMusic}, {2, 27, 9},
                                                {3, 21, kNoMusic}, {4, 31, kNoMusic}, {kSuperHubWorld, 32, kNoMusic}};
        const Value world = s.GetOn(manager, Var<"current_world">);
        // Starts as the entry of world 0, so a world that the table lacks plays music 13 with no
        // ambient sound. World 2 matches the third entry and gets music 27 with ambient 9.
        WorldMusic chosen{0, 13, kNoMusic};
        for (const WorldMusic& entry : kMusic) {
            if (Equal(world, Value(entry.world))) chosen = entry;
        }
        s.CallScript<"scr_set_music">(chosen.music, chosen.ambient);
    }
    const Value transition = s.Call<"instance_create_layer">(0, 0, "GUI", kEntryTransition);
    if (s.Get(Global<"entered_through_cauldron">).Truth()) {
        s.SetOn(transition, Var<"color">, s.Call<"make_colour_rgb">(242, 101, 255));
        // The flag serves one entry only; left set, it would tint the transition of the next room
        // too.
        s.Set(Global<"entered_through_cauldron">, false);
    }
}

// Passes the fields, in order, as arguments to the script held in the global scr_create_background
// and appends the result to the named list, so the list keeps the order of the calls.
void AddPicture(const Script& s, const VariableName& list, std::initializer_list<double> fields) {
    std::vector<Value> args(fields.begin(), fields.end());
    const Value entry = s.CallScriptValue(s.Get(Global<"scr_create_background">), args);
    s.Call<"array_push">(s.Get(list), entry);
}

void ChooseWorldPictures(const Script& s) {
    const Value world = s.GetOn(s.Get(Global<"manager">), Var<"current_world">);
    // Worlds are counted from 0, and the super hub shares the picture of world 0. Worlds 1 and 2
    // match no branch, so their lists stay empty.
    if (Equal(world, Value(0)) || Equal(world, Value(kSuperHubWorld))) {
        AddPicture(s, Var<"backgrounds">, {351, 1, 1, 1, 1, 0, 0, 0, 0});
    } else if (Equal(world, Value(3))) {
        AddPicture(s, Var<"backgrounds">, {39, 1, 1, 1, 1, 0, 0, 0, 0.1});
    } else if (Equal(world, Value(4))) {
        AddPicture(s, Var<"backgrounds">, {109, 1, 1, 1, 1, 0, 0, 0, 0});
        AddPicture(s, Var<"foregrounds">, {541, 1, 1, 0.5, 0, 0, 0, 0.2, 0});
        s.Call<"instance_create_layer">(0, 0, "Objects_Back", kWorld5Backdrop);
    }
}

Value scr_room_preload(const Script& s) {
    s.CallScript<"scr_unpause">();
    s.With(Value(kRegrowBlock), [](const Code& block) { block.Call<"event_user">(0); });
    // Both lists must be arrays before ChooseWorldPictures, since AddPicture pushes onto them.
    s.Set(Var<"backgrounds">, s.CallScript<"Array">());
    s.Set(Var<"foregrounds">, s.CallScript<"Array">());

    const Value room = s.Get(BuiltinVar<"room">);
    if (!PrepareMetaRoom(s, room)) {
        PreparePlayScreen(s);
        FindInCatalogue(s, room);
        StartLevelMusic(s);
    }
    ChooseWorldPictures(s);
    // ChooseWorldPictures goes by the manager's current_world even in a menu room, so the main
    // menu and room 3 empty the backgrounds again afterwards.
    if (Equal(room, MetaRoom(s, kMainMenu)) || Equal(room, Value(kPlainMenuRoom))) {
        s.Set(Var<"backgrounds">, s.CallScript<"Array">());
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_room_preload, GAME_FUNCTION(scr_room_preload));

}  // namespace
