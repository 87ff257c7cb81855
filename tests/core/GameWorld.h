#pragma once

#include "datafile/GameChunks.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

struct CompiledCodeLinkTable;
struct TVObjectBase;

// A game loaded in-process from objects and rooms written with the data-file writer, running the
// test's own compiled handlers: every handler records its call, then runs the test's action for
// its code index.
namespace world {

inline constexpr int kHandlerCount = 16;
// The last handler is compiled as room creation code; the others as object event handlers.
inline constexpr int kRoomCodeHandler = kHandlerCount - 1;

struct Call {
    int code;
    TVObjectBase* self;
    TVObjectBase* other;
    int32_t eventObject, eventType, eventNumber;
};

class GameWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the header, objects and rooms; false when the load refused them.
    bool Load(std::vector<datafile::ObjectDef> objects, std::vector<datafile::RoomDef> rooms = {},
              uint8_t formatVersion = 17);
    // Loads a whole data file's header, sprites, tile sets, objects, rooms, timelines, particle
    // assets, paths, animation curves and sequences; false when the load refused them. The bytes
    // stay loaded while the test runs, as the game's do.
    bool LoadFile(std::vector<uint8_t> bytes);
    // Builds the event lists and enters the room as the game's first.
    void Start(int32_t room = 0);
    // The code indices of the calls so far, in order.
    std::vector<int> Codes() const;

    std::vector<Call> calls;
    std::function<void(TVObjectBase* self)> actions[kHandlerCount];
    // Timelines that Load writes and reads along with the objects and rooms.
    std::vector<datafile::TimelineDef> timelines;
    // Writes further chunks (texture page entries, tile sets) before the objects and rooms.
    std::function<void(datafile::DataFileWriter&)> extraChunks;
    // The header's major version that Load writes: below 2 the game runs as an older-format one
    // (no layers or cameras, depth changes kept), as the version-2 flag follows the header.
    int32_t majorVersion = 2;

private:
    std::vector<uint8_t> bytes_;
    CompiledCodeLinkTable* savedLinkTable_ = nullptr;
    bool savedVersion2_ = false;
};

// An object with those event handlers, parent object and persistence.
datafile::ObjectDef ObjectOf(const char* name, std::vector<datafile::EventDef> events = {}, int32_t parent = -1,
                             bool persistent = false);

// A room named "rm" holding one instance of each object given, ids from 100001 up.
datafile::RoomDef RoomOf(const std::vector<int32_t>& objects, bool persistent = false);

// A room named "rm" of instances given as {object, x, y}, ids from 100001 up.
datafile::RoomDef RoomAt(const std::vector<std::array<int32_t, 3>>& instances);

// Whether any of the lines holds the text.
bool Contains(const std::vector<std::string>& lines, const std::string& text);

}  // namespace world
