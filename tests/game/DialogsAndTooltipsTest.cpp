// What shows on top of what is there: dialogs opened over the main menu's screen, which take its
// step while they are open, and the prompt that rises above a hub object while the player stands at
// it.
#include "core/variables/RunnerGlobals.h"
#include "game/CapturedQuads.h"
#include "game/FatalInRoom.h"
#include "game/PlayerRoom.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2, kLevelRoom = 18;
constexpr int kDialog = 1140, kMessage = 1141, kElement = 468, kManager = 285;
constexpr int kTooltip = 131, kBell = 113;
// GameMaker's noone: a dialog's parent and an idle root's scheduled source read as this.
constexpr double kNoone = -4;
constexpr int kKeySpace = 32, kKeyEscape = 27;
constexpr int kDrawEvent = 8;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// The main menu, entered straight from boot: its root is on and shows the main screen.
class Menu {
public:
    // The room change takes effect while frames run, hence the two frames before anything is
    // looked up. The screen is found through the root: its state is the key under which child_map
    // holds the element being shown. Failures are only recorded here, since a constructor cannot
    // use the fatal assertions.
    Menu() : game(harness::Options(GAME_DATA)) {
        EXPECT_TRUE(game.boot());
        game.run(1);
        game.goto_room(kMainMenuRoom);
        game.run(2);
        EXPECT_EQ(game.room(), kMainMenuRoom);
        root = game.instances("obj_GUI_menu").at(0);
        screen = int(game.call("ds_map_find_value", {game.var(root, "child_map"), game.var(root, "state")}).Number());
    }

    // Runs the script as the caller, because it depends on who calls it. The title is the same for
    // each dialog, so tests tell dialogs apart by the returned id.
    int Open(int caller, int object, const std::string& text) {
        return int(game.call_as(caller, "scr_GUI_dialog", {Num(object), Text("Message"), Text(text)}).Number());
    }
    // Copies the root's list in its own order, from the bottom dialog to the top one.
    std::vector<int> Dialogs() {
        const Value list = game.var(root, "dialog");
        std::vector<int> ids;
        for (int i = 0; i < int(game.call("ds_list_size", {list}).Number()); ++i) {
            ids.push_back(int(game.call("ds_list_find_value", {list, Num(i)}).Number()));
        }
        return ids;
    }
    // For numeric variables only; tests read text through game.var.
    double Get(int instance, const char* name) { return game.var(instance, name).Number(); }
    void Set(int instance, const char* name, double value) {
        game.call("variable_instance_set", {Num(instance), Text(name), Num(value)});
    }
    bool Exists(int instance) { return game.call("instance_exists", {Num(instance)}).Number() != 0; }
    // Runs the frame that handles the key, so the effect can be checked on return.
    void Press(int key) {
        game.press_key(key);
        game.run(1);
    }
    // Which of the elements had pass 14 in the next step: the root tells the mouse to each one it
    // steps, just before its pass.
    std::vector<int> Stepped(const std::vector<int>& elements) {
        // The mark is a position the mouse does not have, so an element that still holds it was
        // not stepped. The call spends one real frame, and the result keeps the order of the ids
        // passed in. The ids must belong to living instances.
        for (const int element : elements) Set(element, "gui_mouse_x", -999);
        game.run(1);
        std::vector<int> stepped;
        for (const int element : elements) {
            if (Get(element, "gui_mouse_x") != -999) stepped.push_back(element);
        }
        return stepped;
    }

    harness::GameHarness game;
    int root = 0, screen = 0;
};

TEST(Dialogs, ADialogOpensAtTheRootOutsideEveryTreeAndOnTopOfTheList) {
    Menu menu;
    ASSERT_NE(menu.screen, kNoone);
    // A caller away from the root's corner: the dialog still opens at the root's position.
    const int caller =
        int(menu.game.call_as(menu.screen, "scr_GUI_create", {Num(kElement), Text("Caller"), Num(100), Num(50)}).Number());
    ASSERT_EQ(menu.Get(caller, "x"), 100);
    const int dialog = menu.Open(caller, kMessage, "Saved.");
    ASSERT_TRUE(menu.Exists(dialog));
    EXPECT_EQ(menu.Get(dialog, "x"), 0);
    EXPECT_EQ(menu.Get(dialog, "y"), 0);
    EXPECT_EQ(menu.Dialogs(), std::vector<int>{dialog});
    EXPECT_EQ(menu.Get(dialog, "active"), 1);
    // This and the next checks show that the dialog is in no tree: it has no parent, the caller's
    // map has no entry under its name, and the root's child list does not hold it, for which the
    // search gives -1.
    EXPECT_EQ(menu.Get(dialog, "parent"), kNoone);
    EXPECT_EQ(menu.game.var(dialog, "_name").Text(), "Message");
    EXPECT_EQ(menu.game.call("ds_map_exists", {menu.game.var(caller, "child_map"), Text("Message")}).Number(), 0);
    EXPECT_EQ(menu.game.call("ds_list_find_index", {menu.game.var(menu.root, "child_list"), Num(dialog)}).Number(), -1);
    // The path "|" leads to the top of the caller's tree. For a dialog that is the dialog itself,
    // so lookups from its content stay inside it.
    EXPECT_EQ(menu.game.call_as(dialog, "scr_GUI_get", {Text("|")}).Number(), dialog);
    EXPECT_EQ(menu.Get(menu.root, "scheduled_source"), dialog) << "the dialog's own start chain comes next";
    // Fetched while the dialog lives, so that its own end can be checked after the dialog is
    // destroyed.
    const int text = int(menu.game.call_as(dialog, "scr_GUI_get", {Text("Text")}).Number());
    EXPECT_EQ(menu.game.var(text, "text").Text(), "Saved.");

    // The second one lies on top; each one's going takes it off the list, in any order.
    const int second = menu.Open(menu.screen, kMessage, "Again.");
    EXPECT_EQ(menu.Dialogs(), (std::vector<int>{dialog, second}));
    // The lower dialog goes first. Simply dropping the last entry of the list would remove the
    // wrong one here.
    menu.game.call("instance_destroy", {Num(dialog)});
    EXPECT_FALSE(menu.Exists(text)) << "its content goes with it";
    EXPECT_EQ(menu.Dialogs(), std::vector<int>{second});
}

TEST(Dialogs, OnlyTheTopDialogStepsAndClosingEachHandsTheStepBack) {
    Menu menu;
    const int first = menu.Open(menu.screen, kMessage, "One");
    const int second = menu.Open(menu.screen, kMessage, "Two");
    const std::vector<int> all{menu.screen, first, second};
    // All three are alive, yet just the last opened gets its step. After each destruction the next
    // one down takes over, until the screen steps again.
    EXPECT_EQ(menu.Stepped(all), std::vector<int>{second});
    menu.game.call("instance_destroy", {Num(second)});
    EXPECT_EQ(menu.Stepped({menu.screen, first}), std::vector<int>{first});
    menu.game.call("instance_destroy", {Num(first)});
    EXPECT_EQ(menu.Stepped({menu.screen}), std::vector<int>{menu.screen});
}

TEST(Dialogs, ConfirmOrBackClosesTheTopMessageAndTheScreenBelowDoesNotHearIt) {
    Menu menu;
    // Remembered before any dialog opens, to show at the end that neither key reached the screen.
    const std::string state = menu.game.var(menu.screen, "state").Text();
    const int first = menu.Open(menu.screen, kMessage, "One");
    const int second = menu.Open(menu.screen, kMessage, "Two");
    // Gives the new dialogs a frame before the first key arrives.
    menu.game.run(1);
    // One press closes one dialog: the message below must survive the key that closed the upper
    // one.
    menu.Press(kKeySpace);
    EXPECT_FALSE(menu.Exists(second));
    EXPECT_TRUE(menu.Exists(first));
    EXPECT_EQ(menu.Dialogs(), std::vector<int>{first});
    menu.Press(kKeyEscape);
    EXPECT_FALSE(menu.Exists(first));
    EXPECT_TRUE(menu.Dialogs().empty());
    // Escape was used up by the message, so it did not also lead out of the menu.
    EXPECT_EQ(menu.game.room(), kMainMenuRoom);
    EXPECT_EQ(menu.game.var(menu.screen, "state").Text(), state) << "the screen's focus never moved";
    EXPECT_EQ(menu.Get(menu.root, "scheduled_source"), kNoone);
}

TEST(Dialogs, WithoutAMenuRootNothingOpens) {
    Menu menu;
    // A GUI element outside the menu's tree, made before the root goes. It is still a valid caller
    // then, so the missing root is the only reason left for nothing to open.
    const int other = int(menu.game.call("instance_create_layer", {Num(0), Num(0), Text("GUI"), Num(kElement)}).Number());
    menu.game.call("instance_destroy", {Num(menu.root)});
    // The script returns undefined in place of an id and does not end the game.
    EXPECT_TRUE(menu.game.call_as(other, "scr_GUI_dialog", {Num(kMessage), Text("Message"), Text("x")}).IsUndefined());
    EXPECT_TRUE(menu.game.instances(kMessage).empty());
}

// Separate processes: the run-time error ends each.
TEST(DialogsDeathTest, OpeningAnythingButADialogOrFromOutsideTheMenusEndsTheGame) {
    // The first two rows have a valid caller and an object of the wrong kind; the plain dialog
    // object is refused just like an element. The third has a valid object, so only its caller,
    // the manager, can be the cause.
    const struct {
        int object;
        bool fromManager;
        const char* error;
    } kCases[] = {
        {kDialog, false, "scr_GUI_dialog can only create objects of type obj_GUI_dialog"},
        {kElement, false, "scr_GUI_dialog can only create objects of type obj_GUI_dialog"},
        {kMessage, true, "can't create a GUI object from outside of a GUI object"},
    };
    for (const auto& c : kCases) {
        // The body runs in the child process, which has to exit with code 1 and print the message.
        EXPECT_EXIT(
            RunToFatalInRoom(kMainMenuRoom, 2, [&](harness::GameHarness& game) {
                // Ids are looked up inside the body because the game they belong to is started
                // there.
                const int caller = c.fromManager ? game.instances(kManager).at(0) : game.instances("obj_GUI_menu").at(0);
                game.call_as(caller, "scr_GUI_dialog", {Num(c.object), Text("Wrong")});
            }),
            ::testing::ExitedWithCode(1), c.error);
    }
}

// A prompt in a level room, shown with the glyph of a key, as its owner would.
struct Prompt : PlayerRoom {
    static constexpr int kGlyph = 14;  // a key cap

    // The prompt has no owner here, so the tests set `touching` themselves. Whether the room was
    // entered is kept in a field for the test to assert, as a constructor cannot.
    Prompt() {
        entered = Enter(kLevelRoom);
        id = Create(300, 200, kTooltip, "GUI");
        Set(id, "tooltip_image", kGlyph);
    }
    bool entered = false;
    int id = 0;
};

TEST(Tooltip, ItRisesWhileTouchedAndSinksBackOnTheCurveNeverAboveEightPixels) {
    Prompt prompt;
    ASSERT_TRUE(prompt.entered);
    EXPECT_EQ(prompt.Get(prompt.id, "tooltip_alpha"), 0);
    EXPECT_EQ(prompt.Get(prompt.id, "tooltip_alpha_inc"), 0.1);
    EXPECT_EQ(prompt.Get(prompt.id, "tooltip_y_speed"), 0.5);
    EXPECT_EQ(prompt.Get(prompt.id, "touching"), 0);
    double highest = 0;
    // Takes the height after each single tick, so a peak between two checks is not missed.
    const auto tick = [&] {
        prompt.game.run(1);
        highest = std::max(highest, prompt.Get(prompt.id, "tooltip_y"));
    };
    prompt.Set(prompt.id, "touching", 1);
    // Three steps of 0.1 bring alpha to 0.3, where the curve is at its peak of 8. Alpha is
    // compared with a tolerance because 0.1 has no exact binary form.
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_NEAR(prompt.Get(prompt.id, "tooltip_alpha"), 0.3, 1e-9);
    EXPECT_EQ(prompt.Get(prompt.id, "tooltip_y"), 8);
    prompt.Set(prompt.id, "touching", 0);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_NEAR(prompt.Get(prompt.id, "tooltip_alpha"), 0, 1e-9);
    EXPECT_EQ(prompt.Get(prompt.id, "tooltip_y"), 0);

    // All the way up and down again: the overshoot peaks at 8 and settles at 5.
    prompt.Set(prompt.id, "touching", 1);
    // Ten ticks would do at 0.1 each; the two extra ones show that alpha stops at exactly 1 and
    // the height stays at 5. The flag is set once and keeps the prompt up throughout.
    for (int i = 0; i < 12; ++i) tick();
    EXPECT_EQ(prompt.Get(prompt.id, "tooltip_alpha"), 1);
    EXPECT_EQ(prompt.Get(prompt.id, "tooltip_y"), 5);
    EXPECT_EQ(highest, 8);
}

TEST(Tooltip, ItDrawsItsGlyphCentredAboveItInThePlayfieldViewOnly) {
    Prompt prompt;
    ASSERT_TRUE(prompt.entered);
    prompt.Set(prompt.id, "touching", 1);
    // Ten ticks bring the prompt to its resting height, so the expected top is fixed.
    prompt.game.run(10);
    const Value glyph = PlayerRoom::Num(Prompt::kGlyph);
    const double width = prompt.Call("sprite_get_width", {glyph}).Number();
    const double originX = prompt.Call("sprite_get_xoffset", {glyph}).Number();
    const double originY = prompt.Call("sprite_get_yoffset", {glyph}).Number();
    // The current view is global state that outlives this test, so it is put back after the loop.
    const int32_t saved = g_GameState.viewCurrent;
    for (int view = 0; view < 7; ++view) {
        SCOPED_TRACE(view);
        g_GameState.viewCurrent = view;
        BatchCapture capture;
        // Performs the draw event of this instance alone, so the capture holds no quads from the
        // rest of the room.
        prompt.CallAs(prompt.id, "event_perform", {PlayerRoom::Num(kDrawEvent), PlayerRoom::Num(0)});
        const std::vector<Quad> quads = Quads(capture);
        if (view != 3) {
            EXPECT_TRUE(quads.empty());
            continue;
        }
        ASSERT_EQ(quads.size(), 1u);
        // The glyph is drawn half its width left of the prompt, and its quad begins a further
        // origin to the left. A glyph 16 wide with origin 0 would start at 292.
        EXPECT_EQ(quads[0].left, 300 - width / 2 - originX);
        EXPECT_EQ(quads[0].top, 200 - 5 - originY) << "settled 5 pixels up";
    }
    g_GameState.viewCurrent = saved;
}

// The bell's prompt stands 70 pixels above it; the player at the bell keeps it up, and leaving
// takes it away in the tick the player moves off.
TEST(Tooltip, TheBellsPromptShowsWhileThePlayerStaysAtTheBell) {
    Level level;
    ASSERT_TRUE(level.entered);
    // Through this reference Get takes an instance and a name, whereas the calls on `level` pass a
    // name alone.
    PlayerRoom& room = level;
    // Placed at the player's own position, so the two overlap from the start.
    const int bell = level.Thing(kBell, level.Get("x"), level.Get("y"));
    const int prompt = int(room.Get(bell, "tooltip_object"));
    EXPECT_EQ(room.Get(prompt, "x"), room.Get(bell, "x"));
    EXPECT_EQ(room.Get(prompt, "y"), room.Get(bell, "y") - 70);
    EXPECT_EQ(level.Call("layer_get_name", {PlayerRoom::Num(room.Get(prompt, "layer"))}).Text(), "GUI");
    // GameMaker packs a colour as red + green * 256 + blue * 65536, so this is red 193, green 75,
    // blue 255.
    EXPECT_EQ(room.Get(bell, "light_color"), 193 + 75 * 256 + 255 * 65536);
    EXPECT_EQ(room.Get(bell, "light_scale"), 0.7);
    EXPECT_NEAR(room.Get(bell, "light_alpha"), 0.9, 1e-9);

    // User event 6 raises the prompt: it sets the flag and gives the prompt an image other than
    // -1.
    level.CallAs(bell, "event_user", {PlayerRoom::Num(6)});
    EXPECT_EQ(room.Get(prompt, "touching"), 1);
    EXPECT_NE(room.Get(prompt, "tooltip_image"), -1);
    level.game.run(1);
    EXPECT_EQ(room.Get(prompt, "touching"), 1) << "the player is still at the bell";
    level.Hover(level.Get("x"), level.Get("y"), 16);
    level.game.run(1);
    // Makes sure that bell and player no longer overlap, so that the cleared flag below can be put
    // down to the player's leaving. A single frame has run since the move.
    ASSERT_EQ(level.CallAs(bell, "place_meeting", {PlayerRoom::Num(room.Get(bell, "x")), PlayerRoom::Num(room.Get(bell, "y")),
                                                   PlayerRoom::Num(PlayerRoom::kPlayer)})
                  .Number(),
              0);
    EXPECT_EQ(room.Get(prompt, "touching"), 0) << "the player has left it";
}

}  // namespace
