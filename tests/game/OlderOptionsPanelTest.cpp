// The older options panel's controls on a fixture screen: the test creates them under the main
// menu's screen, links them as a screen would and gives them the focus; the player's keys do the
// rest.
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using harness::Value;

// Drives the older options controls inside a booted game and reads back what they did from global
// variables and sprite numbers. A test builds its controls with Create, joins them by instance id
// with Link, and then either focuses one and presses keys or fires a user event on it directly.
// Both elements must exist before they are linked, and Focus has to succeed before key presses
// mean anything. Each test makes its own OlderPanel, so globals changed in one game are not
// carried over by the fixture.
constexpr int kMainMenuRoom = 2, kOpeningWipe = 261;
constexpr int kKeyLeft = 37, kKeyRight = 39, kKeySpace = 32;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

class OlderPanel {
public:
    // gtest's ASSERT macros cannot be used in a constructor, so a failed boot is only recorded
    // here and the lines below still run.
    OlderPanel() : game(harness::Options(GAME_DATA)) {
        EXPECT_TRUE(game.boot());
        game.goto_room(kMainMenuRoom);
        game.run(2);
        game.call("instance_destroy", {Num(kOpeningWipe)});
        root = game.instances("obj_menu_mainmenu").at(0);
        screen = int(game.call_as(root, "scr_GUI_get", {Text("|/Screen_Main")}).Number());
    }

    // A parent of 0 stands for the screen, so only nested elements need to name one. The object is
    // looked up by its asset name, which keeps object numbers out of the tests.
    int Create(const char* object, const char* name, int parent = 0) {
        const double index = game.call("asset_get_index", {Text(object)}).Number();
        return int(game.call_as(parent ? parent : screen, "scr_GUI_create", {Num(index), Text(name), Num(100), Num(100)}).Number());
    }
    // The link is an instance variable on the control that holds the other element's id.
    void Link(int control, const char* link, int element) {
        game.call("variable_instance_set", {Num(control), Text(link), Num(element)});
    }
    // The focus change is scheduled by the control's own name and awaited for at most 3 steps.
    // False means the control never became active, so callers assert on the result.
    bool Focus(int control) {
        game.call_as(screen, "scr_GUI_schedule", {game.var(control, "_name"), Num(screen)});
        return game.run_until([&] { return Number(control, "active") != 0; }, 3);
    }
    // Keys down together for one step, then up; the step after takes them in.
    void Press(std::initializer_list<int> keys) {
        // Every key goes down before the step runs, so a two-key case is seen within one and the
        // same step.
        for (int key : keys) game.key_down(key);
        game.run(1);
        for (int key : keys) game.key_up(key);
        game.run(1);
    }
    double Number(int instance, const char* name) { return game.var(instance, name).Number(); }
    double Global(const char* name) { return game.global(name).Number(); }
    void SetGlobal(const char* name, double value) { game.call("variable_global_set", {Text(name), Num(value)}); }

    harness::GameHarness game;
    int root = 0, screen = 0;
};

// Each case starts from a scale and a window width that no scale gives, so that a new width
// shows the scale was applied.
TEST(OlderOptionsPanel, ScaleStepsStayWithinOneToFiveAndAlwaysApply) {
    OlderPanel o;
    const int control = o.Create("obj_button_options_screenscale", "Scale");
    const int picture = o.Create("obj_text_scale", "Scale_Picture");
    ASSERT_TRUE(o.Focus(control));
    EXPECT_EQ(o.Number(control, "sprite_index"), 373);

    // Unlinked, the control changes nothing.
    o.SetGlobal("scale", 3);
    // A working left step from 3 would give 2, so an unchanged 3 cannot be mistaken for clamping.
    o.Press({kKeyLeft});
    EXPECT_EQ(o.Global("scale"), 3);
    o.Link(control, "stext2", picture);

    struct Case {
        double from;
        // The list does not own its keys; their backing arrays live as long as the cases array
        // below.
        std::initializer_list<int> keys;
        double to;
        double sprite;
    };
    // The two-key rows pin the order, left before right. From 1, left clamps at 1 and right gives
    // 2; from 5, left gives 4 and right returns to 5. The opposite order would end at 1 and 4.
    const Case cases[] = {
        {1, {kKeyLeft}, 1, 374},
        {5, {kKeyRight}, 5, 43},
        {6, {kKeyRight}, 5, 43},
        {6, {kKeyLeft}, 5, 43},
        {3, {kKeyLeft}, 2, 78},
        {1, {kKeyLeft, kKeyRight}, 2, 78},
        {5, {kKeyLeft, kKeyRight}, 5, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " with " + std::to_string(c.keys.size()) + " keys");
        o.SetGlobal("scale", c.from);
        o.SetGlobal("window_width", 1);
        o.game.call_as(picture, "event_user", {Num(10)});
        o.Press(c.keys);
        EXPECT_EQ(o.Global("scale"), c.to);
        // From 1 with left the scale stays 1, yet the width must go from 1 to 640, so a clamped
        // step applies too.
        EXPECT_EQ(o.Global("window_width"), 640 * c.to);
        EXPECT_EQ(o.Number(picture, "sprite_index"), c.sprite);
    }
    // Puts the picture on the sprite for 2 first, so that 78 after the event at scale 6 proves
    // nothing was changed.
    o.SetGlobal("scale", 2);
    o.game.call_as(picture, "event_user", {Num(10)});
    o.SetGlobal("scale", 6);
    o.game.call_as(picture, "event_user", {Num(10)});
    EXPECT_EQ(o.Number(picture, "sprite_index"), 78) << "a scale past five leaves the picture";
}

TEST(OlderOptionsPanel, TheScaleArrowsStepThroughTheirLink) {
    OlderPanel o;
    const int picture = o.Create("obj_text_scale", "Scale_Picture");
    const int left = o.Create("obj_button_options_arrow_left", "Arrow_Left");
    const int right = o.Create("obj_button_options_arrow_right", "Arrow_Right");
    o.Link(left, "stext", picture);
    o.Link(right, "stext", picture);
    o.SetGlobal("scale", 2);
    // The event is fired directly, so the arrow needs neither focus nor a step of the game.
    o.game.call_as(left, "event_user", {Num(2)});
    EXPECT_EQ(o.Global("scale"), 1);
    o.game.call_as(left, "event_user", {Num(2)});
    EXPECT_EQ(o.Global("scale"), 1);
    o.game.call_as(right, "event_user", {Num(2)});
    EXPECT_EQ(o.Global("scale"), 2);
    EXPECT_EQ(o.Number(picture, "sprite_index"), 78);
}

TEST(OlderOptionsPanel, GoingWindowedAppliesTheScaleAtOnceAndAgainThirtyStepsLater) {
    OlderPanel o;
    const int control = o.Create("obj_button_options_fullscreen", "Fullscreen");
    const int toggle = o.Create("obj_button_options_full_toggle", "Toggle");
    o.Link(control, "toggle_button", toggle);
    o.game.call("window_set_fullscreen", {Num(1)});
    o.game.run(3);
    ASSERT_TRUE(o.game.call("window_get_fullscreen").Number());
    ASSERT_TRUE(o.Focus(control));
    o.SetGlobal("scale", 2);
    o.SetGlobal("window_width", 1);
    o.game.call("keyboard_key_press", {Num(kKeySpace)});
    // Waiting stops as soon as the width changes, so the thirty steps below are counted from the
    // first application.
    ASSERT_TRUE(o.game.run_until([&] { return o.Global("window_width") != 1; }, 3));
    o.game.call("keyboard_key_release", {Num(kKeySpace)});
    EXPECT_FALSE(o.game.call("window_get_fullscreen").Number());
    EXPECT_EQ(o.Global("window_width"), 1280);
    EXPECT_EQ(o.Number(toggle, "sprite_index"), 207);
    // Spoils the width again so that the second application shows: 29 steps leave it at 1 and the
    // 30th makes it 640 * 2 = 1280.
    o.SetGlobal("window_width", 1);
    o.game.run(29);
    EXPECT_EQ(o.Global("window_width"), 1);
    o.game.run(1);
    EXPECT_EQ(o.Global("window_width"), 1280);
}

TEST(OlderOptionsPanel, AVolumeStepStopsAtTheSlidersEnd) {
    OlderPanel o;
    const int control = o.Create("obj_button_options_volume", "Volume");
    const int bar = o.Create("obj_GUI_element", "Bar");
    const int knob = o.Create("obj_GUI_slider", "Knob", bar);
    // The control reaches the knob through two links, its own to the bar and the bar's to the
    // knob.
    o.Link(bar, "slider", knob);
    o.Link(control, "sbar", bar);
    ASSERT_TRUE(o.Focus(control));
    EXPECT_EQ(o.Number(control, "sprite_index"), 32);
    // Half a step below the end: right would give 1.05 and must stop at 1. Left then gives 0.9,
    // where an unclamped value would have come back to 0.95.
    o.game.call("variable_instance_set", {Num(knob), Text("value"), Num(0.95)});
    o.Press({kKeyRight});
    EXPECT_EQ(o.Number(knob, "value"), 1);
    o.Press({kKeyLeft});
    EXPECT_DOUBLE_EQ(o.Number(knob, "value"), 0.9);
}

// The picture gives the missing timer flags their first value; left and right together flip once.
TEST(OlderOptionsPanel, TheTimerPictureStartsOffAndTheSwitchFlipsOncePerStep) {
    OlderPanel o;
    // The flag has to be missing at this point, or the zeros below would not show that creating
    // the picture set it.
    ASSERT_FALSE(o.game.call("variable_global_exists", {Text("enabletimer")}).Number());
    const int picture = o.Create("obj_text_onoff", "Timer_Picture");
    EXPECT_EQ(o.Number(picture, "sprite_index"), 420);
    EXPECT_EQ(o.Global("enabletimer"), 0);
    EXPECT_EQ(o.Global("enabletimer_level"), 0);

    const int control = o.Create("obj_button_options_speedruntimer", "Timer");
    o.Link(control, "stext", picture);
    ASSERT_TRUE(o.Focus(control));
    // Flipping once for each key would bring the flag back to 0, so a 1 shows a single flip.
    o.Press({kKeyLeft, kKeyRight});
    EXPECT_EQ(o.Global("enabletimer"), 1);
    EXPECT_EQ(o.Global("enabletimer_level"), 1);
    EXPECT_EQ(o.Number(picture, "sprite_index"), 334);

    const int arrow = o.Create("obj_button_options_arrow_speedrun_right", "Timer_Arrow");
    o.Link(arrow, "stext", picture);
    // The right arrow takes the flag from 1 to 0: it toggles, and does not stop at an end as the
    // scale arrows do.
    o.game.call_as(arrow, "event_user", {Num(2)});
    EXPECT_EQ(o.Global("enabletimer"), 0);
    EXPECT_EQ(o.Number(picture, "sprite_index"), 420);
}

}  // namespace
