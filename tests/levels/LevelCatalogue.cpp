/*
 * Builds the list of levels the tests run over and reads what each level's room contains.
 * AllPlaces and PlaceName work from constants alone, so test cases can be named before a game
 * boots. ReadCatalogue then walks those places in a booted game, asking it for room ids, names and
 * target times, and uses ReadRoom to tell stubs from levels with walls.
 */
#include "levels/LevelCatalogue.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "layers/LayerTypes.h"
#include "layers/Tilemap.h"

#include <cstring>

namespace levels {

namespace {

using harness::Value;

constexpr const char* kSecretLetters[kSecretsPerWorld] = {"A", "B", "C", "D"};

Value Num(double number) { return Value::Of(number); }

// Item n of the list that item `outer` of the manager's list of lists holds.
double ListItem(harness::GameHarness& game, const char* lists, int outer, int n) {
    const Value all = game.var(int(game.global("manager").Number()), lists);
    const Value list = game.call("ds_list_find_value", {all, Num(outer)});
    return game.call("ds_list_find_value", {list, Num(n)}).Number();
}

// Gives the first tilemap in a layer named "Tiles", or null; a "Tiles" layer without a tilemap
// does not end the search.
const CLayerTilemapElement* WallTilemap(const CRoom& room) {
    for (const CLayer* layer = room.layers.head; layer; layer = layer->next) {
        if (!layer->name || std::strcmp(layer->name, "Tiles") != 0) continue;
        for (const CLayerElement* element = layer->elements.head; element; element = element->next) {
            if (element->kind == LAYER_ELEMENT_TILEMAP) return static_cast<const CLayerTilemapElement*>(element);
        }
    }
    return nullptr;
}

}  // namespace

std::vector<Place> AllPlaces() {
    std::vector<Place> places;
    for (int world = 0; world < kWorlds; ++world) {
        for (int slot = 0; slot < kLevelsPerWorld; ++slot) places.push_back({world, slot, false});
    }
    for (int world = 0; world < kSecretWorlds; ++world) {
        for (int secret = 0; secret < kSecretsPerWorld; ++secret) places.push_back({world, secret, true});
    }
    return places;
}

std::string PlaceName(const Place& place) {
    const std::string world = "World" + std::to_string(place.world + 1);
    if (place.secret) return world + "_Secret" + kSecretLetters[place.slot];
    // Slots count from 0 and names from 1, padded to two digits: slot 4 gives "05", slot 9 gives
    // "10".
    return world + "_Level" + (place.slot < 9 ? "0" : "") + std::to_string(place.slot + 1);
}

void PrintTo(const Place& place, std::ostream* out) { *out << PlaceName(place); }

std::vector<Level> ReadCatalogue(harness::GameHarness& game) {
    std::vector<Level> catalogue;
    for (const Place& place : AllPlaces()) {
        Level level;
        level.place = place;
        level.room = int(ListItem(game, place.secret ? "list_worlds_secrets" : "list_worlds", place.world, place.slot));
        level.roomName = game.call("room_get_name", {Num(level.room)}).Text();
        // The time scripts take a secret level by its letter and a normal one by its zero-based
        // slot.
        const Value which = place.secret ? Value::Of(kSecretLetters[place.slot]) : Num(place.slot);
        level.gold = game.call("scr_get_gold_time", {Num(place.world), which}).Number();
        level.developer = game.call("scr_get_dev_time", {Num(place.world), which}).Number();
        // A room id with no definition yields empty facts, so it counts as a stub too.
        level.stub = !ReadRoom(game, level.room).HasWalls();
        catalogue.push_back(level);
    }
    return catalogue;
}

bool RoomFacts::Wall(int column, int row) const {
    // Cells outside the grid are open. Without this test, column -1 of row 1 would read the last
    // cell of row 0.
    if (column < 0 || row < 0 || column >= columns || row >= rows) return false;
    return (walls[size_t(row) * size_t(columns) + size_t(column)] & TILE_INDEX_MASK) != 0;
}

bool RoomFacts::HasWalls() const {
    for (unsigned cell : walls) {
        if ((cell & TILE_INDEX_MASK) != 0) return true;
    }
    return false;
}

RoomFacts ReadRoom(harness::GameHarness& game, int room) {
    RoomFacts facts;
    const CRoom* definition = Room_Get(room);
    if (!definition) return facts;
    facts.width = definition->width;
    facts.height = definition->height;
    for (const RoomInstanceRecord& record : definition->instanceRecords) {
        // The record order is kept because callers compare positions in this list as creation
        // order.
        facts.placed.push_back({record.objectIndex, game.call("object_get_name", {Num(record.objectIndex)}).Text(), record.x,
                                record.y, record.xscale, record.yscale});
    }
    // The size and cells are set together, so walls holds columns * rows entries, as Wall needs;
    // otherwise all stay empty.
    if (const CLayerTilemapElement* tiles = WallTilemap(*definition); tiles && tiles->cells) {
        facts.columns = tiles->width;
        facts.rows = tiles->height;
        facts.walls.assign(tiles->cells, tiles->cells + size_t(tiles->width) * size_t(tiles->height));
    }
    return facts;
}

}  // namespace levels
