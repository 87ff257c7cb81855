#pragma once

// Small tilemaps written as grids of tile numbers: made in the booted game on a layer of their own,
// read back, and shown as text (one row a line, the numbers apart by spaces), also against a
// reviewed golden text file.
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tilegrid {

using Grid = std::vector<std::vector<int>>;

inline harness::Value Num(double number) { return harness::Value::Of(number); }

// A tilemap of wall set 0 holding the grid, with rows of one width.
inline harness::Value Make(harness::GameHarness& game, const Grid& cells) {
    const harness::Value layer = game.call("layer_create", {Num(500), harness::Value::Of("Test_Walls")});
    const harness::Value tilemap = game.call(
        "layer_tilemap_create", {layer, Num(0), Num(0), Num(0), Num(double(cells.at(0).size())), Num(double(cells.size()))});
    for (size_t y = 0; y < cells.size(); ++y) {
        for (size_t x = 0; x < cells[y].size(); ++x) {
            if (cells[y][x] != 0) game.call("tilemap_set", {tilemap, Num(cells[y][x]), Num(double(x)), Num(double(y))});
        }
    }
    return tilemap;
}

inline Grid Read(harness::GameHarness& game, const harness::Value& tilemap) {
    const int width = int(game.call("tilemap_get_width", {tilemap}).Number());
    const int height = int(game.call("tilemap_get_height", {tilemap}).Number());
    Grid grid(static_cast<size_t>(height), std::vector<int>(static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            grid[size_t(y)][size_t(x)] = int(game.call("tilemap_get", {tilemap, Num(x), Num(y)}).Number());
        }
    }
    return grid;
}

inline std::string Text(const Grid& grid) {
    std::ostringstream out;
    for (const auto& row : grid) {
        for (size_t x = 0; x < row.size(); ++x) out << (x ? " " : "") << row[x];
        out << "\n";
    }
    return out.str();
}

// Compares the text with the golden file in the game tests' folder; a mismatch writes the actual
// text under "tilemap-failures/" beside the test's log, to be checked by eye and copied over.
inline ::testing::AssertionResult MatchesGolden(const std::string& actual, const std::string& name) {
    std::ifstream file(std::string(GAME_TESTS_DIR) + "/" + name);
    std::stringstream golden;
    golden << file.rdbuf();
    if (golden.str() == actual) return ::testing::AssertionSuccess();
    std::filesystem::create_directories("tilemap-failures");
    std::ofstream("tilemap-failures/" + name, std::ios::binary) << actual;
    return ::testing::AssertionFailure() << name << " differs; the actual tiles are in tilemap-failures/" << name;
}

}  // namespace tilegrid
