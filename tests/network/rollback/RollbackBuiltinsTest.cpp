/*
 * Tests the rollback functions and variables that scripts see, by calling them through the by-name
 * lookup and then checking the global rollback state, the returned value and the console reports.
 * The fixture starts a room, registers the builtins and keeps one instance as the default caller.
 * Call stores its answer in one shared result_, so an answer has to be checked before the next
 * Call. RunningSyncTest brings a two-player game to its running phase for the tests that need
 * inputs and player info. The rollback state is global and outlives a call, so tables that walk
 * several situations reset it between rows.
 */
#include "core/startup/BuiltinRegistration.h"
#include "core/variables/BuiltinGlobals.h"
#include "data/files/Parameters.h"
#include "functions/BuiltinCalls.h"
#include "network/rollback/RollbackBuiltins.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Conversions.h"

#include "network/rollback/ManagedWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using rollback_test::ManagedWorld;

// A room of two unmanaged instances, the first of which events call the rollback builtins by name, as compiled
// code does.
class RollbackBuiltinsTest : public ManagedWorld {
protected:
    // Load gives obj_caller index 0 and obj_player index 1, the numbers that the tests pass to
    // InstancesOf and rollback_define_player. The room has to be started before InstancesOf can
    // find anything, and the builtins registered before Call can look them up by name.
    void SetUp() override {
        ManagedWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("obj_caller"), world::ObjectOf("obj_player")}, {RoomWithLayer({{0, 0, 0}, {1, 0, 0}})}));
        Start(0);
        Runner_RegisterBuiltins();
        Value_InitUnset(&result_);
        // The at call throws when the room holds no such instance, so a broken room shows up here
        // and not as a bad caller inside a test.
        caller_ = InstancesOf(0).at(0);
    }
    // Undoes what SetUp and the tests left in globals: the function table is freed, and the
    // parameter list is emptied so that a host given through api_env does not reach the next test.
    // The world goes last, after the final answer, which may be a struct, is released.
    void TearDown() override {
        Value_Free(&result_);
        Code_Function_FreeAll();
        Parameter_SetAll({});
        ManagedWorld::TearDown();
    }

public:
    // The answer stays valid until the next call; the arguments are freed after it.
    const RValue& Call(const char* name, std::vector<RValue> args = {}, TVObjectBase* self = nullptr) {
        // The last answer may hold a string or a struct, so it is released and set to unset before
        // the builtin runs. A builtin that writes no answer then cannot pass with the one from the
        // call before.
        Value_Free(&result_);
        Value_InitUnset(&result_);
        CallBuiltinByName(result_, name, args, self ? self : caller_);
        // The values are released here, so a test hands its arguments over and must not free them
        // afterwards.
        for (RValue& arg : args) Value_Free(&arg);
        return result_;
    }
    // Real, Bool and Text make argument values. A value given to Call or StructOf is freed there;
    // one used in another way has to be freed by the test, as the player_id text in the last test
    // is.
    static RValue Real(double real) {
        RValue value;
        Value_InitReal(&value, real);
        return value;
    }
    static RValue Bool(bool truth) {
        RValue value;
        Value_InitBool(&value, truth);
        return value;
    }
    static RValue Text(const std::string& text) {
        RValue value;
        Value_InitString(&value, text.c_str());
        return value;
    }
    // A new struct holding one member.
    static RValue StructOf(const char* member, RValue value) {
        // Struct_Create fills in object.object, so it has to run before AddValue. The local value
        // is freed once the member is added, so the caller passes the value on and is left with
        // the struct alone.
        RValue object;
        Value_InitUnset(&object);
        Struct_Create(&object);
        object.object->AddValue(member, &value, 0);
        Value_Free(&value);
        return object;
    }
    // A two-player sync test that the session has started: its players' inputs exist.
    void RunningSyncTest() {
        // With a single argument the builtin picks a sync test, so no network is involved. The
        // running event is then handed to the listener directly instead of waiting for the session
        // to send it. A failed ASSERT leaves just this helper, and the calling test goes on.
        Call("rollback_create_game", {Real(2)});
        ASSERT_TRUE(g_RollbackState.session);
        RollbackEvent running = EventOf(ROLLBACK_EVENT_RUNNING);
        Rollback_GetSessionListener()->OnEvent(&running);
        ASSERT_TRUE(g_RollbackState.gameRunning);
    }
    // The text of the struct's member, empty when it has none.
    static std::string MemberText(const RValue& value, const char* name) {
        // A value that is not a struct, a missing member and a member that is not text all give an
        // empty string, so a comparison with a real text fails without a null being read.
        if (Value_Kind(&value) != VALUE_OBJECT) return {};
        const RValue* member = value.object->FindMemberByName(name);
        return member && Value_Kind(member) == VALUE_STRING && member->str && member->str->text ? member->str->text
                                                                                                  : "";
    }
    // Looks for the text within one console line at a time, so a report spread over two lines is
    // not found. Earlier lines stay in the capture, which lets one capture serve several calls.
    static bool Reported(const ReportCapture& capture, const std::string& text) {
        for (const std::string& line : capture.Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The variable's value as a script reads it.
    static RValue Variable(const char* name) {
        // The rollback rows are added when the table lacks them, so a test works alone as well as
        // after one that freed the table. The index is looked up again below because the first
        // answer was negative in that case. A text value has to be freed by the test.
        if (Variable_BuiltIn_Find(name) < 0) Rollback_RegisterVariables();
        RValue value;
        Value_InitUnset(&value);
        EXPECT_TRUE(Variable_BuiltIns.rows[Variable_BuiltIn_Find(name)].getter(nullptr, -1, &value)) << name;
        return value;
    }

    // Set to unset in SetUp, replaced by Call and freed in TearDown.
    RValue result_;
    // The obj_caller instance that Call uses when no self is given. It is not managed, which is
    // why creating a game from it logs a warning.
    CInstance* caller_ = nullptr;
};

// Checks registration as an ordered list, so the order of the rows below matters as well as their
// content. The counts are the registered ones; other tests call rollback_create_game with two
// arguments and rollback_get_input with none, although both are registered with one.
TEST_F(RollbackBuiltinsTest, TheBuiltinsAndVariablesAreRegisteredWithTheirArgumentCounts) {
    const Registration expected[] = {
        {"rollback_define_player", 1},        {"rollback_define_input", 1},
        {"rollback_define_mock_input", 1},    {"rollback_define_input_frame_delay", 1},
        {"rollback_define_extra_network_latency", 1}, {"rollback_use_random_input", 1},
        {"rollback_use_late_join", 0},        {"rollback_use_manual_start", 0},
        {"rollback_use_player_prefs", 1},     {"rollback_set_player_prefs", 1},
        {"rollback_get_player_prefs", 1},     {"rollback_display_events", 1},
        {"rollback_create_game", 1},          {"rollback_join_game", 1},
        {"rollback_start_game", 1},           {"rollback_leave_game", 1},
        {"rollback_get_input", 1},            {"rollback_get_info", 1},
        {"rollback_chat", 2},                 {"rollback_sync_on_frame", 1},
    };
    int32_t previous = -1;
    for (const Registration& row : expected) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_IndexOf(row.name, &id)) << row.name;
        const char* name = nullptr;
        BuiltinFunction function = nullptr;
        // No row has a count of -2, so a lookup that fails to write the count cannot pass by
        // chance.
        int32_t count = -2;
        ASSERT_TRUE(Code_Function_Get(id, &name, &function, &count));
        EXPECT_EQ(count, row.argumentCount) << row.name;
        // The first row may have whatever id it got, and each later one must be one higher. If the
        // first id were 300, the second would have to be 301, the twentieth 319 and the wallpaper
        // function 320.
        EXPECT_EQ(id, previous < 0 ? id : previous + 1) << row.name << " follows the one before";
        previous = id;
    }
    int32_t wallpaper = -1;
    ASSERT_TRUE(Code_Function_IndexOf("wallpaper_set_config", &wallpaper));
    EXPECT_EQ(wallpaper, previous + 1) << "the rollback builtins come ahead of the wallpaper one";

    // Freeing first drops rows that were added through Variable, so the positions checked come
    // from one full registration: the platform rows, the six rollback rows and then
    // wallpaper_config.
    Variable_BuiltIn_Free();
    Runner_SetBuiltinVariableLists();
    Variable_BuiltIn_RegisterGlobal();
    const int32_t first = Variable_BuiltIn_Find("rollback_current_frame");
    ASSERT_GE(first, 0);
    const char* names[] = {"rollback_current_frame", "rollback_confirmed_frame", "rollback_event_id",
                           "rollback_event_param",   "rollback_game_running",    "rollback_api_server"};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Variable_BuiltIn_Find(names[i]), first + i) << names[i];
        EXPECT_EQ(Variable_BuiltIns.rows[first + i].setter, nullptr) << names[i] << " is read-only";
    }
    EXPECT_EQ(Variable_BuiltIn_Find("wallpaper_config"), first + 6);
    EXPECT_STREQ(Variable_BuiltIn_GetName(first - 1), "browser_height") << "after the platform rows";
    // No table is left behind for the next test; Variable adds the rollback rows by itself when it
    // does not find them.
    Variable_BuiltIn_Free();
}

// Each row creates a game and gives the expected session, type and log line. A missing or true
// second argument means a sync test, while false means single player for one player and a network
// game for two. The network row gets no session, yet its type, player count and the created and
// active flags are still set.
TEST_F(RollbackBuiltinsTest, CreateGameMakesASyncTestASinglePlayerGameOrRefusesANetworkOne) {
    struct Case {
        const char* what;
        std::vector<double> count;
        // Empty stands for a call without the second argument, which has a different result from
        // passing false: two players give a sync test in the first row and a refused network game
        // in the last.
        std::vector<bool> syncTest;
        bool session;
        int32_t sessionType;
        const char* logged;
    };
    const Case cases[] = {
        {"one argument", {2}, {}, true, ROLLBACK_SESSION_SYNC_TEST, "Starting in local synctest mode"},
        {"sync test asked for", {3}, {true}, true, ROLLBACK_SESSION_SYNC_TEST, "Starting in local synctest mode"},
        {"one player, no sync test", {1}, {false}, true, ROLLBACK_SESSION_SINGLE_PLAYER, "Starting in single player mode"},
        {"two players, no sync test", {2}, {false}, false, ROLLBACK_SESSION_NETWORK,
         "Multiplayer rollback is only supported in the nimbrex target."},
    };
    for (const Case& c : cases) {
        // Drops the session and the created flag of the row before; without it a check could pass
        // on what that row left.
        rollback_test::ResetRollback();
        ReportCapture capture;
        std::vector<RValue> args = {Real(c.count[0])};
        if (!c.syncTest.empty()) args.push_back(Bool(c.syncTest[0]));
        Call("rollback_create_game", args);
        EXPECT_EQ(bool(g_RollbackState.session), c.session) << c.what;
        EXPECT_EQ(g_RollbackState.sessionType, c.sessionType) << c.what;
        EXPECT_EQ(g_RollbackState.numPlayers, int32_t(c.count[0])) << c.what;
        EXPECT_TRUE(g_RollbackState.gameCreated && Run_Rollback.active) << c.what;
        EXPECT_TRUE(Reported(capture, c.logged)) << c.what;
        EXPECT_TRUE(Reported(capture, "Warning: Function rollback_create_game is called from an unmanaged instance."))
            << c.what;
        // The player records come with the session, so the refused network game has none.
        EXPECT_EQ(g_RollbackState.playerInfo.size(), c.session ? size_t(c.count[0]) : 0u) << c.what;
    }
}

// Defines a player object and an input, creates the game and then tries to change each setting. A
// refused call must both report its own name and leave the stored value as it was; repeating the
// value already stored is no change and is not reported.
TEST_F(RollbackBuiltinsTest, SettingsAreLockedOnceTheGameIsCreated) {
    Call("rollback_define_player", {Real(1)});
    RValue definition;
    Value_InitUnset(&definition);
    Struct_Create(&definition);
    definition.object->AddReal("jump", 32, 0);
    Call("rollback_define_input", {definition});
    Call("rollback_create_game", {Real(2)});
    // Taken after creation and compared again after the refused call. The single entry also shows
    // that the definition made in time was accepted.
    const auto before = g_RollbackInput.definition.size();
    ASSERT_EQ(before, 1u);

    ReportCapture capture;
    Call("rollback_define_player", {Real(1)});
    // This check needs an empty capture, so it has to stay ahead of the calls that report
    // something.
    EXPECT_TRUE(capture.Lines().empty()) << "the same object is accepted silently";
    Call("rollback_define_input", {StructOf("left", Real(37))});
    EXPECT_TRUE(Reported(capture, "rollback_define_input must be called before rollback_create_game and "
                                  "rollback_join_game."));
    EXPECT_EQ(g_RollbackInput.definition.size(), before);
    EXPECT_EQ(g_RollbackInput.definition[0].label, "jump");
    // Object 0 differs from the object 1 defined earlier, so this call is refused where the one
    // above was accepted, and the index stays 1.
    Call("rollback_define_player", {Real(0)});
    EXPECT_TRUE(Reported(capture, "rollback_define_player must be called before rollback_create_game and "
                                  "rollback_join_game."));
    EXPECT_EQ(g_RollbackState.playerObjectIndex, 1);
    Call("rollback_use_manual_start");
    EXPECT_FALSE(g_RollbackState.manualStart);
}

// An explicit argument wins over the caller's player_id. Without either, rollback_get_input
// reports the lack and falls back to player 0.
TEST_F(RollbackBuiltinsTest, InputAndInfoReadTheCallersPlayerOrPlayerZero) {
    RunningSyncTest();
    caller_->AddInt("player_id", 1, 0);
    EXPECT_EQ(MemberText(Call("rollback_get_info"), "player_name"), "player 1");
    EXPECT_EQ(MemberText(Call("rollback_get_info", {Real(0)}), "player_name"), "player 0");
    // The answer for player 0 from the line above is still in result_. The sprite check below
    // relies on the same thing for player 1, so no Call may be put in between.
    EXPECT_EQ(MemberText(result_, "player_type"), "User");
    EXPECT_EQ(MemberText(Call("rollback_get_info", {Real(1)}), "player_type"), "Guest");
    const RValue* sprite = result_.object->FindMemberByName("player_avatar_sprite");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(Value_ToInt32(sprite), g_RollbackState.playerInfo[1].avatarSprite);

    // Player 0 holds the first key in code order (space), player 1 nothing: an instance without player_id reads player 0's.
    g_RollbackInput.current[0].data()[0] = 1;
    // This instance was given no player_id, as only caller_ got one.
    CInstance* other = InstancesOf(1).at(0);
    ReportCapture capture;
    const RValue& input = Call("rollback_get_input", {}, other);
    EXPECT_TRUE(Reported(capture, "Could not find player_id on this instance, you need to pass it in to "
                                  "rollback_get_input()."));
    // input refers to result_, so these checks have to come before the next Call replaces the
    // contents.
    ASSERT_EQ(Value_Kind(&input), VALUE_OBJECT);
    ASSERT_TRUE(input.object->HasMemberByName("space"));
    EXPECT_TRUE(Value_ToBool(input.object->FindMemberByName("space")));
    // caller_ has player_id 1, whose input bytes were left alone, so the key that is down for
    // player 0 is up here.
    EXPECT_FALSE(Value_ToBool(Call("rollback_get_input", {}, caller_).object->FindMemberByName("space")));
}

// Reads the variables before a game exists and then lets the command line choose the server. The
// variable puts a scheme in front of the host given after api_env=, while apiHost holds the bare
// host.
TEST_F(RollbackBuiltinsTest, TheVariablesReadTheFramesAndTheServer) {
    RValue confirmed = Variable("rollback_confirmed_frame");
    EXPECT_EQ(Value_Kind(&confirmed), VALUE_INT64);
    EXPECT_EQ(confirmed.v64, -1) << "no game yet";
    RValue server = Variable("rollback_api_server");
    EXPECT_STREQ(server.str->text, "https://api.invalid");
    Value_Free(&server);
    // No game has been created yet, so the second read shows that the variable follows the
    // parameters as they stand at that moment.
    Parameter_SetAll({"runner", "-game", "api_env=play.example.test"});
    server = Variable("rollback_api_server");
    EXPECT_STREQ(server.str->text, "https://play.example.test");
    Value_Free(&server);
    RValue running = Variable("rollback_game_running");
    EXPECT_FALSE(Value_ToBool(&running));
    Call("rollback_create_game", {Real(1), Bool(false)});
    EXPECT_EQ(g_RollbackState.apiHost, "play.example.test") << "creation keeps the command line's host";
}

// The defaults are given before a game exists and reach the players when it is created. Asking for
// a player's preferences earlier gives undefined, even though the defaults have been set.
TEST_F(RollbackBuiltinsTest, DefaultPreferencesReachEveryPlayerOfACreatedGame) {
    Call("rollback_use_player_prefs", {StructOf("colour", Text("teal"))});
    // Call returns a reference to result_, so its address can be taken here; it does not point to
    // a temporary.
    EXPECT_EQ(Value_Kind(&Call("rollback_get_player_prefs", {Real(0)})), VALUE_UNDEFINED) << "no game yet";
    Call("rollback_create_game", {Real(2)});
    for (double player : {0.0, 1.0}) {
        const RValue& prefs = Call("rollback_get_player_prefs", {Real(player)});
        EXPECT_EQ(MemberText(prefs, "colour"), "teal") << "player " << player;
    }
}

// Goes through the phases in order: a refused join, a chat before the connection, a running sync
// test and the leave. The refused join answers false but still marks a game as created and active,
// so the state is reset before the second half.
TEST_F(RollbackBuiltinsTest, JoiningLeavingChattingAndSyncingFollowTheGamePhase) {
    ReportCapture capture;
    EXPECT_EQ(Value_Kind(&Call("rollback_join_game")), VALUE_BOOL);
    EXPECT_FALSE(Value_ToBool(&result_));
    EXPECT_TRUE(Reported(capture, "Warning: You can only join multiplayer games in the nimbrex target."));
    EXPECT_TRUE(g_RollbackState.gameCreated && Run_Rollback.active);
    EXPECT_FALSE(Value_ToBool(&Call("rollback_sync_on_frame"))) << "no session";

    // The type is set by hand since no network session can be had here. The chat then meets a
    // network game that is not connected yet.
    g_RollbackState.sessionType = ROLLBACK_SESSION_NETWORK;
    Call("rollback_chat", {Text("hello"), Real(0)});
    EXPECT_TRUE(Reported(capture, "Could not call rollback_chat before fully connected to the game. Try waiting for "
                                  "the rollback_game_info event."));

    rollback_test::ResetRollback();
    RunningSyncTest();
    // Sets the request that the builtin looks for: it answers true for it and clears the flag in
    // the same call.
    g_RollbackState.syncOnFrameRequested = true;
    EXPECT_TRUE(Value_ToBool(&Call("rollback_sync_on_frame")));
    EXPECT_FALSE(g_RollbackState.syncOnFrameRequested);
    Call("rollback_leave_game");
    EXPECT_FALSE(Run_Rollback.active);
    // Leaving clears the active and running flags at once, while the reset itself is just noted as
    // a request.
    EXPECT_TRUE(g_RollbackState.resetRequested);
    EXPECT_FALSE(g_RollbackState.gameRunning);
}

// Each row makes one bad call from a reset state, then looks for its report and checks the state
// it must leave. The rows about a player number come in pairs, one just below and one just above
// the two players that exist.
TEST_F(RollbackBuiltinsTest, BadInputIsReportedAndChangesNothing) {
    struct Case {
        const char* what;
        // The test is passed in as a RollbackBuiltinsTest reference. The class that TEST_F derives
        // from the fixture cannot reach protected members through such a reference, so what the
        // rows use, such as Call and caller_, has to be public.
        std::function<void(RollbackBuiltinsTest&)> call;
        const char* reported;
        // Tells whether the state is as it should be after the call; it is plain true where the
        // report is the whole check.
        std::function<bool()> kept;
    };
    // 900 characters are more than the 800 bytes a preferences record can hold. The rows capture
    // the string by reference, so it has to be declared before the table and outlive it.
    const std::string large(900, 'x');
    const Case cases[] = {
        {"no players", [](RollbackBuiltinsTest& t) { t.Call("rollback_create_game", {Real(0)}); },
         "rollback_create_game, number of players set to 0 but must be in the range 1 to 4.",
         [] { return g_RollbackState.numPlayers == 0; }},
        {"five players", [](RollbackBuiltinsTest& t) { t.Call("rollback_create_game", {Real(5)}); },
         "rollback_create_game, number of players set to 5 but must be in the range 1 to 4.",
         [] { return g_RollbackState.numPlayers == 5; }},
        {"preferences past the record",
         [&](RollbackBuiltinsTest& t) {
             // Preferences are turned on without a default, so a record found present afterwards
             // could only have come from the large text.
             t.Call("rollback_use_player_prefs");
             t.Call("rollback_set_player_prefs", {Text(large)});
         },
         "rollback_set_player_prefs failed to set the preferences.",
         [] { return !g_RollbackState.defaultPrefs.present; }},
        {"default preferences past the record",
         [&](RollbackBuiltinsTest& t) { t.Call("rollback_use_player_prefs", {Text(large)}); },
         "rollback_use_player_prefs: the default preferences are larger than 800 bytes.",
         [] { return g_RollbackState.usePlayerPrefs && !g_RollbackState.defaultPrefs.present; }},
        {"input before the game", [](RollbackBuiltinsTest& t) { t.Call("rollback_get_input", {Real(0)}); },
         "Do not read player input before the game has started. Call to rollback_get_input().",
         [] { return true; }},
        {"info before the game", [](RollbackBuiltinsTest& t) { t.Call("rollback_get_info", {Real(0)}); },
         "Do not read player info before the game has started. Call to rollback_get_info().", [] { return true; }},
        {"input of player -1",
         [](RollbackBuiltinsTest& t) {
             // The game has players 0 and 1, so -1 is the nearest number below the range and 2, in
             // the next row, the nearest above it.
             t.RunningSyncTest();
             t.Call("rollback_get_input", {Real(-1)});
         },
         "Input player_id -1 is out of range.", [] { return true; }},
        {"input of player 2",
         [](RollbackBuiltinsTest& t) {
             t.RunningSyncTest();
             t.Call("rollback_get_input", {Real(2)});
         },
         "Input player_id 2 is out of range.", [] { return true; }},
        {"info of player -1",
         [](RollbackBuiltinsTest& t) {
             t.RunningSyncTest();
             t.Call("rollback_get_info", {Real(-1)});
         },
         "Info player_id -1 is out of range.", [] { return true; }},
        {"info of player 2",
         [](RollbackBuiltinsTest& t) {
             t.RunningSyncTest();
             t.Call("rollback_get_info", {Real(2)});
         },
         "Info player_id 2 is out of range.", [] { return true; }},
        {"an input definition holding a string",
         [](RollbackBuiltinsTest& t) { t.Call("rollback_define_input", {StructOf("jump", Text("space"))}); },
         "Input definition with label jump is not a real value or array of reals.",
         [] { return g_RollbackInput.definition.empty(); }},
        {"a player_id holding a string",
         [](RollbackBuiltinsTest& t) {
             // With no argument the builtin takes the number from the caller's player_id, so the
             // text meets the conversion to an integer. ResetRollback does not remove the member,
             // so a row added after this one would still find it on caller_.
             t.RunningSyncTest();
             RValue id = Text("one");
             t.caller_->AddValue("player_id", &id, 0);
             Value_Free(&id);
             t.Call("rollback_get_info");
         },
         "unable to convert string \"one\" to integer", [] { return true; }},
    };
    for (const Case& c : cases) {
        // Both the state and the capture are new for each row, so a running game or a report from
        // an earlier row cannot decide this one.
        rollback_test::ResetRollback();
        ReportCapture capture;
        c.call(*this);
        EXPECT_TRUE(Reported(capture, c.reported)) << c.what;
        EXPECT_TRUE(c.kept()) << c.what;
    }
}

}  // namespace
