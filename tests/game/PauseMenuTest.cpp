// The pause menu as a player meets it in a level: opened and closed with Escape, the names and
// hints it shows, the audio under it, its three buttons, and the scripts that open its panels.
#include "game/PlayerRoom.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::Value;

// kEscapeFrame has to agree with the "frame 10 press VK_ESCAPE" in the input scripts below. The
// other numbers are indices of rooms, a sound and a sprite.
constexpr int kSuperHub = 188, kMainMenuRoom = 2, kEscapeFrame = 10, kClickSound = 3;
constexpr int kLeaderboardBox = 446;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// A level entered on frame 2, with the keys of the input script.
struct PausedLevel : PlayerRoom {
    explicit PausedLevel(const std::string& input) : PlayerRoom(input) {}

    // Enters the level and runs up to and including the frame.
    bool EnterAndRunTo(int frame) {
        // Enter stops at the end of frame 2, so running to frame 9 takes 7 more; a frame below 2
        // makes no sense here.
        if (!Enter()) return false;
        game.run(frame - 2);
        return true;
    }
    int Root() { return game.instances("obj_menu_pausemenu").at(0); }
    // A path starts with "|" for the root and names one child after each slash. The lookup runs as
    // the root and gives an instance id. An element's "state" in turn names the child that is
    // current, which is how the tests follow the focus.
    int Element(const std::string& path) { return int(CallAs(Root(), "scr_GUI_get", {Text(path)}).Number()); }
    std::string State(const std::string& path) { return game.var(Element(path), "state").Text(); }
    std::string ElementText(const std::string& path) { return game.var(Element(path), "text").Text(); }
    double Global(const char* name) { return game.global(name).Number(); }
    // The sounds started in the next step, counted by voice ids, which do not depend on how long a
    // sound lasts in real time.
    double PlaysInNextStep() {
        // NextVoice plays a sound itself, and that sound is what the final 1 takes off. Say the
        // first count gets voice 100 and returns 101; one sound in the step takes 101, the second
        // count gets 102 and returns 103, and 103 - 101 - 1 = 1. The method runs a frame, so
        // callers have to count it.
        const double before = NextVoice();
        game.run(1);
        return NextVoice() - before - 1;
    }
    // The voice id that the next sound gets; the counting play is stopped at once.
    double NextVoice() {
        const double voice = Call("audio_play_sound", {Num(kClickSound), Num(0), Num(0)}).Number();
        Call("audio_stop_sound", {Num(voice)});
        return voice + 1;
    }
    void ExpectAudioAtFull() {
        for (const char* gain : {"master_reduce", "music_reduce", "ambient_reduce"}) EXPECT_EQ(Global(gain), 1) << gain;
    }
};

TEST(PauseMenuTest, EscapeOpensTheMenuOnContinueWithTheLevelsNamesAndTheMusicDucked) {
    PausedLevel level("frame 10 press VK_ESCAPE\nframe 20 press VK_ESCAPE\n");
    ASSERT_TRUE(level.EnterAndRunTo(kEscapeFrame - 1));
    EXPECT_EQ(level.PlaysInNextStep(), 1) << "the click of Continue lighting up";
    EXPECT_EQ(level.game.var(level.Root(), "state").Text(), "Screen_Pause");
    EXPECT_EQ(level.State("|/Screen_Pause"), "Pausemenu");
    EXPECT_EQ(level.State("|/Screen_Pause/Pausemenu"), "Button_Continue");
    const int button = level.Element("|/Screen_Pause/Pausemenu/Button_Continue");
    EXPECT_EQ(level.game.var(button, "active").Number(), 1);
    EXPECT_EQ(level.game.var(button, "sprite_index").Number(), 934) << "lit up";
    EXPECT_EQ(level.game.var(level.Element("|/Screen_Pause/Pausemenu/Button_Hub"), "sprite_index").Number(), 935);
    EXPECT_EQ(level.Global("master_reduce"), 1);
    EXPECT_EQ(level.Global("music_reduce"), 0.3);
    EXPECT_EQ(level.Global("ambient_reduce"), 0);

    level.game.run(1);
    EXPECT_EQ(level.Global("pause"), 1) << "the opening press does not close it";
    const std::string texts = "|/Screen_Pause/Pausemenu/Container_Texts/";
    EXPECT_EQ(level.ElementText(texts + "Text_Levelname_Numbers"),
              level.Call("scr_get_leaderboard_level_name", {Num(0), Num(0)}).Text());
    // Without this check two empty strings would pass the comparison above.
    EXPECT_NE(level.ElementText(texts + "Text_Levelname_Numbers"), "");
    EXPECT_EQ(level.ElementText(texts + "Text_Levelname"), level.Call("scr_get_level_name", {Num(0), Num(0)}).Text());
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test; what follows the prefix is left open.
    EXPECT_EQ(level.ElementText(texts + "Text_Back").rfind("BACK: ", 0), 0u) << level.ElementText(texts + "Text_Back");

    // Frame 11 is done, so 20 - 10 - 1 = 9 more frames end with the second Escape taken.
    level.game.run(20 - kEscapeFrame - 1);
    EXPECT_EQ(level.Global("pause"), 0);
    EXPECT_EQ(level.Global("menu_active"), 0);
    level.ExpectAudioAtFull();
}

// A key that goes down and up again between two frames, as a quick tap does while frames are slow,
// still counts once: Escape opens the menu, Down moves to Hub, Escape closes it.
TEST(PauseMenuTest, TapsBetweenTwoFramesAreTakenOnce) {
    PausedLevel level("");
    ASSERT_TRUE(level.EnterAndRunTo(5));
    // No frame runs between down and up, so the game can't see the key as held in a frame. 27 and
    // 40 are the virtual key codes of Escape and Down.
    const auto tap = [&](int key) {
        level.game.key_down(key);
        level.game.key_up(key);
    };
    tap(27);
    ASSERT_TRUE(level.game.run_until([&] { return level.Global("pause") == 1; }, 2));
    level.game.run(3);
    tap(40);
    ASSERT_TRUE(level.game.run_until([&] { return level.State("|/Screen_Pause/Pausemenu") == "Button_Hub"; }, 2));
    level.game.run(20);
    EXPECT_EQ(level.State("|/Screen_Pause/Pausemenu"), "Button_Hub") << "once, not held";
    tap(27);
    ASSERT_TRUE(level.game.run_until([&] { return level.Global("pause") == 0; }, 2));
}

TEST(PauseMenuTest, InAHubTheLevelLabelIsEmpty) {
    PausedLevel hub("");
    // No key is pressed here: the three scripts switch the menu on, pause the game and show the
    // panel in place of Escape.
    ASSERT_TRUE(hub.Enter(kSuperHub));
    hub.Call("scr_activate_menu");
    hub.Call("scr_pause");
    hub.Call("scr_show_pausecontainer");
    hub.game.run(2);
    EXPECT_EQ(hub.ElementText("|/Screen_Pause/Pausemenu/Container_Texts/Text_Levelname_Numbers"), "");
}

// Up from Continue: held, the focus stays; a second press wraps round to Main menu.
TEST(PauseMenuTest, AHeldUpStopsAtContinueAndANewPressWraps) {
    PausedLevel level("frame 10 press VK_ESCAPE\nframe 12 hold VK_UP 40\nframe 60 press VK_UP\n");
    // The hold covers frames 12 to 51, so at frame 50 Up is still down. The 12 frames after that
    // end at frame 62, past both the release and the new press of frame 60.
    ASSERT_TRUE(level.EnterAndRunTo(50));
    EXPECT_EQ(level.State("|/Screen_Pause/Pausemenu"), "Button_Continue");
    level.game.run(12);
    EXPECT_EQ(level.State("|/Screen_Pause/Pausemenu"), "Button_Main_Menu");
}

TEST(PauseMenuTest, ContinueResumesTheGameWithThePlayerFreeAndTheAudioAtFull) {
    PausedLevel level("frame 10 press VK_ESCAPE\nframe 14 press VK_SPACE\n");
    ASSERT_TRUE(level.EnterAndRunTo(13));
    // The player is frozen by hand just before the press of frame 14, so the 0 expected afterwards
    // can only come from Continue clearing it.
    level.SetGlobal("freeze_player", 1);
    EXPECT_EQ(level.PlaysInNextStep(), 1) << "the press's click";
    EXPECT_EQ(level.Global("pause"), 0);
    EXPECT_EQ(level.Global("menu_active"), 0);
    EXPECT_EQ(level.Global("freeze_player"), 0);
    level.ExpectAudioAtFull();
}

TEST(PauseMenuTest, BackToHubSavesAndEntersTheSuperHub) {
    PausedLevel level("frame 10 press VK_ESCAPE\nframe 14 press VK_DOWN\nframe 18 press VK_SPACE\n");
    ASSERT_TRUE(level.EnterAndRunTo(17));
    EXPECT_EQ(level.State("|/Screen_Pause/Pausemenu"), "Button_Hub");
    // The slot file is deleted right before the press of frame 18, so finding it at the end proves
    // that the button wrote it, not an earlier save.
    const Value slotFile = Text(level.Call("string", {level.game.global("savefile_current")}).Text() + ".sav");
    level.Call("file_delete", {slotFile});
    level.game.run(1);
    level.ExpectAudioAtFull();
    EXPECT_EQ(level.Global("pause"), 0);
    // The pause ends in the frame of the press, but the new room is entered a frame later.
    level.game.run(1);
    EXPECT_EQ(level.game.room(), kSuperHub);
    EXPECT_EQ(level.Call("file_exists", {slotFile}).Number(), 1) << "the slot was written";
}

TEST(PauseMenuTest, MainMenuStaysPausedUntilTheTitleRoomStarts) {
    PausedLevel level("frame 10 press VK_ESCAPE\nframe 14 press VK_UP\n");
    ASSERT_TRUE(level.EnterAndRunTo(17));
    const std::string button = "|/Screen_Pause/Pausemenu/Button_Main_Menu";
    EXPECT_EQ(level.State("|/Screen_Pause/Pausemenu"), "Button_Main_Menu");
    // The button's user event is called directly, with no frame run, so the state between the
    // choice and the room change can be looked at: the audio is back at full while the pause and
    // the menu still hold. The next frame enters the title room and clears the pause.
    level.CallAs(level.Element(button), "event_user", {Num(2)});
    EXPECT_EQ(level.Global("pause"), 1);
    EXPECT_EQ(level.Global("menu_active"), 1);
    level.ExpectAudioAtFull();
    level.game.run(1);
    EXPECT_EQ(level.game.room(), kMainMenuRoom);
    EXPECT_EQ(level.Global("pause"), 0);
}

struct PanelScripts : PausedLevel {
    PanelScripts() : PausedLevel("") {}
    double X(const std::string& path) { return game.var(Element(path), "x").Number(); }
    int Screen() { return Element("|/Screen_Pause"); }
};

TEST(PausePanelsTest, EachPanelScriptShowsItsPanelAloneAndLeavesTheAudioToThePauseMenu) {
    PanelScripts room;
    ASSERT_TRUE(room.Enter());
    const char* const panels[] = {"|/Screen_Pause/Pausemenu", "|/Screen_Pause/Super_Levelselect",
                                  "|/Screen_Pause/Outfitmenu", "|/Screen_Pause/Container_Leaderboards"};
    room.CallAs(room.Root(), "scr_move_pausemenu_containers", {Num(4)});
    for (const char* panel : panels) {
        EXPECT_EQ(room.X(panel), 10000) << panel;
        EXPECT_EQ(room.game.var(room.Element(panel), "target_y").Number(), 10000) << panel;
    }
    room.Call("scr_show_outfitcontainer");
    EXPECT_EQ(room.X(panels[2]), 0);
    EXPECT_EQ(room.X(panels[0]), 10000);
    room.ExpectAudioAtFull();

    // Cleared by hand, so that the 1 checked further down has to come from the script called next.
    room.Set(room.Screen(), "skip_first_step", 0);
    room.Call("scr_show_fullrunleaderboardcontainer");
    // The panel is placed so that a box of this width ends exactly at x 640. x and target_x agree,
    // so it has nowhere left to slide.
    const double open = 640 - room.Call("sprite_get_width", {Num(kLeaderboardBox)}).Number();
    EXPECT_EQ(room.X(panels[3]), open);
    EXPECT_EQ(room.game.var(room.Element(panels[3]), "target_x").Number(), open);
    EXPECT_EQ(room.X(panels[2]), 10000);
    EXPECT_EQ(room.game.var(room.Screen(), "pause_menu_mode").Number(), 3) << "the second call's mode holds";
    EXPECT_EQ(room.game.var(room.Screen(), "skip_first_step").Number(), 1);
    // No frame has run since the room was entered, so requests are still waiting, and the later
    // script's path has replaced the outfit panel's.
    EXPECT_EQ(room.game.var(room.Root(), "scheduled_path").Text(), panels[3]) << "and its request";
    room.ExpectAudioAtFull();

    // Of the scripts called here, this is the one that lowers the music; after the two before it
    // the gains were still at 1.
    room.Call("scr_show_pausecontainer");
    EXPECT_EQ(room.Global("music_reduce"), 0.3);
}

TEST(PauseGoldenTest, ThePauseMenuOverTheLevel) {
    PausedLevel level("frame 10 press VK_ESCAPE\n");
    ASSERT_TRUE(level.EnterAndRunTo(14));
    const std::string name = "game_room_18_pause_menu.png";
    level.Call("screen_save", {Text(name)});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + name, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_room_18_pause_menu"));
}

}  // namespace
