// Knobs dragged along their tracks with the mouse, and the scroll bars built on them: the vertical
// bar that leads its page while it has the focus and follows it otherwise, and the value bar that
// chooses an option row's entry. Each test builds a fixture screen under the main menu's root and
// drags with scripted mouse input.
#include "game/LentHandler.h"
#include "runtime/instances/Instance.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2;
constexpr int kEntered = 2;  // the frame in which the main menu is entered
constexpr int kElement = 468, kButton = 469, kMenuScrollable = 474;
constexpr int kSlider = 1110, kScrollBarMain = 1111, kScrollBar = 1113, kHeadMain = 1112, kHead = 1114;
constexpr int kKnobSprite = 1113;   // 6 x 10, origin at its centre (3, 5), a full mask
constexpr int kButtonSprite = 686;  // 160 x 28, origin at its centre, a full mask
constexpr int kUserEvent8 = 18;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }
Value Bool(bool truth) { return Num(truth ? 1 : 0); }

struct Point {
    double x, y;
};
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// The window is twice the picture's size, so GUI point (x, y) is window pixel (2x, 2y).
std::string At(Point gui) { return std::to_string(int(2 * gui.x)) + " " + std::to_string(int(2 * gui.y)); }

// A fixture screen "S" under the main menu's root, entered once its elements are made.
class Fixture {
public:
    explicit Fixture(const std::string& input)
        : game(harness::Options(GAME_DATA, input, {{"settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"2\"\r\n"}})) {
        EXPECT_TRUE(game.boot());
        game.run(1);
        game.goto_room(kMainMenuRoom);
        game.run(1);
        EXPECT_EQ(game.room(), kMainMenuRoom);
        EXPECT_EQ(2 * game.call("display_get_gui_width").Number(), game.call("window_get_width").Number());
        EXPECT_EQ(2 * game.call("display_get_gui_height").Number(), game.call("window_get_height").Number());
        root = game.instances("obj_GUI_menu").at(0);
        screen = Create(root, kElement, "S", 0, 0);
    }

    int Create(int parent, int object, const std::string& name, double x, double y, const Value& extra = Value()) {
        return int(game.call_as(parent, "scr_GUI_create", {Num(object), Text(name), Num(x), Num(y), extra}).Number());
    }
    void Set(int instance, const char* name, const Value& value) {
        game.call("variable_instance_set", {Num(instance), Text(name), value});
    }
    void SetPoint(int instance, const char* x, const char* y, Point point) {
        Set(instance, x, Num(point.x));
        Set(instance, y, Num(point.y));
    }
    double Get(int instance, const char* name) { return game.var(instance, name).Number(); }
    Point Position(int instance) { return {Get(instance, "x"), Get(instance, "y")}; }
    // Enters the screen along the chain of start states, the first of them the screen's.
    void Enter(const std::vector<std::pair<int, std::string>>& chain) {
        for (const auto& [element, start] : chain) Set(element, "start_state", Text(start));
        Set(root, "start_state", Text("S"));
        RunTo(kEntered + 1);
    }
    std::string Focus(int element) { return game.var(element, "state").Text(); }
    // Runs up to and including the frame.
    void RunTo(int frame) {
        ASSERT_GE(frame, frame_);
        game.run(frame - frame_);
        frame_ = frame;
    }
    int frame() const { return frame_; }

    harness::GameHarness game;
    int root = 0, screen = 0;

private:
    int frame_ = kEntered;
};

// A bare slider "K" on the screen, with a knob sprite that has a mask, its track placed by the test.
struct Knob {
    Fixture& f;
    int id;

    explicit Knob(Fixture& fixture) : f(fixture), id(fixture.Create(fixture.screen, kSlider, "K", 0, 0)) {
        f.Set(id, "sprite_index", Num(kKnobSprite));
    }
    // A track from the point along the vector, with the knob at the value's place.
    void Track(Point start, Point along, double steps = 1) {
        f.SetPoint(id, "start_x", "start_y", start);
        f.SetPoint(id, "end_x", "end_y", start + along);
        f.Set(id, "steps", Num(steps));
        f.game.call_as(id, "event_user", {Num(2)});
    }
    double Current() { return f.Get(id, "value"); }
    bool Grabbed() { return f.Get(id, "grabbed") != 0; }
};

TEST(Slider, TheCreationMakesTheTrackAbsoluteAndPutsTheKnobAtItsStart) {
    Fixture f("");
    const int knob = f.Create(f.screen, kSlider, "K", 30, 40);
    EXPECT_EQ(f.Get(knob, "activate_on_mouse_hover"), 1);
    EXPECT_EQ(f.Get(knob, "steps"), 1);
    EXPECT_EQ(f.Get(knob, "value"), 0);
    EXPECT_EQ(f.Get(knob, "grabbed"), 0);
    // The value head's defaults: a track 100 pixels to the right of where it is made.
    const int head = f.Create(f.screen, kHead, "H", 30, 40);
    for (const auto& [name, expected] :
         {std::pair{"start_x", 30}, {"start_y", 40}, {"end_x", 130}, {"end_y", 40}, {"x", 30}, {"y", 40}}) {
        EXPECT_EQ(f.Get(head, name), expected) << name;
    }
}

// The pointer rests at one point after the grab while each case lays a new track under it, so
// the offsets are the pointer's from the track's start.
TEST(Slider, TheValueFollowsThePointersProjectionOntoTheTrackFromTheGrabToTheRelease) {
    constexpr Point kPress{150, 100}, kPointer{200, 130}, kAside{240, 130};
    Fixture f("frame 5 drag " + At(kPress) + " 30\nframe 6 mouse " + At(kPointer) + "\nframe 20 mouse " + At(kAside) +
              "\n");
    Knob k(f);
    f.Enter({{f.screen, "K"}});
    EXPECT_EQ(f.Focus(f.screen), "K");

    // The press lands two pixels along from the knob's centre, and moves the value there at once.
    const Point start = kPress - Point{2, 0};
    k.Track(start, {100, 0});
    f.RunTo(5);
    EXPECT_TRUE(k.Grabbed());
    EXPECT_DOUBLE_EQ(k.Current(), 0.02);
    EXPECT_EQ(f.Position(k.id).x, start.x + 2);

    const struct {
        const char* name;
        Point along;
        double steps;
        Point offset;  // the pointer's from the track's start
        double value;
        Point knob;  // from the track's start
    } kCases[] = {
        {"a quarter along, whatever the height", {100, 0}, 1, {25, 37}, 0.25, {25, 0}},
        {"before the start", {100, 0}, 1, {-40, 0}, 0, {0, 0}},
        {"beyond the end", {100, 0}, 1, {180, -9}, 1, {100, 0}},
        {"five steps, snapped down", {100, 0}, 5, {30, 0}, 0.25, {25, 0}},
        {"five steps, snapped up", {100, 0}, 5, {40, 0}, 0.5, {50, 0}},
        {"a vertical track follows y", {0, 100}, 1, {13, 25}, 0.25, {0, 25}},
        {"a track without length", {0, 0}, 1, {13, 25}, 0, {0, 0}},
    };
    for (const auto& c : kCases) {
        const Point caseStart = kPointer - c.offset;
        k.Track(caseStart, c.along, c.steps);
        f.RunTo(f.frame() + 1);
        EXPECT_NEAR(k.Current(), c.value, 1e-12) << c.name;
        const Point knob = f.Position(k.id) - caseStart;
        EXPECT_EQ(knob.x, c.knob.x) << c.name;
        EXPECT_EQ(knob.y, c.knob.y) << c.name;
        EXPECT_TRUE(k.Grabbed()) << c.name;
    }

    // While keys are rebound the knob holds on and stays put; then it follows again.
    const Point quarter = kPointer - Point{25, 0};
    k.Track(quarter, {100, 0});
    f.game.call("variable_global_set", {Text("rebind_screen"), Bool(true)});
    f.RunTo(20);
    EXPECT_TRUE(k.Grabbed());
    EXPECT_EQ(k.Current(), 0);
    EXPECT_EQ(f.Position(k.id).x, quarter.x);
    f.game.call("variable_global_set", {Text("rebind_screen"), Bool(false)});
    f.RunTo(21);
    EXPECT_DOUBLE_EQ(k.Current(), 0.65);
    EXPECT_EQ(f.Position(k.id).x, quarter.x + 65);

    f.RunTo(35);
    EXPECT_FALSE(k.Grabbed()) << "released";
    f.RunTo(36);
    EXPECT_DOUBLE_EQ(k.Current(), 0.65);
}

// The knob's mask spans x -3 .. 2 and y -5 .. 4 around its place.
TEST(Slider, OnlyAPressOnTheFocusedKnobGrabsAndLosingTheFocusLetsGo) {
    constexpr Point kNowhere{4, 4}, kKnob{150, 100}, kBesideKnob{170, 100}, kOverButton{150, 200};
    Fixture f("frame 4 mouse " + At(kNowhere) + "\nframe 6 click " + At(kKnob) + "\nframe 8 click " + At(kBesideKnob) +
              "\nframe 10 drag " + At(kKnob) + " 10\nframe 12 mouse " + At(kOverButton) + "\n");
    const int button = f.Create(f.screen, kButton, "B", kOverButton.x, kOverButton.y);
    f.Set(button, "sprite_index", Num(kButtonSprite));
    Knob k(f);
    k.Track(kKnob, {100, 0});
    f.Enter({{f.screen, "B"}});

    f.RunTo(6);
    EXPECT_EQ(f.Focus(f.screen), "K") << "the press's pointer came over the knob: hover";
    EXPECT_FALSE(k.Grabbed()) << "but the knob had no focus yet";
    f.RunTo(8);
    EXPECT_FALSE(k.Grabbed()) << "a press on the track beside the knob";
    EXPECT_EQ(k.Current(), 0);
    f.RunTo(10);
    EXPECT_TRUE(k.Grabbed());

    // Dragged over the button, which takes the focus by hover: the drag ends there.
    f.RunTo(12);
    EXPECT_EQ(f.Focus(f.screen), "B");
    EXPECT_FALSE(k.Grabbed());
    EXPECT_EQ(k.Current(), 0) << "the pointer's projection lies before the start";
}

// One User Event 8 as a row heard it, with the choice it held then.
struct Choice {
    int row;
    double index;
    bool operator==(const Choice&) const = default;
};

// Lends the plain element a User Event 8 that writes down who heard it and the choice then.
class Choices {
public:
    explicit Choices(harness::GameHarness& game) : game_(game) { current_ = this; }
    ~Choices() { current_ = nullptr; }
    Choices(const Choices&) = delete;
    Choices& operator=(const Choices&) = delete;

    std::vector<Choice> Take() { return std::exchange(heard_, {}); }

private:
    static void Run(TVObjectBase* self, TVObjectBase*) {
        const int id = static_cast<CInstance*>(self)->id;
        current_->heard_.push_back({id, current_->game_.var(id, "options_index").Number()});
    }

    static inline Choices* current_ = nullptr;
    harness::GameHarness& game_;
    LentHandler handler_{kElement, EVENT_OTHER, kUserEvent8, &Run};
    std::vector<Choice> heard_;
};

// A row "Row" holding the value bar "Slider", whose head's track runs from (5, 5) to (105, 5)
// in the bar; the pointer is placed 35 pixels along it.
TEST(ScrollBars, TheValueHeadChoosesTheRowsOptionWithHalvesToEven) {
    constexpr Point kPress{150, 100}, kAlong35{185, 100}, kBeyond{300, 100}, kBefore{100, 100};
    Fixture f("frame 5 drag " + At(kPress) + " 20\nframe 6 mouse " + At(kAlong35) + "\nframe 7 mouse " + At(kBeyond) +
              "\nframe 8 mouse " + At(kBefore) + "\n");
    const Point rowAt = kPress - Point{5, 5};
    const int row = f.Create(f.screen, kElement, "Row", rowAt.x, rowAt.y);
    f.Set(row, "options_max", Num(10));
    f.Set(row, "options_index", Num(7));
    const int bar = f.Create(row, kScrollBar, "Slider", 0, 0);
    const int head = int(f.Get(bar, "slider"));
    EXPECT_EQ(f.game.var(head, "object_index").Number(), kHead);
    EXPECT_EQ(f.game.var(head, "_name").Text(), "Head");
    EXPECT_EQ(f.Get(head, "horizontal"), 1);
    EXPECT_EQ(f.Position(head).x, 5);
    EXPECT_EQ(f.Get(head, "end_x"), 105);

    Choices choices(f.game);
    f.Enter({{f.screen, "Row"}, {row, "Slider"}, {bar, "Head"}});
    EXPECT_EQ(f.Focus(bar), "Head");

    const struct {
        int frame;
        double value;
        double index;
    } kSteps[] = {{5, 0, 0}, {6, 0.35, 4}, {7, 1, 10}, {8, 0, 0}};
    for (const auto& step : kSteps) {
        f.RunTo(step.frame);
        EXPECT_NEAR(f.Get(head, "value"), step.value, 1e-12) << "frame " << step.frame;
        EXPECT_EQ(f.Get(row, "options_index"), step.index) << "frame " << step.frame;
        EXPECT_EQ(choices.Take(), (std::vector<Choice>{{row, step.index}})) << "frame " << step.frame;
    }
    EXPECT_EQ(f.Position(head).x, 5) << "at the start again";
}

// A page with the vertical bar beside it; the head's track runs from (3, 59) to (3, 174) in the
// bar, 115 pixels. The bar sits half a pixel off the GUI's grid so that the pointer can reach the
// track's middle.
TEST(ScrollBars, TheVerticalHeadLeadsItsPageWhileFocusedAndFollowsItOtherwise) {
    constexpr Point kMiddle{150, 200};
    const Point barAt = kMiddle - Point{3, 59 + 57.5};
    const Point press = barAt + Point{3, 59 + 3.5};  // on the head at the track's start
    // The pointer leaves the head after the drag, so that hover does not take the focus back.
    Fixture f("frame 5 drag " + At(press) + " 2\nframe 6 mouse " + At(kMiddle) + "\nframe 8 mouse 4 4\n");
    const int page = f.Create(f.screen, kMenuScrollable, "Page", 300, 0);
    const int bar = f.Create(f.screen, kScrollBarMain, "Bar", barAt.x, barAt.y, Num(page));
    f.Create(f.screen, kElement, "Other", 0, 0);
    const int head = int(f.Get(bar, "slider"));
    EXPECT_EQ(f.game.var(head, "object_index").Number(), kHeadMain);
    EXPECT_EQ(f.Get(head, "scrollable"), page);
    EXPECT_EQ(f.Get(head, "vertical"), 1);
    EXPECT_EQ(f.Position(head).y, 59);
    f.Set(head, "min_y", Num(40));
    f.Set(head, "max_y", Num(240));
    f.Enter({{f.screen, "Bar"}, {bar, "Head"}});
    EXPECT_EQ(f.Get(page, "pos_y"), 40) << "the focused head leads from the first pass";
    EXPECT_EQ(f.Get(page, "target_y"), 40);

    f.RunTo(5);
    EXPECT_NE(f.Get(head, "grabbed"), 0);
    f.RunTo(6);
    EXPECT_EQ(f.Get(head, "value"), 0.5);
    EXPECT_EQ(f.Get(page, "pos_y"), 140) << "in the step of the drag";
    EXPECT_EQ(f.Get(page, "target_y"), 140);
    f.RunTo(8);
    EXPECT_EQ(f.Get(head, "grabbed"), 0);
    EXPECT_EQ(f.Get(page, "pos_y"), 140) << "no easing follows";

    // The focus leaves; the page eases to the start of its range, and the head rides along.
    f.game.call_as(f.root, "_scr_GUI_activate", {Text("|/S/Other"), Num(f.root)});
    EXPECT_EQ(f.Focus(f.screen), "Other");
    f.Set(page, "target_y", Num(40));
    std::vector<double> offsets;
    for (int step = 0; step < 4; ++step) {
        f.RunTo(f.frame() + 1);
        const double offset = f.Get(page, "pos_y");
        offsets.push_back(offset);
        const double value = (offset - 40) / 200;
        EXPECT_DOUBLE_EQ(f.Get(head, "value"), value) << "offset " << offset;
        EXPECT_EQ(f.Position(head).y, std::nearbyint(59 + 115 * value)) << "offset " << offset;
    }
    EXPECT_EQ(offsets, (std::vector<double>{132, 124, 116, 108}));

    // Offsets outside the range hold the head at a track end; an empty range at the start.
    const struct {
        const char* name;
        double minY, maxY, offset;
        double value;
    } kCases[] = {
        {"beyond the range", 40, 240, 500, 1},
        {"before the range", 40, 240, -60, 0},
        {"beyond the range again", 40, 240, 500, 1},
        {"an empty range", 80, 80, 120, 0},
    };
    for (const auto& c : kCases) {
        f.Set(head, "min_y", Num(c.minY));
        f.Set(head, "max_y", Num(c.maxY));
        f.Set(page, "pos_y", Num(c.offset));
        f.Set(page, "target_y", Num(c.offset));
        f.RunTo(f.frame() + 1);
        EXPECT_EQ(f.Get(head, "value"), c.value) << c.name;
        EXPECT_EQ(f.Position(head).y, 59 + 115 * c.value) << c.name;
    }
}

}  // namespace
