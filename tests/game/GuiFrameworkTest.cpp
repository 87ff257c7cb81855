// The GUI element tree under a menu root, as the menus will use it: creation through the creator
// hand-over, the three GUI passes, drawing relative to the parents, destruction with the subtree,
// GUI paths, and the root's navigation keys, mouse and scheduled changes. Fixture trees are built
// under the real menu roots of the game's rooms, with scripts run as the elements themselves.
#include "support/BatchCapture.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kLevelRoom = 18, kMainMenuRoom = 2;
// The runtime's own value for no instance. The tests expect it for a parentless element, for a
// path that finds nothing and for an empty creator or source slot.
constexpr double kNoone = -4;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// Wraps one harness and addresses elements by instance id. Its calls take effect at once, between
// two frames, so a test can read the result on the next line without running the game on.
class Gui {
public:
    explicit Gui(harness::Options options) : game(std::move(options)) {}

    // The room is read back after one frame, so false means that the game did not stand in the
    // asked room once that frame was over.
    bool Enter(int room) {
        game.goto_room(room);
        game.run(1);
        return game.room() == room;
    }
    // The lookup by the family's base object also finds descendants: in a level room the root is
    // an obj_menu_pausemenu. With no root in the room, at(0) throws.
    int Root() { return game.instances("obj_GUI_menu").at(0); }
    int Object(const char* name) { return int(game.call("asset_get_index", {Text(name)}).Number()); }

    // An element of the plain element object, made by the parent.
    int Create(int parent, const std::string& name) {
        // The script runs as the parent, which makes that instance the creator the new element
        // registers with. Only the name follows the object, so the argument count is 1 and older
        // argument entries stay in place.
        return int(game.call_as(parent, "scr_GUI_create", {Num(Object("obj_GUI_element")), Text(name)}).Number());
    }
    // An element made outside the tree, as dialogs are, put on the root's dialog list.
    int OpenDialog(int root) {
        // No creator is handed over here, so the dialog's parent is noone and no child list holds
        // it. Its entry in the root's dialog list is the only tie through which the root draws it,
        // passes events to it and destroys it.
        const Value object = Num(Object("obj_GUI_element"));
        const int dialog = int(game.call("instance_create_layer", {Num(0), Num(0), Text("GUI"), object}).Number());
        game.call("ds_list_add", {game.var(root, "dialog"), Num(dialog)});
        return dialog;
    }
    double Get(int instance, const char* name) { return game.var(instance, name).Number(); }
    std::string GetText(int instance, const char* name) { return game.var(instance, name).Text(); }
    void Set(int instance, const char* name, const Value& value) {
        game.call("variable_instance_set", {Num(instance), Text(name), value});
    }
    void Set(int instance, const char* name, double value) { Set(instance, name, Num(value)); }
    // Runs the user event of that number on the instance before returning. Events 13, 14 and 15
    // are the three GUI passes, so a test can give one pass to one element without a frame.
    void Fire(int instance, int event) { game.call_as(instance, "event_user", {Num(event)}); }
    bool Exists(int instance) { return game.call("instance_exists", {Num(instance)}).Number() != 0; }

    // Copies the list into a vector in list order, so a comparison checks the order too and a
    // later change to the game's list leaves the copy alone. Entries are cut to int, which suits
    // ids and tick counts.
    std::vector<int> List(const Value& list) {
        std::vector<int> ids;
        const int size = int(game.call("ds_list_size", {list}).Number());
        for (int i = 0; i < size; ++i) ids.push_back(int(game.call("ds_list_find_value", {list, Num(i)}).Number()));
        return ids;
    }
    std::vector<int> Children(int element) { return List(game.var(element, "child_list")); }
    // Asks for the key and not for its value, because a present entry may hold noone: every child
    // map has such an entry under the name "noone".
    bool InMap(int element, const std::string& name) {
        return game.call("ds_map_exists", {game.var(element, "child_map"), Text(name)}).Number() != 0;
    }
    double MapEntry(int element, const std::string& name) {
        return game.call("ds_map_find_value", {game.var(element, "child_map"), Text(name)}).Number();
    }
    // The caller matters: a path that does not begin with | is resolved from the instance the
    // script runs as.
    double Path(int from, const std::string& path) { return game.call_as(from, "scr_GUI_get", {Text(path)}).Number(); }

    harness::GameHarness game;
};

// One harness for the suite; every test enters its room afresh, which makes a new menu root.
class GuiTree : public ::testing::Test {
protected:
    // The harness outlives the single test, and so do the game's globals. The creation arguments
    // left by one test are still there in the next, so tests set any position they depend on.
    static void SetUpTestSuite() {
        gui_ = new Gui(harness::Options(GAME_DATA));
        ASSERT_TRUE(gui_->game.boot());
        gui_->game.run(1);
    }
    static void TearDownTestSuite() {
        delete gui_;
        gui_ = nullptr;
    }
    // The id of the root is read anew for each test, since entering the room replaces the root and
    // the elements built under the old one.
    void SetUp() override {
        ASSERT_NE(gui_, nullptr);
        ASSERT_TRUE(gui_->Enter(kLevelRoom));
        root = gui_->Root();
    }

    static Gui* gui_;
    int root = 0;
};

Gui* GuiTree::gui_ = nullptr;

TEST_F(GuiTree, ALevelRoomHoldsOneSwitchedOffPauseMenuRoot) {
    Gui& g = *gui_;
    ASSERT_EQ(g.game.instances("obj_GUI_menu").size(), 1u);
    ASSERT_EQ(g.game.instances("obj_menu_pausemenu"), std::vector<int>{root});
    EXPECT_EQ(g.Get(root, "active"), 0);
    EXPECT_EQ(g.GetText(root, "_name"), "MENU_PARENT");
    EXPECT_EQ(g.Get(root, "parent"), kNoone);
    EXPECT_EQ(g.GetText(root, "state"), "noone");
    EXPECT_EQ(g.GetText(root, "start_state"), "Screen_Pause");
    // The room's own pause screen is the root's first child, so tests that compare the root's
    // children have to expect it ahead of the elements they add.
    EXPECT_EQ(g.Children(root), std::vector<int>{g.game.instances("obj_screen_pause").at(0)});
    EXPECT_EQ(g.Get(root, "scheduled_source"), kNoone);
    EXPECT_EQ(g.GetText(root, "scheduled_path"), "");
    EXPECT_EQ(g.game.call("array_length", {g.game.var(root, "nav_keys")}).Number(), 19);
    EXPECT_EQ(g.game.call("array_length", {g.game.var(root, "nav_keys_times")}).Number(), 19);
    // The two lists work in pairs: from tick 0 of a hold there is no repeat, from tick 16 on there
    // is one every 8 ticks. The held key test below sees this as firing at 0, 16, 24 and 32.
    EXPECT_EQ(g.List(g.game.var(root, "nav_keys_intervals")), (std::vector<int>{0, 16}));
    EXPECT_EQ(g.List(g.game.var(root, "nav_keys_repeat_times")), (std::vector<int>{0, 8}));
    EXPECT_EQ(g.game.call("ds_list_size", {g.game.var(root, "nav_keys_used")}).Number(), 6);
    EXPECT_EQ(g.MapEntry(root, "noone"), kNoone);
}

TEST_F(GuiTree, ANewElementIsRegisteredWithItsCreatorWhenTheCallReturns) {
    Gui& g = *gui_;
    const int screen = g.Create(root, "P");
    const int first = g.Create(screen, "First");
    const Value object = Num(g.Object("obj_GUI_element"));
    // Three arguments follow the object, the name at index 0, then 10 and 20 at indices 1 and 2,
    // which is what the count and the array are checked for below.
    const int a = int(g.game.call_as(screen, "scr_GUI_create", {object, Text("A"), Num(10), Num(20)}).Number());
    EXPECT_EQ(g.Get(a, "parent"), screen);
    EXPECT_EQ(g.MapEntry(screen, "A"), a);
    EXPECT_EQ(g.Children(screen), (std::vector<int>{first, a}));
    EXPECT_EQ(g.GetText(a, "_name"), "A");
    EXPECT_EQ(g.GetText(a, "state"), "noone");
    EXPECT_EQ(g.Get(a, "active"), 0);
    EXPECT_EQ(g.Get(a, "destroy"), 0);
    EXPECT_EQ(g.Get(a, "locked"), 0);
    EXPECT_EQ(g.MapEntry(a, "noone"), kNoone) << "every child map names noone";
    EXPECT_EQ(g.game.global("_argument_count").Number(), 3) << "the arguments after the object";
    const Value arguments = g.game.global("_argument");
    EXPECT_EQ(g.game.call("array_get", {arguments, Num(1)}).Number(), 10);
    EXPECT_EQ(g.game.call("array_get", {arguments, Num(2)}).Number(), 20);
    EXPECT_EQ(g.game.global("_creator").Number(), kNoone) << "the new element took the hand-over";

    // A later call with fewer arguments leaves the entries beyond its own.
    g.Create(screen, "B");
    // The count is what tells valid entries from leftovers: it is 1 for "B", yet index 2 still
    // holds the 20 passed for "A".
    EXPECT_EQ(g.game.global("_argument_count").Number(), 1);
    EXPECT_EQ(g.game.call("array_get", {g.game.global("_argument"), Num(2)}).Number(), 20);

    // The slot is read once.
    g.game.call("global_SetCreator", {Num(screen)});
    // The first read returns the creator and resets the slot to noone, so an element made later
    // without a hand-over cannot end up under this screen.
    EXPECT_EQ(g.game.call("global_GetCreator").Number(), screen);
    EXPECT_EQ(g.game.call("global_GetCreator").Number(), kNoone);
    EXPECT_EQ(g.game.call("scr_GUI_get_name", {Num(a)}).Text(), "A");
}

TEST_F(GuiTree, AChildThatGoesInItsOwnPass14LeavesAtOnceAndTheNextSiblingIsSkipped) {
    Gui& g = *gui_;
    const int screen = g.Create(root, "S");
    // The order of creation is the order of the child list, and the pass walks that list by index,
    // so A at index 0 is the one whose removal shifts the others.
    const int a = g.Create(screen, "A"), b = g.Create(screen, "B"), c = g.Create(screen, "C");
    const int below = g.Create(a, "Below");
    // The plain element takes its position from the arguments that earlier creations left.
    g.Set(screen, "x", 30);
    g.Set(screen, "y", 0);
    g.Set(screen, "gui_mouse_x", 50);
    g.Set(screen, "gui_mouse_y", 8);
    // A marker that the pass would not produce: an element that still holds -999 afterwards was
    // not reached.
    for (const int child : {b, c, below}) g.Set(child, "gui_mouse_x", -999);
    g.Set(a, "destroy", 1);

    // A is destroyed at index 0 and leaves the list, B slides into index 0, and the walk goes on
    // with index 1, which is now C. C gets 50 - 30 = 20 and 8 - 0 = 8, while B has to wait for the
    // next pass.
    g.Fire(screen, 14);
    EXPECT_FALSE(g.Exists(a));
    EXPECT_FALSE(g.Exists(below)) << "the subtree goes with it";
    EXPECT_EQ(g.Children(screen), (std::vector<int>{b, c}));
    EXPECT_FALSE(g.InMap(screen, "A"));
    EXPECT_EQ(g.Get(b, "gui_mouse_x"), -999) << "moved into the index already walked";
    EXPECT_EQ(g.Get(c, "gui_mouse_x"), 20) << "the mouse in the screen's frame";
    EXPECT_EQ(g.Get(c, "gui_mouse_y"), 8);

    // An element marked for destruction keeps passes 13 and 15 from its children, and its next
    // pass 14 ends it before they get theirs.
    g.Set(b, "destroy", 1);
    const int inner = g.Create(b, "Inner");
    g.Set(inner, "gui_mouse_x", -999);
    g.Fire(screen, 13);
    g.Fire(screen, 15);
    EXPECT_TRUE(g.Exists(b));
    g.Fire(screen, 14);
    EXPECT_FALSE(g.Exists(b));
    EXPECT_FALSE(g.Exists(inner));
    EXPECT_EQ(g.Children(screen), std::vector<int>{c});
    // The flag is up only while a subtree is being taken down. Left set, it would carry over into
    // later removals, as it is a global.
    EXPECT_EQ(g.game.global("_GUI_mass_removal").Number(), 0);
}

TEST_F(GuiTree, DestroyingAScreenRemovesItsSubtreeAndOnlyTheScreenLeavesTheRoot) {
    Gui& g = *gui_;
    const int pause = g.game.instances("obj_screen_pause").at(0);
    const int screen = g.Create(root, "Screen_Main"), other = g.Create(root, "Screen_Other");
    const int menu = g.Create(screen, "Main_Menu");
    // Elements in a braced list are evaluated from left to right, so the buttons and the box are
    // created in the order written.
    const std::vector<int> below{menu, g.Create(menu, "Button_1"), g.Create(menu, "Button_2"), g.Create(screen, "Box")};
    // The screen about to go is also the active one, so the test can see that the root's state
    // falls back to "noone" and does not keep the name of a destroyed screen.
    g.Set(root, "state", Text("Screen_Main"));

    // The return value tells the two outcomes apart: undefined after a removal, 0 when the path
    // finds no element, as the repeated call below shows.
    EXPECT_TRUE(g.game.call_as(root, "scr_GUI_destroy", {Text("Screen_Main")}).IsUndefined());
    EXPECT_FALSE(g.Exists(screen));
    for (const int element : below) EXPECT_FALSE(g.Exists(element)) << element;
    EXPECT_EQ(g.Children(root), (std::vector<int>{pause, other}));
    EXPECT_FALSE(g.InMap(root, "Screen_Main"));
    EXPECT_TRUE(g.InMap(root, "Screen_Other"));
    EXPECT_EQ(g.GetText(root, "state"), "noone");
    EXPECT_EQ(g.game.global("_GUI_mass_removal").Number(), 0);
    EXPECT_EQ(g.game.call_as(root, "scr_GUI_destroy", {Text("Screen_Main")}).Number(), 0) << "nothing left to find";

    // Two children of one name: the map names the later; the earlier one's going leaves it so.
    const int first = g.Create(other, "Twin"), second = g.Create(other, "Twin");
    EXPECT_EQ(g.Children(other), (std::vector<int>{first, second}));
    EXPECT_EQ(g.MapEntry(other, "Twin"), second);
    // Both twins share one map key, which belongs to the second. Removing the first must take its
    // id out of the list but leave the key, or the living twin could no longer be found by name.
    g.game.call("instance_destroy", {Num(first)});
    EXPECT_EQ(g.Children(other), std::vector<int>{second});
    EXPECT_EQ(g.MapEntry(other, "Twin"), second);
}

TEST_F(GuiTree, ElementsDrawAtTheirParentsPositionWithTheParentsAlpha) {
    Gui& g = *gui_;
    const int screen = g.Create(root, "Screen");
    const int child = g.Create(screen, "Child");
    constexpr int kSprite = 505;
    g.Set(screen, "x", 100);
    g.Set(screen, "y", 50);
    g.Set(screen, "image_alpha", 0.5);
    g.Set(child, "x", 10);
    g.Set(child, "y", 5);
    g.Set(child, "image_alpha", 1);
    g.Set(child, "sprite_index", kSprite);
    g.Set(root, "state", Text("Screen"));
    // The child should be drawn at 100 + 10 = 110 and 50 + 5 = 55. The sprite's origin offset is
    // taken off to get the top left corner of the quad.
    const double left = 110 - g.game.call("sprite_get_xoffset", {Num(kSprite)}).Number();
    const double top = 55 - g.game.call("sprite_get_yoffset", {Num(kSprite)}).Number();
    const double width = g.game.call("sprite_get_width", {Num(kSprite)}).Number();
    // Performs the root's Draw GUI event alone, so the capture holds what the element tree draws
    // and nothing of the rest of a frame.
    const auto drawGui = [&] { g.game.call_as(root, "event_perform", {Num(8), Num(64)}); };

    BatchCapture capture;
    drawGui();
    EXPECT_TRUE(capture.Take().empty()) << "a switched-off root draws nothing";

    g.Set(root, "active", 1);
    // Starts from an empty capture, so that the count of batches below belongs to this one draw.
    capture.Clear();
    drawGui();
    {
        const std::vector<CapturedBatch>& batches = capture.Take();
        ASSERT_EQ(batches.size(), 1u) << "the screen has no sprite: only the child draws";
        ASSERT_GT(batches[0].count, 0);
        // The start values lie far outside the GUI, so the first vertex replaces each of them and
        // the extremes come from real vertices.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f;
        for (int32_t v = 0; v < batches[0].count; ++v) {
            const VertexTextured vertex = batches[0].At<VertexTextured>(v);
            minX = std::min(minX, vertex.x);
            minY = std::min(minY, vertex.y);
            maxX = std::max(maxX, vertex.x);
            // Alpha sits in the top byte of the colour. Half of 255 is 127.5, and the tolerance of
            // 1 accepts it rounded either way.
            EXPECT_NEAR(vertex.colour >> 24, 0.5 * 255, 1) << "alpha of the screen";
        }
        EXPECT_EQ(minX, left);
        EXPECT_EQ(minY, top);
        EXPECT_EQ(maxX, left + width);
    }
    // The parent's offset applies only while drawing: x and y are back at 10 and 5, or the child
    // would drift with each frame. The alpha is not put back: the child was set to 1 and now keeps
    // the screen's 0.5.
    EXPECT_EQ(g.Get(child, "x"), 10);
    EXPECT_EQ(g.Get(child, "y"), 5);
    EXPECT_EQ(g.Get(child, "image_alpha"), 0.5);

    // A dialog lies above the screen, and takes pass 14 from it.
    const int dialog = g.OpenDialog(root);
    EXPECT_EQ(g.Get(dialog, "parent"), kNoone);
    g.Set(dialog, "x", 300);
    g.Set(dialog, "sprite_index", kSprite);
    capture.Clear();
    drawGui();
    {
        // Two quads, the screen's child first and the dialog last.
        std::vector<float> xs;
        // The two quads may share a batch or come in two, so the vertices are gathered across
        // batches and split by half. Submission order is what puts the dialog on top.
        for (const CapturedBatch& batch : capture.Take()) {
            for (int32_t v = 0; v < batch.count; ++v) xs.push_back(batch.At<VertexTextured>(v).x);
        }
        ASSERT_FALSE(xs.empty());
        ASSERT_EQ(xs.size() % 2, 0u);
        const auto half = xs.begin() + long(xs.size() / 2);
        EXPECT_EQ(*std::min_element(xs.begin(), half), left);
        // Since left is 110 less the sprite's offset, this is 300 less that offset: the dialog
        // stands at its own x, with no parent's position added.
        EXPECT_EQ(*std::min_element(half, xs.end()), left + 300 - 110);
    }
    g.Set(screen, "gui_mouse_x", -999);
    g.Set(child, "gui_mouse_x", -999);
    // With a dialog open the root hands pass 14 to it alone. The screen keeps its marker, and the
    // dialog gets the root's mouse position unchanged.
    g.Fire(root, 14);
    EXPECT_EQ(g.Get(screen, "gui_mouse_x"), -999);
    EXPECT_EQ(g.Get(dialog, "gui_mouse_x"), g.Get(root, "gui_mouse_x"));
}

TEST_F(GuiTree, PathsResolveFromTheCaller) {
    Gui& g = *gui_;
    const int screen = g.Create(root, "Screen_Main"), other = g.Create(root, "Screen_Other");
    const int menu = g.Create(screen, "Main_Menu"), box = g.Create(screen, "highlight_box");
    const int button = g.Create(menu, "Button_A"), sibling = g.Create(menu, "Button_B");
    const int panel = g.Create(other, "Panel");
    const int leaf = g.Create(panel, "Leaf");
    // Each message is compared as a single console entry, line break included, so the text and the
    // path after it must match exactly.
    const std::string bottom = "ERROR: scr_GUI_get reached bottom of hierarchy while skipping down\nPath was: ";
    const std::string lost = "ERROR: scr_GUI_get couldn't find child: ";
    const std::string top = "WARNING: scr_GUI_get reached top of hierarchy";

    struct Case {
        const char* what;
        int from;
        const char* state;  // the root's state; its start_state is "Screen_Main" when it is "noone"
        std::string path;
        double expected;
        std::string line;  // the console line it writes, if any
    };
    const double none = kNoone;
    // A first name is sought among the children of the element reached, then among those of its
    // ancestors. From Button_A, "../highlight_box" goes up to Main_Menu, which has no such child,
    // and finds it one level higher in Screen_Main. After "|/" the search starts at the screen
    // named by state, or by start_state when state is "noone", unless the name is itself a
    // screen's. Later names look only at direct children.
    const Case cases[] = {
        {"the empty path is the caller", button, "noone", "", double(button), ""},
        {"also from the root", root, "noone", "", double(root), ""},
        {"| is the root", leaf, "noone", "|", double(root), ""},
        {"| from the root", root, "noone", "|", double(root), ""},
        {".. from a screen", screen, "noone", "..", double(root), ""},
        {"../.. stops at the top", screen, "noone", "../..", double(root), top},
        {"a sibling", menu, "noone", "../highlight_box", double(box), ""},
        {"else an ancestor's child", button, "noone", "../highlight_box", double(box), ""},
        {"a child before an ancestor's", screen, "noone", "Main_Menu", double(menu), ""},
        {"noone names no element", button, "noone", "noone", none, ""},
        {"through the active screen", leaf, "Screen_Main", "|/Main_Menu", double(menu), ""},
        {"through the named screen", leaf, "Screen_Main", "|/Screen_Main/Main_Menu", double(menu), ""},
        {"through the start screen", leaf, "noone", "|/Main_Menu", double(menu), ""},
        {"the start screen named", leaf, "noone", "|/Screen_Main/Main_Menu", double(menu), ""},
        {"|/ is the active screen", button, "Screen_Other", "|/", double(other), ""},
        {"|/ is the start screen", button, "noone", "|/", double(screen), ""},
        {"a screen off the chain, named", button, "Screen_Main", "|/Screen_Other/Panel/Leaf", double(leaf), ""},
        {"not on the active chain", button, "Screen_Main", "|/Panel", none, lost + "Panel\nPath was: |/Panel"},
        {"nothing below to skip to", root, "noone", "Screen_Other//", none, bottom + "Screen_Other//"},
        {".. after a name is a name", screen, "noone", "Main_Menu/..", none, lost + "..\nPath was: Main_Menu/.."},
        {"an unknown first name, quietly", button, "noone", "Nothing", none, ""},
        {"the same after |, told", button, "noone", "|/Nothing", none, lost + "Nothing\nPath was: |/Nothing"},
        {"| inside a path is a name", screen, "noone", "Main_Menu/|", none, lost + "|\nPath was: Main_Menu/|"},
    };
    g.Set(root, "start_state", Text("Screen_Main"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.Set(root, "state", Text(c.state));
        // Only the entries added after this point belong to the lookup. Comparing them as a whole
        // also catches a message from a case that should stay quiet.
        const size_t before = g.game.console().size();
        EXPECT_EQ(g.Path(c.from, c.path), c.expected) << c.path;
        const std::vector<std::string> written(g.game.console().begin() + long(before), g.game.console().end());
        EXPECT_EQ(written, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
    EXPECT_TRUE(g.game.running()) << "lookups that fail do not end the game";

    g.Set(root, "state", Text("Screen_Main"));
    // The result begins with the element itself and goes down level by level: the screen, its two
    // children, then the two buttons. The list is made for the caller, who has to destroy it.
    const Value list = g.game.call_as(root, "scr_GUI_get_childs", {Text("|/Screen_Main")});
    EXPECT_EQ(g.List(list), (std::vector<int>{screen, menu, box, button, sibling}));
    g.game.call("ds_list_destroy", {list});
    // A path that finds nothing still yields a list, an empty one, which has to be destroyed just
    // the same.
    const Value empty = g.game.call_as(root, "scr_GUI_get_childs", {Text("Nothing")});
    EXPECT_TRUE(g.List(empty).empty());
    EXPECT_EQ(g.game.console().back(), "scr_GUI_get couldn't find Nothing");
    g.game.call("ds_list_destroy", {empty});
    g.Set(root, "start_state", Text("noone"));
}

TEST_F(GuiTree, TheLastScheduledChangeWinsAndIsDroppedByThePass) {
    Gui& g = *gui_;
    const int screen = g.Create(root, "Screen"), panel = g.Create(screen, "Panel");
    g.game.call_as(screen, "scr_GUI_schedule", {Text("|/Screen")});
    EXPECT_EQ(g.GetText(root, "scheduled_path"), "|/Screen");
    EXPECT_EQ(g.Get(root, "scheduled_source"), screen) << "the caller is the source";
    // There is one slot and no queue: the second call overwrites both the path and the source of
    // the first, which is lost. The optional second argument replaces the caller as the source.
    g.game.call_as(screen, "scr_GUI_schedule", {Text("Panel"), Num(panel)});
    EXPECT_EQ(g.GetText(root, "scheduled_path"), "Panel");
    EXPECT_EQ(g.Get(root, "scheduled_source"), panel);
    g.Fire(root, 13);
    // The pass resets the source and leaves the path as it was, so a path that is still filled in
    // does not mean that a change is waiting.
    EXPECT_EQ(g.Get(root, "scheduled_source"), kNoone);
    EXPECT_EQ(g.GetText(root, "scheduled_path"), "Panel");
}

TEST_F(GuiTree, TheRootsCleanUpTakesTheTreeAndTheDialogs) {
    Gui& g = *gui_;
    const int screen = g.Create(root, "Screen"), panel = g.Create(screen, "Panel");
    // The list's handle is read while the root exists, as its variables cannot be read after it is
    // destroyed.
    const Value dialogs = g.game.var(root, "dialog");
    std::vector<int> open;
    for (int k = 0; k < 2; ++k) open.push_back(g.OpenDialog(root));
    g.game.call("instance_destroy", {Num(root)});
    EXPECT_FALSE(g.Exists(screen));
    EXPECT_FALSE(g.Exists(panel));
    for (const int dialog : open) EXPECT_FALSE(g.Exists(dialog)) << dialog;
    // The 2 asks for a data structure of the list type. The handle must be dead too, or each room
    // entered would leave a list behind.
    EXPECT_EQ(g.game.call("ds_exists", {dialogs, Num(2)}).Number(), 0);
}

// The main menu's root gets its passes every step: the menu is on there.
class GuiMenuInput : public ::testing::Test {
protected:
    static constexpr int kEntered = 2;  // the main menu is entered in frame 2

    static void Boot(Gui& g) {
        ASSERT_TRUE(g.game.boot());
        g.game.run(1);
        ASSERT_TRUE(g.Enter(kMainMenuRoom));
        // The keys here test the root alone: the room's own main screen would act on them (and
        // confirm on Quit would end the game).
        for (const int screen : g.game.instances("obj_screen_main")) g.game.call("instance_destroy", {Num(screen)});
    }
};

TEST_F(GuiMenuInput, HeldActionsFireWithKeyRepeatAndConfirmFiresOnce) {
    // The first two are action numbers, which also index the root's array of hold times. The last
    // two repeat the frames written in the input script below and have to change along with it.
    constexpr int kDown = 12, kConfirm = 9, kDownFrom = 5, kConfirmFrom = 50;
    // Down is held in frames 5 to 44 and Enter in frames 50 to 59. The script is an option of the
    // harness, so each input test boots its own game.
    Gui g{harness::Options(GAME_DATA, "frame 5 hold VK_DOWN 40\nframe 50 hold VK_ENTER 10\n")};
    Boot(g);
    // Runs 5 - 1 - 2 = 2 frames, up to the end of frame 4, so the loop's first step is frame 5,
    // the first with the key down.
    g.game.run(kDownFrom - 1 - kEntered);
    const int root = g.Root();
    std::vector<int> fired, pressed, confirmed, confirmPressed;
    // The loop ends with frame 61, two frames after Enter is let go, so a late repeat or a second
    // confirm would show up in the lists.
    for (int frame = kDownFrom; frame < kConfirmFrom + 12; ++frame) {
        g.game.run(1);
        const int held = frame - kDownFrom;
        if (g.game.call("nav_input_check", {Num(kDown)}).Number() != 0) fired.push_back(held);
        if (g.game.call("nav_input_check_pressed", {Num(kDown)}).Number() != 0) pressed.push_back(held);
        if (g.game.call("nav_input_check", {Num(kConfirm)}).Number() != 0) confirmed.push_back(frame);
        if (g.game.call("nav_input_check_pressed", {Num(kConfirm)}).Number() != 0) confirmPressed.push_back(frame);
        if (held < 40) {
            EXPECT_EQ(g.Get(root, "mouse_mode"), 0) << frame;
        }
    }
    // The first repeat comes after 16 ticks and the next ones 8 apart. The one due at 40 does not
    // come, because the key is held only for ticks 0 to 39.
    EXPECT_EQ(fired, (std::vector<int>{0, 16, 24, 32}));
    EXPECT_EQ(pressed, std::vector<int>{0});
    EXPECT_EQ(confirmed, std::vector<int>{kConfirmFrom});
    EXPECT_EQ(confirmPressed, std::vector<int>{kConfirmFrom});
    EXPECT_EQ(g.game.call("array_get", {g.game.var(root, "nav_keys_times"), Num(kDown)}).Number(), 0)
        << "released: the hold starts again";
}

TEST_F(GuiMenuInput, AMovedMouseTurnsMouseModeOnInThatStepAndAHeldDirectionOff) {
    Gui g{harness::Options(GAME_DATA, "frame 6 mouse 333 111\nframe 8 hold VK_LEFT 2\n")};
    Boot(g);
    // Stops after frame 5, one before the scripted mouse move. The single frames below are then 6
    // with the move, 7 with no input and 8 with the left key down.
    g.game.run(5 - kEntered);
    const int root = g.Root();
    EXPECT_EQ(g.Get(root, "mouse_mode"), 0);
    g.game.run(1);
    EXPECT_EQ(g.Get(root, "mouse_mode"), 1);
    // The script gives the mouse in window pixels while the root keeps it in GUI pixels, so the
    // expected value is scaled by the ratio of the two sizes.
    const double scaleX = g.game.call("display_get_gui_width").Number() / g.game.call("window_get_width").Number();
    const double scaleY = g.game.call("display_get_gui_height").Number() / g.game.call("window_get_height").Number();
    // In whole GUI pixels.
    EXPECT_EQ(g.Get(root, "gui_mouse_x"), std::floor(333 * scaleX));
    EXPECT_EQ(g.Get(root, "gui_mouse_y"), std::floor(111 * scaleY));
    g.game.run(1);
    EXPECT_EQ(g.Get(root, "mouse_mode"), 1) << "no move, no change";
    g.game.run(1);
    EXPECT_EQ(g.Get(root, "mouse_mode"), 0);
}

// A separate process: the run-time error ends it.
TEST(GuiFrameworkDeathTest, CreatingAnObjectOutsideTheFamilyEndsTheGame) {
    // The block runs in a child process, and each early way out has its own code: 3 for a failed
    // boot, 4 for the wrong room, 5 if the creation returns. Only the run-time error gives the
    // expected 1, and its message is matched against the child's stderr.
    EXPECT_EXIT(
        {
            harness::Options options(GAME_DATA);
            options.arguments = {"-outputdebugstring"};
            Gui g{options};
            if (!g.game.boot()) {
                std::_Exit(3);
            }
            g.game.run(1);
            if (!g.Enter(kLevelRoom)) {
                std::_Exit(4);
            }
            g.game.call_as(g.Root(), "scr_GUI_create", {Num(g.Object("obj_manager")), Text("Wrong")});
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(1), "scr_GUI_create can only create objects of type obj_GUI_parent");
}

}  // namespace
