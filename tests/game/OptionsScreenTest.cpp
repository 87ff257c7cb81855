// The options screen as a player meets it from the main menu: its pages and tab bar, the tab keys,
// the tab buttons and the back button by keys and mouse, the gliding tab box, the rows changing
// the real settings, a change of language that rebuilds the menu, and its three settings pages.
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kMainMenuRoom = 2, kOpeningWipe = 261;
constexpr int kKeySpace = 32, kKeyEscape = 27, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr int kKeyTabLeft = 'Q', kKeyTabRight = 'E';
constexpr int kMenuClick = 3;
constexpr int kLanguageSetting = 19, kScaleSetting = 1;

// A window of the drawing size, so that window pixels are GUI pixels.
const char* const kWindowed = "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n";

const char* const kContainers[] = {"container_video", "container_audio", "container_gameplay", "container_controls"};
constexpr double kTabX[] = {102, 211, 320, 429};

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

class OptionsScreen {
public:
    // Booted into the main menu, which stands on its first button.
    explicit OptionsScreen(const std::string& input = "")
        : game(harness::Options(GAME_DATA, input, {{"settings.ini", kWindowed}})) {
        EXPECT_TRUE(game.boot());
        game.goto_room(kMainMenuRoom);
        game.run(2);
        game.call("instance_destroy", {Num(kOpeningWipe)});
        root = game.instances("obj_menu_mainmenu").at(0);
    }

    // Opens the screen as the main menu's Options button does, without keys; it is current two
    // frames later (frame 4 of the run).
    void OpenDirectly() {
        game.call("scr_create_options_screen");
        game.call_as(root, "scr_GUI_schedule", {Text("|/Screen_Options")});
        game.run(2);
        screen = game.instances("obj_screen_options").at(0);
    }
    // Opens the screen by the main menu's keys.
    bool OpenByKeys() {
        if (!PressTo(kKeyDown, "|/Screen_Main/Main_Menu/Button_Options", 5)) return false;
        Press(kKeySpace);
        if (!game.run_until([&] { return Str(root, "state") == "Screen_Options"; }, 5)) return false;
        screen = game.instances("obj_screen_options").at(0);
        return true;
    }

    int At(const std::string& path) { return int(game.call_as(root, "scr_GUI_get", {Text(path)}).Number()); }
    int Child(int element, const std::string& name) {
        return int(game.call("ds_map_find_value", {game.var(element, "child_map"), Text(name)}).Number());
    }
    int Page(int tab) { return Child(screen, kContainers[tab]); }
    double Number(int instance, const char* name) { return game.var(instance, name).Number(); }
    std::string Str(int instance, const char* name) { return game.var(instance, name).Text(); }
    bool Active(const std::string& path) { return Number(At(path), "active") != 0; }
    void Set(int instance, const char* name, const Value& value) {
        game.call("variable_instance_set", {Num(instance), Text(name), value});
    }

    void Down(int key) { game.key_down(key); }
    void Up(int key) { game.key_up(key); }
    void Press(int key) { game.press_key(key); }
    bool PressTo(int key, const std::string& path, int most = 10) {
        Press(key);
        return game.run_until([&] { return Active(path); }, most);
    }
    // A tab key: the screen reads actions a frame after the key went down.
    void PressTab(int key) {
        Press(key);
        game.run(1);
    }
    // Both tab keys down in one step.
    void PressBothTabKeys() {
        Down(kKeyTabLeft);
        Down(kKeyTabRight);
        game.run(1);
        Up(kKeyTabLeft);
        Up(kKeyTabRight);
        game.run(1);
    }
    int Tab() { return int(Number(screen, "current_tab")); }
    // The switch a tab button makes, between frames.
    void Switch(int to) {
        const Value from = game.var(screen, "current_tab");
        Set(screen, "current_tab", Num(to));
        game.call_as(screen, "scr_change_tab", {from, Num(to)});
    }
    int Box() { return Child(screen, "tabs_highlight_box"); }
    int BarHolder(const char* name) { return int(Number(screen, name)); }

    // The id the next sound would get: the plays since an earlier reading, plus one.
    double NextVoice() {
        const double voice = game.call("audio_play_sound", {Num(kMenuClick), Num(0), Num(0)}).Number();
        game.call("audio_stop_sound", {Num(voice)});
        return voice + 1;
    }
    std::string Ini(const char* section, const char* key) {
        game.call("ini_open", {Text("settings.ini")});
        const std::string text = game.call("ini_read_string", {Text(section), Text(key), Text("")}).Text();
        game.call("ini_close");
        return text;
    }
    std::string Upper(const char* key) { return game.call("string_upper", {game.call("str", {Text(key)})}).Text(); }

    harness::GameHarness game;
    int root = 0, screen = 0;
};

// Exactly the shown tab's page at (107, 65), the others out of sight, and the bars of the two long
// pages shown only on their own tabs.
void ExpectTabShown(OptionsScreen& o, int tab) {
    EXPECT_EQ(o.Tab(), tab);
    for (int i = 0; i < 4; ++i) {
        const int page = o.Page(i);
        EXPECT_EQ(o.Number(page, "x"), i == tab ? 107 : -1000) << kContainers[i];
        EXPECT_EQ(o.Number(page, "y"), i == tab ? 65 : -1000) << kContainers[i];
    }
    for (const auto& [holder, own] : {std::pair{"container_scrollbar_gameplay", 2}, {"container_scrollbar_controls", 3}}) {
        const int bar = o.BarHolder(holder);
        for (const char* axis : {"x", "pos_x", "target_x"}) EXPECT_EQ(o.Number(bar, axis), tab == own ? 0 : -10000) << holder << " " << axis;
    }
}

TEST(OptionsScreen, OpensOnTheVideoTabWithItsFirstRowFocusedAndItsDescriptionInPlace) {
    OptionsScreen o;
    ASSERT_TRUE(o.OpenByKeys());
    ExpectTabShown(o, 0);
    const int box = o.Box();
    EXPECT_EQ(o.Number(box, "x"), 102);
    EXPECT_EQ(o.Number(box, "y"), 25);
    EXPECT_EQ(o.Number(o.Child(o.screen, "Button_Video"), "x"), 102);
    EXPECT_TRUE(o.Active("|/Screen_Options/container_video/display_mode"));
    const int description = o.Number(o.At("|/Screen_Options/container_video/display_mode"), "text_description");
    EXPECT_EQ(o.Number(description, "x_text"), o.Number(description, "target_x_active"));
    EXPECT_FALSE(o.game.var(o.screen, "options_reloaded").Number());
}

TEST(OptionsScreen, TabKeysStopAtBothEndsAndBothInOneStepAreTakenLeftThenRight) {
    OptionsScreen o;
    ASSERT_TRUE(o.OpenByKeys());
    o.PressTab(kKeyTabLeft);
    o.game.run(1);
    ExpectTabShown(o, 0);
    for (int tab = 1; tab <= 3; ++tab) {
        o.PressTab(kKeyTabRight);
        ExpectTabShown(o, tab);
    }
    o.game.run(2);
    EXPECT_TRUE(o.Number(o.Page(3), "active")) << "the controls page took the focus";
    o.PressTab(kKeyTabRight);
    o.game.run(1);
    ExpectTabShown(o, 3);

    // Back to the audio tab: left and right together leave it there.
    o.PressTab(kKeyTabLeft);
    o.PressTab(kKeyTabLeft);
    ExpectTabShown(o, 1);
    o.PressBothTabKeys();
    ExpectTabShown(o, 1);
    o.PressTab(kKeyTabLeft);
    ExpectTabShown(o, 0);
    o.PressBothTabKeys();
    ExpectTabShown(o, 1);
    o.game.run(2);
    EXPECT_TRUE(o.Active("|/Screen_Options/container_audio/master_volume"));
}

// Esc and the back button's own confirm both return to the main menu with Options selected and
// one click of their own; a second opening starts on the video tab again.
TEST(OptionsScreen, MenuBackAndTheBackButtonReturnToOptionsWithOneClick) {
    OptionsScreen o;
    for (const bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "the back button" : "menu_back");
        ASSERT_TRUE(o.OpenByKeys());
        EXPECT_EQ(o.Tab(), 0);
        o.PressTab(kKeyTabRight);
        ASSERT_EQ(o.Tab(), 1);
        if (byButton) {
            o.game.call_as(o.screen, "scr_GUI_schedule", {Text("button_back"), Num(o.screen)});
            ASSERT_TRUE(o.game.run_until([&] { return o.Active("|/Screen_Options/button_back"); }, 3));
        }
        const double before = o.NextVoice();
        o.Press(byButton ? kKeySpace : kKeyEscape);
        ASSERT_TRUE(o.game.run_until([&] { return o.Str(o.root, "state") == "Screen_Main"; }, 5));
        // The back button's click, and the main menu's own as its Options button takes the focus.
        EXPECT_EQ(o.NextVoice() - before, 3) << "two clicks between the two probes";
        EXPECT_TRUE(o.Active("|/Screen_Main/Main_Menu/Button_Options"));
        o.Press(kKeyUp);
        o.game.run(2);
    }
}

TEST(OptionsScreen, PagesKeepTheirLimitsAndTheirRowChainsEndWithoutWrapping) {
    OptionsScreen o;
    o.OpenDirectly();
    EXPECT_EQ(o.Number(o.Page(2), "max_y"), 75);
    EXPECT_EQ(o.Number(o.Page(0), "max_y"), 0) << "the video page does not scroll";
    EXPECT_EQ(o.Number(o.Number(o.BarHolder("container_scrollbar_gameplay"), "scrollbar"), "max_y"), 72);
    EXPECT_EQ(o.Number(o.Number(o.BarHolder("container_scrollbar_controls"), "scrollbar"), "max_y"), 688);

    // Each chain from its first row down to its last, then once more down, then up from the top.
    const std::vector<std::vector<const char*>> kChains = {
        {"display_mode", "window_scale", "v-sync", "screenshake", "particle_density"},
        {"master_volume", "music_volume", "sound_volume", "ambient_volume", "mute_on_focus_loss"},
        {"language", "show_game_timer", "show_level_timer", "show_death_counter", "smart_controls", "smart_controls_sense",
         "throw_indicator_size", "auto_skip_level_clear", "show_level_name_box"},
    };
    for (int tab = 0; tab < 3; ++tab) {
        const std::string page = std::string("|/Screen_Options/") + kContainers[tab] + "/";
        const auto& chain = kChains[tab];
        ASSERT_TRUE(o.game.run_until([&] { return o.Active(page + chain[0]); }, 3)) << page;
        for (size_t i = 1; i < chain.size(); ++i) ASSERT_TRUE(o.PressTo(kKeyDown, page + chain[i], 3)) << chain[i];
        o.Press(kKeyDown);
        o.game.run(2);
        EXPECT_TRUE(o.Active(page + chain.back())) << "down from the last row";
        for (size_t i = chain.size() - 1; i > 0; --i) ASSERT_TRUE(o.PressTo(kKeyUp, page + chain[i - 1], 3)) << chain[i - 1];
        o.Press(kKeyUp);
        o.game.run(2);
        EXPECT_TRUE(o.Active(page + chain[0])) << "up from the first row";
        o.PressTab(kKeyTabRight);
    }
}

TEST(OptionsScreen, LabelsKeepTheirCaseHeadersAndChoicesAreUpperAndTheScaleRowShowsNumbers) {
    OptionsScreen o;
    o.OpenDirectly();
    const int video = o.Page(0);
    const int mode = o.Child(video, "display_mode");
    EXPECT_EQ(o.Str(o.Child(mode, "Text_Description"), "text"), "Display mode");
    EXPECT_EQ(o.Str(o.Child(mode, "Text_Option"), "text"), "WINDOWED");
    EXPECT_EQ(o.Str(o.Child(o.Child(video, "display"), "Text"), "text"), "DISPLAY");
    const int scale = o.Child(video, "window_scale");
    const Value options = o.game.var(scale, "list_options");
    ASSERT_EQ(o.game.call("ds_list_size", {options}).Number(), 6);
    for (int i = 0; i < 6; ++i) {
        const Value choice = o.game.call("ds_list_find_value", {options, Num(i)});
        EXPECT_FALSE(choice.IsString());
        EXPECT_EQ(choice.Number(), i + 1);
    }
    const int language = o.Child(o.Page(2), "language");
    EXPECT_EQ(o.Number(language, "options_max"), 9);
    EXPECT_EQ(o.Str(o.Child(language, "Text_Option"), "text"), "ENGLISH");
    EXPECT_EQ(o.Str(o.Child(o.Child(o.screen, "Button_Gameplay"), "Text"), "text"), "GAMEPLAY");
}

// The box takes 8 steps per tab of distance plus one, in a straight line.
TEST(OptionsScreen, TheTabBoxGlidesToTheChosenTabInOneStraightGlide) {
    OptionsScreen o;
    o.OpenDirectly();
    const int box = o.Box();
    for (const int to : {1, 2, 3}) {
        SCOPED_TRACE(to);
        o.Switch(0);
        o.Set(box, "x", Num(102));
        o.Set(box, "target_x", Num(102));
        o.Switch(to);
        double last = 102;
        for (int step = 1; step <= 8 * to + 1; ++step) {
            o.game.run(1);
            const double x = o.Number(box, "x");
            EXPECT_EQ(o.Number(box, "y"), 25);
            EXPECT_GT(x, last) << "step " << step;
            if (step <= 8 * to) {
                EXPECT_LT(x, kTabX[to]) << "step " << step;
            }
            last = x;
        }
        EXPECT_EQ(last, kTabX[to]);
    }
}

TEST(OptionsScreen, ASwitchMidGlideStartsWhereTheBoxStandsAndTwoThatReturnLeaveItInPlace) {
    OptionsScreen o;
    o.OpenDirectly();
    const int box = o.Box();
    o.Switch(3);
    o.game.run(4);
    const double midway = o.Number(box, "x");
    ASSERT_GT(midway, 102);
    ASSERT_LT(midway, 429);
    o.Switch(1);
    EXPECT_EQ(o.Number(box, "old_target_x"), midway);
    o.game.run(1);
    EXPECT_LT(o.Number(box, "x"), midway) << "heading back from where it stood";
    EXPECT_TRUE(o.game.run_until([&] { return o.Number(box, "x") == 211; }, 20));

    // To the gameplay tab and back within one step.
    o.Switch(2);
    o.Switch(1);
    for (int step = 0; step < 3; ++step) {
        o.game.run(1);
        EXPECT_EQ(o.Number(box, "x"), 211);
    }
    ExpectTabShown(o, 1);

    o.Set(o.screen, "current_tab", Num(2));
    o.game.call_as(o.screen, "scr_change_tab_instant", {Num(1), Num(2)});
    EXPECT_EQ(o.Number(box, "x"), 320) << "in place in the same step";
    o.game.run(1);
    EXPECT_EQ(o.Number(box, "x"), 320);
    ExpectTabShown(o, 2);
}

// A left press switches to a tab button's tab without its focus; hovering gives it none; nothing
// answers while keys are being rebound or the mouse is off.
TEST(OptionsScreen, ALeftPressOnATabButtonSwitchesUnlessRebindingOrTheMouseIsOff) {
    // Button_Audio spans 211-310 x 25-44, Button_Controls 429-528.
    OptionsScreen o(
        "frame 6 mouse 250 35\n"
        "frame 10 click 250 35\n"
        "frame 14 click 470 35\n"
        "frame 18 click 470 35\n");
    o.OpenDirectly();
    ASSERT_EQ(o.game.run(5), 5);  // to frame 9
    EXPECT_EQ(o.Tab(), 0) << "hovering";
    EXPECT_EQ(o.Number(o.Child(o.screen, "Button_Audio"), "active"), 0);
    EXPECT_EQ(o.Str(o.screen, "state"), "container_video");
    o.game.run(1);  // frame 10
    ExpectTabShown(o, 1);
    EXPECT_EQ(o.Number(o.Child(o.screen, "Button_Audio"), "active"), 0);

    o.game.call("variable_global_set", {Text("rebind_screen"), Num(1)});
    o.game.run(4);  // frame 14
    EXPECT_EQ(o.Tab(), 1) << "while rebinding";
    o.game.call("variable_global_set", {Text("rebind_screen"), Num(0)});
    o.game.call("variable_global_set", {Text("mouse_controls"), Num(0)});
    o.game.run(4);  // frame 18
    EXPECT_EQ(o.Tab(), 1) << "with the mouse off";
    o.game.call("variable_global_set", {Text("mouse_controls"), Num(1)});
}

TEST(OptionsScreen, TheBackButtonSlidesOutWhileFocusedAndBackFromWhereItStood) {
    OptionsScreen o;
    o.OpenDirectly();
    const int back = o.Child(o.screen, "button_back");
    EXPECT_EQ(o.Number(back, "x"), -150);
    EXPECT_EQ(o.Number(back, "sprite_index"), 461);
    o.game.call_as(o.screen, "scr_GUI_schedule", {Text("button_back"), Num(o.screen)});
    ASSERT_TRUE(o.game.run_until([&] { return o.Number(back, "timer_active") == 1; }, 3));
    EXPECT_EQ(o.Number(back, "sprite_index"), 1382);
    o.game.run(19);
    EXPECT_EQ(o.Number(back, "x"), -130);
    o.game.run(3);
    EXPECT_EQ(o.Number(back, "x"), -130);

    o.game.call_as(o.screen, "scr_GUI_schedule", {Text("container_video"), Num(o.screen)});
    ASSERT_TRUE(o.game.run_until([&] { return o.Number(back, "timer_active") == 19; }, 3));
    EXPECT_EQ(o.Number(back, "sprite_index"), 461);
    o.game.run(19);
    EXPECT_EQ(o.Number(back, "x"), -150);

    o.game.call_as(o.screen, "scr_GUI_schedule", {Text("button_back"), Num(o.screen)});
    ASSERT_TRUE(o.game.run_until([&] { return o.Number(back, "timer_active") == 10; }, 12));
    EXPECT_EQ(o.Number(back, "x"), -135);
    o.game.call_as(o.screen, "scr_GUI_schedule", {Text("container_video"), Num(o.screen)});
    int steps = 0;
    double last = -135;
    while (o.Number(back, "timer_active") > 0 && steps < 20) {
        o.game.run(1);
        ++steps;
        EXPECT_LE(o.Number(back, "x"), last);
        last = o.Number(back, "x");
    }
    EXPECT_EQ(last, -150);
    EXPECT_LE(steps, 11) << "ten steps back, after at most one before the focus moved";
}

TEST(OptionsScreen, RowsChangeTheWindowScaleAndTheMasterVolume) {
    OptionsScreen o;
    ASSERT_TRUE(o.OpenByKeys());
    EXPECT_EQ(o.game.call("window_get_width").Number(), 640);
    ASSERT_TRUE(o.PressTo(kKeyDown, "|/Screen_Options/container_video/window_scale", 3));
    o.Press(kKeyRight);
    o.game.run(1);
    EXPECT_EQ(o.game.call("scr_get_setting", {Num(kScaleSetting)}).Number(), 2);
    EXPECT_EQ(o.game.call("window_get_width").Number(), 1280);
    EXPECT_EQ(o.game.call("window_get_height").Number(), 720);
    EXPECT_EQ(o.Ini("video", "scale"), "2");

    o.PressTab(kKeyTabRight);
    ASSERT_TRUE(o.game.run_until([&] { return o.Active("|/Screen_Options/container_audio/master_volume"); }, 3));
    const double gain = o.game.call("audio_get_master_gain", {Num(0)}).Number();
    o.Press(kKeyRight);
    o.game.run(1);
    EXPECT_NEAR(o.game.call("audio_get_master_gain", {Num(0)}).Number(), gain + 0.1, 1e-6);
    EXPECT_EQ(o.Ini("audio", "master_volume"), std::to_string(int(gain * 100 + 10.5)));
}

// The new language is stored, the menu room is built again, and the screen opens on the gameplay
// tab at once, in the new language.
TEST(OptionsScreen, AnotherLanguageReloadsTheMenuAndReopensOnTheGameplayTab) {
    OptionsScreen o;
    ASSERT_TRUE(o.OpenByKeys());
    o.PressTab(kKeyTabRight);
    o.PressTab(kKeyTabRight);
    ASSERT_TRUE(o.game.run_until([&] { return o.Active("|/Screen_Options/container_gameplay/language"); }, 3));
    const int before = o.screen;
    o.Press(kKeyRight);
    o.game.run(1);
    EXPECT_EQ(o.game.call("scr_get_setting", {Num(kLanguageSetting)}).Number(), 1);
    const auto rebuilt = [&] {
        const std::vector<int> screens = o.game.instances("obj_screen_options");
        return screens.size() == 1 && screens[0] != before;
    };
    ASSERT_TRUE(o.game.run_until(rebuilt, 5));
    EXPECT_EQ(o.game.room(), kMainMenuRoom);
    o.root = o.game.instances("obj_menu_mainmenu").at(0);
    o.screen = o.game.instances("obj_screen_options").at(0);
    EXPECT_FALSE(o.game.global("reloaded").Number());
    ASSERT_TRUE(o.game.run_until([&] { return o.Tab() == 2; }, 10));
    EXPECT_EQ(o.Str(o.root, "state"), "Screen_Options");
    EXPECT_EQ(o.Number(o.Box(), "x"), 320) << "no glide";
    ExpectTabShown(o, 2);
    o.game.run(2);
    EXPECT_TRUE(o.Active("|/Screen_Options/container_gameplay/language"));
    EXPECT_EQ(o.Number(o.Box(), "x"), 320);
    EXPECT_EQ(o.Str(o.Child(o.Child(o.screen, "Button_Gameplay"), "Text"), "text"), o.Upper("ui.settings.gameplay.gameplay"));
    EXPECT_NE(o.Upper("ui.settings.gameplay.gameplay"), "GAMEPLAY");
    EXPECT_EQ(o.Str(o.Child(o.Child(o.Page(2), "language"), "Text_Option"), "text"), o.Upper("language_name_for_language_select"));
}

// Each language's own table labels the menu: after a change of language a new options screen
// names the language in its own words and its tabs in that language.
TEST(OptionsScreen, EveryLanguageShowsItsOwnTexts) {
    OptionsScreen o;
    struct Case {
        int language;
        const char* name;
        const char* gameplayTab;
    };
    const Case cases[] = {
        {0, "ENGLISH", "GAMEPLAY"}, {1, "DEUTSCH", "SPIEL"},   {2, "FRANÇAIS", "JEU"},   {3, "ESPAÑOL (ESPAÑA)", "JUEGO"},
        {4, "ESPAÑOL (MÉXICO)", "JUEGO"}, {5, "PORTUGUÊS", "JOGO"}, {6, "한국어", "게임"},    {7, "日本語", "ゲーム"},
        {8, "简体中文", "游戏"},   {9, "繁體中文", "遊戲"},
    };
    for (const Case& c : cases) {
        o.game.call("scr_change_language", {Num(c.language)});
        o.game.goto_room(kMainMenuRoom);
        o.game.run(2);
        o.root = o.game.instances("obj_menu_mainmenu").at(0);
        o.OpenDirectly();
        EXPECT_EQ(o.Str(o.Child(o.Child(o.Page(2), "language"), "Text_Option"), "text"), c.name) << c.language;
        EXPECT_EQ(o.Str(o.Child(o.Child(o.screen, "Button_Gameplay"), "Text"), "text"), c.gameplayTab) << c.language;
    }
}

// The three settings pages, each after its box and descriptions have come to rest.
TEST(OptionsScreen, GoldenTheSettingsPages) {
    OptionsScreen o;
    o.OpenDirectly();
    for (const char* name : {"game_options_video", "game_options_audio", "game_options_gameplay"}) {
        o.game.run(40);
        const std::string file = std::string(name) + ".png";
        o.game.call("screen_save", {Text(file)});
        testimage::Image image;
        ASSERT_TRUE(testimage::ReadPng(o.game.saveArea() + file, &image));
        EXPECT_TRUE(testimage::MatchesGolden(image, name));
        o.PressTab(kKeyTabRight);
    }
}

}  // namespace
