/*
 * Replays stored frames and compares their checksums with those of the first run, and also shows
 * that the comparison can fail. The fixture loads one managed player object whose step mixes input
 * bits, random numbers and a stored variable. ReplayedFramesThatDiffer plays two such players to
 * frame 120, noting a checksum after each frame, then loads frame 110 and runs the last ten again.
 * One test expects no difference; the other sets readsOutside before playing and expects at least
 * one.
 */
#include "network/rollback/ManagedWorld.h"

#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using rollback_test::ManagedWorld;
using rollback_test::ScriptedBackend;

enum : int { PLAYER_STEP = 0 };
constexpr int32_t OBJ_PLAYER = 0;

// Two managed players that move by their inputs and by random steps, and count their moves in a
// variable; with readsOutside set, the step also reads a counter that the state does not carry.
class InjectedRollback : public ManagedWorld {
protected:
    void SetUp() override {
        ManagedWorld::SetUp();
        datafile::ObjectDef player = world::ObjectOf("obj_player", {{EVENT_STEP, 0, PLAYER_STEP}});
        player.managed = true;
        ASSERT_TRUE(Load({player}, {RoomWithLayer({})}));
        Start(0);
        g_RollbackState.playerObjectIndex = OBJ_PLAYER;
        actions[PLAYER_STEP] = [this](TVObjectBase* self) {
            auto* player = static_cast<CInstance*>(self);
            const int32_t id = int32_t(Value_ToReal(player->FindMemberByName("player_id")));
            const ByteBuffer& inputs = RollbackInput_SavedInputs();
            const int32_t size = RollbackInput_InputSize();
            // A player's inputs begin at id * size; when the buffer ends before that, the bits
            // read as 0 and the player moves by minus step on both axes.
            const uint8_t bits = id * size < inputs.size() ? inputs.data()[id * size] : 0;
            const float step = float(1 + Random_IntBelow(3));
            player->x += (bits & 1) ? step : -step;
            player->y += (bits & 2) ? step : -step;
            if (readsOutside) player->x += float(++outside);
            const RValue* moves = player->FindMemberByName("moves");
            // The first step finds no count yet and starts from 0, so moves equals the number of
            // steps taken.
            const bool counted = moves && Value_Kind(moves) != VALUE_UNSET;
            player->AddReal("moves", (counted ? Value_ToReal(moves) : 0) + 1, 0);
        };
    }

    // Runs the game to frame 120 and then replays frames 111 to 120 from the stored frame 110;
    // the frames whose replayed checksum differs from the first run's.
    std::vector<int32_t> ReplayedFramesThatDiffer() {
        ScriptedBackend* backend = CreateScriptedGame(2, ROLLBACK_SESSION_SYNC_TEST);
        std::map<int32_t, uint32_t> checksums;
        while (g_RollbackState.currentFrame < 120) {
            Frame();
            // The key is the store's frame count after the frame has run, the same number the
            // replay loop checks before it looks a checksum up.
            checksums[backend->store.GetFrameCount()] = backend->store.GetLastSavedFrame().checksum;
        }
        EXPECT_EQ(InstancesOf(OBJ_PLAYER).size(), 2u);
        EXPECT_TRUE(backend->store.LoadFrame(110));
        EXPECT_EQ(g_RollbackState.currentFrame, 110);
        std::vector<int32_t> differing;
        for (int32_t frame = 111; frame <= 120; ++frame) {
            EXPECT_TRUE(Rollback_RunManagedFrame());
            EXPECT_EQ(backend->store.GetFrameCount(), frame);
            if (backend->store.GetLastSavedFrame().checksum != checksums[frame]) differing.push_back(frame);
        }
        return differing;
    }

    bool readsOutside = false;
    int outside = 0;
};

TEST_F(InjectedRollback, FramesReplayedFromTheStoreEndInTheSameStates) {
    EXPECT_EQ(ReplayedFramesThatDiffer(), std::vector<int32_t>{});
    const std::vector<CInstance*> players = InstancesOf(OBJ_PLAYER);
    ASSERT_EQ(players.size(), 2u);
    // The count is 120 and not 130, because loading frame 110 puts it back to 110 before the ten
    // replayed steps.
    EXPECT_EQ(Value_ToReal(players[0]->FindMemberByName("moves")), 120);
    EXPECT_NE(players[0]->x, players[1]->x) << "the players' inputs differ";
}

TEST_F(InjectedRollback, AStepThatReadsOutsideTheStateShowsInTheChecksums) {
    readsOutside = true;
    // Two players raise the counter twice a frame, so in frame 111 the first step adds 221; after
    // frame 120 the counter stands at 240 and loading does not rewind it, so the replayed step
    // adds 241.
    EXPECT_FALSE(ReplayedFramesThatDiffer().empty());
}

}  // namespace
