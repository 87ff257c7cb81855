// The options screen's rows on a fixture page under the main menu's root, each bound to the real
// accessors of its setting: stepped by the menu keys, by their arrows and by the knob of a slider,
// with every change stored and "settings.ini" written at once; the locked window-scale row, the
// reset row, the sliding descriptions and the gliding highlight box.
#include "game/CapturedQuads.h"
#include "game/WriteCounter.h"
#include "support/BatchCapture.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2;
constexpr int kEntered = 2;  // the frame in which the main menu is entered
constexpr int kElement = 468, kMenuScrollable = 475;
constexpr int kArrowLeft = 128, kArrowRight = 206;
constexpr int kHighlightBox = 1282, kTabsHighlightBox = 1283, kLine = 1284;
constexpr int kChoose = 1286, kChooseShort = 1287, kWindowScale = 1288, kSlider = 1289, kButtonScript = 1290;
constexpr double kWhite = 0xffffff, kGrey = 0x5d5d5d;
// Setting indices.
constexpr int kDisplayMode = 0, kScale = 1, kScreenShake = 3, kMasterVolume = 7, kMuteOnFocusLoss = 11;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

struct Point {
    double x, y;
};
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }

// The first start fills the offscreen 1024 x 768 display, over which the 640 x 360 GUI is stretched:
// GUI point (x, y) is window pixel (1.6 x, 2.13 y).
std::string At(Point gui) {
    return std::to_string(std::lround(gui.x * 1024 / 640)) + " " + std::to_string(std::lround(gui.y * 768 / 360));
}

// The page stands where the options screen puts its pages; rows start at (27, 22), 20 apart.
constexpr Point kPage{107, 65};
constexpr double kRowX = 27, kFirstRowY = 22, kRowStep = 20;
double RowY(int row) { return kFirstRowY + kRowStep * row; }

// A page "Page" of a fixture screen "S" under the main menu's root, with its highlight box; rows
// are added by the test and the page is entered at its first row.
class Page {
public:
    explicit Page(const std::string& input = "", std::map<std::string, std::string> saves = {})
        : game(harness::Options(GAME_DATA, input, std::move(saves))) {
        EXPECT_TRUE(game.boot());
        game.run(1);
        game.goto_room(kMainMenuRoom);
        game.run(1);
        EXPECT_EQ(game.room(), kMainMenuRoom);
        root = game.instances("obj_GUI_menu").at(0);
        screen = Create(root, kElement, "S", {0, 0});
        page = Create(screen, kMenuScrollable, "Page", kPage);
        box = Create(page, kHighlightBox, "highlight_box", {kRowX, kFirstRowY});
        // Where the page puts its box when it is entered, as the options screen has it.
        Set(page, "highlight_x", Num(kRowX));
        Set(page, "highlight_y", Num(kFirstRowY));
    }

    // An element made by the parent with scr_GUI_create and the further arguments.
    int Create(int parent, int object, const std::string& name, Point at, const std::vector<Value>& extra = {}) {
        std::vector<Value> arguments{Num(object), Text(name), Num(at.x), Num(at.y)};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return int(game.call_as(parent, "scr_GUI_create", arguments).Number());
    }
    // A row of the page, its setting read and written through the accessor pair scr_get_option_<x>
    // and scr_set_option_<x>; the further arguments are the kind's.
    int Row(int object, const std::string& name, double y, const std::string& accessor, std::initializer_list<Value> extra,
            double x = kRowX) {
        std::vector<Value> arguments{Text(name + " label"), game.global("scr_get_option_" + accessor),
                                     game.global("scr_set_option_" + accessor)};
        arguments.insert(arguments.end(), extra);
        return Create(page, object, name, {x, y}, arguments);
    }
    int Child(int element, const char* name) {
        return int(game.call("ds_map_find_value", {game.var(element, "child_map"), Text(name)}).Number());
    }

    void Set(int instance, const char* name, const Value& value) {
        game.call("variable_instance_set", {Num(instance), Text(name), value});
    }
    double Get(int instance, const char* name) { return game.var(instance, name).Number(); }
    double Setting(int index) { return game.call("scr_get_setting", {Num(index)}).Number(); }
    void Store(const char* accessor, double value) { game.call(std::string("scr_set_option_") + accessor, {Num(value)}); }
    std::string Ini(const char* section, const char* key) {
        game.call("ini_open", {Text("settings.ini")});
        const std::string text = game.call("ini_read_string", {Text(section), Text(key), Text("")}).Text();
        game.call("ini_close");
        return text;
    }
    std::string Focus() { return game.var(page, "state").Text(); }
    // Moves the focus to the element at the path below the page, as the menu root does.
    void Activate(const std::string& path) { game.call_as(root, "_scr_GUI_activate", {Text("|/S/Page/" + path), Num(root)}); }
    double Frame(int arrow) { return Get(arrow, "image_index"); }

    // Enters the page at the named row.
    void Enter(const std::string& row) {
        Set(page, "start_state", Text(row));
        Set(screen, "start_state", Text("Page"));
        Set(root, "start_state", Text("S"));
        RunTo(kEntered + 1);
    }
    // Runs up to and including the frame.
    void RunTo(int frame) {
        ASSERT_GE(frame, frame_);
        game.run(frame - frame_);
        frame_ = frame;
    }
    int frame() const { return frame_; }

    // A point of a row in GUI space, from the row's own point.
    Point OnRow(double y, Point offset) { return kPage + Point{kRowX, y} + offset; }

    harness::GameHarness game;
    int root = 0, screen = 0, page = 0, box = 0;

private:
    int frame_ = kEntered;
};

// The middle of an arrow: its sprite is 8 x 14 with the origin at the top of its middle column.
constexpr Point kLeftArrowMiddle{198, 9}, kRightArrowMiddle{358, 9};

TEST(OptionRows, AVolumeSliderStepsByItsKeysAndByTenWithItsArrows) {
    const Point leftArrow = Point{kPage.x + kRowX, kPage.y + RowY(0)} + kLeftArrowMiddle;
    Page p("frame 5 press VK_RIGHT\nframe 7 press VK_RIGHT\nframe 9 press VK_RIGHT\nframe 11 press VK_RIGHT\n"
           "frame 13 press VK_RIGHT\nframe 15 press VK_RIGHT\nframe 17 press VK_LEFT\nframe 19 press VK_RIGHT\n"
           "frame 21 mouse " + At(leftArrow) + "\nframe 24 click " + At(leftArrow) + "\n");
    WriteCounter saves(p.game.saveArea(), "settings.ini");
    ASSERT_TRUE(saves.Watching()) << std::strerror(errno);
    ASSERT_EQ(p.Setting(kMasterVolume), 50) << "the default";
    const int row = p.Row(kSlider, "master_volume", RowY(0), "master_volume", {Num(100), Num(10)});
    EXPECT_EQ(p.Get(p.Child(row, "Button_Left"), "object_index"), kArrowLeft);
    EXPECT_EQ(p.Get(p.Child(row, "Button_Right"), "object_index"), kArrowRight);
    p.Enter("master_volume");
    EXPECT_EQ(p.Focus(), "master_volume");
    EXPECT_EQ(saves.Take(), 0) << "making a row stores nothing";

    const struct {
        int frame;
        double index;
        const char* what;
    } kSteps[] = {
        {5, 60, "right"},         {7, 70, "right"},           {9, 80, "right"},    {11, 90, "right"},
        {13, 100, "right"},       {15, 100, "right at 100"},  {17, 90, "left"},    {19, 100, "right"},
        {22, 100, "the pointer on the left arrow"},           {24, 90, "the left arrow clicked"},
    };
    for (const auto& step : kSteps) {
        p.RunTo(step.frame);
        EXPECT_EQ(p.Get(row, "options_index"), step.index) << step.what;
        EXPECT_EQ(p.Setting(kMasterVolume), step.index) << step.what;
        EXPECT_EQ(p.Ini("audio", "master_volume"), std::to_string(int(step.index))) << step.what;
        EXPECT_EQ(saves.Take(), step.frame == 22 ? 0 : 1) << step.what;
        EXPECT_EQ(p.game.var(p.Child(row, "Text_Option"), "text").Text(), std::to_string(int(step.index)) + "%");
    }
}

// The slider row sits off the grid so that the pointer, which stands on whole GUI pixels, can reach
// 37.4 % of the track. The knob's track runs from x 211 to 311 at y 9 in the row.
TEST(OptionRows, AScreenShakeSliderStepsByItsKeysItsArrowsAndTheDraggedKnob) {
    constexpr double kX = 27.6;
    const Point row0 = kPage + Point{kX, RowY(0)};
    const Point trackStart = row0 + Point{211, 9};
    const Point rightArrow = row0 + kRightArrowMiddle;
    const Point knobAt190 = trackStart + Point{94.4, 0};  // a whole pixel on the knob
    const Point at37 = trackStart + Point{37.4, 0};
    Page p("frame 5 press VK_RIGHT\nframe 7 mouse " + At(rightArrow) + "\nframe 9 click " + At(rightArrow) +
           "\nframe 11 press VK_LEFT\nframe 13 mouse " + At(knobAt190) + "\nframe 15 drag " + At(knobAt190) +
           " 20\nframe 16 mouse " + At(at37) + "\nframe 17 mouse " + At(trackStart + Point{170, 0}) + "\nframe 18 mouse " +
           At(trackStart + Point{-220, 0}) + "\n");
    p.Store("screenshake", 190);
    const int row = p.Row(kSlider, "screenshake", RowY(0), "screenshake", {Num(200), Num(20)}, kX);
    const int bar = p.Child(row, "Slider");
    const int knob = p.Child(bar, "Head");
    EXPECT_EQ(p.Get(p.Child(row, "Button_Left"), "change_amount"), 10);
    EXPECT_EQ(p.Get(p.Child(row, "Button_Right"), "change_amount"), 10);
    EXPECT_EQ(p.Get(knob, "x"), 100) << "95 % along a track that starts at 5";
    p.Enter("screenshake");
    WriteCounter saves(p.game.saveArea(), "settings.ini");

    // Each way of stepping starts again at 190.
    const auto restart = [&] {
        p.Set(row, "options_index", Num(190));
        p.game.call_as(row, "event_user", {Num(8)});
        saves.Take();
    };
    const struct {
        int frame;
        double index;
        const char* what;
    } kSteps[] = {{5, 200, "menu_right"}, {9, 200, "the right arrow"}, {11, 170, "menu_left"}};
    for (const auto& step : kSteps) {
        p.RunTo(step.frame);
        EXPECT_EQ(p.Get(row, "options_index"), step.index) << step.what;
        EXPECT_EQ(p.Setting(kScreenShake), step.index) << step.what;
        EXPECT_EQ(saves.Take(), 1) << step.what;
        restart();
    }

    p.RunTo(14);
    EXPECT_EQ(p.game.var(bar, "state").Text(), "Head") << "the knob took the focus by hover";
    EXPECT_EQ(p.Focus(), "screenshake");
    const struct {
        int frame;
        double index;
        const char* what;
    } kDrag[] = {{15, 189, "grabbed: 94.4 % is 188.8"}, {16, 75, "37.4 % rounds to 75"}, {17, 200, "past the end"},
                 {18, 0, "before the start"},      {19, 0, "held still"},          {20, 0, "held still"}};
    for (const auto& step : kDrag) {
        p.RunTo(step.frame);
        EXPECT_EQ(p.Get(row, "options_index"), step.index) << step.what;
        EXPECT_EQ(p.Setting(kScreenShake), step.index) << step.what;
        EXPECT_EQ(saves.Take(), 1) << step.what << ": the setter runs once a step";
        EXPECT_EQ(p.game.var(p.Child(row, "Text_Option"), "text").Text(), std::to_string(int(step.index)) + "%") << step.what;
        // The knob stands on the index's place: 75 of 200 is 42.5, to the even 42.
        EXPECT_EQ(p.Get(knob, "x"), std::nearbyint(5 + 100 * step.index / 200)) << step.what;
        EXPECT_EQ(p.Get(knob, "y"), 5) << step.what;
    }
}

// An on/off row and a wide row of three at their ends: the clamped step still stores and saves.
TEST(OptionRows, AChoiceRowAtItsEndStaysButStoresAgainAndBothKeysInOneStepStepOnce) {
    Page p("frame 5 press VK_LEFT\nframe 7 press VK_LEFT\nframe 7 press VK_RIGHT\nframe 10 press VK_RIGHT\n");
    p.Store("mute_on_focus_loss", 0);
    ASSERT_EQ(p.Setting(kDisplayMode), 3) << "fullscreen, the last of three";
    const int onOff = p.Row(kChooseShort, "mute", RowY(0), "mute_on_focus_loss", {Text("OFF"), Text("ON")});
    const int wide = p.Row(kChoose, "display_mode", RowY(1), "display_mode", {Text("WINDOWED"), Text("BORDERLESS"), Text("FULLSCREEN")});
    EXPECT_EQ(p.Get(wide, "options_index"), 2);
    EXPECT_EQ(p.Get(wide, "options_max"), 2);
    p.Enter("mute");
    WriteCounter saves(p.game.saveArea(), "settings.ini");

    const int left = p.Child(onOff, "Button_Left"), right = p.Child(onOff, "Button_Right");
    p.RunTo(5);
    EXPECT_EQ(p.Get(onOff, "options_index"), 0);
    EXPECT_EQ(saves.Take(), 1);
    EXPECT_EQ(p.game.var(p.Child(onOff, "Text_Option"), "text").Text(), "OFF");
    EXPECT_EQ(p.Frame(left), 0);
    EXPECT_EQ(p.Frame(right), 1);
    p.RunTo(7);
    EXPECT_EQ(p.Get(onOff, "options_index"), 1) << "left clamps at 0, then right";
    EXPECT_EQ(p.Setting(kMuteOnFocusLoss), 1);
    EXPECT_EQ(saves.Take(), 2);
    EXPECT_EQ(p.game.var(p.Child(onOff, "Text_Option"), "text").Text(), "ON");
    EXPECT_EQ(p.Frame(left), 1);
    EXPECT_EQ(p.Frame(right), 0);

    p.Activate("display_mode");
    saves.Take();
    p.RunTo(10);
    EXPECT_EQ(p.Get(wide, "options_index"), 2);
    EXPECT_EQ(p.Setting(kDisplayMode), 3);
    EXPECT_EQ(saves.Take(), 2) << "the display mode's setter saves the mode and the scale";
    EXPECT_EQ(p.Frame(p.Child(wide, "Button_Right")), 0);
    EXPECT_EQ(p.Frame(p.Child(wide, "Button_Left")), 1);
    EXPECT_EQ(p.Get(onOff, "options_index"), 1) << "the keys reach the focused row alone";
}

TEST(OptionRows, ArrowsShowTheirEndAndADisabledArrowIgnoresThePointer) {
    const Point rowLeft = kPage + Point{kRowX, RowY(1)} + kLeftArrowMiddle;
    Page p("frame 5 press VK_RIGHT\nframe 6 press VK_LEFT\nframe 8 press VK_ENTER\nframe 10 mouse " + At(rowLeft) +
           "\nframe 12 click " + At(rowLeft) + "\n");
    p.Store("display_mode", 1);
    const int single = p.Row(kChoose, "single", RowY(0), "placeholder", {Text("ONLY")});
    const int wide = p.Row(kChoose, "display_mode", RowY(1), "display_mode", {Text("WINDOWED"), Text("BORDERLESS"), Text("FULLSCREEN")});
    EXPECT_EQ(p.Get(single, "options_max"), 0);
    p.Enter("single");
    const int singleLeft = p.Child(single, "Button_Left"), singleRight = p.Child(single, "Button_Right");
    p.RunTo(6);
    EXPECT_EQ(p.Get(single, "options_index"), 0) << "a row of one option never moves";
    EXPECT_EQ(p.Frame(singleLeft), 0);
    EXPECT_EQ(p.Frame(singleRight), 0);

    const struct {
        double index, limit;
        bool highlighted;
        double frame;
    } kLooks[] = {{0, 0, true, 0}, {0, 0, false, 0}, {1, 0, true, 2}, {1, 0, false, 1}, {1, 2, true, 2}, {2, 2, true, 0}};
    const int wideRight = p.Child(wide, "Button_Right"), wideLeft = p.Child(wide, "Button_Left");
    for (const auto& look : kLooks) {
        p.Set(wide, "options_index", Num(look.index));
        p.game.call_as(wideRight, "scr_check_option_limit_reached", {Num(look.limit), Num(look.highlighted ? 1 : 0)});
        EXPECT_EQ(p.Frame(wideRight), look.frame) << look.index << " against " << look.limit << (look.highlighted ? ", highlighted" : "");
    }

    // At option 1 of 0 .. 2, the focused right arrow is confirmed.
    p.Set(wide, "options_index", Num(1));
    p.Activate("display_mode/Button_Right");
    EXPECT_EQ(p.Frame(wideRight), 2);
    p.RunTo(8);
    EXPECT_EQ(p.Get(wide, "options_index"), 2);
    EXPECT_EQ(p.Setting(kDisplayMode), 3);
    EXPECT_EQ(p.game.var(wide, "state").Text(), "Button_Right");
    EXPECT_EQ(p.Frame(wideRight), 0) << "focused, but at its end";
    EXPECT_EQ(p.Frame(wideLeft), 1);

    // The left arrow disabled: the pointer takes the focus to it, yet it neither lights up nor steps.
    p.game.call_as(wideLeft, "event_user", {Num(9)});
    EXPECT_EQ(p.Frame(wideLeft), 0);
    p.RunTo(11);
    EXPECT_EQ(p.game.var(wide, "state").Text(), "Button_Left");
    EXPECT_EQ(p.Frame(wideLeft), 0);
    p.RunTo(13);
    EXPECT_EQ(p.Get(wide, "options_index"), 2);
    EXPECT_EQ(p.Frame(wideLeft), 0);
    p.game.call_as(wideLeft, "event_user", {Num(10)});
    EXPECT_EQ(p.Frame(wideLeft), 1) << "enabled again: the look for its limit";
}

// The window-scale row below another row; the display starts fullscreen.
TEST(OptionRows, TheWindowScaleRowLocksOutsideWindowedModeAndFollowsTheStoredScale) {
    const Point rightArrow = kPage + Point{kRowX, RowY(1)} + kRightArrowMiddle;
    Page p("frame 5 press VK_RIGHT\nframe 6 mouse " + At(rightArrow) + "\nframe 8 click " + At(rightArrow) + "\n");
    const int other = p.Row(kChooseShort, "mute", RowY(0), "mute_on_focus_loss", {Text("OFF"), Text("ON")});
    const int row = p.Row(kWindowScale, "window_scale", RowY(1), "screen_scale",
                          {Num(1), Num(2), Num(3), Num(4), Num(5), Num(6)});
    const int left = p.Child(row, "Button_Left"), right = p.Child(row, "Button_Right");
    const int description = p.Child(row, "Text_Description"), value = p.Child(row, "Text_Option");
    p.Enter("mute");
    EXPECT_EQ(p.Get(row, "enabled"), 0) << "locked in its first step";
    const double index = p.Get(row, "options_index");
    EXPECT_EQ(index, p.Setting(kScale) - 1);

    WriteCounter saves(p.game.saveArea(), "settings.ini");
    p.Activate("window_scale");
    EXPECT_EQ(p.Get(p.box, "target_y"), RowY(1)) << "a locked row still takes the focus and the box";
    const struct {
        int frame;
        const char* what;
    } kDeaf[] = {{5, "menu_right"}, {8, "the right arrow clicked"}};
    for (const auto& step : kDeaf) {
        p.RunTo(step.frame);
        EXPECT_EQ(p.Get(row, "options_index"), index) << step.what;
        EXPECT_EQ(saves.Take(), 0) << step.what;
        EXPECT_EQ(p.Get(description, "color"), kGrey) << step.what;
        EXPECT_EQ(p.Get(value, "color"), kGrey) << step.what;
        EXPECT_EQ(p.Frame(left), 0) << step.what;
        EXPECT_EQ(p.Frame(right), 0) << step.what;
    }
    EXPECT_EQ(p.game.var(row, "state").Text(), "Button_Right") << "the arrow took the focus all the same";

    // Windowed: unlocked in the next step, the arrows showing their looks for the index.
    p.Set(row, "options_index", Num(1));
    p.game.call("scr_change_setting", {Num(kScale), Num(2)});
    p.game.call("scr_change_setting", {Num(kDisplayMode), Num(1)});
    p.RunTo(9);
    EXPECT_EQ(p.Get(row, "enabled"), 1);
    EXPECT_EQ(p.Get(description, "color"), kWhite);
    EXPECT_EQ(p.Get(value, "color"), kWhite);
    EXPECT_EQ(p.Frame(left), 1);
    EXPECT_EQ(p.Frame(right), 1);
    saves.Take();

    // A scale stored elsewhere shows within a step, and the row stores it once more.
    const struct {
        double scale;
        double leftFrame;
    } kScales[] = {{3, 1}, {1, 0}};
    for (const auto& c : kScales) {
        p.game.call("scr_change_setting", {Num(kScale), Num(c.scale)});
        p.RunTo(p.frame() + 1);
        EXPECT_EQ(p.Get(row, "options_index"), c.scale - 1) << c.scale;
        EXPECT_EQ(p.Get(value, "text"), c.scale) << c.scale;
        EXPECT_EQ(saves.Take(), 1) << c.scale;
        EXPECT_EQ(p.Frame(left), c.leftFrame) << c.scale;
        p.RunTo(p.frame() + 1);
        EXPECT_EQ(saves.Take(), 0) << c.scale << ": once";
    }
    EXPECT_EQ(p.Get(other, "options_index"), 0);
}

// The reset row under another row: confirm on it, or a click once the pointer has given it the
// focus, puts every binding back and writes "controls.ini".
TEST(OptionRows, TheResetRowRestoresTheDefaultBindingsOnConfirmOrClick) {
    const Point resetRow = kPage + Point{kRowX, RowY(1)} + Point{40, 10};
    Page p("frame 5 press VK_ENTER\nframe 8 mouse " + At(resetRow) + "\nframe 12 click " + At(resetRow) + "\n");
    p.Row(kChooseShort, "mute", RowY(0), "mute_on_focus_loss", {Text("OFF"), Text("ON")});
    const int reset = p.Create(p.page, kButtonScript, "reset", {kRowX, RowY(1)},
                               {Text("RESET"), p.game.global("scr_reset_bindings")});
    EXPECT_EQ(p.game.var(p.Child(reset, "Text_Description"), "text").Text(), "RESET");
    const auto bindings = [&] {
        const Value action = p.game.call("array_get", {p.game.global("actions"), Num(0)});
        return p.game.call("array_length", {p.game.call("array_get", {action, Num(3)})}).Number();
    };
    const double defaults = bindings();
    const auto unbind = [&] {
        p.game.call("scr_clear_bindings_from_action", {Num(0), Num(1)});
        ASSERT_LT(bindings(), defaults);
    };
    WriteCounter saves(p.game.saveArea(), "controls.ini");
    ASSERT_TRUE(saves.Watching()) << std::strerror(errno);

    p.Enter("reset");
    unbind();
    p.RunTo(5);
    EXPECT_EQ(bindings(), defaults) << "menu_confirm";
    EXPECT_EQ(saves.Take(), 1);

    p.Activate("mute");
    unbind();
    p.RunTo(11);
    EXPECT_EQ(p.Focus(), "reset") << "the pointer gave it the focus";
    EXPECT_LT(bindings(), defaults) << "hovering alone";
    EXPECT_EQ(saves.Take(), 0);
    p.RunTo(12);
    EXPECT_EQ(bindings(), defaults) << "the click";
    EXPECT_EQ(saves.Take(), 1);
}

// The description slides 12 pixels in with a cubic ease-out at 3 pixels a step of its length, the
// box glides at 12; the steps counted from the focus change between frames.
TEST(OptionRows, DescriptionsSlideAndTheBoxGlidesToTheFocusedRow) {
    const Point onRow1 = kPage + Point{kRowX, RowY(1)} + Point{40, 10};
    const Point onArrow1 = kPage + Point{kRowX, RowY(1)} + kRightArrowMiddle;
    Page p("frame 40 mouse " + At(onRow1) + "\nframe 50 mouse " + At(onArrow1) + "\n");
    const int row0 = p.Row(kChooseShort, "first", RowY(0), "mute_on_focus_loss", {Text("OFF"), Text("ON")});
    const int row1 = p.Row(kChooseShort, "second", RowY(1), "v_sync", {Text("OFF"), Text("ON")});
    const int text0 = p.Child(row0, "Text_Description"), text1 = p.Child(row1, "Text_Description");
    const int tabsBox = p.Create(p.screen, kTabsHighlightBox, "tabs_highlight_box", {102, 25});
    for (const int box : {p.box, tabsBox}) {
        EXPECT_EQ(p.Get(box, "_speed"), 12);
        EXPECT_EQ(p.Get(box, "threshold"), 1);
    }
    for (const auto& [name, value] : {std::pair{"x_text", 0}, {"localpos", 1}, {"threshold", 1}, {"_speed", 3},
                                      {"target_x_inactive", 0}, {"target_x_active", 12}}) {
        EXPECT_EQ(p.Get(text0, name), value) << name;
    }
    p.Enter("first");
    p.RunTo(8);
    EXPECT_EQ(p.Get(text0, "x_text"), 12);
    EXPECT_EQ(p.Get(p.box, "y"), RowY(0));

    p.Activate("second");
    std::vector<std::tuple<double, double, double>> steps;  // the two shifts and the box's y
    for (int i = 0; i < 4; ++i) {
        p.RunTo(p.frame() + 1);
        steps.emplace_back(p.Get(text0, "x_text"), p.Get(text1, "x_text"), p.Get(p.box, "y"));
    }
    // Leaving at 12: 3 / 12 a step as well.
    const std::vector<std::tuple<double, double, double>> expected{
        {5.0625, 6.9375, RowY(0) + 18.72}, {1.5, 10.5, RowY(1)}, {0.1875, 11.8125, RowY(1)}, {0, 12, RowY(1)}};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(std::get<0>(steps[i]), std::get<0>(expected[i]), 1e-9) << "step " << i + 1;
        EXPECT_NEAR(std::get<1>(steps[i]), std::get<1>(expected[i]), 1e-9) << "step " << i + 1;
        EXPECT_NEAR(std::get<2>(steps[i]), std::get<2>(expected[i]), 1e-4) << "step " << i + 1 << ", in single precision";
    }

    // Left two steps after it came: from 10.5 back at 3 / 10.5 a step.
    p.Activate("first");
    p.RunTo(p.frame() + 4);
    p.Activate("second");
    p.RunTo(p.frame() + 2);
    EXPECT_NEAR(p.Get(text1, "x_text"), 10.5, 1e-9);
    p.Activate("first");
    std::vector<double> back;
    for (int i = 0; i < 3; ++i) {
        p.RunTo(p.frame() + 1);
        back.push_back(p.Get(text1, "x_text"));
    }
    EXPECT_NEAR(back[0], 3.83, 0.005);
    EXPECT_NEAR(back[1], 0.83, 0.005);
    EXPECT_EQ(back[2], 0);

    // The pointer comes onto the second row, then onto its own arrow: only the arrow hears of it.
    p.Activate("first");
    p.RunTo(39);
    EXPECT_EQ(p.Focus(), "first");
    p.RunTo(49);
    EXPECT_EQ(p.Focus(), "second") << "hover";
    EXPECT_EQ(p.Get(text1, "x_text"), 12);
    EXPECT_EQ(p.Get(p.box, "y"), RowY(1));
    const double slideStart = p.Get(text1, "old_target_x"), boxProgress = p.Get(p.box, "localpos");
    p.RunTo(51);
    EXPECT_EQ(p.Focus(), "second");
    EXPECT_EQ(p.game.var(row1, "state").Text(), "Button_Right");
    EXPECT_EQ(p.Frame(p.Child(row1, "Button_Right")), 2) << "the arrow lights up";
    EXPECT_EQ(p.Get(text1, "old_target_x"), slideStart) << "no new slide";
    EXPECT_EQ(p.Get(p.box, "localpos"), boxProgress) << "no new glide";
}

// What a drawing hands the batch, without the runs it came in.
std::vector<std::tuple<float, float, float, float, float, float, uint32_t>> Drawn(const std::function<void()>& draw) {
    BatchCapture capture;
    capture.Clear();
    draw();
    std::vector<std::tuple<float, float, float, float, float, float, uint32_t>> shapes;
    for (const Quad& q : Quads(capture)) shapes.emplace_back(q.left, q.top, q.right, q.bottom, q.u, q.v, q.colour);
    return shapes;
}

// Rows made in each language, whose font corrections differ (3 for English, -2 for the others):
// the top-aligned drawing takes off what the creation added.
TEST(OptionRows, DescriptionsStandTwoAndValuesFourPixelsBelowTheRowInEveryLanguage) {
    Page p;
    const Value offsets = p.game.global("list_font_y_offsets");
    p.game.call("ds_list_replace", {offsets, Num(0), Num(3)});
    p.game.call("ds_list_replace", {offsets, Num(1), Num(-2)});
    constexpr int kLanguages = 10;
    for (int language = 0; language < kLanguages; ++language) {
        p.game.call("variable_global_set", {Text("language"), Num(language)});
        const std::string name = "row" + std::to_string(language);
        const int row = p.Row(kChooseShort, name, RowY(language), "mute_on_focus_loss", {Text("OFF"), Text("ON")});
        const struct {
            const char* child;
            int sizeClass, halign;
            double x, below;
            std::string text;
        } kTexts[] = {{"Text_Description", 2, 0, kRowX, 2, name + " label"}, {"Text_Option", 3, 1, kRowX + 337, 4, "OFF"}};
        for (const auto& t : kTexts) {
            const auto drawn = Drawn([&] { p.game.call_as(p.Child(row, t.child), "event_user", {Num(5)}); });
            const auto byHand = Drawn([&] {
                p.game.call("draw_set_font", {p.game.call("scr_get_font", {Num(t.sizeClass)})});
                p.game.call("draw_set_halign", {Num(t.halign)});
                p.game.call("draw_set_valign", {Num(0)});
                const Value white = Num(kWhite);
                p.game.call("draw_text_color", {Num(t.x), Num(RowY(language) + t.below), Text(t.text), white, white, white, white, Num(1)});
            });
            EXPECT_FALSE(byHand.empty());
            EXPECT_EQ(drawn, byHand) << t.child << " in language " << language;
        }
    }
}

// A page of the options screen: a section with one row of each kind, the slider focused.
TEST(OptionRows, GoldenAPageWithOneRowOfEachKind) {
    Page p;
    p.game.call("scr_change_setting", {Num(kDisplayMode), Num(1)});
    p.game.call("scr_change_setting", {Num(kScale), Num(2)});
    const int line = p.Create(p.page, kLine, "video", {10, 0}, {Text("VIDEO")});
    const int title = p.Child(line, "Text");
    EXPECT_EQ(p.Get(title, "color"), 0xff4bc1) << "make_colour_rgb(193, 75, 255)";
    EXPECT_EQ(p.Get(title, "_alignment"), 0);
    EXPECT_EQ(p.Get(title, "font"), p.game.call("scr_get_font", {Num(1)}).Number());
    p.Row(kChoose, "display_mode", RowY(0), "display_mode", {Text("WINDOWED"), Text("BORDERLESS"), Text("FULLSCREEN")});
    p.Row(kWindowScale, "window_scale", RowY(1), "screen_scale", {Num(1), Num(2), Num(3), Num(4), Num(5), Num(6)});
    p.Row(kChooseShort, "mute", RowY(2), "mute_on_focus_loss", {Text("OFF"), Text("ON")});
    p.Row(kSlider, "master_volume", RowY(3), "master_volume", {Num(100), Num(10)});
    p.Create(p.page, kButtonScript, "reset", {kRowX, RowY(4)}, {Text("reset label"), p.game.global("scr_reset_bindings")});
    p.Enter("master_volume");
    p.RunTo(20);
    const std::string file = "game_option_rows.png";
    p.game.call("screen_save", {Text(file)});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(p.game.saveArea() + file, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "game_option_rows"));
}

}  // namespace
