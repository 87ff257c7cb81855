// The demo's workshop screen against the service stand-in: an item made and filled in from files
// the demo writes, queries and the subscribed list turned into item buttons, and the actions an
// item button applies to its item.
#include "SteamDemoFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace steamdemo;
using harness::Value;

constexpr int kWorkshopRoom = 148;

// Tests press a button, let a few frames pass for the service to answer, and then look at the item
// buttons, the console and the call log. Items() is looked up again after each action, since
// actions delete and remake the buttons.
class SteamWorkshopTest : public Fixture {
protected:
    // The switches and the scripted input are handed to Boot, so both must be settled before the
    // game starts; a click can't be added once the screen is open.
    void ToWorkshop(std::vector<std::pair<const char*, const char*>> switches = {}, const std::string& input = {}) {
        Boot(input, std::move(switches));
        EnterDemo();
        Goto(kWorkshopRoom);
    }
    std::string FileText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::vector<int> Items() { return game_->instances("Obj_Steam_UGC_Item"); }
    // Releases the button and waits for the service's answers.
    void Press(const char* button) {
        Perform(Only(button), 7);
        Run(3);
    }
    // Answers the item button's number dialog with the value (none: cancelled).
    void Act(int item, std::optional<std::string> value) {
        // The answer is put in place before the click, so the dialog finds it waiting. The frames
        // after it cover both the dialog's result and the service's reply to the chosen action.
        s_typed = {std::move(value)};
        Perform(item, 7);
        Run(3);
    }
    void ExpectItemButtons() {
        const std::vector<int> items = Items();
        ASSERT_EQ(items.size(), 4u);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(game_->var(items[i], "x").Number(), 500);
            // The rows are 32 pixels apart, so the four buttons stand at 200, 232, 264 and 296.
            // This relies on the instances being listed in the order they were made.
            EXPECT_EQ(game_->var(items[i], "y").Number(), 200 + 32 * double(i));
            EXPECT_EQ(game_->var(items[i], "text").Text(), "Item " + std::to_string(i));
        }
    }
    int SpriteCount() {
        int count = 0;
        for (int sprite = 0; sprite < 2000; ++sprite) count += game_->call("sprite_exists", {Value::Of(sprite)}).Number() != 0;
        return count;
    }
    struct Box {
        double left, top, right, bottom;
    };
    // The edges are inclusive pixel positions, so a width is right - left + 1.
    Box BoxOf(int instance) {
        return {game_->var(instance, "bbox_left").Number(), game_->var(instance, "bbox_top").Number(),
                game_->var(instance, "bbox_right").Number(), game_->var(instance, "bbox_bottom").Number()};
    }
    bool ActionsVisible() { return game_->var(Only("Obj_Steam_UGC_Item_Actions"), "visible").Number() != 0; }
};

TEST_F(SteamWorkshopTest, CreateItemFillsItInFromTheFilesItWritesAndSubmitsIt) {
    ToWorkshop();
    const int sprites = SpriteCount();
    Press("Obj_Steam_UGC_Create");
    const std::vector<LoggedCall> created = Calls("steam_ugc_create_item");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].arguments, "[480.0,0.0]");
    // The leading 1.0 is the update handle, which the title, visibility and submit calls share. A
    // call that was never made lets at() throw, which fails the test instead of reading past the
    // list.
    EXPECT_EQ(Calls("steam_ugc_set_item_title").at(0).arguments, "[1.0,\"My New Tavi-Item! -\"]");
    EXPECT_EQ(Calls("steam_ugc_set_item_visibility").at(0).arguments, "[1.0,2.0]");
    EXPECT_EQ(Calls("steam_ugc_set_item_content").at(0).result, 1);
    EXPECT_EQ(Calls("steam_ugc_set_item_preview").at(0).result, 1);
    EXPECT_EQ(Calls("steam_ugc_submit_item_update").at(0).arguments, "[1.0,\"Version 1.2\"]");
    EXPECT_EQ(FileText(game_->saveArea() + "itemFolderContent/item.txt"), "Tavi-Item");
    testimage::Image preview;
    ASSERT_TRUE(testimage::ReadPng(game_->saveArea() + "itemFolderContent/myItem.png", &preview));
    // The preview is written from sprite 648, so the file must be as wide as that sprite.
    EXPECT_EQ(preview.width, game_->call("sprite_get_width", {Value::Of(648)}).Number());
    EXPECT_EQ(Lines("steam_ugc_submit_item_update() Result: 1").size(), 1u);
    EXPECT_EQ(SpriteCount(), sprites) << "the preview sprite's copy is deleted";
}

TEST_F(SteamWorkshopTest, QueriesAndTheSubscribedListShowFourItemButtons) {
    // Six items are on offer but four buttons are expected, so this also checks the limit on the
    // list.
    ToWorkshop({{"STEAMWORKS_WORKSHOP_ITEMS", "6"}});
    Press("Obj_Steam_UGC_Query_All");
    ExpectItemButtons();
    EXPECT_EQ(Calls("steam_ugc_create_query_all").at(0).arguments, "[3.0,0.0,1.0]");
    EXPECT_TRUE(MatchesScreen("game_steam_workshop"));
    // Pressed while the query's buttons are still there. Finding four and not eight shows that a
    // new list replaces the old one, and the empty user query below clears it as well.
    Press("Obj_Steam_UGC_Subscribed");
    ExpectItemButtons();
    for (const int item : Items()) EXPECT_TRUE(game_->var(item, "fromSubs").Number() != 0);
    Press("Obj_Steam_UGC_Query_User");
    EXPECT_TRUE(Items().empty()) << "the user has no item of its own";
    EXPECT_EQ(Calls("steam_ugc_create_query_user").at(0).arguments, "[0.0,0.0,2.0,1.0]");
}

// The screen is the game's 640 x 360 picture: the item buttons must lie on it, clear of the
// screen's other buttons, and a click where the last one is drawn must reach it.
TEST_F(SteamWorkshopTest, EveryItemButtonLiesOnTheScreenAndTheLastTakesAClick) {
    constexpr int kClickFrame = 20;
    // The position is worked out ahead: the fourth button stands at 200 + 3 * 32 = 296.
    ToWorkshop({{"STEAMWORKS_WORKSHOP_ITEMS", "6"}}, "frame " + std::to_string(kClickFrame) + " click 500 296\n");
    Press("Obj_Steam_UGC_Query_All");
    const std::vector<int> items = Items();
    ASSERT_EQ(items.size(), 4u);
    std::vector<int> others;
    for (const char* object : {"Obj_Steam_Goto", "Obj_Steam_UGC_Create", "Obj_Steam_UGC_Query_All",
                               "Obj_Steam_UGC_Query_User", "Obj_Steam_UGC_Subscribed"}) {
        others.push_back(Only(object));
    }
    const auto apart = [](const Box& a, const Box& b) {
        // The comparison is strict because the edges are inclusive: a box ending at 199 is apart
        // from one starting at 200, but one ending at 200 shares a pixel row with it.
        return a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const Box box = BoxOf(items[i]);
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right < 640 && box.bottom < 360) << "item " << i;
        EXPECT_EQ(box.right - box.left + 1, 160) << "as wide as the screen's other buttons";
        for (size_t next = i + 1; next < items.size(); ++next) EXPECT_TRUE(apart(box, BoxOf(items[next]))) << i;
        for (const int other : others) EXPECT_TRUE(apart(box, BoxOf(other))) << "item " << i << ", instance " << other;
    }
    // The items must be in place before the scripted click comes, otherwise it would hit an empty
    // spot and the test would fail for the wrong reason.
    ASSERT_LT(frame_, kClickFrame);
    s_typed = {"5"};
    RunTo(kClickFrame + 3);
    EXPECT_EQ(Lines("Option: 5").size(), 1u);
    const std::vector<LoggedCall> details = Calls("steam_ugc_request_item_details");
    ASSERT_EQ(details.size(), 1u);
    char last[64];
    // Written with one decimal to match how the log prints numbers, so an item numbered 2000 would
    // give [2000.0,60.0].
    std::snprintf(last, sizeof last, "[%.1f,60.0]", game_->var(items[3], "item").Number());
    EXPECT_EQ(details[0].arguments, last) << "the fourth item's";
}

TEST_F(SteamWorkshopTest, ItemActionsInstallInfoUnsubscribeDeleteAndCancel) {
    ToWorkshop({{"STEAMWORKS_WORKSHOP_ITEMS", "6"}});
    Press("Obj_Steam_UGC_Query_All");
    ASSERT_EQ(Items().size(), 4u);
    Act(Items()[0], "3");
    EXPECT_FALSE(ActionsVisible());
    const std::vector<std::string> info = Lines("Item Install info: ");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_NE(info[0].find("\"folder\""), std::string::npos) << info[0];
    EXPECT_EQ(Lines("Made-up item 1").size(), 1u) << "the first line of the installed item.txt";

    // Unsubscribed, the query's button stays; its install information is then refused.
    Act(Items()[0], "2");
    EXPECT_EQ(Items().size(), 4u);
    Act(Items()[0], "3");
    EXPECT_EQ(Lines("Item needs to be subscribed first").size(), 1u);

    // Buttons made by "Subs" go when their item is unsubscribed.
    Press("Obj_Steam_UGC_Subscribed");
    // Still four, although one item was unsubscribed above: six were set up, so enough remain to
    // fill the list.
    ASSERT_EQ(Items().size(), 4u);
    Act(Items()[1], "2");
    EXPECT_EQ(Items().size(), 3u);

    // A cancelled dialog only hides the list.
    const size_t calls = Calls().size();
    // Not done through Act, because the list must be seen open before the dialog is answered. The
    // cancelling answer is supplied only after that check.
    Perform(Items()[0], 7);
    EXPECT_TRUE(ActionsVisible());
    s_typed = {std::nullopt};
    Run(1);
    EXPECT_FALSE(ActionsVisible());
    EXPECT_EQ(Items().size(), 3u);
    const std::vector<LoggedCall> after = Calls();
    // Looks only at calls made since the click, so the service calls of the earlier actions don't
    // count.
    for (size_t i = calls; i < after.size(); ++i) {
        // The count line asks for its number at every frame.
        if (after[i].function == "steam_ugc_num_subscribed_items") continue;
        EXPECT_FALSE(after[i].function.starts_with("steam_ugc_")) << after[i].function;
    }
}

TEST_F(SteamWorkshopTest, DeletingTheUsersItemRemovesItAndItsButtonAndTheCountLineIsDrawnOnce) {
    ToWorkshop();
    Press("Obj_Steam_UGC_Create");
    Press("Obj_Steam_UGC_Query_User");
    ASSERT_EQ(Items().size(), 1u);
    // Option 1 subscribes to the item and has to come before option 3, which is refused for an
    // item without a subscription.
    Act(Items()[0], "1");
    Act(Items()[0], "3");
    EXPECT_EQ(Lines("Tavi-Item").size(), 1u) << "the created item's content, installed";
    const std::vector<CapturedBatch> drawn = Drawn(Only("Obj_Steam_UGC"));
    const std::vector<float> tops = LineTops(drawn);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_NEAR(tops[0], 100, 6);
    Act(Items()[0], "6");
    EXPECT_TRUE(Items().empty());
    // Asks the service again, because an empty screen alone would show only that the button had
    // gone, not the item.
    Press("Obj_Steam_UGC_Query_All");
    EXPECT_TRUE(Items().empty());
}

TEST_F(SteamWorkshopTest, ContentAndPreviewPathsThatLeaveTheSaveAreaAreRefused) {
    ToWorkshop();
    const Value app = Value::Of(480);
    game_->call("steam_ugc_create_item", {app, Value::Of(0)});
    Run(2);
    // The first item the stand-in makes.
    const Value handle = game_->call("steam_ugc_start_item_update", {app, game_->call("int64", {Value::Of("2000")})});
    // A valid handle is needed first. With a bad one, the refusals below could come from the
    // handle and say nothing about the paths.
    ASSERT_GE(handle.Number(), 1);
    // Covers a step upwards, an absolute path, a climb out after going down (a/../../b ends one
    // level above the start), an empty path, an empty segment, a backslash and the area itself.
    for (const char* path : {"../outside", "/etc", "a/../../b", "", "a//b", "a\\b", "."}) {
        EXPECT_EQ(game_->call("steam_ugc_set_item_content", {handle, Value::Of(path)}).Number(), 0) << path;
        EXPECT_EQ(game_->call("steam_ugc_set_item_preview", {handle, Value::Of(path)}).Number(), 0) << path;
    }
    // The counterpart with the same handle: a plain relative path is accepted, so the refusals
    // above are due to the paths.
    EXPECT_EQ(game_->call("steam_ugc_set_item_content", {handle, Value::Of("a/b")}).Number(), 1);
}

}  // namespace
