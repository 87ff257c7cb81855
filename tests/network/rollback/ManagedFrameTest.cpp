/*
 * Runs managed frames one at a time and checks what each does to the simulation, the drawing, the
 * random numbers, the room and the player objects. The fixture loads four objects and two rooms
 * and records what the handlers see; a test changes behaviour by replacing an entry of actions or
 * by setting onStep. Tests create a local or scripted game, call Frame, and between frames alter
 * the backend's answers or g_RollbackState. That state is global and outlasts a game, so tests
 * that play several games reset it in between.
 */
#include "network/rollback/ManagedWorld.h"

#include "core/builtins/InstanceBuiltins.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rollback_test::ManagedWorld;
using rollback_test::ResetRollback;
using rollback_test::ScriptedBackend;

// Handler codes of the test objects.
enum : int { PLAYER_STEP = 0, PLAYER_PRE_DRAW = 1, WATCHER_START = 2, WATCHER_SESSION = 3, CRATE_STEP = 4 };
// Object indices.
enum : int32_t { OBJ_PLAYER = 0, OBJ_WATCHER = 1, OBJ_CRATE = 2, OBJ_PLAIN = 3 };

constexpr int32_t kPreDraw = 76;

// A managed player object (Step, pre-draw), an unmanaged watcher of the rollback events, a managed
// crate and a plain unmanaged object, in two rooms with an "Instances" layer.
class ManagedFrames : public ManagedWorld {
protected:
    void SetUp() override {
        ManagedWorld::SetUp();
        datafile::ObjectDef player = world::ObjectOf(
            "obj_player", {{EVENT_STEP, 0, PLAYER_STEP}, {EVENT_DRAW, kPreDraw, PLAYER_PRE_DRAW}});
        player.managed = true;
        datafile::ObjectDef watcher = world::ObjectOf(
            "obj_watcher", {{EVENT_OTHER, ROLLBACK_START_EVENT, WATCHER_START},
                            {EVENT_OTHER, ROLLBACK_SESSION_EVENT, WATCHER_SESSION}});
        datafile::ObjectDef crate = world::ObjectOf("obj_crate", {{EVENT_STEP, 0, CRATE_STEP}});
        crate.managed = true;
        // The watcher and the crate stand in room 0 only. Room 1 starts empty, so after a room
        // change there is no watcher to record events.
        ASSERT_TRUE(Load({player, watcher, crate, world::ObjectOf("obj_plain")},
                         {RoomWithLayer({{OBJ_WATCHER, 0, 0}, {OBJ_CRATE, 40, 40}}), RoomWithLayer({})}));
        Start(0);
        // This has to be set before the first running frame, which makes the players from it.
        g_RollbackState.playerObjectIndex = OBJ_PLAYER;
        actions[PLAYER_STEP] = [this](TVObjectBase* self) {
            seedLockedInStep = Random_SeedLocked();
            // One number is drawn in each player step, so the length of stepRandoms also counts
            // the steps.
            stepRandoms.push_back(Random_Next());
            if (onStep) onStep(static_cast<CInstance*>(self));
        };
        actions[PLAYER_PRE_DRAW] = [this](TVObjectBase*) {
            ++draws;
            seedLockedInDraw = Random_SeedLocked();
            // These draws are there to disturb the generator; the numbers themselves are dropped.
            for (int i = 0; i < drawRandoms; ++i) Random_Next();
        };
        actions[WATCHER_START] = [this](TVObjectBase*) {
            TVObjectBase* param = g_RollbackState.eventParam;
            // A start event without a parameter is recorded as -1, to keep it apart from
            // first_start being false (0) or true (1).
            startEvents.push_back(param ? Value_ToReal(param->FindMemberByName("first_start")) != 0 : -1);
        };
        actions[WATCHER_SESSION] = [this](TVObjectBase*) { sessionEvents.push_back(g_RollbackState.eventId); };
    }

    int Count(int code) const {
        int count = 0;
        for (const world::Call& call : calls) count += call.code == code;
        return count;
    }

    // This flag and the next start as the opposite of what the random number test expects, so a
    // handler that never ran would make it fail.
    bool seedLockedInStep = false;
    bool seedLockedInDraw = true;
    std::vector<uint32_t> stepRandoms;
    int draws = 0;
    int drawRandoms = 0;
    std::vector<int> startEvents;
    std::vector<int64_t> sessionEvents;
    std::function<void(CInstance*)> onStep;
};

TEST_F(ManagedFrames, TheFirstRunningFrameSendsTheStartEventMakesThePlayersAndAdvances) {
    ASSERT_TRUE(Rollback_CreateLocalGame(2, true));
    EXPECT_TRUE(Run_Rollback.active);
    EXPECT_TRUE(Run_Rollback.managed);
    EXPECT_TRUE(CollisionExclusionMask & INSTANCE_FLAG_MANAGED) << "managed instances leave collisions";
    ReportCapture capture;
    Frame();
    EXPECT_TRUE(g_RollbackState.gameRunning);
    EXPECT_EQ(startEvents, std::vector<int>{1});
    const std::vector<CInstance*> players = InstancesOf(OBJ_PLAYER);
    ASSERT_EQ(players.size(), 2u);
    // playerObjects maps the player number to an instance id, and the players are made in the
    // order of their numbers.
    EXPECT_EQ(g_RollbackState.playerObjects.at(0), players[0]->id);
    EXPECT_EQ(g_RollbackState.playerObjects.at(1), players[1]->id);
    EXPECT_EQ(Value_ToReal(players[1]->FindMemberByName("player_id")), 1);
    EXPECT_EQ(Value_ToReal(players[0]->FindMemberByName("player_local")), 1);
    EXPECT_STREQ(players[1]->FindMemberByName("player_name")->str->text, "player 1") << "as creation recorded it";
    EXPECT_STREQ(players[1]->FindMemberByName("player_type")->str->text, "Guest");
    EXPECT_TRUE(players[0]->instanceFlags & INSTANCE_FLAG_CREATED);
    // The frame that starts the game and makes the players also simulates, so the count is already
    // 1; four more frames bring it to 5.
    EXPECT_EQ(g_RollbackState.currentFrame, 1);
    Frame(4);
    EXPECT_EQ(g_RollbackState.currentFrame, 5);
    EXPECT_EQ(startEvents.size(), 1u) << "the start event is sent once";
}

TEST_F(ManagedFrames, WithoutALocalPlayerManagedFramesStillAdvance) {
    CreateScriptedGame();
    g_RollbackState.localPlayer = -1;
    Frame(3);
    EXPECT_EQ(g_RollbackState.currentFrame, 3);
}

TEST_F(ManagedFrames, ARefusedLocalInputSkipsTheSimulationButNotTheDrawing) {
    ScriptedBackend* backend = CreateScriptedGame();
    Frame();
    // From here on the backend refuses the local input. The first frame ran before that, so the
    // player exists and can still draw.
    backend->inputResult = ROLLBACK_NOT_RUNNING;
    const int draws0 = draws;
    const size_t steps0 = stepRandoms.size();
    Frame(2);
    EXPECT_EQ(g_RollbackState.currentFrame, 1);
    EXPECT_EQ(stepRandoms.size(), steps0);
    // The single player draws once a frame, so two frames add 2 although the simulation stood
    // still.
    EXPECT_EQ(draws, draws0 + 2);
}

TEST_F(ManagedFrames, WhileTheSessionHoldsTheGameNeitherSimulationNorDrawingRuns) {
    CreateScriptedGame();
    Frame();
    // The end of the wait lies far enough ahead not to pass during the test.
    g_RollbackState.waitUntil = Timing_Now() + 3600LL * 1000000;
    const int draws0 = draws;
    Frame();
    EXPECT_EQ(g_RollbackState.currentFrame, 1);
    EXPECT_EQ(draws, draws0);
    // A time of 1 is long past but not 0, which stands for no wait. The next frame therefore
    // clears the field and goes on to simulate at once.
    g_RollbackState.waitUntil = 1;
    Frame();
    EXPECT_EQ(g_RollbackState.waitUntil, 0);
    EXPECT_EQ(g_RollbackState.currentFrame, 2);
}

TEST_F(ManagedFrames, TheSimulationDrawsItsOwnRandomNumbersWithASeedThatCannotBeSet) {
    std::vector<uint32_t> runs[2];
    // Both runs use the same seed and differ only in how many numbers the drawing takes. With a
    // shared generator, the second run would skip five numbers after each frame and part from the
    // first at its second step.
    for (int drawn : {0, 5}) {
        ResetRollback();
        g_RollbackState.playerObjectIndex = OBJ_PLAYER;
        stepRandoms.clear();
        drawRandoms = drawn;
        // The seed is set before the game is created, so that both games begin from the same
        // generator state.
        Random_SetSeed(77);
        CreateScriptedGame();
        Frame(6);
        runs[drawn ? 1 : 0] = stepRandoms;
        EXPECT_TRUE(seedLockedInStep);
        EXPECT_FALSE(seedLockedInDraw);
        EXPECT_FALSE(Random_SeedLocked()) << "between frames the outside generator is current";
        // The request is carried out by the following frame, which tears the game down before the
        // next round.
        g_RollbackState.resetRequested = true;
        Frame();
        // A player left over from this round would step beside the new one and add its own numbers
        // to stepRandoms.
        for (CInstance* player : InstancesOf(OBJ_PLAYER)) player->DestroyWithoutEvent();
    }
    ASSERT_EQ(runs[0].size(), 6u);
    EXPECT_EQ(runs[0], runs[1]) << "numbers drawn while drawing leave the simulation's sequence alone";
}

TEST_F(ManagedFrames, ARoomChangeInAManagedFrameIsCarriedOutWithNewPlayersAndAStartEvent) {
    CreateScriptedGame();
    Frame();
    // The step asks for room 1 in the middle of a frame; the same call to Frame carries the change
    // out.
    onStep = [](CInstance*) { NewRoom = 1; };
    ReportCapture capture;
    Frame();
    onStep = nullptr;
    EXPECT_EQ(Run_RoomIndex, 1);
    EXPECT_EQ(g_RollbackState.currentFrame, 2) << "the frame advances once";
    const std::vector<CInstance*> players = InstancesOf(OBJ_PLAYER);
    // The map must now point to the player made in room 1, the only one found.
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(g_RollbackState.playerObjects.at(0), players[0]->id);
    // The message names frame 1, the frame being simulated; the count goes to 2 only when that
    // frame is complete.
    EXPECT_TRUE(world::Contains(capture.Lines(), "Success sync_on_frame: 1, change room to 1.\n"));
    EXPECT_EQ(NewRoom, NEW_ROOM_NONE);
}

TEST_F(ManagedFrames, ARoomChangeTheSessionRefusesIsCancelledAndTheFrameRunsAgain) {
    ScriptedBackend* backend = CreateScriptedGame();
    Frame();
    backend->syncOnFrameResult = ROLLBACK_NOT_ALLOWED;
    onStep = [](CInstance*) { NewRoom = 1; };
    ReportCapture capture;
    Frame();
    EXPECT_EQ(Run_RoomIndex, 0);
    // The refused frame does not count: it began at 1 and stays at 1, to be run again.
    EXPECT_EQ(g_RollbackState.currentFrame, 1);
    EXPECT_TRUE(world::Contains(capture.Lines(),
                                "Failed sync_on_frame: 1, skip changing rooms to 1 and rerun the frame.\n"));
}

TEST_F(ManagedFrames, TheStartEventOfANewRoomSaysItIsNotTheFirst) {
    CreateScriptedGame();
    Frame();
    onStep = [](CInstance*) { NewRoom = 1; };
    Frame();
    // The watcher lives in room 0 only: the new room's event reaches the room's instances.
    EXPECT_EQ(startEvents, std::vector<int>{1});
    // With no watcher in room 1, the test reads the parameter that the last start event left in
    // the global state.
    TVObjectBase* param = g_RollbackState.eventParam;
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(Value_ToReal(param->FindMemberByName("first_start")), 0);
    EXPECT_EQ(Value_ToReal(param->FindMemberByName("late_join")), 0);
}

TEST_F(ManagedFrames, AfterALateJoinNoPlayerObjectsAreMadeAtTheFirstRunningFrame) {
    CreateScriptedGame();
    // The last argument is the frame at which this player joins; it becomes the current frame, so
    // the next one ends at 251.
    RollbackEvent assigned = EventOf(1009, 0, 1, 250);
    Rollback_GetSessionListener()->OnEvent(&assigned);
    EXPECT_TRUE(g_RollbackState.lateJoin);
    EXPECT_EQ(g_RollbackState.currentFrame, 250);
    Frame();
    EXPECT_TRUE(InstancesOf(OBJ_PLAYER).empty());
    EXPECT_EQ(g_RollbackState.currentFrame, 251);
}

TEST_F(ManagedFrames, APlayerObjectOfAnUnmanagedObjectIsReportedAndStillMade) {
    g_RollbackState.playerObjectIndex = OBJ_PLAIN;
    CreateScriptedGame();
    ReportCapture capture;
    Frame();
    const std::vector<CInstance*> made = InstancesOf(OBJ_PLAIN);
    ASSERT_EQ(made.size(), 1u);
    // The error does not stop creation: the instance is made and entered as player 0's object.
    EXPECT_EQ(g_RollbackState.playerObjects.at(0), made[0]->id);
    EXPECT_TRUE(world::Contains(capture.Lines(),
                                "ERROR!!! :: Player objects must be managed when running multiplayer games.\n"));
}

TEST_F(ManagedFrames, PlayerObjectsNeedAnObjectAndALayer) {
    struct Case {
        const char* name;
        int32_t object;
        const char* layer;
        const char* line;
    } cases[] = {
        {"no object", -1, "",
         "If player objects are created manually, make sure they are managed or multiplayer may not work correctly.\n"},
        {"unknown object", 40, "", "Could not find the provided player object: 40.\n"},
        {"missing layer", OBJ_PLAYER, "Players",
         "ERROR!!! :: Could not get the layer to create players. You should pass layer name to the "
         "rollback_define_player function or create Instances layer.\n"},
    };
    // The reset comes first so that the object and layer set after it apply to this case. Index 40
    // is past the loaded objects 0 to 3, and the rooms have no layer called "Players".
    for (const Case& c : cases) {
        ResetRollback();
        g_RollbackState.playerObjectIndex = c.object;
        g_RollbackState.playerLayerName = c.layer;
        CreateScriptedGame();
        ReportCapture capture;
        Frame();
        EXPECT_TRUE(world::Contains(capture.Lines(), c.line)) << c.name;
        EXPECT_TRUE(InstancesOf(OBJ_PLAYER).empty()) << c.name;
        EXPECT_EQ(g_RollbackState.currentFrame, 1) << c.name << ": the frame still runs";
    }
}

TEST_F(ManagedFrames, AManagedInstanceDestroyedInAFrameStaysMarkedUntilItsFrameIsConfirmed) {
    ScriptedBackend* backend = CreateScriptedGame();
    Frame(2);
    CInstance* crate = InstancesOf(OBJ_CRATE).at(0);
    const int32_t crateId = crate->id;
    actions[CRATE_STEP] = [](TVObjectBase* self) { Command_InstanceDestroy(self, self, -1, true); };
    Frame();
    actions[CRATE_STEP] = nullptr;
    // The instance has to remain findable, because a rollback to a frame before its destruction
    // must be able to bring it back.
    ASSERT_EQ(Instance_FindById(crateId), crate);
    EXPECT_TRUE(crate->instanceFlags & INSTANCE_FLAG_ROLLBACK_DESTROYED);
    EXPECT_FALSE(crate->instanceFlags & INSTANCE_FLAG_DESTROYED);
    // Two frames have run, so the destruction happens while the current frame is still 2.
    EXPECT_EQ(crate->rollbackDestroyFrame, 2);
    // The mark is carried out only once the confirmed frame is past it: with 2 confirmed the crate
    // of frame 2 stays, with 3 it goes.
    backend->confirmedFrame = 2;
    Frame();
    EXPECT_FALSE(crate->instanceFlags & INSTANCE_FLAG_DESTROYED) << "marked at frame 2, not before it";
    backend->confirmedFrame = 3;
    Frame();
    // The lookup goes by id because the crate pointer may no longer be used once the instance is
    // gone.
    EXPECT_EQ(Instance_FindById(crateId), nullptr);
}

TEST_F(ManagedFrames, ManagedInstancesMayNotChangeBeforeTheGameRunsNorWhileDrawing) {
    // With a manual start the game exists but does not run, so the crate's step meets the rule
    // that applies before the start event.
    g_RollbackState.manualStart = true;
    ASSERT_TRUE(Rollback_CreateLocalGame(1, false));
    CInstance* crate = InstancesOf(OBJ_CRATE).at(0);
    actions[CRATE_STEP] = [](TVObjectBase* self) { Command_InstanceDestroy(self, self, -1, true); };
    ReportCapture capture;
    Frame();
    EXPECT_FALSE(g_RollbackState.gameRunning);
    EXPECT_TRUE(world::Contains(capture.Lines(),
                                "ERROR!!! :: Unable to destroy managed object during draw or destroy event and before "
                                "the rollback start event.\n"));
    actions[CRATE_STEP] = nullptr;
    actions[PLAYER_PRE_DRAW] = [](TVObjectBase*) { Run_Room->AddInstance(0, 0, OBJ_CRATE); };
    // The game must be running for this half: only then is there a player whose pre-draw handler
    // can try to create a crate, and only the drawing can be the reason for the refusal.
    g_RollbackState.session->StartGame();
    Frame();
    EXPECT_TRUE(world::Contains(capture.Lines(),
                                "ERROR!!! :: Unable to create managed object during draw or destroy event and before "
                                "the rollback start event. Managed object can't be changed during the draw event\n"));
    (void)crate;
}

TEST_F(ManagedFrames, TheResetTearsTheGameDownAndANewGameRunsAgain) {
    CreateScriptedGame();
    Frame(3);
    Rollback_RequestReset();
    // The request stops the game at once, while the teardown waits for the next frame.
    EXPECT_FALSE(g_RollbackState.gameRunning);
    ReportCapture capture;
    Frame();
    EXPECT_TRUE(world::Contains(capture.Lines(), "Resetting the game state\n"));
    EXPECT_TRUE(g_RollbackState.resetRequested) << "the teardown leaves the request set";
    EXPECT_EQ(g_RollbackState.session, nullptr);
    EXPECT_EQ(g_RollbackState.currentFrame, 0);
    EXPECT_EQ(g_RollbackState.localPlayer, -1);
    EXPECT_TRUE(g_RollbackState.playerObjects.empty());
    EXPECT_FALSE(Run_Rollback.managed);
    EXPECT_EQ(g_RollbackState.playerObjectIndex, OBJ_PLAYER) << "the configuration stays";

    // The old players are removed by hand, so that the single player counted at the end must come
    // from the new game.
    for (CInstance* player : InstancesOf(OBJ_PLAYER)) player->DestroyWithoutEvent();
    CreateScriptedGame();
    // Creating a game withdraws the reset request; left set, it would tear the new game down in
    // its first frame.
    EXPECT_FALSE(g_RollbackState.resetRequested);
    Frame(2);
    EXPECT_EQ(g_RollbackState.currentFrame, 2);
    EXPECT_EQ(InstancesOf(OBJ_PLAYER).size(), 1u) << "the new game makes its player again";
}

}  // namespace
