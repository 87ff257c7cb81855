// The focus moving between the elements of a menu as a player moves it: with the direction keys,
// with key repeat and stops, and with the mouse; and buttons, check boxes and radio buttons pressed
// by the confirm action and by clicks. Each test builds a fixture screen under the main menu's
// root, whose passes run every step, and plays scripted input at it.
#include "game/FatalInRoom.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kLevelRoom = 18, kMainMenuRoom = 2;
constexpr int kEntered = 2;        // the frame in which the main menu is entered
constexpr int kButtonSprite = 686;  // 160 x 28, origin at its centre, a full mask
constexpr double kNoone = -4;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }
Value Bool(bool truth) { return Num(truth ? 1 : 0); }

// A window pixel that the input script points at.
struct Pointer {
    int x, y;
};
// Pointers away from the column: over nothing, over the third button, a few pixels further
// inside it, and over the fifth.
constexpr Pointer kNowhere{8, 8}, kOverThird{200, 150}, kInsideThird{203, 152}, kOverFifth{200, 300};

std::string At(const Pointer& pointer) { return std::to_string(pointer.x) + " " + std::to_string(pointer.y); }

// A fixture screen "S" under the main menu's root, holding a column of buttons B1 to B5 chained
// by bottom and top neighbours, with the focus on B1. The third and fifth lie under the scripted
// pointers; the others far to the right of them.
class Menu {
public:
    explicit Menu(const std::string& input, int object = 469) : game(harness::Options(GAME_DATA, input)) {
        EXPECT_TRUE(game.boot());
        game.run(1);
        game.goto_room(kMainMenuRoom);
        game.run(1);
        EXPECT_EQ(game.room(), kMainMenuRoom);
        root = game.instances("obj_GUI_menu").at(0);
        screen = Create(root, 0, "S", 0, 0);
        Set(screen, "start_state", Text("B1"));
        for (int i = 1; i <= 5; ++i) {
            const std::string name = "B" + std::to_string(i);
            const bool underPointer = i == 3 || i == 5;
            const auto [x, y] = underPointer ? Gui(i == 3 ? kOverThird : kOverFifth) : std::pair{560.0, 40.0 * i};
            const int button = Create(screen, object, name, x, y);
            Set(button, "sprite_index", Num(kButtonSprite));
            buttons.push_back(button);
            const Value top = i > 1 ? Text("B" + std::to_string(i - 1)) : Num(kNoone);
            const Value bottom = i < 5 ? Text("B" + std::to_string(i + 1)) : Num(kNoone);
            game.call_as(screen, "scr_GUI_element_assign_neighbors", {Text(name), Num(kNoone), Num(kNoone), top, bottom});
        }
        // Entering the room asked the root for its start chain, which the next step activates.
        Set(root, "start_state", Text("S"));
        RunTo(kEntered + 1);
        EXPECT_EQ(Focus(), "B1");
    }

    int Create(int parent, int object, const std::string& name, double x, double y) {
        if (object == 0) object = int(game.call("asset_get_index", {Text("obj_GUI_element")}).Number());
        return int(game.call_as(parent, "scr_GUI_create", {Num(object), Text(name), Num(x), Num(y)}).Number());
    }
    void Set(int instance, const char* name, const Value& value) {
        game.call("variable_instance_set", {Num(instance), Text(name), value});
    }
    double Get(int instance, const char* name) { return game.var(instance, name).Number(); }
    std::string Focus() { return game.var(screen, "state").Text(); }
    // The GUI point that a window pixel maps to.
    std::pair<double, double> Gui(const Pointer& pointer) {
        const double scaleX = game.call("display_get_gui_width").Number() / game.call("window_get_width").Number();
        const double scaleY = game.call("display_get_gui_height").Number() / game.call("window_get_height").Number();
        return {std::floor(pointer.x * scaleX), std::floor(pointer.y * scaleY)};
    }
    // Runs up to and including the frame.
    void RunTo(int frame) {
        ASSERT_GE(frame, frame_);
        game.run(frame - frame_);
        frame_ = frame;
    }
    // The focused button after each frame from the next one through the last.
    std::vector<std::string> FocusThrough(int last) {
        std::vector<std::string> seen;
        while (frame_ < last) {
            RunTo(frame_ + 1);
            seen.push_back(Focus());
        }
        return seen;
    }

    harness::GameHarness game;
    int root = 0, screen = 0;
    std::vector<int> buttons;

private:
    int frame_ = kEntered;
};

// The frames, counted from the step in which the hold began, at which the focus changed, each
// with where it went.
std::vector<std::pair<int, std::string>> Moves(const std::vector<std::string>& seen, std::string from) {
    std::vector<std::pair<int, std::string>> moves;
    for (size_t step = 0; step < seen.size(); ++step) {
        if (seen[step] != from) moves.emplace_back(int(step), seen[step]);
        from = seen[step];
    }
    return moves;
}

using MoveList = std::vector<std::pair<int, std::string>>;

TEST(GuiNavigation, AHeldDirectionMovesAtOnceThenAfter16StepsThenEvery8AndStopsAtTheEnd) {
    Menu menu("frame 5 hold VK_DOWN 60\n");
    menu.RunTo(4);
    EXPECT_EQ(Moves(menu.FocusThrough(4 + 60), "B1"), (MoveList{{0, "B2"}, {16, "B3"}, {24, "B4"}, {32, "B5"}}));
    EXPECT_TRUE(menu.game.running());
}

TEST(GuiNavigation, AStopHoldsAHeldKeyAndANewPressMovesOn) {
    Menu menu("frame 5 hold VK_DOWN 40\nframe 60 press VK_DOWN\n");
    menu.game.call_as(menu.screen, "scr_GUI_element_set_stoppers", {Text("B3"), Bool(false), Bool(false), Bool(false), Bool(true)});
    EXPECT_EQ(menu.Get(menu.buttons[2], "bottom_stop"), 1);
    menu.RunTo(4);
    EXPECT_EQ(Moves(menu.FocusThrough(4 + 60), "B1"), (MoveList{{0, "B2"}, {16, "B3"}, {55, "B4"}}));
}

TEST(GuiNavigation, OfTwoDirectionsInOneStepTheLaterWinsAndANeighbourOfNooneDoesNothing) {
    Menu menu("frame 5 press VK_UP\nframe 8 press VK_LEFT\nframe 8 press VK_UP\n");
    menu.RunTo(5);
    EXPECT_EQ(menu.Focus(), "B1") << "no top neighbour";
    // From B3, left leads to B5 and up to B2: up is tried after left.
    menu.game.call_as(menu.screen, "scr_GUI_element_assign_neighbors",
                      {Text("B3"), Text("B5"), Num(kNoone), Text("B2"), Text("B4")});
    menu.game.call_as(menu.root, "_scr_GUI_activate", {Text("|/S/B3"), Num(menu.root)});
    menu.RunTo(7);
    EXPECT_EQ(menu.Focus(), "B3");
    menu.RunTo(8);
    EXPECT_EQ(menu.Focus(), "B2");
}

TEST(GuiNavigation, HoverTakesTheFocusInMouseModeOnlyAndNotDuringRebinding) {
    Menu menu("frame 5 mouse " + At(kNowhere) + "\nframe 7 mouse " + At(kOverThird) + "\nframe 9 press VK_DOWN\n" +
              "frame 12 mouse " + At(kInsideThird) + "\nframe 16 mouse " + At(kOverFifth) + "\n");
    menu.RunTo(6);
    EXPECT_EQ(menu.Get(menu.root, "mouse_mode"), 1);
    EXPECT_EQ(menu.Focus(), "B1");
    menu.RunTo(7);
    EXPECT_EQ(menu.Focus(), "B3") << "in the step the pointer came over it";
    // The key leaves mouse mode: the pointer resting on B3 steals nothing back; moved, it takes
    // the focus from the next step on.
    EXPECT_EQ(menu.FocusThrough(13), (std::vector<std::string>{"B3", "B4", "B4", "B4", "B4", "B3"}));
    menu.game.call("variable_global_set", {Text("rebind_screen"), Bool(true)});
    EXPECT_EQ(menu.FocusThrough(18), (std::vector<std::string>{"B3", "B3", "B3", "B3", "B3"}));
    menu.game.call("variable_global_set", {Text("rebind_screen"), Bool(false)});
    menu.RunTo(19);
    EXPECT_EQ(menu.Focus(), "B5");
}

TEST(GuiNavigation, TheElementsOfAContainerThatKeepsHoverToItselfHoverOnlyOnceItLetsThem) {
    Menu menu("frame 5 mouse " + At(kNowhere) + "\nframe 7 mouse " + At(kOverFifth) + "\n");
    menu.Set(menu.buttons[4], "x", Num(560));
    const int container = menu.Create(menu.screen, 476, "Box", 0, 0);  // obj_GUI_custom_container
    menu.Set(container, "can_hover_other_containers", Bool(false));
    const auto [x, y] = menu.Gui(kOverFifth);
    const int inner = menu.Create(container, 469, "Inner", x, y);
    menu.Set(inner, "sprite_index", Num(kButtonSprite));
    EXPECT_EQ(menu.Get(inner, "activate_on_mouse_hover_enabled"), 0);
    menu.Set(container, "can_hover_other_containers", Bool(true));
    EXPECT_EQ(menu.Get(menu.Create(container, 469, "Other", 0, 0), "activate_on_mouse_hover_enabled"), 1);

    menu.RunTo(8);
    EXPECT_EQ(menu.Focus(), "B1");
    // As the container's focus hook does: the resting pointer takes the focus in the next step.
    menu.Set(inner, "activate_on_mouse_hover_enabled", Bool(true));
    menu.RunTo(9);
    EXPECT_EQ(menu.Focus(), "Box");
    EXPECT_EQ(menu.game.var(container, "state").Text(), "Inner");
}

// The check boxes of the column show each press as a toggle.
TEST(GuiButtons, ClicksAndTheConfirmActionPressTheFocusedButtonOnly) {
    Menu menu("frame 5 mouse " + At(kNowhere) + "\nframe 7 click " + At(kOverThird) + "\nframe 9 click " +
                  At(kOverThird) + "\nframe 11 hold VK_ENTER 10\nframe 23 press VK_ENTER\nframe 25 click " +
                  At(kOverThird) + "\nframe 27 click " + At(kNowhere) + "\nframe 29 press VK_ENTER\nframe 29 click " +
                  At(kOverThird) + "\nframe 31 click " + At(kOverThird) + "\nframe 33 press VK_ENTER\n",
              470);
    const int box = menu.buttons[2];
    const auto checkedAt = [&](int frame) {
        menu.RunTo(frame);
        return menu.Get(box, "checked") != 0;
    };
    EXPECT_FALSE(checkedAt(7)) << "the first click only moved the focus";
    EXPECT_EQ(menu.Focus(), "B3");
    EXPECT_TRUE(checkedAt(9));
    EXPECT_FALSE(checkedAt(21)) << "a held confirm presses once";

    menu.Set(box, "prevent_menu_confirm_click", Bool(true));
    EXPECT_FALSE(checkedAt(23)) << "the confirm action is the button's own";
    EXPECT_TRUE(checkedAt(25)) << "a click still presses";
    menu.Set(box, "prevent_menu_confirm_click", Bool(false));
    EXPECT_TRUE(checkedAt(27)) << "a click beside the mask";
    EXPECT_EQ(menu.Focus(), "B3");
    EXPECT_TRUE(checkedAt(29)) << "a confirm and a click in one step toggle twice";

    menu.game.call("variable_global_set", {Text("rebind_screen"), Bool(true)});
    EXPECT_TRUE(checkedAt(31)) << "no clicks while rebinding";
    EXPECT_FALSE(checkedAt(33)) << "but the confirm action";
    menu.game.call("variable_global_set", {Text("rebind_screen"), Bool(false)});
}

TEST(GuiButtons, APressSchedulesTheClickTargetFromTheButtonsParent) {
    Menu menu("");
    const int button = menu.buttons[0];
    EXPECT_EQ(menu.Get(button, "click_target"), kNoone);
    EXPECT_EQ(menu.Get(button, "activate_on_mouse_hover"), 1);
    menu.game.call_as(button, "event_user", {Num(2)});
    EXPECT_EQ(menu.Get(menu.root, "scheduled_source"), kNoone) << "no target, no request";

    menu.Set(button, "click_target", Text("B4"));
    menu.game.call_as(button, "event_user", {Num(2)});
    EXPECT_EQ(menu.game.var(menu.root, "scheduled_path").Text(), "B4");
    EXPECT_EQ(menu.Get(menu.root, "scheduled_source"), menu.screen);
    menu.RunTo(4);
    EXPECT_EQ(menu.Focus(), "B4");
}

TEST(GuiButtons, ARadioButtonKeepsTheOthersOfItsGroupUnchecked) {
    Menu menu("");
    const int group = menu.Create(menu.screen, 0, "Group", 0, 0);
    menu.Set(group, "radio_state", Text("stale"));
    std::vector<int> radios;
    for (const char* name : {"A", "B", "C"}) radios.push_back(menu.Create(group, 471, name, 0, 0));
    EXPECT_EQ(menu.game.var(group, "radio_state").Text(), "noone") << "each new radio button resets the group";
    const auto checked = [&] {
        std::string names;
        for (const int radio : radios) {
            if (menu.Get(radio, "checked") != 0) names += menu.game.var(radio, "_name").Text();
        }
        return names;
    };
    const auto press = [&](int radio) { menu.game.call_as(radio, "event_user", {Num(2)}); };

    press(radios[1]);
    EXPECT_EQ(checked(), "B");
    EXPECT_EQ(menu.game.var(group, "radio_state").Text(), "B");
    // B's own press unchecks it on the way and names none; A then names itself.
    menu.Set(radios[1], "click_target", Text("B5"));
    press(radios[0]);
    EXPECT_EQ(checked(), "A");
    EXPECT_EQ(menu.game.var(group, "radio_state").Text(), "A");
    EXPECT_EQ(menu.game.var(menu.root, "scheduled_path").Text(), "B5") << "B's press ran";
    press(radios[0]);
    EXPECT_EQ(checked(), "");
    EXPECT_EQ(menu.game.var(group, "radio_state").Text(), "noone");
}

// A separate process: the fatal report ends it.
TEST(GuiNavigationDeathTest, ANeighbourNameThatIsNoChildEndsTheGame) {
    EXPECT_EXIT(
        RunToFatalInRoom(kLevelRoom, 1, [](harness::GameHarness& game) {
            const int root = game.instances("obj_GUI_menu").at(0);
            game.call_as(root, "scr_GUI_element_assign_neighbors",
                         {Text("Nothing"), Num(kNoone), Num(kNoone), Num(kNoone), Num(kNoone)});
        }),
        ::testing::ExitedWithCode(1), "Non existing GUI element referenced, check your names");
}

}  // namespace
