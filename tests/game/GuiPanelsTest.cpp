// The menus' panels on fixture trees under the main menu's root: scrollable areas that clip their
// children and follow the focus, custom containers that fade, slide and take the focus after a
// delay, the title-screen and menu buttons, and the save-slot list with its file menus.
#include "game/CapturedQuads.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "support/BatchCapture.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2;
constexpr int kElement = 468, kButton = 469, kMovableSprite = 472, kScrollable = 473, kMenuScrollable = 474,
              kOptionsPage = 475, kContainer = 476, kContainer2 = 477, kSavefiles = 478, kFileSelect = 479,
              kFileSelectNewgame = 480, kMainMenu = 481, kPauseMenu = 482, kTexts = 438, kAnchoredText = 241;
constexpr int kTitleButton = 930, kFlippedTitleButton = 931, kMenuButton = 932;
constexpr int kTitleHighlight = 930, kTitleIdle = 931, kFlippedHighlight = 932, kFlippedIdle = 933, kMenuHighlight = 934,
              kMenuIdle = 935;
constexpr int kMenuClick = 3, kOutlineShader = 12;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// A window at twice the picture's size: window pixels are twice the GUI's.
std::map<std::string, std::string> AtScaleTwo(std::map<std::string, std::string> saves) {
    saves.try_emplace("settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"2\"\r\n");
    return saves;
}

// A fixture screen "S" under the main menu's root, active from the first step, and the steps from
// then on counted.
class Panels {
public:
    explicit Panels(const std::string& input = {}, std::map<std::string, std::string> saves = {})
        : game(harness::Options(GAME_DATA, input, AtScaleTwo(std::move(saves)))) {
        EXPECT_TRUE(game.boot());
        game.run(1);
        game.goto_room(kMainMenuRoom);
        game.run(1);
        EXPECT_EQ(game.room(), kMainMenuRoom);
        root = game.instances("obj_GUI_menu").at(0);
        screen = Create(root, kElement, "S", 0, 0);
        Set(root, "start_state", Text("S"));
    }

    int Create(int parent, int object, const std::string& name, double x = 0, double y = 0) {
        return int(game.call_as(parent, "scr_GUI_create", {Num(object), Text(name), Num(x), Num(y)}).Number());
    }
    // A label with its text, centred on its parent.
    int Label(int parent, const std::string& name, const std::string& text) {
        return int(game.call_as(parent, "scr_GUI_create", {Num(kAnchoredText), Text(name), Num(0), Num(0), Text(text), Num(4)})
                       .Number());
    }
    void Set(int instance, const char* name, const Value& value) {
        game.call("variable_instance_set", {Num(instance), Text(name), value});
    }
    void Set(int instance, const char* name, double value) { Set(instance, name, Num(value)); }
    double Get(int instance, const char* name) { return game.var(instance, name).Number(); }
    std::string Str(int instance, const char* name) { return game.var(instance, name).Text(); }
    bool Exists(const std::string& file) { return game.call("file_exists", {Text(file)}).Number() != 0; }
    // Asks the root to move the focus to the path, seen from the screen; applied in the next step.
    void Focus(const std::string& path) { game.call_as(screen, "scr_GUI_schedule", {Text(path), Num(screen)}); }
    // The GUI point that a window pixel maps to.
    std::pair<double, double> Gui(int x, int y) {
        const double scaleX = game.call("display_get_gui_width").Number() / game.call("window_get_width").Number();
        const double scaleY = game.call("display_get_gui_height").Number() / game.call("window_get_height").Number();
        return {std::floor(x * scaleX), std::floor(y * scaleY)};
    }
    void Step(int steps = 1) { game.run(steps); }
    // The voice id that the next sound would get: the plays since an earlier reading.
    double NextVoice() {
        const double voice = game.call("audio_play_sound", {Num(kMenuClick), Num(0), Num(0)}).Number();
        game.call("audio_stop_sound", {Num(voice)});
        return voice + 1;
    }

    harness::GameHarness game;
    int root = 0, screen = 0;
};

// ---- Scrollable areas ----

// The area stands at (100, 100) with a 120 x 60 window scrolled down by 10, over a backdrop that
// overfills it. Of its three buttons, one crosses the window's right edge, one lies wholly below
// it, and one lies just below the window where the content goes on.
TEST(GuiScrollable, AChildIsCutAtTheWindowAndThePointerOutsideReachesNone) {
    // Window pixels are twice the GUI's: (440, 350) is GUI (220, 175), below the window, over the
    // third button in content terms; (400, 260) is GUI (200, 130), over the first button.
    Panels panels("frame 4 mouse 440 350\nframe 14 mouse 400 260\n");
    ASSERT_EQ(panels.Gui(440, 350), (std::pair{220.0, 175.0}));
    const int area = panels.Create(panels.screen, kScrollable, "Area", 100, 100);
    EXPECT_EQ(panels.Get(area, "surf"), -1) << "no surface before the first draw";
    panels.Set(area, "size_x", 120);
    panels.Set(area, "size_y", 60);
    panels.Set(area, "pos_y", 10);
    // An orange backdrop larger than the window shows where the window lies.
    const int backdrop = panels.Create(area, kElement, "Backdrop", 0, 0);
    panels.Set(backdrop, "sprite_index", kTitleHighlight);
    panels.Set(backdrop, "image_xscale", 3);
    panels.Set(backdrop, "image_yscale", 3);
    const std::pair<double, double> places[] = {{60, 20}, {10, 200}, {60, 72}};
    for (int i = 0; i < 3; ++i) {
        const int button = panels.Create(area, kButton, "B" + std::to_string(i + 1), places[i].first, places[i].second);
        panels.Set(button, "sprite_index", kMenuIdle);
    }
    panels.Step(2);
    const std::string name = "gui_scrollable_clipped.png";
    panels.game.call("screen_save", {Text(name)});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(panels.game.saveArea() + name, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "gui_scrollable_clipped"));

    // Below the window nothing is hovered, though the third button lies there in the content.
    panels.Step(8);
    EXPECT_EQ(panels.Str(area, "state"), "noone");
    // Inside the window the first button is.
    panels.Step(4);
    EXPECT_EQ(panels.Str(area, "state"), "B1");
}

TEST(GuiScrollable, AnUndrawnAreaFreesNoSurfaceAndADrawnOneFreesItsOwn) {
    Panels panels;
    const Value other = panels.game.call("surface_create", {Num(16), Num(16)});
    const int undrawn = panels.Create(panels.root, kScrollable, "Off");
    EXPECT_EQ(panels.Get(undrawn, "surf"), -1);
    panels.game.call("instance_destroy", {Num(undrawn)});
    EXPECT_EQ(panels.game.call("surface_exists", {other}).Number(), 1);

    const int drawn = panels.Create(panels.screen, kScrollable, "On");
    panels.Set(drawn, "size_x", 32);
    panels.Set(drawn, "size_y", 32);
    panels.Step(2);
    const Value surface = panels.game.var(drawn, "surf");
    ASSERT_EQ(panels.game.call("surface_exists", {surface}).Number(), 1);
    panels.game.call("instance_destroy", {Num(drawn)});
    EXPECT_EQ(panels.game.call("surface_exists", {surface}).Number(), 0);
    EXPECT_EQ(panels.game.call("surface_exists", {other}).Number(), 1);
    panels.game.call("surface_free", {other});
}

// A list whose window shows content from y 100 down; its row R1 starts at content y 90.
TEST(GuiScrollable, TheFocusPullsTheWindowOverTheRowAndTheOffsetEasesOntoIt) {
    Panels panels;
    const int list = panels.Create(panels.screen, kMenuScrollable, "List", 0, 0);
    for (const auto& [name, y] : {std::pair{"R0", 150.0}, std::pair{"R1", 90.0}}) {
        panels.Set(panels.Create(list, kButton, name, 10, y), "sprite_index", kMenuIdle);
    }
    panels.Set(panels.screen, "start_state", Text("List"));
    panels.Set(list, "start_state", Text("R0"));
    panels.Step(2);
    ASSERT_EQ(panels.Str(list, "state"), "R0");
    for (const char* variable : {"pos_y", "target_y"}) panels.Set(list, variable, 100);
    panels.Step(1);
    ASSERT_EQ(panels.Get(list, "target_y"), 100) << "a row in view moves nothing";

    panels.Focus("List/R1");
    std::vector<double> offsets;
    for (int step = 0; step < 9; ++step) {
        panels.Step(1);
        EXPECT_EQ(panels.Get(list, "target_y"), 50) << "the row's top less the margin of 40";
        offsets.push_back(panels.Get(list, "pos_y"));
    }
    // The activation lands in the step's first pass, so the same step already scrolls.
    EXPECT_EQ(offsets, (std::vector<double>{92, 84, 76, 68, 60, 52, 50.2, 50, 50}));
    EXPECT_EQ(panels.Get(list, "target_x"), 0) << "the row lies within the window's width";
}

// An options page with max_y 0 stays at the top, whatever the focus or a write to its target asks.
TEST(GuiScrollable, AnOptionsPageWithoutRangeNeverScrolls) {
    Panels panels;
    const int page = panels.Create(panels.screen, kOptionsPage, "Page", 0, 0);
    EXPECT_EQ(panels.Str(page, "start_state"), "display_mode");
    for (const auto& [name, y] : {std::pair{"Top", 0.0}, std::pair{"Far", 400.0}}) {
        panels.Set(panels.Create(page, kButton, name, 10, y), "sprite_index", kMenuIdle);
    }
    panels.Set(panels.screen, "start_state", Text("Page"));
    panels.Set(page, "start_state", Text("Top"));
    panels.Step(2);
    panels.Focus("Page/Far");
    panels.Set(page, "target_y", 32);  // as the wheel would
    for (int step = 0; step < 4; ++step) {
        panels.Step(1);
        EXPECT_EQ(panels.Get(page, "target_y"), 0);
        EXPECT_EQ(panels.Get(page, "pos_y"), 0);
    }
    EXPECT_EQ(panels.Str(page, "state"), "Far");
    // With a range the same focus scrolls: the row's bottom, 430, less the window's 227, plus 40.
    panels.Set(page, "max_y", 1000);
    panels.Step(1);
    EXPECT_EQ(panels.Get(page, "target_y"), 243);
}

// Entering a page puts the screen's highlight box: on the row that had the focus when the page
// comes back from rebinding, standing; at the page's first place after a change of tab.
TEST(GuiScrollable, AnOptionsPagePlacesTheHighlightBoxWhenEntered) {
    Panels panels;
    const int away = panels.Create(panels.screen, kButton, "Away");
    const int page = panels.Create(panels.screen, kOptionsPage, "Page");
    const int box = panels.Create(page, kMovableSprite, "highlight_box", 0, 0);
    panels.Create(page, kButton, "display_mode", 30, 20);
    panels.Create(page, kButton, "Row", 30, 70);
    panels.Set(panels.screen, "start_state", Text("Away"));
    panels.Step(2);
    panels.Set(page, "highlight_x", 30);
    panels.Set(page, "highlight_y", 20);
    panels.Focus("Page");
    panels.Step(1);
    EXPECT_EQ(panels.Get(page, "changed_tab"), 0);
    EXPECT_EQ(panels.Str(page, "state"), "display_mode");
    for (const char* variable : {"x", "target_x"}) EXPECT_EQ(panels.Get(box, variable), 30) << variable;
    for (const char* variable : {"y", "target_y"}) EXPECT_EQ(panels.Get(box, variable), 20) << variable;

    panels.Focus("Away");
    panels.Step(1);
    ASSERT_EQ(panels.Get(away, "active"), 1);
    // Back from rebinding, the focus returns to the row it left.
    panels.Set(page, "state_before_rebind", Text("Row"));
    panels.Focus("Page/Row");
    panels.Step(1);
    EXPECT_EQ(panels.Str(page, "state"), "Row");
    EXPECT_EQ(panels.Get(page, "state_before_rebind"), -4);
    for (const char* variable : {"x", "target_x", "old_target_x"}) EXPECT_EQ(panels.Get(box, variable), 30) << variable;
    for (const char* variable : {"y", "target_y", "old_target_y"}) EXPECT_EQ(panels.Get(box, variable), 70) << variable;
    panels.Step(3);
    EXPECT_EQ(panels.Get(box, "y"), 70) << "it stands without sliding";
}

// ---- Custom containers ----

TEST(GuiContainer, ADelayedPanelWaitsThenEasesAndTakesTheFocusInTheSameStep) {
    Panels panels;
    const int other = panels.Create(panels.screen, kButton, "Other");
    const int panel = panels.Create(panels.screen, kContainer, "Panel");
    panels.Create(panel, kButton, "Q1");
    panels.Create(panel, kButton, "Q2");
    panels.Set(panel, "start_state", Text("Q1"));
    panels.Set(panels.screen, "start_state", Text("Other"));
    panels.Step(2);
    ASSERT_EQ(panels.Get(other, "active"), 1);
    panels.Set(panel, "target_alpha", 0);
    panels.Set(panel, "target_x", 40);
    panels.game.call_as(panels.screen, "scr_GUI_schedule_delayed", {Text("Panel"), Num(30)});
    for (int step = 1; step < 30; ++step) {
        panels.Step(1);
        ASSERT_EQ(panels.Get(panel, "alpha"), 1) << step;
        ASSERT_EQ(panels.Get(panel, "pos_x"), 0) << step;
        ASSERT_EQ(panels.Get(panel, "active"), 0) << step;
    }
    panels.Step(1);
    EXPECT_DOUBLE_EQ(panels.Get(panel, "alpha"), 0.95);
    EXPECT_DOUBLE_EQ(panels.Get(panel, "pos_x"), 4);
    EXPECT_EQ(panels.Get(panel, "active"), 1);
    EXPECT_EQ(panels.Str(panels.screen, "state"), "Panel");
    EXPECT_EQ(panels.Str(panel, "state"), "Q1");

    // A panel that something else activated before its time does not ask again.
    panels.game.call_as(panels.screen, "scr_GUI_schedule_delayed", {Text("Panel"), Num(30)});
    panels.Step(10);
    panels.Focus("Panel/Q2");
    panels.Step(25);
    EXPECT_EQ(panels.Str(panels.screen, "state"), "Panel");
    EXPECT_EQ(panels.Str(panel, "state"), "Q2");
}

// Each kind eases its own pair toward the targets, a tenth of the way a step, and fades by 0.05.
TEST(GuiContainer, EachKindSlidesItsOwnPairAndFadesLinearly) {
    const struct {
        int object;
        const char *moved_x, *kept_x;
        double start, kept;
    } kCases[] = {{kContainer, "pos_x", "x", 0, 0}, {kContainer2, "x", "pos_x", 100, 0}};
    Panels panels;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.object);
        const int panel = panels.Create(panels.root, c.object, "Panel" + std::to_string(c.object), c.start, 0);
        panels.Set(panel, "target_x", c.start + 40);
        panels.Set(panel, "target_alpha", 0);
        panels.Set(panel, "x", c.start);
        // Its passes run here by hand, the pointer where the root would have put it.
        panels.Set(panel, "gui_mouse_x", 0);
        panels.Set(panel, "gui_mouse_y", 0);
        double alpha = 1;
        for (int step = 1; step <= 30; ++step) {
            panels.game.call_as(panel, "event_user", {Num(14)});
            alpha = std::max(0.0, alpha - 0.05);
            ASSERT_NEAR(panels.Get(panel, "alpha"), alpha, 1e-9) << step;
        }
        EXPECT_NEAR(c.start + 40 - panels.Get(panel, c.moved_x), 40 * std::pow(0.9, 30), 1e-4);
        EXPECT_NEAR(40 * std::pow(0.9, 30), 1.7, 0.01);
        EXPECT_EQ(panels.Get(panel, c.kept_x), c.kept);
    }
}

TEST(GuiContainer, APanelKeepingHoverToItselfLetsItsChildrenHoverOnlyWhileActive) {
    Panels panels;
    const int other = panels.Create(panels.screen, kButton, "Other");
    const int open = panels.Create(panels.screen, kContainer, "Open");
    const int closed = panels.Create(panels.screen, kFileSelect, "Closed");
    const int free = panels.Create(open, kButton, "F");
    const int kept = panels.Create(closed, kButton, "K");
    EXPECT_EQ(panels.Get(free, "activate_on_mouse_hover_enabled"), 1);
    EXPECT_EQ(panels.Get(kept, "activate_on_mouse_hover_enabled"), 0);
    EXPECT_EQ(panels.Get(other, "activate_on_mouse_hover_enabled"), 1);
    panels.Focus("Closed");
    panels.Step(1);
    EXPECT_EQ(panels.Get(kept, "activate_on_mouse_hover_enabled"), 1);
    panels.Focus("Open");
    panels.Step(1);
    EXPECT_EQ(panels.Get(kept, "activate_on_mouse_hover_enabled"), 0);
    EXPECT_EQ(panels.Get(free, "activate_on_mouse_hover_enabled"), 1);
}

// The pause menu's panel, activated without a named child, enters on "Button_Continue".
TEST(GuiContainer, ThePauseMenuPanelEntersOnContinue) {
    Panels panels;
    const int panel = panels.Create(panels.screen, kPauseMenu, "Pausemenu");
    panels.Create(panel, kButton, "Button_Hub");
    const int resume = panels.Create(panel, kButton, "Button_Continue");
    panels.Set(panels.screen, "start_state", Text("Pausemenu"));
    panels.Step(2);
    EXPECT_EQ(panels.Str(panel, "state"), "Button_Continue");
    EXPECT_EQ(panels.Get(resume, "active"), 1);
}

// ---- Buttons ----

TEST(GuiMenuButtons, TitleButtonsShootOutOverTwentyPassesAndComeBack) {
    const struct {
        int object, highlight, idle;
        double direction;
    } kCases[] = {{kTitleButton, kTitleHighlight, kTitleIdle, 1}, {kFlippedTitleButton, kFlippedHighlight, kFlippedIdle, -1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.object);
        Panels panels;
        const int button = panels.Create(panels.screen, c.object, "T", 200, 50);
        const int away = panels.Create(panels.screen, kButton, "Away");
        EXPECT_EQ(panels.Get(button, "sprite_index"), c.idle);
        panels.Set(panels.screen, "start_state", Text("T"));
        for (int pass = 1; pass <= 24; ++pass) {
            panels.Step(1);
            const double t = std::min(pass, 20) / 20.0;
            ASSERT_NEAR(panels.Get(button, "x"), 200 + c.direction * 20 * t * (2 - t), 1e-4) << pass;
        }
        EXPECT_EQ(panels.Get(button, "sprite_index"), c.highlight);
        // Moving `x` has no lasting effect; moving the resting place does.
        panels.Set(button, "x", 0);
        panels.Set(button, "x_start", 210);
        panels.Step(1);
        EXPECT_EQ(panels.Get(button, "x"), 210 + c.direction * 20);

        panels.Focus("Away");
        panels.Step(19);
        EXPECT_NE(panels.Get(button, "x"), 210);
        panels.Step(1);
        EXPECT_EQ(panels.Get(button, "x"), 210);
        EXPECT_EQ(panels.Get(button, "sprite_index"), c.idle);
        EXPECT_EQ(panels.Get(away, "active"), 1);
    }
}

TEST(GuiMenuButtons, AMenuButtonCentresOnItsPointWithItsLabelCentredOnTheSprite) {
    Panels panels;
    const int button = panels.Create(panels.screen, kMenuButton, "M", 135, 160);
    EXPECT_EQ(panels.Get(button, "x"), 85);
    EXPECT_EQ(panels.Get(button, "y"), 145);
    const int label = int(panels.game.call("ds_map_find_value", {panels.game.var(button, "child_map"), Text("Text")}).Number());
    ASSERT_GT(label, 0);
    const double fontOffset = panels.game.call("scr_get_font_y_offset").Number();
    EXPECT_EQ(panels.Get(label, "offset_x"), 0);
    EXPECT_EQ(panels.Get(label, "offset_y"), -1 + fontOffset);
    EXPECT_EQ(panels.Get(label, "_alignment"), 4);
    EXPECT_EQ(panels.Get(label, "color"), 16777215);
    EXPECT_EQ(panels.Get(label, "shadow_color"), 27 + 27 * 256 + 27 * 65536);
    EXPECT_EQ(panels.Get(label, "font"), panels.game.call("scr_get_font", {Num(2)}).Number());
    panels.Step(2);
    EXPECT_EQ(panels.Get(button, "x"), 85);
    EXPECT_EQ(panels.Get(button, "y"), 145);

    // Drawn, the label's white text is centred on the sprite box: on (135, 160), moved down by the
    // label's offset.
    panels.Set(label, "text", Text("PLAY"));
    BatchCapture capture;
    capture.Clear();
    panels.game.call_as(panels.screen, "event_user", {Num(6)});
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const Quad& quad : Quads(capture)) {
        if (quad.colour != 0xffffffffu) continue;
        left = std::min(left, quad.left), right = std::max(right, quad.right);
        top = std::min(top, quad.top), bottom = std::max(bottom, quad.bottom);
    }
    ASSERT_LT(left, right);
    EXPECT_NEAR((left + right) / 2, 135, 1);
    EXPECT_NEAR((top + bottom) / 2, 160 - 1 + fontOffset, 1);
}

TEST(GuiMenuButtons, GainingTheFocusLightsUpAndClicksOnceLosingItIsSilent) {
    Panels panels;
    panels.game.call("variable_global_set", {Text("sound_volume"), Num(0.7)});
    const int button = panels.Create(panels.screen, kMenuButton, "M", 135, 160);
    const int away = panels.Create(panels.screen, kButton, "Away");
    EXPECT_EQ(panels.Get(button, "sprite_index"), kMenuIdle);
    panels.Step(2);
    double voice = panels.NextVoice();
    panels.Focus("M");
    panels.Step(1);
    EXPECT_EQ(panels.Get(button, "sprite_index"), kMenuHighlight);
    const double after = panels.NextVoice();
    EXPECT_EQ(after - voice, 2) << "one click besides the counting play";
    // The voice may have ended already (the device plays in real time); its sound and gain stay.
    EXPECT_EQ(panels.game.call("audio_get_name", {Num(after - 2)}).Text(), "snd_effect_3");
    EXPECT_NEAR(panels.game.call("audio_sound_get_gain", {Num(after - 2)}).Number(), 0.7, 1e-6);

    voice = panels.NextVoice();
    panels.Focus("Away");
    panels.Step(1);
    EXPECT_EQ(panels.Get(button, "sprite_index"), kMenuIdle);
    EXPECT_EQ(panels.Get(away, "active"), 1);
    EXPECT_EQ(panels.NextVoice() - voice, 1) << "no click";

    // Switched off without a word, the button keeps its highlight.
    panels.Focus("M");
    panels.Step(1);
    panels.game.call_as(panels.screen, "scr_GUI_deactivate", {Text("M")});
    panels.Step(1);
    EXPECT_EQ(panels.Get(button, "active"), 0);
    EXPECT_EQ(panels.Get(button, "sprite_index"), kMenuHighlight);
    panels.game.call("audio_stop_all");
}

// The look of the buttons: a lit and an idle menu button with their labels, and the two kinds of
// title-screen button, the one with the focus shot out.
TEST(GuiMenuButtons, TheButtonsDrawTheirPlatesUnderTheirLabels) {
    Panels panels;
    const struct {
        int object;
        const char* name;
        double x, y;
    } kButtons[] = {{kMenuButton, "Play", 135, 160},
                    {kMenuButton, "Quit", 135, 200},
                    {kTitleButton, "Start", 280, 145},
                    {kFlippedTitleButton, "Back", 300, 185}};
    std::vector<int> buttons;
    for (const auto& b : kButtons) {
        const int button = panels.Create(panels.screen, b.object, b.name, b.x, b.y);
        buttons.push_back(button);
        if (b.object == kMenuButton) {
            panels.Set(int(panels.game.call("ds_map_find_value", {panels.game.var(button, "child_map"), Text("Text")}).Number()),
                       "text", Text(b.name));
        } else {
            panels.Label(button, "Text", b.name);
        }
    }
    panels.Set(panels.screen, "start_state", Text("Start"));
    panels.Step(24);
    panels.game.call("audio_stop_all");
    // One focus per screen: the lit menu button is lit by hand.
    panels.Set(buttons[0], "sprite_index", kMenuHighlight);
    panels.Step(1);
    const std::string name = "gui_buttons.png";
    panels.game.call("screen_save", {Text(name)});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(panels.game.saveArea() + name, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, "gui_buttons"));
}

// ---- The save-slot list ----

// A fixture main screen: the paths the list uses, the three slot buttons and their summaries.
class MainScreen : public Panels {
public:
    explicit MainScreen(const std::string& input = {}, std::map<std::string, std::string> saves = {})
        : Panels(input, std::move(saves)) {
        art = Create(screen, kMovableSprite, "Art_FG", 0, -200);
        mainMenu = Create(screen, kMainMenu, "Main_Menu");
        play = Create(mainMenu, kButton, "Button_Play");
        Create(mainMenu, kButton, "Button_Options");
        gameInfo = Create(screen, kContainer, "Game_Info");
        fileSelect = Create(screen, kFileSelect, "File_Select");
        Create(fileSelect, kButton, "Button_File_Continue");
        newgame = Create(screen, kFileSelectNewgame, "File_Select_Newgame");
        Create(newgame, kButton, "Button_File_New");
        list = Create(screen, kSavefiles, "Savefiles");
        for (int n = 1; n <= 3; ++n) {
            const std::string slot = std::to_string(n);
            slots.push_back(Create(list, kButton, "Save_File_" + slot, 100, 40.0 * n));
            game.call("ds_list_add", {game.var(list, "list_savefiles"), Num(slots.back())});
            summaries.push_back(Create(list, kContainer, "Container_Texts_" + slot));
            for (int k = 1; k <= 3; ++k) texts[n - 1][k - 1] = Label(summaries.back(), "Text_Stats_" + std::to_string(k), "unset");
        }
        Set(list, "start_state", Text("Save_File_1"));
        Set(mainMenu, "start_state", Text("Button_Play"));
        Set(screen, "start_state", Text("Main_Menu"));
    }
    // Writes a slot with its time and deaths through the game's own save.
    void Save(int slot, double time, double deaths) {
        game.call("scr_new_savefile");
        game.call("array_set", {game.global("savefile"), Num(2), Num(time)});
        game.call("array_set", {game.global("savefile"), Num(3), Num(deaths)});
        game.call("scr_save_savefile", {Text(std::to_string(slot))});
    }
    std::vector<std::string> Summary(int slot) {
        std::vector<std::string> shown;
        for (int text : texts[slot - 1]) shown.push_back(Str(text, "text"));
        return shown;
    }
    std::vector<std::string> Expected(double time, double deaths) {
        return {game.call("str", {Text("ui.menu.time"), Value()}).Text() + ": " + game.call("scr_ticks_to_timer", {Num(time)}).Text(),
                game.call("str", {Text("ui.menu.deaths"), Value()}).Text() + ": " + game.call("string", {Num(deaths)}).Text(),
                game.call("scr_get_last_unlocked_normal_level_all_worlds_string").Text()};
    }
    std::string Bytes(const std::string& file) {
        std::ifstream in(game.saveArea() + file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Opens the list, as the Play button would.
    void OpenList() {
        Set(list, "target_alpha", 1);
        Focus("|/Savefiles");
        Step(1);
    }

    int art = 0, mainMenu = 0, play = 0, gameInfo = 0, fileSelect = 0, newgame = 0, list = 0;
    std::vector<int> slots, summaries;
    int texts[3][3] = {};
};

TEST(GuiSaveList, TheListShowsEachSavedSlotsTotalsAndAnEmptySlotBlank) {
    MainScreen screen;
    screen.Step(2);
    ASSERT_EQ(screen.Str(screen.mainMenu, "state"), "Button_Play");
    screen.Save(1, 3600, 4);
    screen.Save(3, 7261, 12);
    screen.OpenList();
    ASSERT_EQ(screen.Get(screen.list, "active"), 1);
    EXPECT_EQ(screen.Summary(1), screen.Expected(3600, 4));
    EXPECT_EQ(screen.Summary(2), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(screen.Summary(3), screen.Expected(7261, 12));
    EXPECT_EQ(screen.Summary(1)[0].rfind("Time: ", 0), 0u) << screen.Summary(1)[0];
    EXPECT_EQ(screen.Summary(3)[1], "Deaths: 12");
    EXPECT_EQ(screen.game.call("array_get", {screen.game.global("savefile"), Num(3)}).Number(), 12) << "slot 3's data";
    // The list keeps hover to itself: its slots hover now that it is active.
    EXPECT_EQ(screen.Get(screen.slots[0], "activate_on_mouse_hover_enabled"), 1);
}

TEST(GuiSaveList, ADamagedSlotShowsEmptyAndIsSetAside) {
    MainScreen screen({}, {{"2.sav", "this is no save"}});
    screen.Step(2);
    screen.Save(1, 60, 1);
    screen.OpenList();
    EXPECT_EQ(screen.Get(screen.list, "active"), 1);
    EXPECT_EQ(screen.Summary(2), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(screen.Summary(1), screen.Expected(60, 1));
    EXPECT_TRUE(screen.Exists("2.sav.bad"));
    EXPECT_FALSE(screen.Exists("2.sav"));
}

// Escape is "menu_back"; it is pressed in frame 8, the sixth step after the list opened.
TEST(GuiSaveList, BackFromTheListFadesItAndHandsTheMainMenuTheFocus30StepsLater) {
    MainScreen screen("frame 8 press VK_ESCAPE\n");
    screen.Step(2);  // frames 3 and 4
    screen.OpenList();  // frame 5
    screen.Step(2);  // frames 6 and 7
    ASSERT_EQ(screen.Get(screen.list, "active"), 1);
    const double alpha = screen.Get(screen.list, "alpha");
    screen.Step(1);  // frame 8
    EXPECT_EQ(screen.Get(screen.list, "active"), 0);
    EXPECT_EQ(screen.Get(screen.list, "target_alpha"), 0);
    EXPECT_EQ(screen.Get(screen.art, "target_x"), 0);
    EXPECT_EQ(screen.Get(screen.art, "target_y"), -46);
    EXPECT_EQ(screen.Get(screen.art, "up"), 1);
    EXPECT_EQ(screen.Get(screen.gameInfo, "target_alpha"), 1);
    EXPECT_EQ(screen.Get(screen.mainMenu, "target_x"), 0);
    EXPECT_EQ(screen.Str(screen.mainMenu, "start_state"), "Button_Play");
    for (int step = 1; step < 30; ++step) {
        screen.Step(1);
        ASSERT_EQ(screen.Get(screen.mainMenu, "active"), 0) << step;
        // The summaries fade exactly with the list.
        for (int summary : screen.summaries) {
            ASSERT_EQ(screen.Get(summary, "alpha"), screen.Get(screen.list, "alpha")) << step;
            ASSERT_EQ(screen.Get(summary, "target_alpha"), screen.Get(screen.list, "alpha")) << step;
        }
    }
    EXPECT_LT(screen.Get(screen.list, "alpha"), alpha);
    screen.Step(1);
    EXPECT_EQ(screen.Get(screen.mainMenu, "active"), 1);
    EXPECT_EQ(screen.Str(screen.mainMenu, "state"), "Button_Play");
    EXPECT_EQ(screen.Get(screen.play, "active"), 1);
}

TEST(GuiSaveList, BackInCopyModeReturnsToTheFileMenuAndTouchesNoFile) {
    MainScreen screen("frame 8 press VK_ESCAPE\n");
    screen.Step(2);
    screen.Save(1, 60, 1);
    screen.OpenList();
    const std::string before = screen.Bytes("1.sav");
    screen.Set(screen.list, "mode", 1);
    screen.Set(screen.list, "target_y", 40);
    screen.Step(3);  // through frame 8
    EXPECT_EQ(screen.Get(screen.list, "mode"), 0);
    EXPECT_EQ(screen.Get(screen.fileSelect, "active"), 1);
    EXPECT_EQ(screen.Str(screen.screen, "state"), "File_Select");
    EXPECT_EQ(screen.Get(screen.list, "target_y"), 40);
    EXPECT_EQ(screen.Bytes("1.sav"), before);
    EXPECT_FALSE(screen.Exists("2.sav"));
    EXPECT_FALSE(screen.Exists("3.sav"));
}

TEST(GuiSaveList, BackFromAFileMenuSlidesTheListDownAndReturnsToTheSlotPressed) {
    for (const char* menu : {"File_Select", "File_Select_Newgame"}) {
        SCOPED_TRACE(menu);
        MainScreen screen("frame 8 press VK_ESCAPE\n");
        screen.Step(2);
        screen.OpenList();
        // As a slot press leaves it: the list moved up, its start on the slot, the menu shown.
        screen.Set(screen.list, "start_state", Text("Save_File_2"));
        screen.Set(screen.list, "target_y", 40);
        const int panel = std::string(menu) == "File_Select" ? screen.fileSelect : screen.newgame;
        screen.Set(panel, "target_alpha", 1);
        screen.Focus(std::string("|/") + menu);
        screen.Step(2);  // through frame 7
        ASSERT_EQ(screen.Get(panel, "active"), 1);
        screen.Step(1);
        EXPECT_EQ(screen.Get(panel, "target_alpha"), 0);
        EXPECT_EQ(screen.Get(screen.list, "target_y"), 0);
        screen.Step(1);
        EXPECT_EQ(screen.Get(screen.list, "active"), 1);
        EXPECT_EQ(screen.Str(screen.list, "state"), "Save_File_2");
        const double y = screen.Get(screen.list, "pos_y");
        screen.Step(1);
        EXPECT_NEAR(screen.Get(screen.list, "pos_y"), y * 0.85, 1e-9) << "15% of the way a step";
    }
}

// ---- Outlined hints ----

TEST(GuiTextContainer, TheHintsAreDrawnTwiceTheSecondTimeThroughTheOutline) {
    Panels panels;
    const int hints = panels.Create(panels.screen, kTexts, "Container_Texts");
    panels.Label(hints, "Text_Back", "BACK");
    panels.Step(2);
    BatchCapture capture;
    capture.Clear();
    panels.game.call_as(hints, "event_user", {Num(6)});
    std::vector<Quad> surfaces;
    const std::vector<CapturedBatch>& batches = capture.Take();
    for (const Quad& quad : Quads(batches)) {
        if (quad.Width() == 640 && quad.Height() == 360 && quad.left == 0 && quad.top == 0) surfaces.push_back(quad);
    }
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_LT(surfaces[0].batch, surfaces[1].batch) << "the shader change starts a new run";
    EXPECT_EQ(batches[surfaces[0].batch].texture, batches[surfaces[1].batch].texture) << "the same surface";

    const DeviceShader* device = GR_Shader_Get(Shader_Get(kOutlineShader)->backendShader);
    ASSERT_NE(device, nullptr);
    const struct {
        const char* global;
        float value;
    } kUniforms[] = {{"u_outline_w", 1.0f / 640}, {"u_outline_h", 1.0f / 360}};
    for (const auto& u : kUniforms) {
        const ShaderUniform& uniform = device->uniforms[size_t(panels.game.global(u.global).Number())];
        float set = 0;
        std::memcpy(&set, device->buffers[size_t(uniform.buffer)].copy.data() + uniform.offset, sizeof set);
        EXPECT_FLOAT_EQ(set, u.value) << u.global;
    }
}

}  // namespace
