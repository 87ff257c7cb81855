// Settings taking effect as they change, on the real game data: the window on the offscreen
// driver's 1024 x 768 display (fullscreen scale 2), the mixer's gains and the globals that the game
// reads, the options rows' accessors with the saves they make, and the game's music and sound
// scripts.
#include "game/AppliedGlobals.h"
#include "game/WriteCounter.h"
#include "support/GameHarness.h"

#include "core/frame/Window.h"
#include "core/startup/RunnerSettings.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace {

using harness::Value;
using platform::WindowMessage;

constexpr double kTolerance = 1e-6;
// Setting indices.
constexpr int kDisplayMode = 0, kScale = 1, kMasterVolume = 7, kMusicVolume = 8, kSoundVolume = 9,
              kAmbientVolume = 10, kMuteOnFocusLoss = 11, kLanguage = 19;
// Sound assets: two of the generated tones.
constexpr int kMusic = 13, kAmbient = 14, kEffect = 5;

class SettingAppliersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_.boot());
        PrepareSettingAppliers(game_);
        // The boot's order: the table, the stored settings with every apply script, the save.
        for (const char* step : {"scr_init_settings", "scr_load_settings", "scr_save_settings"}) game_.call(step);
    }

    Value Call(const char* name, std::initializer_list<Value> args = {}) { return game_.call(name, args); }
    double Number(const char* name, std::initializer_list<Value> args = {}) { return Call(name, args).Number(); }
    double Global(const char* name) { return game_.global(name).Number(); }
    void SetGlobal(const char* name, double value) {
        Call("variable_global_set", {Value::Of(name), Value::Of(value)});
    }
    // Stores the value under its index and runs that setting's apply script, whose effect the
    // tests then read from the mixer, the window or the globals.
    void Change(int index, double value) { Call("scr_change_setting", {Value::Of(index), Value::Of(value)}); }
    double Setting(int index) { return Number("scr_get_setting", {Value::Of(index)}); }
    double MasterGain() { return Number("audio_get_master_gain", {Value::Of(0)}); }
    double Gain(const Value& voice) { return Number("audio_sound_get_gain", {voice}); }
    bool Playing(const Value& sound) { return Number("audio_is_playing", {sound}) != 0; }
    // Reads the file through the game's ini functions and not the settings table, so it shows what
    // was really saved. A missing key gives "". The file is closed again before the game's next
    // save opens it.
    std::string Ini(const char* section, const char* key) {
        Call("ini_open", {Value::Of("settings.ini")});
        const std::string text = Call("ini_read_string", {Value::Of(section), Value::Of(key), Value::Of("")}).Text();
        Call("ini_close");
        return text;
    }
    long DeviceResets() const {
        const auto& lines = game_.console();
        return std::count(lines.begin(), lines.end(), std::string("Resizing swap chain..."));
    }

    harness::GameHarness game_{harness::Options(GAME_DATA)};
};

TEST_F(SettingAppliersTest, DisplayModesFillTheDisplayAtTheFullscreenScaleAndWindowedKeepsIt) {
    ASSERT_EQ(Number("display_get_height"), 768);
    // The height decides: 768 holds the picture's 360 twice, as 720, but not three times, as 1080.
    // The width of 1280 may exceed the display's 1024.
    EXPECT_EQ(Number("scr_get_fullscreen_scale"), 2);

    // The stored default, fullscreen, came in at the load.
    game_.run(10);
    EXPECT_EQ(Number("window_get_fullscreen"), 1);
    EXPECT_EQ(Number("window_get_showborder"), 0);
    EXPECT_EQ(Number("window_get_width"), 1024);
    EXPECT_EQ(Number("window_get_height"), 768);
    EXPECT_EQ(Global("mouse_lock"), 1);
    EXPECT_EQ(Global("scale"), 2);

    // Modes outside 1-3 behave as windowed; neither touches the scale.
    for (const double mode : {1.0, 0.0, 4.0}) {
        // Fullscreen is set first in each round, so the checks show that the mode itself brings
        // back the border and the window's size.
        Call("scr_change_setting_display_mode", {Value::Of(3)});
        Call("scr_change_setting_display_mode", {Value::Of(mode)});
        game_.run(10);
        EXPECT_EQ(Number("window_get_fullscreen"), 0) << mode;
        EXPECT_EQ(Number("window_get_showborder"), 1) << mode;
        EXPECT_EQ(Global("mouse_lock"), 0) << mode;
        EXPECT_EQ(Global("scale"), 2) << mode;
        EXPECT_EQ(Number("window_get_width"), 1280) << mode << ": the window at the scale it had";
        EXPECT_EQ(Number("window_get_height"), 720) << mode;
    }

    // Borderless: the scale's window centred, without a border, not fullscreen.
    Call("scr_change_setting_display_mode", {Value::Of(2)});
    game_.run(10);
    EXPECT_EQ(Number("window_get_fullscreen"), 0);
    EXPECT_EQ(Number("window_get_showborder"), 0);
    EXPECT_EQ(Global("mouse_lock"), 1);
    // Centred on the display: (1024 - 1280) / 2 = -128 and (768 - 720) / 2 = 24.
    EXPECT_EQ(Number("window_get_x"), -128);
    EXPECT_EQ(Number("window_get_y"), 24);
}

TEST_F(SettingAppliersTest, TheScaleSizesAndCentresTheWindowAndTheGuiStaysInPictureUnits) {
    // Windowed comes first, because the loaded default is fullscreen, where the window takes the
    // display's size instead of the scale's.
    Change(kDisplayMode, 1);
    Change(kScale, 1);
    game_.run(10);
    EXPECT_EQ(Number("window_get_width"), 640);
    EXPECT_EQ(Number("window_get_height"), 360);
    EXPECT_EQ(Number("window_get_x"), 192);
    EXPECT_EQ(Number("window_get_y"), 204);

    Change(kScale, 4);
    game_.run(10);
    EXPECT_EQ(Global("scale"), 4);
    EXPECT_EQ(Global("window_width"), 2560);
    EXPECT_EQ(Global("window_height"), 1440);
    EXPECT_EQ(Number("window_get_width"), 2560);
    // At scale 4, (1024 - 2560) / 2 = -768 and (768 - 1440) / 2 = -336, while the GUI below stays
    // at 640 × 360.
    EXPECT_EQ(Number("window_get_x"), -768) << "nothing keeps the window inside the display";
    EXPECT_EQ(Number("window_get_y"), -336);
    EXPECT_EQ(Number("display_get_gui_width"), 640);
    EXPECT_EQ(Number("display_get_gui_height"), 360);
}

TEST_F(SettingAppliersTest, VerticalSyncResetsTheDeviceOnEveryChange) {
    game_.run(10);
    // Counted after ten steps, so that resets caused by the loaded settings have passed and don't
    // add to the two below.
    const long before = DeviceResets();
    for (int i = 0; i < 2; ++i) {
        Call("scr_change_setting_v_sync", {Call("bool", {Value::Of(1)})});
        game_.run(12);
    }
    EXPECT_EQ(DeviceResets(), before + 2) << "also when vertical sync is on already";
}

TEST_F(SettingAppliersTest, VolumesSetTheMixerGainsUnderThePauseDucking) {
    EXPECT_NEAR(MasterGain(), 0.5, kTolerance) << "the default master volume";
    Call("scr_set_music", {Value::Of(kMusic), Value::Of(kAmbient)});
    const Value music = game_.global("music_index"), ambient = game_.global("ambient_index");
    ASSERT_TRUE(Playing(music));
    ASSERT_TRUE(Playing(ambient));

    Change(kMusicVolume, 80);
    Change(kAmbientVolume, 70);
    // The last two factors duck the music and the ambient voice: 0.8 × 0.3 = 0.24 and 0.7 × 0 = 0.
    Call("scr_set_audio_reduce", {Value::Of(1), Value::Of(0.3), Value::Of(0)});
    EXPECT_NEAR(MasterGain(), 0.5, kTolerance);
    EXPECT_NEAR(Gain(music), 0.24, kTolerance);
    EXPECT_NEAR(Gain(ambient), 0, kTolerance);

    // Changed while ducked: the voice takes the ducked gain at once, the global the bare volume.
    Change(kMusicVolume, 60);
    Change(kAmbientVolume, 80);
    // 0.6 × 0.3 = 0.18. The global for the ambient volume keeps 0.8 without the factor, so the
    // full gain can be found again when the ducking ends.
    EXPECT_NEAR(Gain(music), 0.18, kTolerance);
    EXPECT_NEAR(Gain(ambient), 0, kTolerance);
    EXPECT_NEAR(Global("ambient_volume"), 0.8, kTolerance);

    // Factors of 1 lift the ducking, and the gains become the volumes set meanwhile, 0.6 and 0.8,
    // not those from before it.
    Call("scr_set_audio_reduce", {Value::Of(1), Value::Of(1), Value::Of(1)});
    EXPECT_NEAR(Gain(music), 0.6, kTolerance);
    EXPECT_NEAR(Gain(ambient), 0.8, kTolerance);

    // Effects keep the gain they started with; the next one starts at the new volume.
    const Value effect = Call("audio_play_sound", {Value::Of(kEffect), Value::Of(100), Value::Of(0),
                                                   game_.global("sound_volume")});
    Change(kSoundVolume, 40);
    EXPECT_NEAR(Global("sound_volume"), 0.4, kTolerance);
    EXPECT_NEAR(Gain(effect), 1, kTolerance);

    Change(kMasterVolume, 30);
    EXPECT_NEAR(MasterGain(), 0.3, kTolerance);
    // The global takes -20 / 100 = -0.2 as it is; the limit at 0 shows in the mixer's gain.
    Change(kMasterVolume, -20);
    EXPECT_NEAR(Global("master_volume"), -0.2, kTolerance);
    EXPECT_NEAR(MasterGain(), 0, kTolerance) << "a negative gain counts as silence";
}

TEST_F(SettingAppliersTest, MusicStartsLoopedAtTheMusicVolumeOnlyWhenSomethingMustStart) {
    Change(kMusicVolume, 70);
    // The effect is a witness: it tells whether the script stopped the other voices on its way.
    const Value effect = Call("audio_play_sound", {Value::Of(kEffect), Value::Of(100), Value::Of(0), Value::Of(1)});

    SetGlobal("nomusic", 1);
    Call("scr_set_music", {Value::Of(kMusic), Value::Of(-1)});
    EXPECT_FALSE(Playing(Value::Of(kMusic))) << "nomusic starts nothing";
    EXPECT_TRUE(Playing(effect)) << "and stops nothing";
    EXPECT_EQ(Global("music_index"), -1);
    SetGlobal("nomusic", 0);

    Call("scr_set_music", {Value::Of(kMusic), Value::Of(-1)});
    const Value music = game_.global("music_index");
    EXPECT_TRUE(Playing(music));
    EXPECT_FALSE(Playing(effect)) << "every voice stops before a loop starts";
    EXPECT_NEAR(Gain(music), 0.7, kTolerance);
    EXPECT_EQ(Global("ambient_index"), -1);
    EXPECT_EQ(Number("audio_sound_get_loop", {music}), 1);

    // Nothing to start: the playing track goes on.
    Call("scr_set_music", {Value::Of(-1), Value::Of(-1)});
    Call("scr_set_music", {Value::Of(kMusic), Value::Of(-1)});
    // A restart would give a new voice number, so the same number proves that the track kept
    // playing through both calls.
    EXPECT_EQ(Global("music_index"), music.Number());
    EXPECT_TRUE(Playing(music));

    // The ambient loop must start, so the music starts again with it.
    Call("scr_set_music", {Value::Of(kMusic), Value::Of(kAmbient)});
    // Stopping the voices before a loop starts takes in the music as well, so adding an ambient
    // loop gives the same track a new voice number.
    EXPECT_NE(Global("music_index"), music.Number());
    EXPECT_FALSE(Playing(music));
    EXPECT_TRUE(Playing(game_.global("music_index")));
    EXPECT_TRUE(Playing(game_.global("ambient_index")));
    EXPECT_EQ(Number("audio_sound_get_loop", {game_.global("ambient_index")}), 1);
    EXPECT_NEAR(Gain(game_.global("ambient_index")), 1, kTolerance) << "the ambient volume";
}

TEST_F(SettingAppliersTest, LosingTheFocusMutesOnlyWhenAskedAndTheMasterVolumeComesBack) {
    Change(kMasterVolume, 70);
    for (const bool mute : {false, true}) {
        Change(kMuteOnFocusLoss, mute);
        // The two messages imitate the window losing the focus; the step after them lets the
        // runner take them in before os_is_paused is read.
        Window_Procedure(WindowMessage::KillFocus, 0, 0);
        Window_Procedure(WindowMessage::Activate, 0, 0);
        game_.run(1);
        ASSERT_EQ(Number("os_is_paused"), 1);
        Call("scr_handle_lost_focus");
        EXPECT_NEAR(MasterGain(), mute ? 0 : 0.7, kTolerance) << mute;
        // The flag is set just when the script has muted, so it records that there is a gain to
        // bring back.
        EXPECT_EQ(Global("lost_focus"), mute);
        game_.run(1);
        Call("scr_handle_lost_focus");
        EXPECT_NEAR(MasterGain(), mute ? 0 : 0.7, kTolerance) << mute << ": until the focus returns";

        // The setting is off before the focus returns, so the comeback has to depend on lost_focus
        // and not on the setting. Otherwise a player who switched it off meanwhile would stay
        // muted.
        Change(kMuteOnFocusLoss, false);
        Window_Procedure(WindowMessage::SetFocus, 0, 0);
        Window_Procedure(WindowMessage::Activate, 0, 1);
        game_.run(1);
        Call("scr_handle_lost_focus");
        EXPECT_NEAR(MasterGain(), 0.7, kTolerance) << mute << ": whatever the choice is by then";
        EXPECT_EQ(Global("lost_focus"), 0);
    }
}

TEST_F(SettingAppliersTest, AGateBlockSoundWaitsFourResetsAndArrowSoundsOneFrame) {
    // The four resets take the timer from 3 through 2, 1 and 0 to -1. The arrow flags are raised
    // again in each round and fall to 0 at the next reset.
    SetGlobal("play_switchblock_timer", 3);
    for (int reset = 1; reset <= 4; ++reset) {
        SetGlobal("play_arrowshoot", 1);
        SetGlobal("play_arrowhit", 1);
        EXPECT_GE(Global("play_switchblock_timer"), 0) << reset;
        Call("scr_reset_sound_globals");
        EXPECT_EQ(Global("play_arrowshoot"), 0);
        EXPECT_EQ(Global("play_arrowhit"), 0);
    }
    EXPECT_EQ(Global("play_switchblock_timer"), -1);
    EXPECT_TRUE(Call("scr_play_music").IsUndefined());
}

TEST_F(SettingAppliersTest, GameplaySettingsReachTheGlobalsTheGameReads) {
    struct Case {
        int setting;
        double value;
        const char* global;
        double expected;
    };
    // The sense values follow 200 / (value + 50): 0 gives 4, 50 gives 2 and 100 gives 200 / 150.
    // At -50 the divisor would be 0, and the result is 200, as if divided by 1. The throw
    // indicator's size is the value / 400. Setting 4 feeds two globals, a rounded
    // queue_fragments_size and particle_density.
    const Case cases[] = {
        {3, 150, "screenshake_value", 150},
        {4, 50, "queue_fragments_size", 50},
        {4, 12.5, "queue_fragments_size", 12},  // halves round to even
        {4, 200, "particle_density", 200},
        {5, 0, "option_heat", 0},
        {12, 1, "enable_game_timer", 1},
        {13, 1, "enable_level_timer", 1},
        {14, 1, "enable_death_counter", 1},
        {15, 0, "smart_controls", 0},
        {16, 0, "smart_controls_sense", 4},
        {16, 50, "smart_controls_sense", 2},
        {16, 100, "smart_controls_sense", 200.0 / 150},
        {16, -50, "smart_controls_sense", 200},  // no division by zero
        {17, 100, "throw_indicator_size", 0.25},
        {17, 200, "throw_indicator_size", 0.5},
        {18, 1, "auto_skip_level_clear", 1},
        {20, 0, "show_level_name_box", 0},
    };
    for (const Case& c : cases) {
        Change(c.setting, c.value);
        EXPECT_NEAR(Global(c.global), c.expected, kTolerance) << c.global << " from " << c.value;
    }

    Change(kLanguage, 7);
    EXPECT_EQ(Global("language"), 7);
    EXPECT_EQ(Call("current_locale").Text(), "jap");
    Change(kLanguage, 12);
    EXPECT_EQ(Global("language"), 12);
    EXPECT_EQ(Call("current_locale").Text(), "en");

    // The frame-rate display is the debug overlay's frame-rate window.
    constexpr uint32_t kFrameRateWindow = 0x2;
    Change(6, 1);
    // Tests this one bit, so the flags of other overlay windows don't matter.
    EXPECT_NE(g_RunnerSettings.debugOverlayFlags & kFrameRateWindow, 0u);
    Change(6, 0);
    EXPECT_EQ(g_RunnerSettings.debugOverlayFlags & kFrameRateWindow, 0u);
}

TEST_F(SettingAppliersTest, AccessorsStoreInTheRowsTermsApplyAndSaveAtOnce) {
    // Made after SetUp, whose own save is therefore not counted; each Take then gives the writes
    // since the one before.
    WriteCounter saves(game_.saveArea(), "settings.ini");
    ASSERT_TRUE(saves.Watching()) << std::strerror(errno);

    // The setter stores, applies and writes in one call. The checks read the three places apart:
    // the table, the mixer and the file, where 40 stands without decimals.
    Call("scr_set_option_master_volume", {Value::Of(40)});
    EXPECT_EQ(saves.Take(), 1);
    EXPECT_EQ(Setting(kMasterVolume), 40);
    EXPECT_EQ(Number("scr_get_option_master_volume"), 40);
    EXPECT_NEAR(MasterGain(), 0.4, kTolerance) << "the apply script ran";
    EXPECT_EQ(Ini("audio", "master_volume"), "40");

    struct Case {
        double offered, stored, read;
    };
    // The row counts from 0 and the setting from 1: 2 is stored as 3 and read back as 2. An offer
    // of -4 is raised to the lowest scale, 1, which reads as 0.
    for (const Case& c : {Case{2, 3, 2}, Case{-4, 1, 0}}) {
        Call("scr_set_option_screen_scale", {Value::Of(c.offered)});
        EXPECT_EQ(saves.Take(), 1) << c.offered;
        EXPECT_EQ(Setting(kScale), c.stored) << c.offered;
        EXPECT_EQ(Number("scr_get_option_screen_scale"), c.read) << c.offered;
        EXPECT_EQ(Global("scale"), c.stored) << c.offered;
    }

    // A display-filling mode stores the fullscreen scale that it gave the window.
    for (const Case& c : {Case{0, 1, 0}, Case{5, 3, 2}, Case{1, 2, 1}}) {
        Call("scr_set_option_display_mode", {Value::Of(c.offered)});
        // Two writes per call, against one for the volume: the scale is stored besides the mode,
        // and the last check of the round finds it in the file.
        EXPECT_EQ(saves.Take(), 2) << c.offered;
        EXPECT_EQ(Setting(kDisplayMode), c.stored) << c.offered;
        EXPECT_EQ(Number("scr_get_option_display_mode"), c.read) << c.offered;
        EXPECT_EQ(Setting(kScale), Global("scale")) << c.offered;
        EXPECT_EQ(Ini("video", "scale"), std::to_string(int(Global("scale")))) << c.offered;
    }
    EXPECT_EQ(Setting(kScale), 2) << "the fullscreen scale";

    Call("scr_set_option_v_sync", {Call("bool", {Value::Of(1)})});
    EXPECT_EQ(saves.Take(), 1);
    // A plain 1 would pass the comparison below, so the type is checked on its own.
    EXPECT_EQ(Call("typeof", {Call("scr_get_option_v_sync")}).Text(), "bool");
    EXPECT_EQ(Number("scr_get_option_v_sync"), 1);

    // This row stores nothing: the offered 9 is dropped, the file isn't written and the getter
    // still gives 0.
    Call("scr_set_option_placeholder", {Value::Of(9)});
    EXPECT_EQ(saves.Take(), 0);
    EXPECT_EQ(Number("scr_get_option_placeholder"), 0);
}

TEST_F(SettingAppliersTest, TheLanguageRowSavesAndStartsTheMainMenuAgain) {
    // The boot made the game manager with its meta-room table.
    ASSERT_EQ(game_.instances("obj_manager").size(), 1u);
    // Cleared by hand, so the 1 found below must come from the language setter.
    SetGlobal("reloaded", 0);

    WriteCounter saves(game_.saveArea(), "settings.ini");
    Call("scr_set_option_language", {Value::Of(1)});
    EXPECT_EQ(saves.Take(), 1);
    EXPECT_EQ(Number("scr_get_option_language"), 1);
    EXPECT_EQ(Call("current_locale").Text(), "ger");
    EXPECT_EQ(Global("reloaded"), 1);
    // The flag is set within the call, but the main menu's room is checked after a step, in which
    // the room change can happen.
    game_.run(1);
    EXPECT_EQ(game_.room(), 2);
}

}  // namespace
