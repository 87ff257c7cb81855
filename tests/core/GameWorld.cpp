/*
 * Runs a small game inside the test process. Load writes a data file in memory, LoadFile walks its
 * chunks into the engine's global tables, and Start builds the event lists and enters a room; from
 * then on events reach the handlers compiled here, which record the call and run the test's
 * action. The engine's state is global, so SetUp saves or resets what a test touches and TearDown
 * undoes it in dependency order. The free functions at the end build object and room definitions
 * for Load.
 */
#include "GameWorld.h"

#include "core/objects/EventDispatch.h"
#include "core/objects/EventLists.h"
#include "core/frame/Window.h"
#include "core/datafile/GameData.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/rooms/RoomViews.h"
#include "graphics/effects/EffectsManager.h"
#include "layers/Background.h"
#include "layers/Layers.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/SequenceLoad.h"
#include "core/startup/Runner.h"
#include "core/timelines/TimeLineTable.h"
#include "graphics/cameras/CameraManager.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/EventContext.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/instances/NewRoom.h"
#include "simulation/particles/ParticleAssets.h"
#include "simulation/paths/PathTable.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <utility>

namespace world {

namespace {

// Handlers are plain functions that receive just the instances, so these pointers lead them to the
// running test's fixture. They are null outside SetUp and TearDown, and a handler must not run
// then.
std::vector<Call>* s_calls = nullptr;
std::function<void(TVObjectBase*)>* s_actions = nullptr;

template <int kCode>
constexpr const char* kHandlerName = kCode == kRoomCodeHandler ? "ovl_RoomCC_world_0_Create" : "ovl_Object_test";

// One function is instantiated per code index, so the index is part of the function itself and
// needs no argument.
template <int kCode>
void Handler(TVObjectBase* self, TVObjectBase* other) {
    CodeFrame frame(self, kHandlerName<kCode>);
    // Recorded before the action runs, for two reasons: an action that sets off another handler
    // still yields calls in order of entry (outer, then inner), and it may change the event
    // context copied here.
    s_calls->push_back({kCode, self, other, Event_Context.objectIndex, Event_Context.type, Event_Context.number});
    if (s_actions[kCode]) s_actions[kCode](self);
}

// Expands the indices 0 to 15 into 16 entries, so entry n is the handler that records code n. The
// last one carries the room creation name, the others the object event name.
template <int... kCodes>
constexpr auto MakeScriptTable(std::integer_sequence<int, kCodes...>) {
    return std::array<ScriptTableEntry, sizeof...(kCodes)>{
        ScriptTableEntry{kHandlerName<kCodes>, reinterpret_cast<CodeFunction>(Handler<kCodes>), nullptr}...};
}

auto s_scriptTable = MakeScriptTable(std::make_integer_sequence<int, kHandlerCount>());
// A name list without names: its single entry is null.
NameIdRecord* s_none[] = {nullptr};
CompiledCodeLinkTable s_linkTable = {nullptr, 0, 1, 1, kHandlerCount, s_none, s_none, s_scriptTable.data(), &StackTrace_Head};

}  // namespace

void GameWorld::SetUp() {
    s_calls = &calls;
    s_actions = actions;
    // The link table and the version flag are process-wide; a test's load overwrites them, so
    // TearDown needs the earlier values.
    savedLinkTable_ = Code_LinkTable;
    savedVersion2_ = g_GameData.version2;
    Code_LinkTable = &s_linkTable;
    Object_InitTable();
    Room_Init();
    TimeLine_InitTable();
    Sprite_Init();
    NewRoom = NEW_ROOM_NONE;
    Error_Happened = false;
    // A quit posted or received by an earlier test's game is not this game's.
    Window_State.quitPosted = false;
    g_Runner.quitReceived = false;
}

void GameWorld::TearDown() {
    // Rooms and instances go first, while the objects, event lists and tables they refer to still
    // exist.
    Run_FreeRunningRooms();
    Run_FreePersistentInstances();
    // The layers', the effects' and the cameras' script instances belong to objects that go next.
    Layer_DestroyScriptInstance();
    g_EffectsManager.Reset();
    Camera_Shutdown();
    Object_FreeEventLists();
    Object_FreeAll();
    Room_FreeAll();
    Background_Clear();
    // The image is the fixture's own byte vector, which goes away with the fixture, so the global
    // must not keep pointing at it.
    g_GameData.image = nullptr;
    g_GameData.size = 0;
    TimeLine_FreeAll();
    Path_FreeAll();
    // The sequence tables go with the curves.
    g_AnimCurveManager.FreeAll();
    Sprite_Free();
    Code_LinkTable = savedLinkTable_;
    g_GameData.version2 = savedVersion2_;
    // The console is told of the version flag by a call of its own, so restoring the game data's
    // flag alone would leave it out.
    Console_SetGameDataVersion2(savedVersion2_);
    NewRoom = NEW_ROOM_NONE;
    Error_Happened = false;
    // The event a test ran its code in is not the next test's.
    Event_Context = {};
    Event_DispatchDepth = 0;
    s_calls = nullptr;
    s_actions = nullptr;
}

bool GameWorld::Load(std::vector<datafile::ObjectDef> objects, std::vector<datafile::RoomDef> rooms,
                     uint8_t formatVersion) {
    datafile::DataFileWriter writer;
    datafile::GeneralHeader header;
    header.formatVersion = formatVersion;
    header.majorVersion = majorVersion;
    header.lastInstanceId = 100100;  // above every placed id
    // Rooms are played in the order given: room i of the vector is also number i in the room
    // order.
    for (size_t i = 0; i < rooms.size(); ++i) header.roomOrder.push_back(int32_t(i));
    datafile::WriteGeneralHeader(writer, header);
    writer.PlaceStrings();
    // LoadFile reads chunks in file order, so sprites or tile sets written here are loaded by the
    // time objects and rooms are read.
    if (extraChunks) extraChunks(writer);
    datafile::WriteObjects(writer, objects, formatVersion);
    datafile::WriteRooms(writer, rooms);
    if (!timelines.empty()) datafile::WriteTimelines(writer, timelines);
    return LoadFile(writer.Build());
}

bool GameWorld::LoadFile(std::vector<uint8_t> bytes) {
    // The bytes move into the fixture first, because records read in place point into them for the
    // rest of the test.
    bytes_ = std::move(bytes);
    // Records read in place belong to the game data, as they do in a running game.
    g_GameData.image = bytes_.data();
    g_GameData.size = uint32_t(bytes_.size());
    GameDataView file(bytes_.data(), uint32_t(bytes_.size()));
    // Starts past the file's outer header, a 4-byte tag and a 4-byte length.
    uint64_t at = 8;
    for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
        // The header pass sets the version-2 flag before the walk reads anything that depends on it.
        if (chunk.tag == ChunkTag("GEN8")) {
            GameData_ReadVersion2(chunk);
            GameData_ReadGeneral(chunk);
        }
        // A refused chunk ends the load at once; what earlier chunks put into the tables stays
        // there until TearDown. Chunks with a tag not listed here are passed over.
        if (chunk.tag == ChunkTag("SPRT") && !Sprite_Load(chunk, g_GameData.version2)) return false;
        // Sprite sequences are read from the same chunk in a second pass, after the sprites
        // themselves and just for version-2 data.
        if (chunk.tag == ChunkTag("SPRT") && g_GameData.version2 && !Sequence_LoadSpriteSequences(chunk)) return false;
        if (chunk.tag == ChunkTag("BGND") && !Background_Load(chunk)) return false;
        if (chunk.tag == ChunkTag("OBJT") && !Object_Load(chunk)) return false;
        if (chunk.tag == ChunkTag("ROOM") && !Room_LoadChunk(chunk)) return false;
        if (chunk.tag == ChunkTag("TMLN") && !TimeLine_Load(chunk)) return false;
        if (chunk.tag == ChunkTag("PSEM") && !ParticleEmitterAsset_Load(chunk)) return false;
        if (chunk.tag == ChunkTag("PSYS") && !ParticleSystemAsset_Load(chunk)) return false;
        if (chunk.tag == ChunkTag("PATH") && !Path_Load(chunk)) return false;
        if (chunk.tag == ChunkTag("ACRV") && !AnimCurve_Load(chunk)) return false;
        if (chunk.tag == ChunkTag("SEQN") && !Sequence_Load(chunk)) return false;
    }
    // The loop ends at the last chunk but also on a damaged one, and Failed tells the two apart.
    return !file.Failed();
}

void GameWorld::Start(int32_t room) {
    // Entering the room runs events, so the lists that dispatch them have to be built before.
    Object_BuildEventLists();
    RoomViews_ConnectHost();  // as start-up does: the room's cameras reach the running game
    Run_RoomStart(room, true);
}

std::vector<int> GameWorld::Codes() const {
    std::vector<int> codes;
    for (const Call& call : calls) codes.push_back(call.code);
    return codes;
}

datafile::ObjectDef ObjectOf(const char* name, std::vector<datafile::EventDef> events, int32_t parent,
                             bool persistent) {
    datafile::ObjectDef object;
    object.name = name;
    object.events = std::move(events);
    object.parent = parent;
    object.persistent = persistent;
    return object;
}

datafile::RoomDef RoomOf(const std::vector<int32_t>& objects, bool persistent) {
    datafile::RoomDef room;
    room.name = "rm";
    room.persistent = persistent;
    // Ids count up from 100001 in placement order, so the third instance is 100003. Load declares
    // 100100 as the last id, which leaves room for 99 instances below it. Each call starts over,
    // so two rooms made this way repeat the same ids.
    int32_t id = 100001;
    for (int32_t object : objects) {
        datafile::RoomInstanceDef instance;
        instance.object = object;
        instance.id = id++;
        room.instances.push_back(instance);
    }
    return room;
}

datafile::RoomDef RoomAt(const std::vector<std::array<int32_t, 3>>& instances) {
    datafile::RoomDef room = RoomOf({});
    int32_t id = 100001;
    for (const auto& [object, x, y] : instances) {
        datafile::RoomInstanceDef instance;
        instance.object = object;
        instance.x = x;
        instance.y = y;
        instance.id = id++;
        room.instances.push_back(instance);
    }
    return room;
}

// Matches any part of a line, so the text need not include a line's prefix or newline; no lines
// means false.
bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace world
