// The pause screen's outfit page as a player meets it in a level: the skin chooser stepped with
// A and D (menu_left and menu_right), each change shown in the preview and written to the global
// save at once; the choosers refilled with what is unlocked at each opening.
#include "game/PlayerRoom.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

namespace {

using harness::Value;

constexpr const char* kGlobalSave = "SaveDataGlobal.sav";
constexpr const char* kSkin = "|/Screen_Pause/Outfitmenu/Skin";
constexpr int kDsList = 2;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// A level with a new slot 1 in which the outfit page opens on frame 2 with the skins unlocked.
struct OutfitPage : PlayerRoom {
    explicit OutfitPage(const std::string& keys = "") : PlayerRoom(keys) {}

    bool Open(int skins) {
        if (!Enter()) return false;
        Call("variable_global_set", {Text("savefile_current"), Text("1")});
        Call("scr_new_savefile");
        for (int i = 1; i < skins; ++i) Call("scr_unlock_next_skin");
        Call("scr_activate_menu");
        Call("scr_pause");
        Call("scr_show_outfitcontainer");
        return true;
    }
    int Root() { return game.instances("obj_menu_pausemenu").at(0); }
    int Element(const std::string& path) { return int(CallAs(Root(), "scr_GUI_get", {Text(path)}).Number()); }
    double Choice() { return Get(Element(kSkin), "options_index"); }
    double Arrow(const char* name) { return Get(Element(std::string(kSkin) + "/" + name), "image_index"); }
    bool Saved() { return Call("file_exists", {Text(kGlobalSave)}).Number() != 0; }
    void Unsave() { Call("file_delete", {Text(kGlobalSave)}); }
};

// From choice 0 of three skins: A stays at 0, D steps to 1 and 2 and stays, and every press
// saves; then back to 0, and A with D in one step ends at 1.
TEST(OutfitMenuTest, TheSkinChooserStepsWithinItsSkinsSavingEachChange) {
    std::string saved;
    double idle = 0;
    {
    OutfitPage page("frame 6 press A\nframe 8 press D\nframe 10 press D\nframe 12 press D\nframe 14 press A\n"
                    "frame 16 press A\nframe 18 press A\nframe 18 press D\n");
    ASSERT_TRUE(page.Open(3));
    page.game.run(3);
    ASSERT_EQ(page.game.var(page.Element("|/Screen_Pause/Outfitmenu"), "state").Text(), "Skin");
    EXPECT_EQ(page.Get(page.Element(kSkin), "options_max"), 2);
    const struct {
        int frame;
        double choice, left, right;
    } kSteps[] = {{6, 0, 0, 1}, {8, 1, 1, 1}, {10, 2, 1, 0}, {12, 2, 1, 0}, {14, 1, 1, 1}, {16, 0, 0, 1}, {18, 1, 1, 1}};
    int frame = 5;
    for (const auto& step : kSteps) {
        page.game.run(step.frame - 1 - frame);
        page.Unsave();
        page.game.run(1);
        frame = step.frame;
        EXPECT_EQ(page.Choice(), step.choice) << step.frame;
        EXPECT_EQ(page.Arrow("Button_Left"), step.left) << step.frame;
        EXPECT_EQ(page.Arrow("Button_Right"), step.right) << step.frame;
        EXPECT_TRUE(page.Saved()) << step.frame;
        EXPECT_EQ(page.Call("scr_get_option_skin").Number(), step.choice) << step.frame;
    }
    const std::string shown = page.game.var(page.Element(std::string(kSkin) + "/Text_Option"), "text").Text();
    EXPECT_EQ(shown, page.Call("ds_list_find_value", {page.game.var(page.Element(kSkin), "list_text"), Num(1)}).Text());
    page.game.run(1);
    idle = page.Call("scr_get_skin_sprite_idle").Number();
    const Value first = page.Call("ds_list_find_value", {page.game.global("list_skin_sprites_unlocked"), Num(0)});
    EXPECT_NE(idle, page.Call("variable_struct_get", {first, Text("idle")}).Number()) << "skin 1, not skin 0";
    EXPECT_EQ(page.Get(page.Element("|/Screen_Pause/Outfitmenu/Skin_Preview"), "sprite_index"), idle);
    std::ifstream file(page.game.saveArea() + kGlobalSave, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    saved = bytes.str();
    }

    // The choice lives in the global save file: a new game on it wears skin 1.
    PlayerRoom again("", {{kGlobalSave, saved}});
    ASSERT_TRUE(again.Enter());
    EXPECT_EQ(again.Call("scr_get_option_skin").Number(), 1);
    EXPECT_EQ(again.Call("scr_get_skin_sprite_idle").Number(), idle);
}

// A skin bought before the page opens is the chooser's last entry; the openings refill the same
// lists, and a chooser that goes takes its list with it.
TEST(OutfitMenuTest, EachOpeningShowsWhatIsUnlockedAndNoListOutlivesItsChooser) {
    OutfitPage page;
    ASSERT_TRUE(page.Open(2));
    page.game.run(1);
    const int skin = page.Element(kSkin);
    const Value texts = page.game.var(skin, "list_text");
    EXPECT_EQ(page.Call("ds_list_size", {texts}).Number(), 2);
    for (int i = 0; i < 20; ++i) {
        page.Call("scr_deactivate_menu");
        page.Call("scr_unpause");
        page.game.run(1);
        if (i == 10) page.Call("scr_unlock_next_skin");
        page.Call("scr_activate_menu");
        page.Call("scr_pause");
        page.Call("scr_show_outfitcontainer");
        page.game.run(1);
    }
    EXPECT_EQ(page.game.var(skin, "list_text").Number(), texts.Number()) << "refilled, not made again";
    ASSERT_EQ(page.Call("ds_list_size", {texts}).Number(), 3);
    const Value bought = page.Call("scr_get_last_skin_unlocked_struct");
    EXPECT_EQ(page.Call("ds_list_find_value", {texts, Num(2)}).Text(), page.Call("variable_struct_get", {bought, Text("name")}).Text());

    const int colour = page.Element("|/Screen_Pause/Outfitmenu/Potion_Color");
    const Value colours = page.game.var(colour, "list_text");
    page.Call("instance_destroy", {Num(skin)});
    page.Call("instance_destroy", {Num(colour)});
    EXPECT_EQ(page.Call("ds_exists", {texts, Num(kDsList)}).Number(), 0);
    EXPECT_EQ(page.Call("ds_exists", {colours, Num(kDsList)}).Number(), 0);
}

TEST(OutfitMenuGoldenTest, TheOutfitPage) {
    OutfitPage page("frame 8 press D\n");
    ASSERT_TRUE(page.Open(3));
    page.game.run(30);
    const std::string name = "game_room_18_outfit_page";
    page.Call("screen_save", {Text(name + ".png")});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(page.game.saveArea() + name + ".png", &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, name));
}

}  // namespace
