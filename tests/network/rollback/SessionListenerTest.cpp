/*
 * Tests the listener through which a rollback session saves, loads, compresses and logs the game's
 * state and reports its events. The fixture loads four rooms, and each test starts the one it
 * needs before it calls Save, LoadState or Send. Save and LoadState wrap the listener's raw
 * buffers in vectors, and RoomPicture turns the room into a text that can be compared before and
 * after. Events pass through the listener to a watcher object in the room, whose action notes the
 * event code in delivered.
 */
#include "network/rollback/ManagedWorld.h"

#include "network/rollback/RollbackPrefs.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using rollback_test::ManagedWorld;

// These are positions in the object list that SetUp loads, so the two orders have to stay the
// same.
enum : int32_t { OBJ_CRATE = 0, OBJ_WATCHER = 1, OBJ_PLAYER = 2 };
enum : int { WATCHER_SESSION = 0 };

// Managed crates in room 0, a watcher of session events in every room, and rooms 1 to 3 without
// managed instances.
class SessionListener : public ManagedWorld {
protected:
    // The managed flag is what puts crates into a saved state; the watcher lacks it and is left
    // out. No room is started here, because some tests need the one without managed instances.
    void SetUp() override {
        ManagedWorld::SetUp();
        datafile::ObjectDef crate = world::ObjectOf("obj_crate");
        crate.managed = true;
        datafile::ObjectDef player = world::ObjectOf("obj_player");
        player.managed = true;
        ASSERT_TRUE(Load({crate, world::ObjectOf("obj_watcher", {{EVENT_OTHER, ROLLBACK_SESSION_EVENT, WATCHER_SESSION}}),
                          player},
                         {RoomWithLayer({{OBJ_WATCHER, 0, 0}, {OBJ_CRATE, 40, 40}, {OBJ_CRATE, 60, 20}}),
                          RoomWithLayer({{OBJ_WATCHER, 0, 0}}), RoomWithLayer({{OBJ_WATCHER, 0, 0}}),
                          RoomWithLayer({{OBJ_WATCHER, 0, 0}})}));
        // WATCHER_SESSION links the watcher's event to this action. The code is read from
        // g_RollbackState.eventId while the event is being handled.
        actions[WATCHER_SESSION] = [this](TVObjectBase*) { delivered.push_back(g_RollbackState.eventId); };
    }

    // Copies the state and, if asked, the id list, then gives both buffers back to the listener
    // that allocated them. The list's length is in bytes, so it is divided by 4 to get the number
    // of ids.
    std::vector<uint8_t> Save(std::vector<int32_t>* ids = nullptr) {
        uint8_t* buffer = nullptr;
        int32_t length = 0;
        int32_t* idList = nullptr;
        int32_t idsLength = 0;
        EXPECT_TRUE(listener->SaveGameState(buffer, length, idList, idsLength));
        std::vector<uint8_t> bytes(buffer, buffer + length);
        if (ids) ids->assign(idList, idList + idsLength / 4);
        listener->FreeBuffer(buffer);
        listener->FreeBuffer(idList);
        return bytes;
    }
    // Whether ids are passed decides the kind of load: with them the instances in the present room
    // are read into, without them the saved room is entered and its managed instances are rebuilt.
    bool LoadState(const std::vector<uint8_t>& bytes, const std::vector<int32_t>* ids = nullptr) {
        return listener->LoadGameState(bytes.data(), int32_t(bytes.size()), ids ? ids->data() : nullptr,
                                       ids ? int32_t(ids->size() * 4) : 0);
    }
    // Takes the event by value because the listener wants a pointer to one that can be changed.
    void Send(RollbackEvent event) { listener->OnEvent(&event); }

    // The room index and its live instances with their objects and positions.
    static std::string RoomPicture() {
        // Room 0 as loaded gives "room 0" followed by " o1@0,0", " o0@40,40" and " o0@60,20" in
        // the order the room walks them. Positions are cut to whole numbers, so a move of less
        // than one pixel may not show.
        std::string picture = "room " + std::to_string(Run_RoomIndex);
        Run_Room->ForEachActive<1>([&](CInstance* instance) {
            if (instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE) return;
            picture += " o" + std::to_string(instance->objectIndex) + "@" + std::to_string(int(instance->x)) + "," +
                       std::to_string(int(instance->y));
        });
        return picture;
    }

    Rollback::OVSessionListener* listener = Rollback_GetSessionListener();
    std::vector<int64_t> delivered;
};

// Pins the layout of a state: 8 bytes of frame, 4 of room index, 4 of instance count, then the
// random generator. Room 3 has no managed instances and no game was created, so neither instance
// nor input bytes lie in between and the generator starts at byte 16.
TEST_F(SessionListener, AStateBeginsWithTheFrameAndTheRoomAndEndsWithTheGenerator) {
    Start(3);
    g_RollbackState.currentFrame = 120;
    Random_SetSeed(9);
    const std::vector<uint8_t> bytes = Save();
    ASSERT_EQ(bytes.size(), size_t(kRollbackStateHeadBytes + 4 + kRollbackRandomBytes));
    uint64_t frame;
    int32_t room, count;
    std::memcpy(&frame, bytes.data(), 8);
    std::memcpy(&room, bytes.data() + 8, 4);
    std::memcpy(&count, bytes.data() + 12, 4);
    EXPECT_EQ(frame, 120u);
    EXPECT_EQ(room, 3);
    EXPECT_EQ(count, 0) << "no managed instances";
    RandomState random;
    // Taken after the save, so the comparison also shows that saving draws no random numbers.
    Random_SaveState(&random);
    EXPECT_EQ(std::memcmp(bytes.data() + 16, &random, sizeof random), 0);
}

// Loads one state in both ways and compares the room, the frame and the next random numbers each
// time.
TEST_F(SessionListener, ALoadRestoresTheInstancesTheRoomAndTheGenerator) {
    Start(0);
    g_RollbackState.currentFrame = 7;
    std::vector<int32_t> ids;
    const std::vector<uint8_t> bytes = Save(&ids);
    const std::string saved = RoomPicture();
    std::vector<uint32_t> after;
    // Drawn after the save, these three numbers are what the generator has to give again after
    // each load.
    for (int i = 0; i < 3; ++i) after.push_back(Random_Next());

    auto draws = [] {
        std::vector<uint32_t> numbers;
        for (int i = 0; i < 3; ++i) numbers.push_back(Random_Next());
        return numbers;
    };
    // Moves the crates, from x 40 to 45 and from 60 to 65, and changes the frame, so a load that
    // does nothing would be noticed.
    for (CInstance* crate : InstancesOf(OBJ_CRATE)) crate->x += 5;
    g_RollbackState.currentFrame = 9;
    ASSERT_TRUE(LoadState(bytes, &ids));
    EXPECT_EQ(RoomPicture(), saved) << "with the id list the room stays and its instances are read into";
    EXPECT_EQ(g_RollbackState.currentFrame, 7);
    EXPECT_EQ(Run_GetRollbackFrame(), 7);
    EXPECT_EQ(draws(), after);

    // Starts the second load from another room, so the right picture can only come from entering
    // the saved one. The draws above moved the generator on again, so it has to be restored a
    // second time as well.
    Run_SwitchRoom(2);
    ASSERT_EQ(Run_RoomIndex, 2);
    ASSERT_TRUE(LoadState(bytes));
    EXPECT_EQ(RoomPicture(), saved) << "without it the saved room is entered and its managed instances rebuilt";
    EXPECT_EQ(draws(), after);
}

TEST_F(SessionListener, AStateCompressesAndInflatesBackToItsBytes) {
    Start(0);
    const std::vector<uint8_t> bytes = Save();
    void* packed = nullptr;
    uint32_t packedLength = 0;
    ASSERT_TRUE(listener->CompressState(bytes.data(), uint32_t(bytes.size()), packed, packedLength));
    void* plain = nullptr;
    uint32_t plainLength = 0;
    ASSERT_TRUE(listener->DecompressState(packed, packedLength, plain, plainLength));
    ASSERT_EQ(plainLength, bytes.size());
    EXPECT_EQ(std::memcmp(plain, bytes.data(), bytes.size()), 0);
    listener->FreeBuffer(packed);
    listener->FreeBuffer(plain);
    // packed still has its old, freed address here, so the null check below shows that the failed
    // call clears it. The same goes for plain after the failed inflate.
    EXPECT_FALSE(listener->CompressState(bytes.data(), 0, packed, packedLength)) << "nothing to compress";
    EXPECT_EQ(packed, nullptr);
    ReportCapture capture;
    EXPECT_FALSE(listener->DecompressState(bytes.data(), uint32_t(bytes.size()), plain, plainLength))
        << "not a compressed stream";
    EXPECT_EQ(plain, nullptr);
}

// Adds a third crate after the save, so its id is not in the list. The load has to bring the room
// back to the two crates that the state holds.
TEST_F(SessionListener, ALoadDestroysAtOnceTheManagedInstancesTheStateDoesNotHold) {
    Start(0);
    std::vector<int32_t> ids;
    const std::vector<uint8_t> bytes = Save(&ids);
    CInstance* extra = Run_Room->AddInstance(10, 10, OBJ_CRATE);
    Run_SetRollbackManaged(true);
    ASSERT_TRUE(LoadState(bytes, &ids));
    // The instance is still read through its pointer, so it has to stay in memory after the load,
    // marked as destroyed.
    EXPECT_TRUE(extra->instanceFlags & INSTANCE_FLAG_DESTROYED) << "not merely marked pending destroy";
    EXPECT_EQ(InstancesOf(OBJ_CRATE).size(), 2u);
}

// Rebuilds the expected log from the same bytes and compares its start, its hex part and its end.
TEST_F(SessionListener, TheStateLogPrintsTheSummaryAndThirtyTwoBytesAHexLine) {
    Start(0);
    g_RollbackState.currentFrame = 7;
    const std::vector<uint8_t> bytes = Save();
    ReportCapture capture;
    // The answer is false even though the log has been printed in full.
    EXPECT_FALSE(listener->LogGameState("state-original.log", bytes.data(), int32_t(bytes.size())));
    const std::string text = Joined(capture);
    std::string hex;
    char piece[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(piece, sizeof piece, "%02x ", bytes[i]);
        hex += piece;
        // A line ends after each full 32 bytes; a last line with fewer gets no line break from
        // this loop.
        if ((i + 1) % 32 == 0) hex += "\n";
    }
    const std::string summary = "** state summary **\ncurrent frame: 7, current room: 0\nsize: " +
                                std::to_string(bytes.size()) +
                                " bytes\n\nnumber of instances: 2\n- obj_crate, x: 40.000000, y: 40.000000\n"
                                "- obj_crate, x: 60.000000, y: 20.000000\n\n\ninput data:\n\nrandom state:\n";
    // Asking rfind to search at position 0 only makes this a test that the text starts with the
    // summary.
    EXPECT_EQ(text.rfind("--------------------------\n" + summary, 0), 0u) << text;
    const size_t hexAt = text.find("\n\n" + hex + "\n--------------------------\n");
    EXPECT_NE(hexAt, std::string::npos) << text;
    // Skips the two line breaks before the hex text, then counts what follows it: a line break, 26
    // dashes and another line break make 28.
    EXPECT_EQ(hexAt + 2 + hex.size() + 28, text.size()) << "the hex lines end the log";
}

// Sends the 18 codes from 1000 to 1017 and expects 16 of them in order, as 1003 and 1005 are not
// passed on to scripts.
TEST_F(SessionListener, EveryEventButTheStartAndThePauseReachesScriptsWithItsCode) {
    Start(0);
    CreateScriptedGame();
    ReportCapture capture;
    std::vector<int64_t> expected;
    for (int32_t code = 1000; code <= 1017; ++code) {
        Send(EventOf(code, 0, 1, 1));
        if (code != 1003 && code != 1005) expected.push_back(code);
    }
    EXPECT_EQ(delivered, expected);
    EXPECT_GT(g_RollbackState.waitUntil, 0) << "1005 holds the simulation";
}

// Progress is count / total in percent, so 1 of 4 prints 25%. A total of zero or less prints 0%,
// which also avoids a division by zero. The event still reaches scripts each time, including the
// count of 2 that prints no line.
TEST_F(SessionListener, SynchronisationProgressIsPrintedForTheFirstCountOnly) {
    Start(0);
    struct Case {
        int32_t count, total;
        const char* line;  // null: none
    } cases[] = {
        {1, 4, "Synchronizing with player 2, progress: 25%\n"},
        {2, 4, nullptr},
        {1, 0, "Synchronizing with player 2, progress: 0%\n"},
        {1, -3, "Synchronizing with player 2, progress: 0%\n"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        delivered.clear();
        Send(EventOf(1001, 2, c.count, c.total));
        EXPECT_EQ(delivered, std::vector<int64_t>{1001}) << c.count << "/" << c.total;
        EXPECT_EQ(Joined(capture), c.line ? c.line : "") << c.count << "/" << c.total;
        TVObjectBase* param = g_RollbackState.eventParam;
        ASSERT_NE(param, nullptr);
        // The script gets the total as it was sent, so -3 stays -3 although the printed progress
        // was 0%.
        EXPECT_EQ(Value_ToReal(param->FindMemberByName("total")), c.total);
    }
}

// Player 0 is given the id -1, which stands for no object, and player 1 the id of a crate. The
// player records are filled in by hand because no game is created here.
TEST_F(SessionListener, ADisconnectedPlayerLosesItsEntryAndItsObject) {
    Start(0);
    g_RollbackState.playerObjects = {{0, -1}, {1, InstancesOf(OBJ_CRATE).at(0)->id}};
    g_RollbackState.playerInfo[0] = RollbackPlayerInfo{};
    g_RollbackState.playerInfo[1] = RollbackPlayerInfo{};
    const std::string before = RoomPicture();
    Send(EventOf(1004, 0));
    EXPECT_EQ(g_RollbackState.playerObjects.count(0), 0u);
    EXPECT_EQ(g_RollbackState.playerInfo[0].status, "DISCONNECTED");
    EXPECT_EQ(RoomPicture(), before) << "a player without an object only leaves the map";
    Send(EventOf(1004, 1));
    EXPECT_EQ(g_RollbackState.playerObjects.count(1), 0u);
    // One of the two crates was player 1's object and goes with that player.
    EXPECT_EQ(InstancesOf(OBJ_CRATE).size(), 1u);
    // The record of player 1 outlives the disconnect, so later events can still change its status.
    Send(EventOf(1006, 1, 30));
    EXPECT_EQ(g_RollbackState.playerInfo[1].status, "INTERRUPTED");
    Send(EventOf(1007, 1));
    EXPECT_EQ(g_RollbackState.playerInfo[1].status, "RESUMED");
}

// The event carries the local player, the number of players and the frame to start at. A frame of
// 250 means joining a game in progress, so counting starts there; -1 gives a start at frame 0.
TEST_F(SessionListener, TheSessionAssignsThePlayerAndAJoinInProgressStartsAtItsFrame) {
    Start(0);
    CreateScriptedGame();
    Send(EventOf(1009, 1, 3, 250));
    EXPECT_EQ(g_RollbackState.localPlayer, 1);
    EXPECT_EQ(g_RollbackState.numPlayers, 3);
    EXPECT_TRUE(g_RollbackState.configured);
    EXPECT_TRUE(g_RollbackState.lateJoin);
    EXPECT_EQ(g_RollbackState.currentFrame, 250);
    // The shared input buffer is resized for the new player count, one input's size for each of
    // the three players.
    EXPECT_EQ(RollbackInput_SyncedInputs().size(), 3 * RollbackInput_InputSize());
    Send(EventOf(1009, 0, 2, -1));
    EXPECT_EQ(g_RollbackState.currentFrame, 0);
}

// A text of 795 characters serialises to 800 bytes, the largest size accepted; the next test shows
// 801 being refused. Both the script's copy and the stored record must have the full length.
TEST_F(SessionListener, PreferencesOfEightHundredBytesArriveWhole) {
    Start(0);
    RValue text;
    Value_InitString(&text, std::string(795, 'p').c_str());
    RollbackPrefsRecord record;
    ASSERT_TRUE(RollbackPrefs_Serialize(record, &text));
    Value_Free(&text);
    ASSERT_EQ(record.size, 800u);
    RollbackEvent event = EventOf(1014, 2, int32_t(record.size));
    std::memcpy(event.data, record.data, record.size);
    Send(event);
    ASSERT_EQ(delivered, std::vector<int64_t>{1014});
    const RValue* prefs = g_RollbackState.eventParam->FindMemberByName("preferences");
    ASSERT_NE(prefs, nullptr);
    ASSERT_EQ(Value_Kind(prefs), uint32_t(VALUE_STRING));
    EXPECT_EQ(std::string(prefs->str->text), std::string(795, 'p'));
    ASSERT_EQ(g_RollbackState.playerPrefs.count(2), 1u);
    EXPECT_EQ(g_RollbackState.playerPrefs[2].size, 800u);
}

// Feeds damaged states and events one at a time and checks that the room, the frame and the stored
// preferences stay as they were. A row with a report must be refused; the row without one is an
// event that is accepted and whose text has to be cut.
TEST_F(SessionListener, ShortOrForgedInputIsRefusedBeforeAnythingChanges) {
    Start(0);
    g_RollbackState.currentFrame = 7;
    std::vector<int32_t> ids;
    const std::vector<uint8_t> good = Save(&ids);
    // The good state was saved before this move and at frame 7, so a refused load that had already
    // applied some of it would show in the picture or the frame.
    for (CInstance* crate : InstancesOf(OBJ_CRATE)) crate->x += 5;
    g_RollbackState.currentFrame = 9;
    struct Case {
        const char* name;
        std::function<bool()> feed;
        const char* report;
    };
    // Drops bytes from the end, where the random generator lies, so even one missing byte makes
    // the state too short.
    const auto cut = [&](size_t bytes) { return std::vector<uint8_t>(good.begin(), good.end() - long(bytes)); };
    std::vector<uint8_t> farRoom = good;
    const int32_t room = 10000;
    // The room index lies at byte 8, right after the frame.
    std::memcpy(farRoom.data() + 8, &room, 4);
    const Case cases[] = {
        {"cut before the random bytes", [&] { return LoadState(cut(10), &ids); },
         "Rollback state ends before its inputs and random state (malformed input?).\n"},
        {"cut before the random bytes, no id list", [&] { return LoadState(cut(1)); },
         "Rollback state ends before its inputs and random state (malformed input?).\n"},
        {"11 bytes", [&] { return LoadState(std::vector<uint8_t>(good.begin(), good.begin() + 11)); },
         "Rollback state of 11 bytes is too short (malformed input?).\n"},
        {"room 10000", [&] { return LoadState(farRoom); },
         "Rollback state names room 10000, which does not exist (malformed input?).\n"},
        {"1012 without a terminator",
         [&] {
             RollbackEvent event = EventOf(1012);
             // Fills everything after the 4-byte code, so the text has no terminating zero. The
             // message must then stop at 800 characters, which the loop below checks.
             std::memset(reinterpret_cast<uint8_t*>(&event) + 4, 'A', sizeof event - 4);
             Send(event);
             return delivered == std::vector<int64_t>{1012};
         },
         nullptr},
        {"1014 of 801 bytes",
         [&] {
             Send(EventOf(1014, 0, 801));
             // True would mean that the event reached the watcher, so the loop expects false for a
             // refused size.
             return !delivered.empty();
         },
         "Preferences of 801 bytes for player 0 are refused.\n"},
        {"1014 of -1 bytes",
         [&] {
             Send(EventOf(1014, 0, -1));
             return !delivered.empty();
         },
         "Preferences of -1 bytes for player 0 are refused.\n"},
    };
    // Taken after the crates were moved, because this is the room that each row has to leave
    // untouched.
    const std::string picture = RoomPicture();
    for (const Case& c : cases) {
        // The rows read delivered to decide their result, so an event from an earlier row must not
        // remain in it.
        delivered.clear();
        ReportCapture capture;
        const bool result = c.feed();
        if (c.report) {
            EXPECT_FALSE(result) << c.name;
            EXPECT_TRUE(world::Contains(capture.Lines(), c.report)) << c.name;
        } else {
            EXPECT_TRUE(result) << c.name;
            EXPECT_TRUE(world::Contains(capture.Lines(), "The game has ended. Error: " + std::string(800, 'A') + "\n"))
                << c.name;
        }
        EXPECT_EQ(RoomPicture(), picture) << c.name;
        EXPECT_EQ(g_RollbackState.currentFrame, 9) << c.name;
        EXPECT_TRUE(g_RollbackState.playerPrefs.empty()) << c.name;
    }
}

}  // namespace
