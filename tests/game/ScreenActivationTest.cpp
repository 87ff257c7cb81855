// Switching the active chain of a GUI tree: which elements hear their focus hooks, in what order and
// with what they see, on a fixture tree under the pause menu's root of a level; and the scripts
// around it that deactivate, delay, destroy and remember screens. The focus hooks are heard
// through handlers that the test lends the plain element object for its User Events 0 and 1.
#include "support/GameHarness.h"

#include "game/FatalInRoom.h"
#include "game/LentHandler.h"
#include "runtime/instances/Instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kLevelRoom = 18;
constexpr int kElementObject = 468;  // obj_GUI_element
// An instance reference that points nowhere holds this number, while an element's state says the
// same with the text "noone".
constexpr double kNoone = -4;

Value Num(double number) { return Value::Of(number); }
Value Text(const std::string& text) { return Value::Of(text); }

// One focus hook as an element heard it: what it saw of itself and of its parent then.
struct Heard {
    std::string name;
    int event;
    bool active;
    std::string parentState;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& heard) {
    return out << heard.name << " UE" << heard.event << (heard.active ? " active" : " inactive") << " parent.state "
               << heard.parentState;
}

// Lends the element object handlers for User Events 0 and 1 that write down each hook as it runs.
class FocusHooks {
public:
    // Run is static and finds its recorder through current_. That allows one live recorder at a
    // time: a second would take over the hooks of the first, and the end of either clears the
    // pointer.
    explicit FocusHooks(harness::GameHarness& game) : game_(game) { current_ = this; }
    ~FocusHooks() { current_ = nullptr; }
    FocusHooks(const FocusHooks&) = delete;
    FocusHooks& operator=(const FocusHooks&) = delete;

    // Hands the list over and leaves an empty one, so each check sees just the hooks since the
    // previous Take.
    std::vector<Heard> Take() { return std::exchange(heard_, {}); }

private:
    // The event number is a template argument, so two functions with one body can be lent and each
    // record says which hook ran.
    template <int Event>
    static void Run(TVObjectBase* self, TVObjectBase*) {
        const int id = static_cast<CInstance*>(self)->id;
        harness::GameHarness& game = current_->game_;
        // For a top screen such as A the parent is the pause menu's root, which has a state of its
        // own. These reads must happen inside the hook: afterwards they would show the finished
        // switch instead of the moment at which the hook ran.
        const int parent = int(game.var(id, "parent").Number());
        current_->heard_.push_back({game.var(id, "_name").Text(), Event, game.var(id, "active").Number() != 0,
                                    game.var(parent, "state").Text()});
    }

    static inline FocusHooks* current_ = nullptr;
    harness::GameHarness& game_;
    // User events are numbered from 10 within the Other events: 10 is User Event 0, recorded as 0,
    // and 11 is User Event 1, recorded as 1.
    LentHandler gained_{kElementObject, EVENT_OTHER, 10, &Run<0>};
    LentHandler lost_{kElementObject, EVENT_OTHER, 11, &Run<1>};
    std::vector<Heard> heard_;
};

// The fixture tree, under the root whose start screen is A:
//   A (start A1) ── A1 (start A1x) ── A1x
//                └─ A2
//   B (start B1) ── B1
//                └─ B2 (start B2b) ── B2a
//                                  └─ B2b
class ScreenActivationTest : public ::testing::Test {
protected:
    // One booted game serves the whole suite; each test gets a fresh tree from SetUp, which enters
    // the level again.
    static void SetUpTestSuite() {
        game_ = new harness::GameHarness(harness::Options(GAME_DATA));
        ASSERT_TRUE(game_->boot());
        game_->run(1);
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(game_, nullptr);
        game_->goto_room(kLevelRoom);
        game_->run(1);
        ASSERT_EQ(game_->room(), kLevelRoom);
        root = game_->instances("obj_menu_pausemenu").at(0);
        Set(root, "active", Num(1));
        Set(root, "start_state", Text("A"));
        const struct {
            const char* name;
            const char* parent;
            const char* start;
        } kTree[] = {{"A", "", "A1"},  {"A1", "A", "A1x"}, {"A1x", "A1", ""}, {"A2", "A", ""},  {"B", "", "B1"},
                     {"B1", "B", ""},  {"B2", "B", "B2b"}, {"B2a", "B2", ""}, {"B2b", "B2", ""}};
        // Rows must list a parent before its children, because ids.at throws for a name that has
        // no element yet. An empty parent means the root, and an empty start leaves start_state as
        // scr_GUI_create made it.
        for (const auto& element : kTree) {
            const int parent = *element.parent ? ids.at(element.parent) : root;
            const int id = int(game_->call_as(parent, "scr_GUI_create", {Num(kElementObject), Text(element.name)}).Number());
            ids[element.name] = id;
            if (*element.start) Set(id, "start_state", Text(element.start));
        }
        // Made last, so hooks that run while the tree is built don't land in the first Take.
        hooks = std::make_unique<FocusHooks>(*game_);
    }
    void TearDown() override { hooks.reset(); }

    void Set(int instance, const char* name, const Value& value) {
        game_->call("variable_instance_set", {Num(instance), Text(name), value});
    }
    std::string State(const std::string& element) { return game_->var(Id(element), "state").Text(); }
    bool Active(const std::string& element) { return game_->var(Id(element), "active").Number() != 0; }
    int Id(const std::string& element) { return element == "root" ? root : ids.at(element); }
    // The call runs as the root, since the script ends the game when an element calls it. The
    // source says where a relative path begins: from A1x, "../A2" reaches A2 under A.
    Value Activate(const std::string& path, const std::string& source = "root") {
        return game_->call_as(root, "_scr_GUI_activate", {Text(path), Num(Id(source))});
    }
    // The active elements, each with its state, in a fixed order.
    std::vector<std::string> Chain() {
        // The root comes first whatever its active flag says. The rest follow the map's name
        // order, which for these names puts a parent before its children: A, A1, A1x, A2, B.
        std::vector<std::string> chain{"root:" + State("root")};
        for (const auto& [name, id] : ids) {
            if (Active(name)) chain.push_back(name + ":" + State(name));
        }
        return chain;
    }
    std::vector<std::string> ConsoleSince(size_t before) {
        return {game_->console().begin() + long(before), game_->console().end()};
    }

    static harness::GameHarness* game_;
    int root = 0;
    std::map<std::string, int> ids;
    std::unique_ptr<FocusHooks> hooks;
};

harness::GameHarness* ScreenActivationTest::game_ = nullptr;

// At a gain the element is active and its parent's state already names it; at a loss it is
// inactive and the parent's state is already "noone". An activation that ran the hooks before
// these writes would fail the comparisons.
Heard Gained(const char* name, const char* parentState) { return {name, 0, true, parentState}; }
Heard Lost(const char* name) { return {name, 1, false, "noone"}; }

TEST_F(ScreenActivationTest, ActivationsRunTheOldChainsLossesDeepestFirstThenTheNewGainsTopDown) {
    struct Step {
        const char* what;
        std::string path;
        std::vector<Heard> heard;
        std::vector<std::string> chain;
    };
    // The steps share one tree without a reset, so each starts from the chain that the previous
    // one left, and their order matters. In the third, B is on both the old and the new path and
    // hears nothing: B1 loses, then B2 and B2a gain, and B2's own start state B2b is passed over.
    const Step steps[] = {
        {"| opens the root's start chain",
         "|",
         {Gained("A", "A"), Gained("A1", "A1"), Gained("A1x", "A1x")},
         {"root:A", "A:A1", "A1:A1x", "A1x:noone"}},
        {"switching to the sibling screen",
         "|/B",
         {Lost("A1x"), Lost("A1"), Lost("A"), Gained("B", "B"), Gained("B1", "B1")},
         {"root:B", "B:B1", "B1:noone"}},
        {"below the pivot: parent then target, only the target's start state",
         "|/B/B2/B2a",
         {Lost("B1"), Gained("B2", "B2"), Gained("B2a", "B2a")},
         {"root:B", "B:B2", "B2:B2a", "B2a:noone"}},
        {"an active target runs its start chain again",
         "|/B",
         {Lost("B2a"), Lost("B2"), Gained("B1", "B1")},
         {"root:B", "B:B1", "B1:noone"}},
        {"| resets the tree to the root's start chain",
         "|",
         {Lost("B1"), Lost("B"), Gained("A", "A"), Gained("A1", "A1"), Gained("A1x", "A1x")},
         {"root:A", "A:A1", "A1:A1x", "A1x:noone"}},
        {"a path from the source element", "../A2", {Lost("A1x"), Lost("A1"), Gained("A2", "A2")}, {"root:A", "A:A2", "A2:noone"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::string source = step.path == "../A2" ? "A1x" : "root";
        EXPECT_EQ(Activate(step.path, source).Number(), 1);
        EXPECT_EQ(hooks->Take(), step.heard);
        EXPECT_EQ(Chain(), step.chain);
    }
}

TEST_F(ScreenActivationTest, ALockedOrMissingTargetChangesNothing) {
    Activate("|");
    hooks->Take();
    const std::vector<std::string> before = Chain();

    Set(Id("B"), "locked", Num(1));
    // A locked target gives undefined and a missing one 0, so a caller can tell them apart; in
    // both cases hooks and chain stay as they were.
    EXPECT_TRUE(Activate("|/B").IsUndefined());
    EXPECT_TRUE(hooks->Take().empty());
    EXPECT_EQ(Chain(), before);

    const size_t lines = game_->console().size();
    EXPECT_EQ(Activate("|/Nothing").Number(), 0);
    EXPECT_TRUE(hooks->Take().empty());
    EXPECT_EQ(Chain(), before);
    EXPECT_EQ(game_->console().back(), "scr_GUI_get couldn't find |/Nothing");
    EXPECT_GT(game_->console().size(), lines);
    EXPECT_TRUE(game_->running());
}

TEST_F(ScreenActivationTest, AStartStateThatNamesNoChildEndsTheWalkThere) {
    Set(Id("A1"), "start_state", Text("Missing"));
    const size_t lines = game_->console().size();
    // The activation still counts as done: A1 itself opens and hears its gain, and the walk stops
    // one level short.
    EXPECT_EQ(Activate("|").Number(), 1);
    EXPECT_EQ(hooks->Take(), (std::vector<Heard>{Gained("A", "A"), Gained("A1", "A1")}));
    EXPECT_EQ(ConsoleSince(lines), std::vector<std::string>{"GUI element A1 has no child Missing"});

    // A state that names no child ends the walk over the old chain the same way.
    Set(Id("A1"), "state", Text("Gone"));
    EXPECT_EQ(Activate("|/B").Number(), 1);
    EXPECT_EQ(hooks->Take(), (std::vector<Heard>{Lost("A1"), Lost("A"), Gained("B", "B"), Gained("B1", "B1")}));
    EXPECT_EQ(game_->console().back(), "GUI element A1 has no child Gone");
    EXPECT_TRUE(game_->running());
}

TEST_F(ScreenActivationTest, DeactivationIsSilentUntilASiblingTakesOver) {
    Activate("|");
    hooks->Take();
    EXPECT_EQ(game_->call_as(root, "scr_GUI_deactivate", {Text("|/A")}).Number(), 1);
    EXPECT_TRUE(hooks->Take().empty());
    for (const char* element : {"A", "A1", "A1x"}) EXPECT_FALSE(Active(element)) << element;
    EXPECT_EQ(State("root"), "A") << "the states stay";
    EXPECT_EQ(State("A"), "A1");

    // The old chain is found by following the states from the root, not the active flags, so the
    // three elements now hear the losses that the deactivation left out.
    Activate("|/B");
    EXPECT_EQ(hooks->Take(), (std::vector<Heard>{Lost("A1x"), Lost("A1"), Lost("A"), Gained("B", "B"), Gained("B1", "B1")}));
}

TEST_F(ScreenActivationTest, FullDeactivationEndsTheChainBelowAndADelayedActivationThenNeverFires) {
    Activate("|");
    hooks->Take();
    // Unlike scr_GUI_deactivate, this spares the named element: A stays active with no child
    // chosen, and the two below it hear their losses at once.
    EXPECT_EQ(game_->call_as(root, "scr_GUI_deactivate_fully", {Text("|/A")}).Number(), 1);
    EXPECT_EQ(hooks->Take(), (std::vector<Heard>{Lost("A1x"), Lost("A1")}));
    EXPECT_TRUE(Active("A"));
    EXPECT_EQ(State("A"), "noone");

    EXPECT_TRUE(game_->call_as(root, "scr_GUI_schedule_delayed", {Text("|/A"), Num(2)}).IsUndefined());
    EXPECT_EQ(game_->var(Id("A"), "timer").Number(), 0);
    EXPECT_EQ(game_->var(Id("A"), "duration_activate").Number(), 2);
    // Four rounds are twice the 2 given as the duration, so a late activation would show in the
    // list. User Event 13 is the pass that applies a scheduled request, as the test with two
    // requests shows.
    for (int step = 0; step < 4; ++step) {
        for (const int pass : {13, 14, 15}) game_->call_as(root, "event_user", {Num(pass)});
    }
    EXPECT_TRUE(hooks->Take().empty());
    EXPECT_EQ(State("A"), "noone");

    EXPECT_TRUE(game_->call_as(root, "scr_GUI_schedule_destroy", {Text("|/A/A2")}).IsUndefined());
    EXPECT_EQ(game_->var(Id("A2"), "destroy").Number(), 1);
}

TEST_F(ScreenActivationTest, PathsThatNameNothingAreToldAndGiveFalse) {
    for (const char* script : {"scr_GUI_deactivate", "scr_GUI_deactivate_fully", "scr_GUI_schedule_destroy"}) {
        SCOPED_TRACE(script);
        // For the scheduling scripts a found target gives undefined, so 0 is the sign of a failed
        // lookup.
        EXPECT_EQ(game_->call_as(root, script, {Text("|/Nothing")}).Number(), 0);
        EXPECT_EQ(game_->console().back(), "scr_GUI_get couldn't find |/Nothing");
    }
    EXPECT_EQ(game_->call_as(root, "scr_GUI_schedule_delayed", {Text("|/Nothing"), Num(3)}).Number(), 0);
    EXPECT_EQ(game_->console().back(), "scr_GUI_get couldn't find |/Nothing");
    EXPECT_TRUE(hooks->Take().empty());
    EXPECT_TRUE(game_->running());
}

TEST_F(ScreenActivationTest, OfTwoRequestsInOnePassOnlyTheSecondIsApplied) {
    game_->call_as(Id("A"), "scr_GUI_schedule", {Text("|/A")});
    game_->call_as(Id("B"), "scr_GUI_schedule", {Text("|/B")});
    // Both requests go into the root's one pair of scheduled_path and scheduled_source, so "|/B"
    // overwrites "|/A". Nothing was open before, hence no losses in the list.
    game_->call_as(root, "event_user", {Num(13)});
    EXPECT_EQ(hooks->Take(), (std::vector<Heard>{Gained("B", "B"), Gained("B1", "B1")}));
    EXPECT_EQ(game_->var(root, "scheduled_source").Number(), kNoone);
}

TEST_F(ScreenActivationTest, AFutureScreenIsScheduledOnceAndNothingWithoutOne) {
    game_->call("variable_global_set", {Text("_GUI_next_element"), Num(kNoone)});
    game_->call_as(root, "scr_GUI_load_future_screen");
    EXPECT_EQ(game_->var(root, "scheduled_source").Number(), kNoone);

    // The second call replaces the first. Loading turns the path into the root's request and sets
    // the global back to noone, the state in which the first half shows that loading schedules
    // nothing.
    game_->call("scr_GUI_schedule_future", {Text("|/A")});
    game_->call("scr_GUI_schedule_future", {Text("|/B")});
    game_->call_as(root, "scr_GUI_load_future_screen");
    EXPECT_EQ(game_->var(root, "scheduled_path").Text(), "|/B");
    EXPECT_EQ(game_->var(root, "scheduled_source").Number(), root);
    EXPECT_EQ(game_->global("_GUI_next_element").Number(), kNoone);
}

TEST_F(ScreenActivationTest, TheScreenScriptsActThroughEveryRoot) {
    game_->call("scr_GUI_add_screen", {Num(kElementObject), Text("C")});
    const int c = int(game_->call_as(root, "scr_GUI_get", {Text("C")}).Number());
    ASSERT_NE(c, kNoone);
    EXPECT_EQ(game_->var(c, "parent").Number(), root);
    // Showing writes the root's request and removing sets the destroy mark; both are left for a
    // later pass.
    game_->call("scr_GUI_show_screen", {Text("|/C")});
    EXPECT_EQ(game_->var(root, "scheduled_path").Text(), "|/C");
    EXPECT_EQ(game_->var(root, "scheduled_source").Number(), root);
    game_->call("scr_GUI_schedule_remove_screen", {Text("|/C")});
    EXPECT_EQ(game_->var(c, "destroy").Number(), 1);
}

// A separate process: the fatal report ends it.
TEST(ScreenActivationDeathTest, ActivatingFromAnElementEndsTheGame) {
    EXPECT_EXIT(
        RunToFatalInRoom(kLevelRoom, 1, [](harness::GameHarness& game) {
            const int root = game.instances("obj_menu_pausemenu").at(0);
            const int screen = int(game.call_as(root, "scr_GUI_create", {Num(kElementObject), Text("S")}).Number());
            // The caller is the screen itself and not the root, which is what the script refuses.
            game.call_as(screen, "_scr_GUI_activate", {Text("|"), Num(screen)});
        }),
        ::testing::ExitedWithCode(1), "You are not allowed to call _scr_GUI_activate, use scr_GUI_schedule instead");
}

}  // namespace
