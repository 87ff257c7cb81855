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
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2;
constexpr int kEntered = 2;  // the frame in which the main menu is entered
constexpr int kElement = 468, kMenuScrollable = 475;
constexpr int kArrowLeft = 128, kArrowRight = 206;
constexpr int kDescriptionText = 1280, kHighlightBox = 1282, kLine = 1284;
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

// The harness's window is twice the GUI's size, so GUI point (x, y) is window pixel (2x, 2y).
std::string At(Point gui) { return std::to_string(int(2 * gui.x)) + " " + std::to_string(int(2 * gui.y)); }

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
    }

    // An element made by the parent with scr_GUI_create and the further arguments.
    int Create(int parent, int object, const std::string& name, Point at, const std::vector<Value>& extra = {}) {
        std::vector<Value> arguments{Num(object), Text(name), Num(at.x), Num(at.y)};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return int(game.call_as(parent, "scr_GUI_create", arguments).Number());
    }
    // A row of the page, its setting read and written through the accessor pair scr_get_option_<x>
    // and scr_set_option_<x>; the further arguments are the kind's.
    int Row(int object, const std::string& name, double y, const std::string& accessor, std::initializer_list<Value> extra) {
        std::vector<Value> arguments{Text(name + " label"), game.global("scr_get_option_" + accessor),
                                     game.global("scr_set_option_" + accessor)};
        arguments.insert(arguments.end(), extra);
        return Create(page, object, name, {kRowX, y}, arguments);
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

}  // namespace
