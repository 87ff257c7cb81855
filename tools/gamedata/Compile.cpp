/*
 * Turns a parsed game source into the bytes of its data file. The code listing is read first: a
 * name's position there is its code index, and its prefix tells whether it is an object's handler,
 * a script or a room's code. Objects and then rooms are built from the listing and the source
 * rows, passing on maps from name to index and checking references between them on the way. The
 * sections are then written in a fixed order, since later ones need references that earlier ones
 * return. A fault found here throws a SourceError with file and line, so no partial result comes
 * back.
 */
#include "gamedata/Compile.h"

#include "gamedata/BuiltinVariables.h"
#include "gamedata/RoomRoutines.h"
#include "gamedata/Shaders.h"
#include "gamedata/Sounds.h"
#include "gamedata/SourceError.h"
#include "gamedata/TextFit.h"
#include "gamedata/TextureAssets.h"

#include <algorithm>
#include <map>
#include <set>

namespace gamedata {

namespace {

// Side in pixels of a tile cell, and of the grid on which rooms without a file place their
// instances.
constexpr int32_t kCell = 16;
// Instance ids count up from here through all the rooms, so an id is unique in the whole game and
// not just in its room.
constexpr int32_t kFirstInstanceId = 100001;

// The event words of handler names and the event types they stand for.
constexpr std::pair<const char*, int32_t> kEventWords[] = {
    {"Create", 0}, {"Destroy", 1},  {"Alarm", 2},     {"Step", 3},        {"Collision", 4},
    {"Keyboard", 5}, {"Mouse", 6},  {"Other", 7},     {"Draw", 8},        {"KeyPress", 9},
    {"KeyRelease", 10}, {"CleanUp", 12}, {"Gesture", 13}, {"PreCreate", 14},
};

constexpr const char* kObjectPrefix = "ovl_Object_";
constexpr const char* kGlobalPrefix = "ovl_GlobalScript_";
constexpr const char* kScriptPrefix = "ovl_Script_";
constexpr const char* kStructConstructorPrefix = "ovl_Script____struct___";  // a struct literal's constructor
constexpr const char* kRoomCodePrefix = "ovl_RoomCC_";
constexpr const char* kRoomCreatePrefix = "ovl_Room_";  // a room's own Create code

// Searching backwards from position 0 can match only at the start, so the rest of a long name is
// not scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Game objects with placement rules: the navigation button goes where its room creation code
// (which sets its target room) sends it, and a text box draws its sprite without a test.
constexpr const char* kNavigationButton = "Obj_Steam_Goto";
constexpr const char* kTextBox = "Obj_Tavi_textbox";
// Without it a click would ask for room -4, which ends the game.
constexpr const char* kTargetRoom = "targetRoom";
// A firefly area counts its spawn interval from its width: at this width and beyond the interval
// rounds to no ticks at all.
constexpr const char* kFireflyArea = "obj_firefly_area";
// The first width that is refused. The message in BuildRooms spells out the same number, so the
// two must change together.
constexpr double kFireflyAreaMaxWidth = 19200;

struct Handler {
    std::string object;
    int32_t type = 0, subtype = 0, codeIndex = 0;
};

// One PreCreate or Create name of the listing. The number is the place of the instance among the
// marked ones of its room, counted from 0, and BuildRooms joins the two names of one number into a
// Routine.
struct RoomCode {
    std::string room;
    int32_t number = 0;
    bool preCreate = false;
    int32_t codeIndex = 0;
};

// The code of one marked instance: its pre-create and create routines, -1 for none.
struct Routine {
    int32_t preCreate = -1, create = -1;
};

struct Listing {
    std::vector<Handler> handlers;
    std::vector<int32_t> globalScripts;
    std::vector<datafile::ScriptDef> scripts;
    std::vector<RoomCode> roomCode;
    std::map<std::string, int32_t> roomCreate;  // code index by room
};

// Splits the last "_<part>" off the text; false when there is none.
bool SplitRight(std::string& text, std::string& part) {
    // An underscore at the very start counts as none, since nothing would be left before it. From
    // "Obj_Door_Step_0" the first call takes "0" and the second "Step", which leaves "Obj_Door".
    // On failure the text is unchanged.
    const size_t at = text.rfind('_');
    if (at == std::string::npos || at == 0) return false;
    part = text.substr(at + 1);
    text.resize(at);
    return true;
}

bool ParseNumber(const std::string& text, int32_t& value) {
    // Nine digits stay below 1,000,000,000 and so fit in 32 bits, which means stoi cannot throw. A
    // sign, a space or an empty text is refused.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
    value = std::stoi(text);
    return true;
}

// Sorts the names of the listing by prefix. A name with none of the prefixes is passed over but
// still takes up its code index, because the index is the position in the listing. Faults add 1 to
// it, as lines count from 1.
Listing ReadListing(const GameSource& game) {
    Listing listing;
    for (size_t i = 0; i < game.listing.size(); ++i) {
        const std::string& name = game.listing[i];
        const int32_t code = int32_t(i);
        auto fail = [&](const std::string& message) { throw SourceError(game.listingPath, code + 1, message); };
        if (StartsWith(name, kObjectPrefix)) {
            // Taken apart from the right: object names may hold underscores, the last two parts cannot.
            std::string rest = name.substr(std::string(kObjectPrefix).size()), subtype, word;
            Handler handler;
            handler.codeIndex = code;
            if (!SplitRight(rest, subtype) || !ParseNumber(subtype, handler.subtype) || !SplitRight(rest, word)) {
                fail("handler " + name + " is not ovl_Object_<object>_<Event>_<n>");
            }
            const auto known = std::find_if(std::begin(kEventWords), std::end(kEventWords),
                                             [&](const auto& entry) { return word == entry.first; });
            if (known == std::end(kEventWords)) fail("handler " + name + ": unknown event word \"" + word + "\"");
            handler.type = known->second;
            handler.object = rest;
            listing.handlers.push_back(handler);
        } else if (StartsWith(name, kGlobalPrefix)) {
            listing.globalScripts.push_back(code);
        } else if (StartsWith(name, kScriptPrefix)) {
            // The longer prefix of struct constructors begins with the script prefix, so they
            // arrive here too and the last field tells them apart.
            listing.scripts.push_back({name, code, false, StartsWith(name, kStructConstructorPrefix)});
        } else if (StartsWith(name, kRoomCodePrefix)) {
            std::string rest = name.substr(std::string(kRoomCodePrefix).size()), kind, number;
            RoomCode roomCode;
            roomCode.codeIndex = code;
            // Here the kind stands last and the number before it: ovl_RoomCC_rm_Hall_2_Create is
            // the Create routine of marked instance 2 in rm_Hall. The number is taken off second,
            // so the room name may hold underscores.
            if (!SplitRight(rest, kind) || (kind != "PreCreate" && kind != "Create") || !SplitRight(rest, number) ||
                !ParseNumber(number, roomCode.number)) {
                fail("room creation code " + name + " is not ovl_RoomCC_<room>_<n>_<PreCreate|Create>");
            }
            roomCode.preCreate = kind == "PreCreate";
            roomCode.room = rest;
            listing.roomCode.push_back(roomCode);
        } else if (StartsWith(name, kRoomCreatePrefix)) {
            std::string room = name.substr(std::string(kRoomCreatePrefix).size()), kind;
            if (!SplitRight(room, kind) || kind != "Create") fail("room code " + name + " is not ovl_Room_<room>_Create");
            listing.roomCreate[room] = code;
        }
    }
    return listing;
}

// Whether the object is the ancestor or inherits from it; parent cycles are refused before this runs.
bool IsA(const GameSource& game, const std::string& object, const std::string& ancestor) {
    // The walk starts at the object itself, so an object counts as its own ancestor. It ends with
    // false at an object without a parent or at a name that has no row.
    std::string at = object;
    for (size_t steps = 0; !at.empty() && steps <= game.objects.size(); ++steps) {
        if (at == ancestor) return true;
        const auto o = std::find_if(game.objects.begin(), game.objects.end(), [&](const auto& s) { return s.name == at; });
        if (o == game.objects.end()) return false;
        at = o->parent;
    }
    return false;
}

// Every slot from 0 to the highest index; a slot without a row stays empty.
std::vector<datafile::ObjectDef> BuildObjects(const GameSource& game, const Listing& listing, int32_t spriteCount,
                                              std::map<std::string, int32_t>& indexOf) {
    const std::string file = game.directory + "/objects.json";
    int32_t count = 0;
    for (const ObjectSource& o : game.objects) {
        // All the names are entered before a parent is looked up, so a child may stand before its
        // parent in the file.
        indexOf[o.name] = o.index;
        count = std::max(count, o.index + 1);
    }
    std::vector<datafile::ObjectDef> objects{size_t(count)};
    // A row clears the flag of its own slot below: with rows at 0 and 3 the table has four slots,
    // and 1 and 2 stay empty.
    for (datafile::ObjectDef& slot : objects) slot.empty = true;
    for (const ObjectSource& o : game.objects) {
        datafile::ObjectDef& d = objects[size_t(o.index)];
        d.empty = false;
        d.name = o.name;
        d.sprite = o.sprite;
        d.mask = o.mask;
        for (int32_t sprite : {o.sprite, o.mask}) {
            // Only the upper end is tested, because a negative number stands for no sprite.
            if (sprite >= spriteCount) throw SourceError(file, o.line, "object " + o.name + ": no sprite " + std::to_string(sprite));
        }
        d.depth = o.depth;
        d.visible = o.visible;
        d.persistent = o.persistent;
        d.solid = o.solid;
        if (!o.parent.empty()) {
            const auto parent = indexOf.find(o.parent);
            if (parent == indexOf.end()) throw SourceError(file, o.line, "object " + o.name + ": unknown parent " + o.parent);
            d.parent = parent->second;
        }
    }
    // A parent chain longer than the table has gone round.
    for (const ObjectSource& o : game.objects) {
        // A chain without a cycle reaches a negative parent in fewer steps than there are slots.
        int32_t at = objects[size_t(o.index)].parent;
        for (size_t steps = 0; at >= 0; ++steps, at = objects[size_t(at)].parent) {
            if (steps > objects.size()) throw SourceError(file, o.line, "object " + o.name + ": parent cycle");
        }
    }
    // Comes after the cycle check because IsA follows the parents. The sprite must be in the
    // object's own row; one set on a parent does not count.
    for (const ObjectSource& o : game.objects) {
        if (o.sprite < 0 && IsA(game, o.name, kTextBox)) throw SourceError(file, o.line, "text box " + o.name + " has no sprite");
    }
    // Events join their object in listing order. A handler whose object has no row is reported at
    // its line in the listing, not in the object table.
    for (const Handler& h : listing.handlers) {
        const auto object = indexOf.find(h.object);
        if (object == indexOf.end()) {
            throw SourceError(game.listingPath, h.codeIndex + 1,
                              "handler " + game.listing[size_t(h.codeIndex)] + ": no object " + h.object);
        }
        objects[size_t(object->second)].events.push_back({h.type, h.subtype, h.codeIndex});
    }
    return objects;
}

// Null means that the room names no template, so callers must test for it. The pointer leads into
// the game source and is good as long as that is.
const TemplateSource* FindTemplate(const GameSource& game, const RoomSource& room, const std::string& file) {
    if (room.templateName.empty()) return nullptr;
    const auto found = game.templates.find(room.templateName);
    if (found == game.templates.end()) throw SourceError(file, room.line, "room " + room.name + ": unknown template " + room.templateName);
    return &found->second;
}

// Whether the Create routine of the room's coded instance number assigns the variable.
bool CreateSets(const GameSource& game, const std::string& room, int32_t number, const std::string& variable) {
    // Looks at the assignments given in the source, not at compiled code. A PreCreate routine that
    // sets the variable does not count.
    return std::any_of(game.roomCode.begin(), game.roomCode.end(), [&](const RoomCodeSource& code) {
        return code.room == room && code.number == number && !code.preCreate &&
               std::any_of(code.assignments.begin(), code.assignments.end(),
                           [&](const RoomCodeAssignment& a) { return a.variable == variable; });
    });
}

// The template's required objects, placed at (at, at) on the first instance layer.
void AddRequired(RoomSource& room, const TemplateSource& t, int32_t at) {
    // These are not marked, so they take no routine number, and the negative layer lets BuildRooms
    // choose the layer.
    for (const std::string& object : t.requiredObjects) room.instances.push_back({object, at, at, false, -1, 0});
}

// A room without a file: a meta room holds its template's layers; a level room gets them with
// empty tile grids and one marked instance per creation-code routine. A template that names a
// wall, player and goal also walls the room and places them on a floor.
RoomSource StubRoom(const GameSource& game, const RoomSource& listed, const TemplateSource* t, int32_t routines) {
    // Works on a copy, since the source is read-only. Without a template the room goes back just
    // as it was listed.
    RoomSource room = listed;
    if (t == nullptr) return room;
    for (TileLayerSource layer : t->layers) {
        layer.line = room.line;  // a fault of the stub's layer is reported at the stub's own line
        // Rounded up so that the grid covers a part cell at the edge: a height of 360 gives (360 +
        // 15) / 16 = 23 rows, where 22 would leave 8 pixels out. BuildLayers rounds the same way,
        // so the cells agree with the layer's size.
        if (layer.tileset >= 0) layer.grid.assign(size_t((room.height + kCell - 1) / kCell), std::string(size_t((room.width + kCell - 1) / kCell), '.'));
        room.layers.push_back(layer);
    }
    // One marked instance per routine, in routine order, for the routines to be bound to.
    const auto addMarked = [&] {
        // There must be a name for each routine, because the loop indexes the list without a test.
        const std::vector<std::string> objects = RoutineObjects(game, room.name, routines, t->creationCodeObject);
        for (int32_t k = 0; k < routines; ++k) {
            // Eight to a row, 64 pixels apart, starting at (64, 64). Routine 9 falls in column 1
            // of row 1, at (128, 128).
            room.instances.push_back({objects[size_t(k)], 4 * kCell + (k % 8) * 4 * kCell, 4 * kCell + (k / 8) * 4 * kCell,
                                      true, -1, 0});
        }
    };
    // Without a wall the room stays open: it gets the marked instances, and the required objects
    // go to the corner at (0, 0). In a walled room they go one cell in, clear of the wall.
    if (t->wall.empty()) {
        addMarked();
        AddRequired(room, *t, 0);
        return room;
    }
    // The right wall and the floor stand on the last whole cell. A room of 640 x 360 gives right =
    // (40 - 1) * 16 = 624 and floor = (22 - 1) * 16 = 336.
    const int32_t right = (room.width / kCell - 1) * kCell, floor = (room.height / kCell - 1) * kCell;
    for (int32_t x = 0; x < room.width; x += kCell) {
        room.instances.push_back({t->wall, x, 0, false, -1, 0});
        room.instances.push_back({t->wall, x, floor, false, -1, 0});
    }
    // Starts one cell down and stops short of the floor, because the loop above has already filled
    // the corners.
    for (int32_t y = kCell; y < floor; y += kCell) {
        room.instances.push_back({t->wall, 0, y, false, -1, 0});
        room.instances.push_back({t->wall, right, y, false, -1, 0});
    }
    // Both stand one cell above the floor row: in a room of 640 x 360 the player is at (32, 320)
    // and the goal at (592, 320).
    if (!t->player.empty()) room.instances.push_back({t->player, 2 * kCell, floor - kCell, false, -1, 0});
    if (!t->goal.empty()) room.instances.push_back({t->goal, right - 2 * kCell, floor - kCell, false, -1, 0});
    // Only marked instances are numbered, so the walls, player and goal placed before them do not
    // shift the routine numbers.
    addMarked();
    AddRequired(room, *t, kCell);
    return room;
}

// Used for messages; an index without a row comes back as its number.
std::string ObjectName(const GameSource& game, int32_t object) {
    for (const ObjectSource& o : game.objects) {
        if (o.index == object) return o.name;
    }
    return std::to_string(object);
}

// Whether the object, or an object it inherits from, declares the variable.
bool Declares(const GameSource& game, int32_t object, const std::string& variable) {
    // A row names its parent, so each step goes from index to row, then by name to the parent's
    // index. The step limit ends the walk even if the parents form a ring.
    for (size_t steps = 0; object >= 0 && steps <= game.objects.size(); ++steps) {
        const auto o = std::find_if(game.objects.begin(), game.objects.end(), [&](const auto& s) { return s.index == object; });
        if (o == game.objects.end()) return false;
        if (std::find(o->variables.begin(), o->variables.end(), variable) != o->variables.end()) return true;
        if (o->parent.empty()) return false;
        const auto parent = std::find_if(game.objects.begin(), game.objects.end(), [&](const auto& s) { return s.name == o->parent; });
        object = parent == game.objects.end() ? -1 : parent->index;
    }
    return false;
}

// Every assignment of the room's creation code names a routine of the listing and a variable that
// the object of its instance declares.
void CheckRoomCode(const GameSource& game, const RoomSource& room, const std::map<int32_t, Routine>& routines,
                   const std::vector<int32_t>& markedObjects) {
    for (const RoomCodeSource& code : game.roomCode) {
        if (code.room != room.name) continue;
        const auto routine = routines.find(code.number);
        // A number may have just one of its two routines. An entry for the one that is absent
        // fails here, since that half is still -1.
        if (routine == routines.end() || (code.preCreate ? routine->second.preCreate : routine->second.create) < 0) {
            throw SourceError(game.roomCodePath, code.line, "room " + room.name + " has no routine " +
                                                                std::to_string(code.number) + " in the listing");
        }
        // In range because BuildRooms has already checked that the routine numbers run from 0
        // without a gap and match the marked instances. This function must therefore be called
        // after that check.
        const int32_t object = markedObjects[size_t(code.number)];
        for (const RoomCodeAssignment& assignment : code.assignments) {
            if (!IsBuiltinInstanceVariable(assignment.variable) && !Declares(game, object, assignment.variable)) {
                throw SourceError(game.roomCodePath, code.line,
                                  "object " + ObjectName(game, object) +
                                      " does not declare " + assignment.variable);
            }
        }
    }
}

// The cells of a tile layer: its legend's tile for each letter, 0 (no tile) for '.'.
std::vector<uint32_t> TileCells(const RoomSource& room, const TileLayerSource& layer, const datafile::TileSetDef& set,
                                const std::string& file) {
    // Cells are stored row by row from the top, each row from left to right.
    std::vector<uint32_t> cells;
    for (const std::string& row : layer.grid) {
        for (char c : row) {
            // The legend must hold every letter the grid uses, because at() throws on one it
            // lacks.
            const int32_t tile = c == '.' ? 0 : room.legend.at(c);
            // The count includes tile 0, so a set of 40 tiles takes numbers 0 to 39.
            if (tile >= set.tileCount) {
                throw SourceError(file, layer.line, "tile set " + set.name + " has no tile " + std::to_string(tile));
            }
            cells.push_back(uint32_t(tile));
        }
    }
    return cells;
}

// The room's layers in file order: instance layers, and tile layers holding their grids.
std::vector<datafile::RoomLayerDef> BuildLayers(const RoomSource& room, const std::vector<datafile::TileSetDef>& tileSets,
                                                const std::string& file, int32_t& nextLayerId) {
    std::vector<datafile::RoomLayerDef> layers;
    for (const TileLayerSource& layer : room.layers) {
        datafile::RoomLayerDef d;
        d.name = layer.name;
        // The counter belongs to the caller and runs on from room to room, so layer ids do not
        // repeat within the game.
        d.id = nextLayerId++;
        d.depth = layer.depth;
        if (layer.tileset >= 0) {
            // The number may lie past the table or at a slot that no row filled; either way there
            // is no such tile set.
            if (size_t(layer.tileset) >= tileSets.size() || tileSets[size_t(layer.tileset)].empty) {
                throw SourceError(file, layer.line, "tile layer " + layer.name + ": no tile set " + std::to_string(layer.tileset));
            }
            d.type = datafile::RoomLayerDef::TILES;
            d.tileSet = layer.tileset;
            // The grid must have this many columns and rows, since TileCells takes its count from
            // the grid and not from here.
            d.tilesWide = (room.width + kCell - 1) / kCell;
            d.tilesHigh = (room.height + kCell - 1) / kCell;
            d.cells = TileCells(room, layer, tileSets[size_t(layer.tileset)], file);
        }
        layers.push_back(d);
    }
    return layers;
}

// Every room draws through views 0-7 at the game's drawing size; the game switches them on at
// the room's start. The window is cleared once before the views and never by a view, since each
// view draws over the ones before it.
void SetDrawingViews(datafile::RoomDef& room) {
    constexpr int32_t kViews = 8, kWidth = 640, kHeight = 360;
    constexpr uint32_t kClearBeforeViews = 0x2, kKeepDisplay = 0x4;
    room.views.assign(kViews, datafile::RoomViewDef{});
    for (datafile::RoomViewDef& view : room.views) {
        // View and port have the same size, so a view is drawn without scaling.
        view.viewW = view.portW = kWidth;
        view.viewH = view.portH = kHeight;
    }
    // The two flags are added to those the room already has.
    room.flags |= kClearBeforeViews | kKeepDisplay;
    room.showColour = false;
}

// How wide an instance's sprite is as the room stretches it; 0 without a sprite.
double StretchedWidth(const GameSource& game, const InstanceSource& in) {
    const auto object = std::find_if(game.objects.begin(), game.objects.end(),
                                     [&](const ObjectSource& o) { return o.name == in.object; });
    if (object == game.objects.end()) return 0;
    const auto sprite = std::find_if(game.sprites.begin(), game.sprites.end(),
                                     [&](const SpriteSource& s) { return s.index == object->sprite; });
    return sprite == game.sprites.end() ? 0 : double(sprite->width) * in.xscale;
}

// Builds the room table, with each room at its own index. The routines are first grouped by room,
// then the room names used by the listing and the creation code are checked, and last the rooms
// are built in source order. Instance and layer ids follow that order, so moving a room in the
// source changes them.
std::vector<datafile::RoomDef> BuildRooms(const GameSource& game, const Listing& listing,
                                          const std::vector<datafile::TileSetDef>& tileSets,
                                          const std::map<std::string, int32_t>& objects,
                                          std::map<std::string, int32_t>& indexOf) {
    // The routines of each room, by number.
    std::map<std::string, std::map<int32_t, Routine>> routines;
    // The two names of one number fill the two halves of one slot, in whichever order they come.
    for (const RoomCode& code : listing.roomCode) {
        Routine& slot = routines[code.room][code.number];
        (code.preCreate ? slot.preCreate : slot.create) = code.codeIndex;
    }
    int32_t count = 0;
    for (const RoomSource& room : game.rooms) {
        indexOf[room.name] = room.index;
        count = std::max(count, room.index + 1);
    }
    // Checked up front, because the loop over the rooms looks routines up by room name and would
    // pass over those of an unknown room without a word.
    for (const RoomCode& code : listing.roomCode) {
        if (indexOf.count(code.room) == 0) {
            throw SourceError(game.listingPath, code.codeIndex + 1,
                              "room creation code " + game.listing[size_t(code.codeIndex)] + ": no room " + code.room);
        }
    }
    for (const RoomCodeSource& code : game.roomCode) {
        if (indexOf.count(code.room) == 0) throw SourceError(game.roomCodePath, code.line, "no room " + code.room);
    }
    for (const auto& [room, code] : listing.roomCreate) {
        if (indexOf.count(room) == 0) {
            throw SourceError(game.listingPath, code + 1, "room code " + game.listing[size_t(code)] + ": no room " + room);
        }
    }
    std::vector<datafile::RoomDef> rooms{size_t(count)};
    // A slot that no source room fills keeps this name; the others are renamed below.
    for (size_t i = 0; i < rooms.size(); ++i) rooms[i].name = "rm_meta_" + std::to_string(i);
    int32_t nextInstance = kFirstInstanceId, nextLayerId = 1;
    for (const RoomSource& listed : game.rooms) {
        const std::string file = listed.file.empty() ? game.directory + "/game.json" : listed.file;
        const TemplateSource* t = FindTemplate(game, listed, file);
        // A room without routines gets an empty entry here. References into a std::map stay good
        // when entries are added, so this one lasts through the loop.
        const auto& own = routines[listed.name];
        // A room built from its template gets as many marked instances as it has routines. From
        // here on it passes the same checks as a room with a file.
        const RoomSource room = listed.file.empty() ? StubRoom(game, listed, t, int32_t(own.size())) : listed;
        if (t != nullptr) {
            // Layers are compared by name alone, and a room may have more of them than its
            // template.
            for (const TileLayerSource& layer : t->layers) {
                if (std::none_of(room.layers.begin(), room.layers.end(), [&](const auto& l) { return l.name == layer.name; })) {
                    throw SourceError(file, room.line, "room " + room.name + " lacks layer " + layer.name + " of template " + room.templateName);
                }
            }
            // The name must be the same: an instance of an object that merely inherits from the
            // required one does not count.
            for (const std::string& object : t->requiredObjects) {
                if (std::none_of(room.instances.begin(), room.instances.end(), [&](const auto& in) { return in.object == object; })) {
                    throw SourceError(file, room.line, "room " + room.name + " lacks an instance of " + object + " (template " +
                                                           room.templateName + ")");
                }
            }
        }
        datafile::RoomDef& d = rooms[size_t(room.index)];
        d.name = room.name;
        d.width = room.width;
        d.height = room.height;
        d.speed = room.speed;
        if (const auto create = listing.roomCreate.find(room.name); create != listing.roomCreate.end()) {
            d.creationCode = create->second;
        }
        d.layers = BuildLayers(room, tileSets, file, nextLayerId);
        SetDrawingViews(d);
        const auto firstInstanceLayer = std::find_if(room.layers.begin(), room.layers.end(), [](const auto& l) { return l.tileset < 0; });
        // The number of marked instances so far, which is also the routine number of the next one.
        int32_t marked = 0;
        std::vector<int32_t> markedObjects;
        for (const InstanceSource& in : room.instances) {
            const auto object = objects.find(in.object);
            if (object == objects.end()) throw SourceError(file, in.line, "room " + room.name + ": unknown object " + in.object);
            // The counter has not yet moved on for this instance, so it still holds the instance's
            // own routine number. This test must stay above the increment further down.
            if (IsA(game, in.object, kNavigationButton) && !(in.creationCode && CreateSets(game, room.name, marked, kTargetRoom))) {
                throw SourceError(file, in.line, "navigation button " + in.object + " at " + std::to_string(in.x) + "," +
                                                     std::to_string(in.y) + " has no creation code that sets " + kTargetRoom);
            }
            if (IsA(game, in.object, kFireflyArea)) {
                const double width = StretchedWidth(game, in);
                // An object without a sprite has width 0 and a mirrored one a negative width, so
                // both are refused here.
                if (width <= 0 || width >= kFireflyAreaMaxWidth) {
                    throw SourceError(file, in.line, "firefly area " + in.object + " is " + std::to_string(int64_t(width)) +
                                                         " pixels wide; it must be wider than 0 and narrower than 19200");
                }
            }
            datafile::RoomInstanceDef def;
            def.x = in.x;
            def.y = in.y;
            def.xscale = float(in.xscale);
            def.yscale = float(in.yscale);
            def.object = object->second;
            def.id = nextInstance++;
            // Without an instance layer the search ends past the last layer, so the index equals
            // the number of layers. The check below then catches it, along with a given layer that
            // is too high.
            const int32_t layer = in.layer >= 0 ? in.layer : int32_t(firstInstanceLayer - room.layers.begin());
            if (size_t(layer) >= room.layers.size()) {
                throw SourceError(file, in.line, "room " + room.name + " has no instance layer for " + in.object);
            }
            // The layer lists just the id; the definition itself goes into the room's own list.
            d.layers[size_t(layer)].instances.push_back(def.id);
            if (in.creationCode) {
                markedObjects.push_back(def.object);
                // The counter moves on for each marked instance, whether or not a routine is found
                // for it.
                const auto bound = own.find(marked++);
                if (bound != own.end()) {
                    def.preCreateCode = bound->second.preCreate;
                    def.creationCode = bound->second.create;
                }
            }
            d.instances.push_back(def);
        }
        // A room whose code is not compiled yet may already mark the instances that will carry it.
        if (!own.empty() && (marked != int32_t(own.size()) || own.rbegin()->first != marked - 1)) {
            // Routine numbers are distinct and not negative, so n of them ending at n - 1 must be
            // 0 to n - 1. Three marked instances with routines 0, 1 and 3 agree in count, but the
            // last number is 3 and not 2, so the room is refused.
            throw SourceError(file, room.line, "room " + room.name + " marks " + std::to_string(marked) +
                                           " instances with creation code, the listing has routines for " +
                                           std::to_string(own.size()));
        }
        CheckRoomCode(game, room, own, markedObjects);
    }
    return rooms;
}

}  // namespace

std::vector<uint8_t> CompileGame(const GameSource& game) {
    const Listing listing = ReadListing(game);
    std::map<std::string, int32_t> objectIndex, roomIndex;
    // Built before the objects and rooms, which are checked against its sprites and tile sets.
    const TextureAssets textures = BuildTextureAssets(game);
    // A text that overflows its box or lacks a glyph in its font would reach the player broken.
    if (const std::vector<std::string> unfit = CheckTextWidths(game.directory, textures.fonts, game.sprites); !unfit.empty()) {
        // All the unfit texts go into one message, a line for each, so that they can be seen
        // together.
        std::string message = std::to_string(unfit.size()) + " texts do not fit their boxes or fonts:";
        for (const std::string& line : unfit) message += "\n  " + line;
        throw SourceError(game.directory + "/i18n", 1, message);
    }
    // Fills the object index that BuildRooms needs to resolve its instances, so this call has to
    // come first.
    const std::vector<datafile::ObjectDef> objects = BuildObjects(game, listing, int32_t(textures.sprites.size()), objectIndex);
    const std::vector<datafile::RoomDef> rooms = BuildRooms(game, listing, textures.tileSets, objectIndex, roomIndex);

    datafile::GeneralHeader header = game.header;
    // Instances made while the game runs get ids above every id the rooms place.
    for (const datafile::RoomDef& room : rooms) {
        // The header's own value stays when it is already higher than the ids placed.
        for (const datafile::RoomInstanceDef& in : room.instances) header.lastInstanceId = std::max(header.lastInstanceId, in.id);
    }
    // The source orders rooms by name and the file by index, so this waits until BuildRooms has
    // filled the room index.
    for (const std::string& name : game.roomOrder) {
        const auto room = roomIndex.find(name);
        if (room == roomIndex.end()) throw SourceError(game.directory + "/game.json", 1, "room order: no room " + name);
        header.roomOrder.push_back(room->second);
    }
    datafile::DataFileWriter writer;
    datafile::WriteGeneralHeader(writer, header);
    writer.PlaceStrings();
    datafile::WriteOptions(writer, game.options);
    datafile::WriteExtensions(writer, game.extensions);
    // Kept until the end, because the audio entries are written much later than the sounds that go
    // with them.
    const SoundAssets sounds = BuildSounds(game);
    datafile::WriteSounds(writer, sounds.sounds);
    // Page entries come first: sprites, tile sets and embedded images point at them.
    const std::vector<datafile::Ref> entries = datafile::WriteTexturePageEntries(writer, textures.entries);
    datafile::WriteSprites(writer, textures.sprites, true, entries);
    datafile::WriteTileSets(writer, textures.tileSets, entries);
    datafile::WriteScripts(writer, listing.scripts);
    datafile::WriteFonts(writer, textures.fonts, entries);
    datafile::WriteWordList(writer, "GLOB", listing.globalScripts);
    datafile::WriteShaders(writer, BuildShaders(game));
    datafile::WriteObjects(writer, objects, header.formatVersion);
    datafile::WriteRooms(writer, rooms);
    datafile::WriteTexturePages(writer, textures.pages);
    datafile::WriteAudioEntries(writer, sounds.entries);
    // The fallback's number counts in the texture entries, so the references returned for them
    // must be in the same order.
    datafile::WriteEmbeddedImages(writer, {{kFallbackImageName, entries[size_t(textures.fallbackEntry)]}});
    return writer.Build();
}

}  // namespace gamedata
