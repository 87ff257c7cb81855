#pragma once

// The game's level catalogue as the checker reads it from the game's own tables, and what the
// built data file holds for each level room.
#include "support/GameHarness.h"

#include <ostream>
#include <string>
#include <vector>

namespace levels {

constexpr int kWorlds = 5, kLevelsPerWorld = 25, kSecretWorlds = 4, kSecretsPerWorld = 4;

// A level by its place in the catalogue: slot 0-24 of a world, or secret 0-3 of worlds 0-3.
struct Place {
    int world = 0;
    int slot = 0;
    bool secret = false;
};
// Every place, normal levels of each world in play order, then the secret levels.
std::vector<Place> AllPlaces();
// "World1_Level05", "World1_SecretA".
std::string PlaceName(const Place& place);
// How a test names the place in its output.
void PrintTo(const Place& place, std::ostream* out);

struct Level {
    Place place;
    int room = -1;
    std::string roomName;
    double gold = -1, developer = -1;  // ticks
    // Built from the level template without a room file: its wall layer is empty.
    bool stub = false;
};

// Reads the catalogue from a booted game: rooms from the manager's world lists, times through the
// game's own target-time scripts.
std::vector<Level> ReadCatalogue(harness::GameHarness& game);

// An instance placed in the room, in creation order.
struct Placed {
    int object = -1;
    std::string objectName;
    int x = 0, y = 0;
    double xscale = 1, yscale = 1;
};

// What the built data file holds for a room, read through the runner's room table.
struct RoomFacts {
    int width = 0, height = 0;
    std::vector<Placed> placed;
    // The wall layer "Tiles" as cells, row-major, 0 for empty; empty when the room lacks the layer.
    int columns = 0, rows = 0;
    std::vector<unsigned> walls;

    bool Wall(int column, int row) const;
    bool HasWalls() const;
};
RoomFacts ReadRoom(harness::GameHarness& game, int room);

}  // namespace levels
