#pragma once

#include "core/GameWorld.h"
#include "core/collision/CollisionTree.h"
#include "core/frame/FrameLoop.h"
#include "core/objects/Event.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "functions/Random.h"
#include "network/RollbackState.h"
#include "network/rollback/Backend.h"
#include "network/rollback/ManagedFrame.h"
#include "network/rollback/OVSessionListener.h"
#include "network/rollback/PlayerObjects.h"
#include "network/rollback/RollbackEvent.h"
#include "network/rollback/RollbackGame.h"
#include "network/rollback/RollbackInput.h"
#include "network/rollback/RunnerRollback.h"
#include "network/rollback/Sync.h"
#include "runtime/ReportCapture.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/NewRoom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rollback_test {

// A backend whose every answer the test sets: the game starts at the first Idle, the inputs of
// frame f are a fixed pattern of f (so a replayed frame gets the same ones), and every state is
// kept in a frame store of its own for the test to load.
class ScriptedBackend final : public Backend {
public:
    explicit ScriptedBackend(SessionListener* listener) : listener_(listener) { store.Init(SyncConfig{listener, 0, 0}); }

    int32_t Idle() override {
        if (!started) {
            started = true;
            RollbackEvent event;
            std::memset(&event, 0, sizeof event);
            event.code = ROLLBACK_EVENT_RUNNING;
            listener_->OnEvent(&event);
        }
        return ROLLBACK_OK;
    }
    int32_t AddPlayer(const RollbackPlayer*, int32_t& handle) override {
        handle = 0;
        return ROLLBACK_OK;
    }
    int32_t AddLocalInput(int32_t, const uint8_t*, int32_t) override { return inputResult; }
    int32_t SynchronizeInput(uint8_t* out, int32_t size, int32_t& disconnectFlags) override {
        for (int32_t i = 0; out && i < size; ++i) out[i] = uint8_t(InputOf(store.GetFrameCount()) >> (i % 4 * 8));
        disconnectFlags = 0;
        return ROLLBACK_OK;
    }
    int32_t AdvanceFrame() override {
        store.IncrementFrame();
        return ROLLBACK_OK;
    }
    int32_t SyncOnFrame(int32_t) override { return syncOnFrameResult; }
    int32_t GetConfirmedFrame() override { return confirmedFrame; }

    // The input bits of a frame: both players move now one way, now the other.
    static uint32_t InputOf(int32_t frame) { return uint32_t(frame * 2654435761u) ^ 0x5a5a5a5au; }

    Sync store;
    bool started = false;
    int32_t inputResult = ROLLBACK_OK;
    int32_t syncOnFrameResult = ROLLBACK_OK;
    int32_t confirmedFrame = 0;

private:
    SessionListener* listener_;
};

// The rollback module's state and the runner's rollback flags as at program start.
inline void ResetRollback() {
    Rollback_SetEventParam(nullptr);
    g_RollbackState = RollbackState{};
    Run_Rollback = RunnerRollbackState{};
    g_RollbackInput = RollbackInputState{};
    Run_SetStepHook(nullptr);
    Random_SetSeedLocked(false);
    CollisionExclusionMask &= ~INSTANCE_FLAG_MANAGED;
}

// A game world whose frames the rollback frame driver runs: the runner's frame as the frame loop
// runs it with a step hook, drawing only the pre-draw event.
class ManagedWorld : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        ResetRollback();
        savedLogicOnly_ = Run_LogicOnly;
        Run_LogicOnly = 1;
        // The test world's instances are not reachable from the collector's roots as a game's are.
        savedCollection_ = g_GC.settings.automaticCollection;
        g_GC.settings.automaticCollection = false;
    }
    void TearDown() override {
        ResetRollback();
        Run_LogicOnly = savedLogicOnly_;
        g_GC.settings.automaticCollection = savedCollection_;
        GameWorld::TearDown();
    }

    // One frame: the hook in place of the game work, then the pending room change.
    static void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Rollback_StepHook(Run_GetStepContext());
            Run_HandleRoomChange();
        }
    }

    // A game on a scripted backend; the backend stays the session's.
    ScriptedBackend* CreateScriptedGame(int32_t players = 1, int32_t sessionType = ROLLBACK_SESSION_SINGLE_PLAYER) {
        auto backend = std::make_unique<ScriptedBackend>(Rollback_GetSessionListener());
        ScriptedBackend* kept = backend.get();
        Rollback_CreateGameOn(std::move(backend), players, sessionType);
        return kept;
    }

    // The room's live instances of the object.
    static std::vector<CInstance*> InstancesOf(int32_t object) {
        std::vector<CInstance*> found;
        if (!Run_Room) return found;
        Run_Room->ForEachActive<1>([&](CInstance* instance) {
            if (instance->objectIndex == object && !(instance->instanceFlags & INSTANCE_FLAG_DESTROYED))
                found.push_back(instance);
        });
        return found;
    }

    // A room holding an "Instances" layer with the instances given as {object, x, y}.
    static datafile::RoomDef RoomWithLayer(const std::vector<std::array<int32_t, 3>>& instances) {
        datafile::RoomDef room = world::RoomAt(instances);
        datafile::RoomLayerDef layer;
        layer.name = "Instances";
        layer.id = 1;
        room.layers.push_back(layer);
        return room;
    }

    static RollbackEvent EventOf(int32_t code, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
        RollbackEvent event;
        std::memset(&event, 0, sizeof event);
        event.code = code;
        event.a = a;
        event.b = b;
        event.c = c;
        return event;
    }

    // All the console output of a capture as one text.
    static std::string Joined(const ReportCapture& capture) {
        std::string text;
        for (const std::string& line : capture.Lines()) text += line;
        return text;
    }

private:
    uint8_t savedLogicOnly_ = 0;
    bool savedCollection_ = true;
};

}  // namespace rollback_test
