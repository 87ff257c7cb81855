/*
 * Writes the text of a starting room file from the game's loaded sources. MakeRoomSkeleton first
 * finds the room and rejects what it cannot build on, then settles the world, the cell geometry
 * and the instance lines, and only then walks the template's layers in order and puts the prepared
 * lines into the layers they belong to. Nothing is written to disk: the caller gets the file name
 * and the text, or a SourceError.
 */
#include "gamedata/RoomSkeleton.h"

#include "gamedata/RoomRoutines.h"
#include "gamedata/SourceError.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>

namespace gamedata {

namespace {

constexpr int32_t kCell = 16;
constexpr const char* kLevelTemplate = "level";
constexpr const char* kWallLayer = "Tiles";
constexpr const char* kSpawn = "obj_player_spawn";
// Where the marked instances without a place of their own go, and the goal.
constexpr const char* kMarkedLayer = "Main";
constexpr const char* kGoalLayer = "Objects_Back";
// The level-settings variable that holds the world, 0 to 4; it picks the wall set of that index
// and the goal.
constexpr const char* kWorldVariable = "world";
constexpr const char* kGoals[] = {"obj_goal", "obj_goal_forest", "obj_goal_volcano", "obj_goal_moon", "obj_goal_deathrealm"};

const RoomSource& FindRoom(const GameSource& game, const std::string& name) {
    int32_t index = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
    // The whole argument has to parse for it to count as an index: "12" is looked up by index,
    // while "12b", or a number too large for int32_t, is compared with the room names.
    const bool byIndex = error == std::errc() && end == name.data() + name.size();
    const auto room = std::find_if(game.rooms.begin(), game.rooms.end(), [&](const RoomSource& r) {
        return byIndex ? r.index == index : r.name == name;
    });
    if (room == game.rooms.end()) throw SourceError(game.directory + "/game.json", 1, "no room " + name);
    return *room;
}

int32_t WorldOf(const GameSource& game, const RoomSource& room) {
    for (const RoomCodeSource& code : game.roomCode) {
        if (code.room != room.name) continue;
        for (const RoomCodeAssignment& a : code.assignments) {
            if (a.variable != kWorldVariable) continue;
            const double world = a.value.real;
            // The range test stands before the cast because converting a double that does not fit
            // int32_t is undefined. The comparison after it rejects fractions: 2.5 becomes 2 and
            // differs.
            if (a.value.kind != RoomCodeValue::Kind::Real || world < 0 || world >= double(std::size(kGoals)) ||
                world != double(int32_t(world))) {
                throw SourceError(game.roomCodePath, code.line, "room " + room.name + ": world is not 0 to 4");
            }
            return int32_t(world);
        }
    }
    throw SourceError(game.roomCodePath, 1, "room " + room.name + " has no creation code that sets its world");
}

// The number of routines of the room: its routines are numbered from 0 without a gap.
int32_t RoutineCount(const GameSource& game, const std::string& room) {
    int32_t count = 0;
    for (const RoomCodeSource& code : game.roomCode) {
        // The highest number plus one, so the order of the entries does not matter; a room without
        // routines gives 0.
        if (code.room == room) count = std::max(count, code.number + 1);
    }
    return count;
}

std::string Instance(const std::string& object, int32_t x, int32_t y, bool marked) {
    return "instance " + object + " " + std::to_string(x) + " " + std::to_string(y) + (marked ? " cc" : "") + "\n";
}

}  // namespace

RoomSkeleton MakeRoomSkeleton(const GameSource& game, const std::string& name) {
    const RoomSource& room = FindRoom(game, name);
    if (!room.file.empty()) throw SourceError(room.file, room.line, "room " + room.name + " already has a file");
    if (room.templateName != kLevelTemplate) {
        throw SourceError(game.directory + "/game.json", room.line, "room " + room.name + " is no level room (template " +
                                                                     room.templateName + ")");
    }
    const auto found = game.templates.find(kLevelTemplate);
    const auto hasLayer = [&](const char* layer) {
        return std::any_of(found->second.layers.begin(), found->second.layers.end(),
                           [&](const TileLayerSource& l) { return l.name == layer; });
    };
    // hasLayer dereferences found, so the test for a missing template has to come first and
    // short-circuit the others.
    if (found == game.templates.end() || !hasLayer(kMarkedLayer) || !hasLayer(kGoalLayer)) {
        throw SourceError(game.directory + "/templates.json", 1,
                          std::string("the level template needs the layers ") + kMarkedLayer + " and " + kGoalLayer);
    }
    const TemplateSource& level = found->second;
    const int32_t world = WorldOf(game, room);
    // Both counts round up, so a partly visible cell still gets a column or row. A height of 216
    // gives 231 / 16 = 14 rows; the floor then starts at row 199 / 16 = 12, with its top at 192,
    // and row 13 is cut by the bottom edge.
    const int32_t columns = (room.width + kCell - 1) / kCell, rows = (room.height + kCell - 1) / kCell;
    // The floor is the rows at least two cells above the bottom edge: the last row may be cut by it.
    const int32_t floorRow = (room.height - 2 * kCell + kCell - 1) / kCell, floorTop = floorRow * kCell;

    std::string marked, goal = Instance(kGoals[world], (columns - 4) * kCell + kCell / 2, floorTop - kCell, false);
    const std::vector<std::string> objects = RoutineObjects(game, room.name, RoutineCount(game, room.name), level.creationCodeObject);
    bool spawnPlaced = false;
    // Marked instances stand two cells apart from cell (2, 2) on. With 24 columns there are 10 to
    // a row, at x 32 to 320, and the eleventh starts the next row at (32, 64). The minimum of 1
    // keeps the division and remainder below defined in a narrow room.
    const int32_t perRow = std::max(1, (columns - 4) / 2);
    int32_t others = 0;
    for (const std::string& object : objects) {
        // Only the first routine that implies the spawn takes the place on the floor; a later one
        // goes to the grid like the other objects. Either way its line is appended in turn, which
        // keeps the marked lines in routine order.
        if (object == kSpawn && !spawnPlaced) {
            marked += Instance(object, 3 * kCell, floorTop - 2 * kCell, true);
            spawnPlaced = true;
        } else {
            marked += Instance(object, 2 * kCell + 2 * kCell * (others % perRow), 2 * kCell + 2 * kCell * (others / perRow), true);
            ++others;
        }
    }
    // No routine placed a spawn, so one is added without the mark: a marked one would add an
    // instance that no routine belongs to.
    if (!spawnPlaced) marked += Instance(kSpawn, 3 * kCell, floorTop - 2 * kCell, false);

    char fileName[32];
    // The buffer holds just the padded index and the dash, "007-" for room 7; the name is joined
    // as a std::string, so its length is not bound by the buffer.
    std::snprintf(fileName, sizeof fileName, "%03d-", int(room.index));
    RoomSkeleton skeleton{fileName + room.name + ".room", ""};
    std::string& text = skeleton.text;
    text = "# A skeleton to build the level on: walls, a floor, the spawn, the goal and an instance for\n"
           "# each creation-code routine, in routine order. Each marked instance has the first object\n"
           "# that declares its routine's variables; another object that declares them may take its\n"
           "# place (obj_gateblock or obj_switch for a gate routine, the world's own turret).\n";
    text += "room " + std::to_string(room.index) + " " + room.name + "\n";
    text += "size " + std::to_string(room.width) + " " + std::to_string(room.height) + "\n";
    // Written only when it differs from a default-constructed RoomSource, so the two have to agree
    // on what an omitted speed means.
    if (room.speed != RoomSource().speed) text += "speed " + std::to_string(room.speed) + "\n";
    text += "template " + room.templateName + "\n";
    for (const TileLayerSource& layer : level.layers) {
        // A negative tileset marks a layer without a tile grid; such a layer carries the instance
        // lines and needs no "end".
        if (layer.tileset < 0) {
            text += "layer " + layer.name + " " + std::to_string(layer.depth) + "\n";
            if (layer.name == kMarkedLayer) text += marked;
            if (layer.name == kGoalLayer) text += goal;
            continue;
        }
        const bool walls = layer.name == kWallLayer;
        // The wall layer takes the world's number as its tileset in place of the template's; the
        // other tile layers keep theirs and are written as empty grids.
        text += "tiles " + layer.name + " " + std::to_string(layer.depth) + " " + std::to_string(walls ? world : layer.tileset) + "\n";
        for (int32_t r = 0; r < rows; ++r) {
            std::string row(size_t(columns), '.');
            if (walls) {
                if (r == 0 || r >= floorRow) std::fill(row.begin(), row.end(), '#');
                row.front() = row.back() = '#';
            }
            text += row + "\n";
        }
        text += "end\n";
    }
    text += "legend # 1\n";
    return skeleton;
}

}  // namespace gamedata
