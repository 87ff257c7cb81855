/*
 * Tests saving a running game and loading it back, through files in a temporary save area and
 * through buffers. A save is written at once, but a load is first queued by Game_LoadFromFile or
 * Game_LoadFromBuffer and takes effect later, in Game_ApplyQueuedLoad or in the next frame. Most
 * tests therefore save, change the live state, queue the load, apply it and compare. The rest
 * cover refused saves, the ownership of buffers while a load waits, and damaged data, which must
 * leave the running game as it was.
 */
#include "core/BuiltinWorld.h"
#include "data/SandboxFixture.h"
#include "runtime/ReportCapture.h"
#include "runtime/ThrownError.h"

#include "core/datafile/GameData.h"
#include "core/frame/FrameLoop.h"
#include "core/objects/ObjectClass.h"
#include "core/rooms/DeferredChanges.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/save/GameSave.h"
#include "core/startup/Runner.h"
#include "core/variables/GlobalVariableState.h"
#include "core/variables/RunnerGlobals.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/buffers/SaveStream.h"
#include "functions/DebugOutput.h"
#include "graphics/cameras/CameraManager.h"
#include "input/VirtualKeys.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "runtime/code/VariableNames.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/memory/MemoryManager.h"
#include "simulation/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using datafile::EventDef;
using world::ObjectOf;
using world::RoomOf;

// Indexes of the handlers' code. The event table, the actions that tests install and the recorded
// calls all use these numbers, so they have to agree.
constexpr int kStep = 0, kCreate = 1, kRoomStart = 2;
constexpr int32_t kStoredId = 100050;

// Two globals and four instance variables, a world whose save area is a temporary folder, and
// frames run as the frame loop runs them.
class GameSaveTest : public world::BuiltinWorld, public SandboxWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        EnterWorld();
        g_Runner.running = 1;
    }
    // Drops a queued load first, since a test that stops between queueing and applying would
    // otherwise leave it for the next one. The world goes down before the sandbox folders do, in
    // the reverse order of SetUp.
    void TearDown() override {
        Game_ForgetQueuedLoad();
        g_Runner.running = 0;
        BuiltinWorld::TearDown();
        LeaveWorld();
        Variable_SetCounts(0, 0, 0);
        GC_ResetGlobals();
        GC_ResetGenerations();
    }

    // Instances of "mover" (Step, Create, Room Start) in room 0, and one (id 100050) in the
    // persistent room 1.
    void StartGame(int instances = 2) {
        // The last number of each row is the index of the code that the event runs.
        const std::vector<EventDef> events = {{3, 0, kStep}, {0, 0, kCreate}, {7, 4, kRoomStart}};
        datafile::RoomDef stored = RoomOf({0}, true);
        stored.instances[0].id = kStoredId;
        // Each zero in the list places one instance of object 0, so the list's length is the
        // number of instances. In room 0 they get the ids 100001, 100002 and so on, which the
        // tests use to find them.
        ASSERT_TRUE(Load({ObjectOf("mover", events)}, {RoomOf(std::vector<int32_t>(size_t(instances), 0)), stored}));
        Variable_SetCounts(2, 4, 0);
        GameData_CreateGlobalObject();
        // The value that a restored game must show. Tests change it after saving and look for 5
        // again.
        Value_SetReal(g_GlobalObject->GetOrAddMember(0), 5);
        Start();
    }

    // Runs one frame's work and then the room change that it asked for, in the frame loop's order.
    // A queued load is applied somewhere in this pair, so one Frame after queueing is enough to
    // see the restored state.
    void Frame() {
        Run_GameWork();
        Run_HandleRoomChange();
    }

    static RValue Text(const char* text) {
        RValue value;
        Value_InitString(&value, text);
        return value;
    }

    // What a load must restore or leave alone: the ids of the current room's lists, the first
    // global, the room and the cameras.
    struct Snapshot {
        std::vector<int32_t> active, deactivated;
        double global;
        int32_t room;
        int32_t cameras;
        // Compares the members one by one. The id lists are compared in order, so instances that
        // come back in another order count as a difference.
        bool operator==(const Snapshot&) const = default;
    };
    // Walks both lists of the running room through their links. Camera slots can be empty, so the
    // cameras are counted over the whole capacity and not taken from the capacity itself.
    static Snapshot Take() {
        Snapshot s;
        for (CInstance* i = Run_Room->activeList.head; i; i = i->roomLink.next) s.active.push_back(i->id);
        for (CInstance* i = Run_Room->deactivatedList.head; i; i = i->roomLink.next) s.deactivated.push_back(i->id);
        s.global = g_GlobalObject->GetOrAddMember(0)->real;
        s.room = Run_RoomIndex;
        s.cameras = 0;
        for (int32_t c = 0; c < g_CameraManager.capacity; ++c) s.cameras += g_CameraManager.cameras[c] != nullptr;
        return s;
    }

    // The two output values are not needed here. Tests compare the count before and after a step
    // to find a buffer that was left behind.
    static int32_t BufferCount() {
        int32_t highest = 0, capacity = 0;
        return Buffer_Count(&highest, &capacity);
    }

    // The caller owns the new buffer and has to free it with Buffer_Free.
    int32_t SaveToNewBuffer() {
        const int32_t index = Buffer_Create(1024, buffer_grow, 1);
        EXPECT_TRUE(Game_SaveToBuffer(index));
        return index;
    }
};

TEST_F(GameSaveTest, AHandlerSavesAtStepFiveAndLoadsAtStepEight) {
    StartGame();
    int step = 0;
    actions[kStep] = [&](TVObjectBase* self) {
        // Both instances of the room run the Step handler. Counting for one of them alone makes
        // the counter follow frames instead of handler calls.
        if (static_cast<CInstance*>(self)->id != 100001) return;
        ++step;
        if (step == 5) {
            Call("game_save", self, {Text("slot.sav")});
            // These changes come after the save in the same handler, so none of them may be in it.
            // The room change is carried out at the end of this frame.
            for (CInstance* i = Run_Room->activeList.head; i; i = i->roomLink.next) i->x += 50;
            Value_SetReal(g_GlobalObject->GetOrAddMember(0), 99);
            NewRoom = 1;
        }
    };
    for (int frame = 1; frame <= 4; ++frame) Frame();
    std::vector<float> xs;
    Frame();  // step 5: saved, then changed
    EXPECT_TRUE(fs::exists(SavePath("slot.sav")));
    EXPECT_EQ(Run_RoomIndex, 1);
    // Two frames in room 1, whose single instance has another id, so the handler counts no steps
    // here.
    Frame();
    Frame();
    Call("game_load", nullptr, {Text("slot.sav")});  // step 8
    Frame();  // step 9 starts with step 5's state
    EXPECT_EQ(Run_RoomIndex, 0);
    EXPECT_EQ(g_GlobalObject->GetOrAddMember(0)->real, 5);
    ASSERT_NE(Instance_FindById(100001), nullptr);
    ASSERT_NE(Instance_FindById(100002), nullptr);
    // The handler moved it to 50 after the save; 0 is where it stood when the state was written.
    EXPECT_EQ(Instance_FindById(100002)->x, 0);
    EXPECT_EQ(Instance_FindById(100001)->object, Instance_FindById(100002)->object);
}

TEST_F(GameSaveTest, InstancesComeBackWithTheirStateAndLists) {
    StartGame(3);
    CInstance* a = Instance_FindById(100001);
    // Each kind of state gets a value that differs from a fresh instance: an alarm, a flag, path
    // and timeline positions, and members that hold a number, a text and an array.
    a->alarm[3] = 17;
    a->instanceFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
    a->SetPathIndex(2);
    a->SetPathPosition(0.25f);
    a->SetTimelinePosition(12);
    Value_SetReal(a->GetOrAddMember(0), 1.5);
    Value_SetString(a->GetOrAddMember(1), "name");
    Value_Assign(a->GetOrAddMember(2), &Call("array_create", {2}));
    Value_SetReal(a->GetOrAddMember(9), -7);  // past the slots: kept in the member map
    Instance_FindById(100003)->Deactivate();
    // Deactivating takes effect on the room's lists with the deferred changes. Without this call
    // the save might not have an instance in its deactivated list to bring back.
    Run_ApplyDeferredChanges();
    ASSERT_EQ(Run_Room->deactivatedList.count, 1);
    // The view is saved as a whole number, so 320.75 comes back as 320, cut and not rounded to
    // 321.
    Run_Room->views[2].viewW = 320.75f;
    const uint32_t savedFlags = a->instanceFlags;
    const Snapshot before = Take();

    const int32_t index = SaveToNewBuffer();
    // Spoils two of the values, so the checks below cannot pass on state that was simply left
    // alone.
    a->alarm[3] = 1;
    Value_SetReal(a->GetOrAddMember(0), 0);
    ASSERT_TRUE(Game_LoadFromBuffer(index));
    ASSERT_TRUE(Game_ApplyQueuedLoad());

    EXPECT_EQ(Take(), before);
    // The instance is looked up again instead of using the old pointer, which the load may have
    // made invalid.
    CInstance* b = Instance_FindById(100001);
    ASSERT_NE(b, nullptr);
    // These two flags are masked out on both sides, so the comparison does not ask for them to
    // come back unchanged.
    constexpr uint32_t kLive = INSTANCE_FLAG_LAYER_ELEMENT | INSTANCE_FLAG_IN_COLLISION_TREE;
    EXPECT_EQ(b->instanceFlags & ~kLive, savedFlags & ~kLive);
    EXPECT_EQ(b->alarm[3], 17);
    ASSERT_NE(b->GetPathState(), nullptr);
    EXPECT_EQ(b->GetPathState()->pathIndex, 2);
    EXPECT_EQ(b->GetPathState()->pathPosition, 0.25f);
    EXPECT_EQ(b->GetPathState()->timelinePosition, 12);
    // This instance had no path state when it was saved, and the load must not give it one.
    EXPECT_EQ(Instance_FindById(100002)->GetPathState(), nullptr);
    EXPECT_EQ(b->GetOrAddMember(0)->real, 1.5);
    EXPECT_STREQ(b->GetOrAddMember(1)->str->text, "name");
    EXPECT_EQ(Value_Kind(b->GetOrAddMember(2)), VALUE_ARRAY);
    EXPECT_EQ(b->GetOrAddMember(9)->real, -7);
    EXPECT_EQ(Run_Room->views[2].viewW, 320);
    EXPECT_TRUE(Run_Room->deactivatedList.head->instanceFlags & INSTANCE_FLAG_DEACTIVATED);
    EXPECT_EQ(Instance_FindById(100003), nullptr) << "deactivated instances stay out of the id map";
    // Three instances were made and one is deactivated, which leaves two in the object's own list.
    EXPECT_EQ(b->object->ownInstances.count, 2);
    Buffer_Free(index);
}

TEST_F(GameSaveTest, AnInstanceWithoutPathStateWritesASingleZero) {
    StartGame(1);
    CInstance* a = Instance_FindById(100001);
    IBuffer without(256, buffer_grow, 1);
    a->WriteState(&without);
    // Setting even -1, which names no path, makes the path state exist, so the same instance is
    // now written in its longer form.
    a->SetPathIndex(-1);
    IBuffer with(256, buffer_grow, 1);
    // The flag is written in both forms and cancels out in the difference, which leaves 13 * 4 =
    // 52 bytes.
    a->WriteState(&with);
    // The path state adds 13 fields of four bytes after its flag.
    EXPECT_EQ(with.position - without.position, 13 * 4);
}

TEST_F(GameSaveTest, LayerElementsComeBackWithNewIds) {
    StartGame(1);
    CLayer* layer = Layer_CreateDynamic(Run_Room, 50);
    auto* sprite = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
    sprite->x = 12;
    sprite->alpha = 0.5f;
    const int32_t oldId = Layer_AddElement(Run_Room, layer, sprite, true);
    // Read before the load, which replaces the room's layers. A layer keeps its id in the save and
    // can be found by it again, while its elements get new ids.
    const int32_t layerId = layer->id;
    const int32_t index = SaveToNewBuffer();
    ASSERT_TRUE(Game_LoadFromBuffer(index));
    ASSERT_TRUE(Game_ApplyQueuedLoad());
    CLayer* loaded = Layer_FindByID(Run_Room, layerId);
    ASSERT_NE(loaded, nullptr);
    const CLayerElement* element = loaded->elements.head;
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->kind, LAYER_ELEMENT_SPRITE);
    EXPECT_NE(element->id, oldId);
    EXPECT_EQ(static_cast<const CLayerSpriteElement*>(element)->x, 12);
    EXPECT_EQ(static_cast<const CLayerSpriteElement*>(element)->alpha, 0.5f);
    Buffer_Free(index);
}

TEST_F(GameSaveTest, AStoredPersistentRoomComesBackStoredAndIsEnteredWithoutCreate) {
    StartGame(1);
    // Entering room 1 makes its instance, and leaving it keeps the room because it is persistent.
    // Both changes are needed before there is a stored room to save.
    NewRoom = 1;
    Run_HandleRoomChange();  // room 1 (persistent) now has its instance made
    NewRoom = 0;
    Run_HandleRoomChange();  // stored
    ASSERT_NE(Run_RunningRoom(1), nullptr);
    const int32_t index = SaveToNewBuffer();
    ASSERT_TRUE(Game_LoadFromBuffer(index));
    ASSERT_TRUE(Game_ApplyQueuedLoad());
    ASSERT_NE(Run_RunningRoom(1), nullptr);
    EXPECT_EQ(Run_RunningRoom(1)->activeList.count, 1);
    EXPECT_EQ(Run_RunningRoom(1)->activeList.head->id, kStoredId);
    EXPECT_EQ(Instance_FindById(kStoredId), nullptr) << "a stored room's instances are out of the id map";
    // Forgets the events so far, among them the Create from the first visit, so the loop below
    // sees just those of the second entry.
    calls.clear();
    NewRoom = 1;
    Run_HandleRoomChange();
    bool created = false, started = false;
    for (const world::Call& call : calls) {
        created |= call.code == kCreate;
        started |= call.code == kRoomStart;
    }
    // The instance came from the save and already exists, so its Create event must not run again.
    // Room Start belongs to entering a room and still runs.
    EXPECT_FALSE(created);
    EXPECT_TRUE(started);
    Buffer_Free(index);
}

TEST_F(GameSaveTest, LoadsQueueOnceAndHoldTheCallersBuffer) {
    StartGame();
    Game_SaveToFile("a.sav");
    // Taken before the first load is queued. The same count after applying shows that neither the
    // accepted nor the ignored load left a buffer behind.
    const int32_t before = BufferCount();
    Game_LoadFromFile("a.sav");
    Game_LoadFromFile("a.sav");
    EXPECT_NE(console.text.find("WARNING: Load game being ignored due to load game already queued\n"),
              std::string::npos);
    EXPECT_TRUE(Game_ApplyQueuedLoad());
    EXPECT_EQ(BufferCount(), before);

    // The script's buffer: buffer_delete is refused while the load waits, the load applies, and
    // the buffer is the script's again.
    const int32_t index = SaveToNewBuffer();
    // Changed after the save, so the 5 read later can only come from the load.
    Value_SetReal(g_GlobalObject->GetOrAddMember(0), 42);
    EXPECT_EQ(Real("game_load_buffer", {double(index)}), 1);
    {
        ReportCapture reports;
        // The waiting load counts as one user of the buffer, which is the 1 in the message. The
        // deletion is refused and reported, and the script goes on.
        Call("buffer_delete", {double(index)});
        EXPECT_TRUE(world::Contains(reports.Lines(), "ERROR!!! :: Cannot delete buffer, it's in use by 1 others\n"));
    }
    EXPECT_NE(Buffer_Get(index), nullptr);
    Frame();
    EXPECT_EQ(g_GlobalObject->GetOrAddMember(0)->real, 5);
    ASSERT_NE(Buffer_Get(index), nullptr);
    // Applying the load gave up its hold, so the same call now succeeds.
    Call("buffer_delete", {double(index)});
    EXPECT_EQ(Buffer_Get(index), nullptr);
}

// A room uses physics when its data says so, or once a script made it a world.
TEST_F(GameSaveTest, APhysicsRoomStopsGameSaveWithAScriptErrorAndWritesNothing) {
    StartGame();
    // The two ways to turn physics on. Each also undoes itself when called with false, so the
    // second is tested without the flag of the first.
    const std::function<void(bool)> makePhysical[] = {
        [](bool on) { Run_Room->physicsWorld = on; },
        [this](bool on) {
            // The cast drops the result of Call, so both paths of the lambda return nothing.
            if (on) return void(Call("physics_world_create", {0.1}));
            delete Run_Room->world;
            Run_Room->world = nullptr;
        },
    };
    for (const auto& make : makePhysical) {
        make(true);
        // The save stops by throwing, and the count shows that a buffer opened on the way does not
        // stay behind.
        const int32_t buffers = BufferCount();
        EXPECT_EQ(ThrownMessage([] { Game_SaveToFile("physics.sav"); }),
                  "ERROR: game_save unavailable for rooms using physics");
        EXPECT_FALSE(fs::exists(SavePath("physics.sav")));
        EXPECT_EQ(BufferCount(), buffers);
        make(false);
    }
}

TEST_F(GameSaveTest, TheDebuggerHearsOfSavesAndQueuedLoads) {
    StartGame();
    // Static, so the lambda can reach it without a capture. It then also outlives the test, which
    // is why it is cleared before use.
    static std::vector<std::string> heard;
    heard.clear();
    Debug_DebuggerEcho = [](const char* text) { heard.emplace_back(text); };
    Game_SaveToFile("a.sav");
    Game_LoadFromFile("a.sav");
    Game_LoadFromFile("a.sav");  // ignored: nothing to tell
    Debug_DebuggerEcho = nullptr;
    EXPECT_EQ(heard, (std::vector<std::string>{"Save game", "Load game"}));
}

TEST_F(GameSaveTest, ASaveMissingFromTheSaveAreaIsReadFromTheGameFiles) {
    StartGame();
    Game_SaveToFile("shipped.sav");
    // Moves the file out of the save area, so the load can find it among the game's own files
    // alone.
    fs::rename(SavePath("shipped.sav"), BundlePath("shipped.sav"));
    Value_SetReal(g_GlobalObject->GetOrAddMember(0), 8);
    Game_LoadFromFile("shipped.sav");
    EXPECT_TRUE(Game_ApplyQueuedLoad());
    EXPECT_EQ(g_GlobalObject->GetOrAddMember(0)->real, 5);

    Game_LoadFromFile("absent.sav");
    EXPECT_NE(console.text.find("WARNING: Game load failed, "), std::string::npos);
    // A missing file queues nothing, so there is no load to apply.
    EXPECT_FALSE(Game_ApplyQueuedLoad());
}

TEST_F(GameSaveTest, RunnerStateAndVirtualKeysComeBack) {
    StartGame();
    // The caption is held in the memory manager's memory, so the old text is released there and
    // the new one is copied into it. Storing a literal directly would hand the memory manager a
    // pointer it did not allocate.
    auto SetCaption = [](char** caption, const char* text) {
        MemoryManager_Free(*caption);
        *caption = text ? MemoryManager_StrDup(text) : nullptr;
    };
    // The game's id is part of the save and will be overwritten by the load; it is put back
    // afterwards so that later tests see the original.
    const int32_t gameId = g_GameData.gameId;
    g_GameData.gameId = 77;
    g_GameState.score = 1234;
    g_GameState.health = 42.5;
    SetCaption(&g_GameState.captionLives, "Lives: ");
    VirtualKey* key = VirtualKey_Get(5);
    *key = VirtualKey{VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN, 5, 10, 20, 110, 70, 100, 50, {0, 0}, 65, 0};
    const int32_t index = SaveToNewBuffer();
    g_GameData.gameId = gameId;
    g_GameState.score = 0;
    g_GameState.health = 1;
    SetCaption(&g_GameState.captionLives, nullptr);
    // Frees the slot, but the pointer still refers to it, and the checks after the load read the
    // restored fields through it.
    VirtualKey_Free(5);
    ASSERT_TRUE(Game_LoadFromBuffer(index));
    ASSERT_TRUE(Game_ApplyQueuedLoad());
    EXPECT_EQ(g_GameData.gameId, 77);
    g_GameData.gameId = gameId;
    EXPECT_EQ(g_GameState.score, 1234);
    EXPECT_EQ(g_GameState.health, 42.5);
    ASSERT_NE(g_GameState.captionLives, nullptr);
    EXPECT_STREQ(g_GameState.captionLives, "Lives: ");
    EXPECT_EQ(key->flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN);
    EXPECT_EQ(key->x2, 110);
    EXPECT_EQ(key->key, 65);
    VirtualKey_Free(5);
    SetCaption(&g_GameState.captionLives, nullptr);
    Buffer_Free(index);
}

TEST_F(GameSaveTest, SavingAndLoadingInOneFrameAppliesThatFramesState) {
    StartGame();
    Value_SetReal(g_GlobalObject->GetOrAddMember(0), 7);
    const int32_t index = SaveToNewBuffer();
    ASSERT_TRUE(Game_LoadFromBuffer(index));
    // Changed after the load was queued. The frame has to bring back the 7 that was saved, not
    // keep this 1.
    Value_SetReal(g_GlobalObject->GetOrAddMember(0), 1);
    Frame();
    EXPECT_EQ(g_GlobalObject->GetOrAddMember(0)->real, 7);
    Buffer_Free(index);
}

// Offsets of the parts of a save of a room with one instance holding one real member.
struct SaveLayout {
    int32_t globals, cameras, rooms, instance, instanceEnd, keys, size;
};

// Damages a good save in one place at a time and checks that applying it changes nothing. The
// places are found by measuring the parts of the save, so most offsets follow the format when a
// part grows.
TEST_F(GameSaveTest, AHostileSaveLeavesTheRunningGameUnchanged) {
    StartGame(1);
    CInstance* only = Instance_FindById(100001);
    Value_SetReal(only->GetOrAddMember(0), 3);
    IBuffer save(1024, buffer_grow, 1);
    SaveLayout at{};
    {
        // Writes the leading parts in the order the save has them; the position after each one is
        // the offset of the next.
        IBuffer part(64, buffer_grow, 1);
        Game_WriteRunnerState(&part);
        at.globals = part.position;
        Variable_Global_SaveState(&part);
        at.cameras = part.position;
        g_CameraManager.Serialise(&part);
        at.rooms = part.position;
        IBuffer instance(64, buffer_grow, 1);
        only->WriteState(&instance);
        const int32_t whole = [&] {
            const int32_t i = SaveToNewBuffer();
            IBuffer* b = Buffer_Get(i);
            std::vector<uint8_t> bytes(b->data, b->data + b->position);
            // The bytes were copied before this, since the buffer's data goes away with it.
            Buffer_Free(i);
            save.WriteBytes(bytes.data(), 1, int(bytes.size()));
            return int32_t(bytes.size());
        }();
        at.size = whole;
        // The end of the save is measured backwards: the virtual keys are two four-byte numbers
        // and 44 bytes for each slot, the deactivated count takes the four bytes before them, and
        // the instance ends there.
        at.keys = whole - (8 + VIRTUAL_KEY_SLOTS * 44);
        at.instanceEnd = at.keys - 4;  // the deactivated count follows the one active instance
        at.instance = at.instanceEnd - instance.position;
    }
    auto s32At = [](int32_t offset, int32_t value) {
        // Captures by value, because the offset and the value are gone when the returned function
        // is called.
        return [=](std::vector<uint8_t>& bytes) { std::memcpy(&bytes[size_t(offset)], &value, 4); };
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const std::vector<uint8_t> good(save.data, save.data + at.size);
    auto s32Of = [&](int32_t offset) {
        int32_t value = 0;
        std::memcpy(&value, &good[size_t(offset)], 4);
        return value;
    };
    // The layout lands where the parts are.
    ASSERT_EQ(s32Of(at.instance), 100001);
    ASSERT_EQ(s32Of(at.instance - 4), 1);
    ASSERT_EQ(s32Of(at.keys), 852);
    ASSERT_EQ(s32Of(at.instanceEnd - 16), 0) << "the one member's id";
    const Case cases[] = {
        {"another magic", s32At(0, 853)},
        {"a pending room change the game does not have", s32At(12, -300)},
        {"cut in the runner state", [&](auto& b) { b.resize(size_t(at.globals - 2)); }},
        {"cut in the globals", [&](auto& b) { b.resize(size_t(at.cameras - 3)); }},
        {"cut in the cameras", [&](auto& b) { b.resize(size_t(at.rooms - 5)); }},
        {"cut in the rooms", [&](auto& b) { b.resize(size_t(at.instance + 20)); }},
        {"cut in the virtual keys", [&](auto& b) { b.resize(size_t(at.size - 7)); }},
        {"a room count past the end", s32At(at.rooms, 0x7fffffff)},
        {"an instance count past the end", s32At(at.instance - 4, 1 << 24)},
        {"a global count that differs", s32At(at.globals, 3)},
        {"a member with a bad kind", s32At(at.instanceEnd - 12, 0x77)},
        {"an object index that names no object", s32At(at.instance + 8, 40)},
        {"a virtual-key count of 129", s32At(at.keys + 4, 129)},
    };
    // The save holds 5, so a load that fails halfway but has already written the globals would
    // show up in the snapshot.
    Value_SetReal(g_GlobalObject->GetOrAddMember(0), 6);
    const Snapshot before = Take();
    const int32_t buffers = BufferCount();
    for (const Case& c : cases) {
        // A fresh copy for each case, so the damage does not add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        const int32_t index = Buffer_CreateFromMemory(bytes.data(), int(bytes.size()), false, buffer_fixed, 1);
        console.text.clear();
        // Queueing does not look at the contents and succeeds; the damage is found when the load
        // is applied.
        ASSERT_TRUE(Game_LoadFromBuffer(index)) << c.what;
        ReportCapture reports;
        EXPECT_FALSE(Game_ApplyQueuedLoad()) << c.what;
        if (std::string(c.what) == "a global count that differs") {
            EXPECT_TRUE(world::Contains(reports.Lines(), "ERROR!!! :: Save game format has changed\n"));
        }
        EXPECT_NE(console.text.find("WARNING: Game load failed, save data is damaged\n"), std::string::npos) << c.what;
        EXPECT_EQ(Take(), before) << c.what;
        // Compares the pointer, not just the id: an instance that was deleted and made anew under
        // the same id would fail here.
        EXPECT_EQ(Instance_FindById(100001), only) << c.what;
        EXPECT_EQ(only->GetOrAddMember(0)->real, 3) << c.what;
        Buffer_Free(index);
    }
    // Each case freed its buffer, so an equal count shows that the failed loads gave up their
    // hold.
    EXPECT_EQ(BufferCount(), buffers);
    // The undamaged save still loads.
    const int32_t index = Buffer_CreateFromMemory(const_cast<uint8_t*>(good.data()), int(good.size()), false,
                                                  buffer_fixed, 1);
    ASSERT_TRUE(Game_LoadFromBuffer(index));
    EXPECT_TRUE(Game_ApplyQueuedLoad());
    EXPECT_EQ(g_GlobalObject->GetOrAddMember(0)->real, 5);
    Buffer_Free(index);
}

}  // namespace
