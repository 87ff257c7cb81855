// The game manager's step as the receivers of its user events meet it: which events fire on the
// menu, the player and the level entities, in which order, and which tick counters move, in play,
// in death and goal, with a frozen player, while paused and while gameplay is halted.
#include "support/GameHarness.h"

#include "core/instances/InstanceCommands.h"
#include "core/objects/Event.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "runtime/code/Code.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/InstanceIdMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Value;

constexpr int kPlayer = 290, kGameplayParent = 48, kMenu = 412;
constexpr int kFirstUserEvent = 10;

// The events that reached the recorded instances, as "object:user event", in firing order.
std::vector<std::string> s_fired;
std::set<int> s_recorded;

void RecordUserEvent(TVObjectBase* self, TVObjectBase*) {
    if (!s_recorded.count(static_cast<CInstance*>(self)->id)) return;
    s_fired.push_back(std::to_string(Event_Context.objectIndex) + ":" +
                      std::to_string(Event_Context.number - kFirstUserEvent));
}

ScriptTableEntry s_recorderEntry{"ovl_Object_recorder", reinterpret_cast<CodeFunction>(&RecordUserEvent), nullptr};

// Handlers that record the user events fired on the objects' own instances; while the recorder
// lives they stand in for whatever the objects had for those events.
class UserEventRecorder {
public:
    explicit UserEventRecorder(const std::vector<std::pair<int, int>>& receivers) {
        for (const auto& [objectIndex, event] : receivers) {
            Installed installed{Object_FindByIndex(objectIndex), EventKey(EVENT_OTHER, kFirstUserEvent + event),
                                new CEvent(objectIndex), nullptr};
            // Code past the script table's end, pointed at the recorder.
            installed.handler->code = new CCode(INT32_MAX, 0);
            installed.handler->code->compiledEntry = &s_recorderEntry;
            installed.handler->code->name = s_recorderEntry.name;
            if (CObjectClass::EventMap::Element* own = installed.object->events.Find(installed.key)) {
                installed.previous = own->value;
                own->value = installed.handler;
            } else {
                installed.object->events.Insert(installed.key, installed.handler);
            }
            installed_.push_back(installed);
        }
        Object_HandlersChanged();
    }
    ~UserEventRecorder() {
        for (const Installed& installed : installed_) {
            if (installed.previous) {
                installed.object->events.Find(installed.key)->value = installed.previous;
            } else {
                installed.object->events.Delete(installed.key);
            }
            delete installed.handler;
        }
        Object_HandlersChanged();
        s_recorded.clear();
        s_fired.clear();
    }
    UserEventRecorder(const UserEventRecorder&) = delete;
    UserEventRecorder& operator=(const UserEventRecorder&) = delete;

private:
    struct Installed {
        CObjectClass* object;
        int64_t key;
        CEvent* handler;
        CEvent* previous;
    };
    std::vector<Installed> installed_;
};

class ManagerStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_.boot());
        game_.goto_room(18);
        game_.run(1);
        ASSERT_EQ(game_.room(), 18);
    }
    // The receivers go back to the code-less object, so that no Clean Up reads what no Create set.
    void TearDown() override {
        for (CInstance* receiver : receivers_) Command_InstanceChange(receiver, marker_, false);
    }

    // An instance of the object that ran none of its events: made as an object without code, then
    // changed over without events and hidden, so that only the recorder's handlers run on it.
    void AddReceiver(int object) {
        const Value marker = game_.call("asset_get_index", {Value::Of("obj_creation_code_marker")});
        marker_ = int(marker.Number());
        const Value id = game_.call("instance_create_depth", {Value::Of(0), Value::Of(0), Value::Of(0), marker});
        CInstance* instance = Instance_FindById(int(id.Number()));
        ASSERT_NE(instance, nullptr);
        Command_InstanceChange(instance, object, false);
        receivers_.push_back(instance);
        // Its object's Draw would read the variables its Create never set.
        game_.call("variable_instance_set", {id, Value::Of("visible"), Value::Of(0)});
        s_recorded.insert(instance->id);
    }
    void SetGlobal(const char* name, bool on) {
        game_.call("variable_global_set", {Value::Of(name), Value::Of(on ? 1 : 0)});
    }
    double Global(const char* name) { return game_.global(name).Number(); }

    harness::GameHarness game_{harness::Options(GAME_DATA)};
    std::vector<CInstance*> receivers_;
    int marker_ = -1;
};

TEST_F(ManagerStepTest, EachStepFiresTheUserEventsInTheirOrderUnderTheirConditions) {
    UserEventRecorder recorder({{kMenu, 13}, {kMenu, 14}, {kMenu, 15}, {kPlayer, 1}, {kPlayer, 2}, {kPlayer, 3},
                                {kPlayer, 5}, {kPlayer, 6}, {kGameplayParent, 1}, {kGameplayParent, 2},
                                {kGameplayParent, 3}});
    for (const int object : {kMenu, kPlayer, kGameplayParent}) AddReceiver(object);
    const char* const kFlags[] = {"menu_active", "pause", "nomove", "death", "goal", "freeze_player"};
    const struct {
        const char* name;
        std::vector<const char*> flags;
        std::vector<std::string> fired;
        bool ticks;
    } kCases[] = {
        {"play", {}, {"48:1", "290:1", "290:2", "48:2", "290:3", "48:3"}, true},
        {"play with a menu open",
         {"menu_active"},
         {"412:13", "412:14", "412:15", "48:1", "290:1", "290:2", "48:2", "290:3", "48:3"},
         true},
        {"paused with a menu open", {"menu_active", "pause"}, {"412:13", "412:14", "412:15"}, false},
        {"paused", {"pause"}, {}, false},
        {"halted", {"nomove"}, {}, true},
        {"dead", {"death"}, {"290:5", "48:1", "48:2", "48:3"}, true},
        {"at the goal", {"goal"}, {"290:6", "48:1", "48:2", "48:3"}, true},
        {"dead at the goal", {"death", "goal"}, {"290:5", "48:1", "48:2", "48:3"}, true},
        {"frozen player", {"freeze_player"}, {"48:1", "290:1", "48:2", "48:3"}, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const char* flag : kFlags) SetGlobal(flag, false);
        for (const char* flag : c.flags) SetGlobal(flag, true);
        const double gameTick = Global("game_tick"), levelTick = Global("level_tick");
        const double freezeTimer = game_.var(int(Global("manager")), "timer_freeze").Number();
        s_fired.clear();
        ASSERT_EQ(game_.run(1), 1);
        EXPECT_EQ(s_fired, c.fired);
        const double moved = c.ticks ? 1 : 0;
        EXPECT_EQ(Global("game_tick"), gameTick + moved);
        EXPECT_EQ(Global("level_tick"), levelTick + moved);
        EXPECT_EQ(game_.var(int(Global("manager")), "timer_freeze").Number(), freezeTimer + moved);
    }
    for (const char* flag : kFlags) SetGlobal(flag, false);
}

}  // namespace
