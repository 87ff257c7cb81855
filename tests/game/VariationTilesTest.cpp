// The variants that the worlds give their wall edges, on small tilemaps written as grids of tile
// numbers, and the walls of one level of each world as a player sees them, in the booted game.
#include "game/BootedSuite.h"
#include "game/TileGrid.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace {

using harness::Value;
using tilegrid::Grid;
using tilegrid::Num;

constexpr int kLevelRoom = 18, kOtherRoom = 27;
constexpr int kSecretArea = 187, kSquareMask = 861;

// A generator with the arguments of its form: (seed, tilemap, companion, area) in place, or
// (seed, walls, secret walls, area, output) for a revealed area.
struct Generator {
    const char* name;
    bool toOutput;
};

const Generator kTower{"scr_generate_variationtiles_tower", false};
const Generator kTowerSecret{"scr_generate_variationsecrettiles_tower", true};
const Generator kForest{"scr_generate_variationtiles_forest", false};
const Generator kForestSecret{"scr_generate_variationsecrettiles_forest", true};
const Generator kMoon{"scr_generate_variationtiles_moon", false};
const Generator kVolcano{"scr_generate_variationtiles_volcano", false};
const Generator kDeathrealmSecret{"scr_generate_variationsecrettiles_deathrealm", true};

// The game booted once for the suite, standing in a tower level.
class VariationTilesTest : public BootedSuite<kLevelRoom> {
protected:
    static Value Make(const Grid& cells) { return tilegrid::Make(*game_, cells); }
    static Grid Read(const Value& tilemap) { return tilegrid::Read(*game_, tilemap); }
    static Grid Filled(size_t width, size_t height, int tile) { return Grid(height, std::vector<int>(width, tile)); }

    // Runs an in-place generator on the tilemap, or a reveal generator with the tilemap as its
    // output and the walls as its second argument.
    static void Run(const Generator& g, double seed, const Value& tilemap, const Value& companion, const Value& area,
                    const Value& walls = Num(-1)) {
        if (g.toOutput) {
            Call(g.name, {Num(seed), walls, companion, area, tilemap});
        } else {
            Call(g.name, {Num(seed), tilemap, companion, area});
        }
    }
    // The grid after the generator ran on it in place (or as the output, beside empty walls of its
    // size), with no companion and no area.
    static Grid Varied(const Generator& g, double seed, const Grid& cells) {
        const Value tilemap = Make(cells);
        Run(g, seed, tilemap, Num(-1), Num(-1), Make(Filled(cells[0].size(), cells.size(), 0)));
        return Read(tilemap);
    }

    // The numbers the game's random generator gives after being seeded, one per call of `draw`.
    static std::vector<double> Draws(double seed, const std::function<double()>& draw, int count) {
        Call("random_set_seed", {Num(seed)});
        std::vector<double> values;
        for (int i = 0; i < count; ++i) values.push_back(draw());
        return values;
    }
    static double Irandom(double low, double high) { return Call("irandom_range", {Num(low), Num(high)}).Number(); }
    // The draws of one edge: the forest's, three in four for its own tile; the death realm's, row
    // 4 half as likely as each of rows 1 to 3.
    static double ForestDraw() { return Call("choose", {Num(1), Num(1), Num(1), Num(2)}).Number(); }
    static double DeathRealmDraw() {
        return Call("choose", {Num(1), Num(1), Num(2), Num(2), Num(3), Num(3), Num(4)}).Number();
    }
    static double FourRows() { return Irandom(1, 4); }
    // The first seed whose first draw from low to high is the given number.
    static double SeedDrawingFirst(double low, double high, double wanted) {
        for (double seed = 1; seed < 1000; ++seed) {
            if (Draws(seed, [&] { return Irandom(low, high); }, 1)[0] == wanted) return seed;
        }
        ADD_FAILURE() << "no seed draws " << wanted;
        return 0;
    }

    // An instance of the secret area whose bounding box is (x, y) to (x + 16 * scale - 1, y + 16 *
    // scale - 1).
    static Value Area(double x, double y, double scale) {
        const Value area = Call("instance_create_depth", {Num(x), Num(y), Num(0), Num(kSecretArea)});
        for (const auto& [name, value] :
             {std::pair{"sprite_index", double(kSquareMask)}, {"image_xscale", scale}, {"image_yscale", scale}}) {
            Call("variable_instance_set", {area, Value::Of(name), Num(value)});
        }
        return area;
    }

};

const Generator kEveryGenerator[] = {kTower, kTowerSecret, kForest, kForestSecret, kMoon, kVolcano, kDeathrealmSecret};

// One block of wall with every edge, interior cells, corners and an empty column.
const Grid kBlock = {
    {52, 44, 44, 44, 44, 44, 53, 0}, {46, 40, 40, 40, 40, 40, 43, 0}, {46, 40, 40, 40, 40, 40, 43, 0},
    {46, 40, 40, 40, 40, 40, 43, 0}, {54, 45, 45, 45, 45, 45, 55, 0},
};

TEST_F(VariationTilesTest, AnEmptyTilemapStaysEmptyAndEveryGeneratorEndsOnTheRunsSeed) {
    const double seed = game_->global("seed").Number();
    Call("random_set_seed", {Num(seed)});
    const std::vector<double> fromSeed = {Call("random", {Num(1)}).Number(), Call("random", {Num(1)}).Number()};
    for (const Generator& g : kEveryGenerator) {
        SCOPED_TRACE(g.name);
        Call("random", {Num(1)});
        const Grid empty = Filled(6, 4, 0);
        const Value tilemap = Make(empty), companion = Make(empty), walls = Make(empty);
        Run(g, 77, tilemap, companion, Num(-1), walls);
        EXPECT_EQ(std::vector<double>({Call("random", {Num(1)}).Number(), Call("random", {Num(1)}).Number()}), fromSeed);
        for (const Value& t : {tilemap, companion, walls}) EXPECT_EQ(tilegrid::Text(Read(t)), tilegrid::Text(empty));
    }
}

TEST_F(VariationTilesTest, OneSeedOnOneTilemapGivesTheSameTilesAndVariesSomeEdges) {
    for (const Generator& g : kEveryGenerator) {
        SCOPED_TRACE(g.name);
        const Grid first = Varied(g, 9, kBlock);
        EXPECT_EQ(tilegrid::Text(Varied(g, 9, kBlock)), tilegrid::Text(first));
        EXPECT_NE(tilegrid::Text(first), tilegrid::Text(kBlock));
    }
}

// The values of one column of a grid.
std::set<int> Column(const Grid& grid, size_t x) {
    std::set<int> values;
    for (const auto& row : grid) values.insert(row.at(x));
    return values;
}

TEST_F(VariationTilesTest, TowerFloorRunsNeedTwoPlainEdgesToTheRightAndSideWallPiecesTwoInteriorCells) {
    // Floors: a three-cell decoration starts only where two more floor cells follow.
    const Grid floors = Varied(kTower, 4, Filled(5, 12, 44));
    int decorations = 0;
    for (const auto& row : floors) {
        for (size_t x = 0; x < row.size(); ++x) {
            if (row[x] != 324) continue;
            ++decorations;
            ASSERT_LE(x, 2u) << tilegrid::Text(floors);
            EXPECT_EQ(row[x + 1], 364);
            EXPECT_EQ(row[x + 2], 404);
        }
    }
    EXPECT_GT(decorations, 0) << tilegrid::Text(floors);

    // Right walls: column 1 has only one cell to its left; column 4 has two interior cells.
    const Grid sides = Varied(kTower, 4, Grid(20, std::vector<int>{40, 43, 40, 40, 43}));
    EXPECT_EQ(Column(sides, 0), std::set<int>{40});
    EXPECT_EQ(Column(sides, 1), (std::set<int>{43, 83, 123}));
    int pieces = 0;
    for (const auto& row : sides) {
        const int variant = (row[4] - 3) / 40;
        EXPECT_EQ(row[4], 3 + 40 * variant);
        EXPECT_EQ(row[3], variant > 3 ? 2 + 40 * variant : 40);
        pieces += variant > 3;
    }
    EXPECT_GT(pieces, 0);

    // Walls three cells thick leave no room on either side; four cells do.
    const Grid thin = Varied(kTower, 4, Grid(20, std::vector<int>{46, 40, 43}));
    EXPECT_EQ(Column(thin, 0), (std::set<int>{46, 86, 126}));
    EXPECT_EQ(Column(thin, 1), std::set<int>{40});
    EXPECT_EQ(Column(thin, 2), (std::set<int>{43, 83, 123}));
    const Grid thick = Varied(kTower, 4, Grid(20, std::vector<int>{46, 40, 40, 43}));
    bool leftPiece = false;
    for (const auto& row : thick) {
        const int variant = (row[0] - 6) / 40;
        if (variant > 3) {
            leftPiece = true;
            EXPECT_EQ(row[1], 7 + 40 * variant);
        }
    }
    EXPECT_TRUE(leftPiece) << tilegrid::Text(thick);
}

TEST_F(VariationTilesTest, ATowerRunWhoseFirstCellDrawsEightBecomesOneDecorationAndItsCellsDrawNothing) {
    const double seed = SeedDrawingFirst(1, 8, 8);
    // The cells the decoration covers draw nothing: the fourth cell takes the second draw, with
    // no room after it.
    const std::vector<double> draws = Draws(seed, [] { return Irandom(1, 8); }, 1);
    const double fourth = Irandom(1, 7);
    ASSERT_EQ(draws[0], 8);
    EXPECT_EQ(tilegrid::Text(Varied(kTower, seed, {{44, 44, 44, 44}})),
              tilegrid::Text({{324, 364, 404, 4 + 40 * int(fourth)}}));
    EXPECT_EQ(tilegrid::Text(Varied(kTower, seed, {{45, 45, 45}})), tilegrid::Text({{325, 365, 405}}));

    // A run plain only in the companion leaves room too; the decoration goes to the tilemap.
    const Value tilemap = Make({{44, 0, 0}}), companion = Make({{0, 44, 44}});
    Run(kTower, seed, tilemap, companion, Num(-1));
    EXPECT_EQ(tilegrid::Text(Read(tilemap)), tilegrid::Text({{324, 364, 404}}));
    EXPECT_EQ(tilegrid::Text(Read(companion)), tilegrid::Text({{0, 44, 44}}));

    // With an area but no companion, every cell lies inside the area and nothing has room.
    const Value area = Area(0, 0, 1);
    const Value alone = Make({{44, 44, 44, 44}, {46, 40, 40, 43}});
    Run(kTower, seed, alone, Num(-1), area);
    // Column 0 draws first for its floor, then for its left wall, each without room.
    const std::vector<double> firstTwo = {Draws(seed, [] { return Irandom(1, 7); }, 1)[0], Irandom(1, 3)};
    const Grid cells = Read(alone);
    EXPECT_EQ(cells[0][0], 4 + 40 * int(firstTwo[0]));
    EXPECT_EQ(cells[1][0], 6 + 40 * int(firstTwo[1]));
    for (const int tile : cells[0]) EXPECT_LE(tile, 284);
    EXPECT_LE(cells[1][3], 123);
    EXPECT_EQ(cells[1][1], 40);
    EXPECT_EQ(cells[1][2], 40);
    Call("instance_destroy", {area});
}

TEST_F(VariationTilesTest, TheTowersRevealFormRoundsTheAreaAndGivesItsCellsNoDecoration) {
    // The area (64, 32)-(95, 63) covers columns 4-6 and rows 2-4 rounded, 4-5 and 2-3 rounded down.
    const double seed = SeedDrawingFirst(1, 8, 8);
    const std::vector<double> plain = Draws(seed, [] { return Irandom(1, 7); }, 3);
    const auto variant = [&](size_t i) { return 4 + 40 * int(plain[i]); };
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> output, walls;  // cells holding 44
        Grid expected;                                    // rows 2 and 3 of the output, columns 3-8
    } kCases[] = {
        {"inside the area", {{6, 3}}, {{7, 3}, {8, 3}}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, variant(0), 0, 0}}},
        {"in the margin", {{3, 2}}, {{4, 2}, {5, 2}}, {{324, 364, 404, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
        {"the output is not asked",
         {{3, 2}, {4, 2}, {5, 2}},
         {},
         {{variant(0), variant(1), variant(2), 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
    };
    const Value area = Area(64, 32, 2);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Grid output = Filled(10, 8, 0), walls = Filled(10, 8, 0);
        for (const auto& [x, y] : c.output) output[size_t(y)][size_t(x)] = 44;
        for (const auto& [x, y] : c.walls) walls[size_t(y)][size_t(x)] = 44;
        const Value outputMap = Make(output), wallsMap = Make(walls);
        Run(kTowerSecret, seed, outputMap, Make(Filled(10, 8, 0)), area, wallsMap);
        const Grid cells = Read(outputMap);
        const Grid rows = {std::vector<int>(cells[2].begin() + 3, cells[2].begin() + 9),
                           std::vector<int>(cells[3].begin() + 3, cells[3].begin() + 9)};
        EXPECT_EQ(tilegrid::Text(rows), tilegrid::Text(c.expected));
        EXPECT_EQ(tilegrid::Text(Read(wallsMap)), tilegrid::Text(walls));
    }
    Call("instance_destroy", {area});
}

TEST_F(VariationTilesTest, EachWorldDrawsItsOwnVariantsForEachEdge) {
    const std::vector<int> edges = {44, 45, 46, 43};
    const auto column = [](int edge, const std::vector<int>& rows) {
        std::set<int> tiles;
        for (const int row : rows) tiles.insert(edge - 40 + 40 * row);
        return tiles;
    };
    const struct {
        Generator generator;
        std::vector<std::vector<int>> rows;  // per edge, in the order of `edges`
    } kCases[] = {
        {kForest, {{1, 2}, {1, 2}, {1, 2}, {1, 2}}},
        {kForestSecret, {{1, 2}, {1, 2}, {1, 2}, {1, 2}}},
        {kMoon, {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}},
        {kVolcano, {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2}, {1, 2}}},
        {kDeathrealmSecret, {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}},
    };
    // Forty cells of each edge tile, and tiles that are no edge of the first row.
    Grid cells(40, std::vector<int>{44, 45, 46, 43, 40, 84, 83, 52, 0});
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.generator.name);
        const Grid varied = Varied(c.generator, 3, cells);
        for (size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(Column(varied, i), column(edges[i], c.rows[i])) << edges[i];
        for (size_t x = edges.size(); x < cells[0].size(); ++x) EXPECT_EQ(Column(varied, x), std::set<int>{cells[0][x]});
    }
}

TEST_F(VariationTilesTest, AVariantAlreadyThereIsNoCandidateAndDrawsNothing) {
    // 84 comes first in either scan order and 44 last; the 44 takes the first draw.
    const Grid cells = {{84, 0}, {40, 44}};
    const struct {
        Generator generator;
        std::function<double()> draw;
    } kCases[] = {
        {kForest, ForestDraw},
        {kMoon, FourRows},
        {kVolcano, FourRows},
        {kDeathrealmSecret, DeathRealmDraw},
    };
    for (const auto& c : kCases) {
        std::set<int> seen;
        for (double seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(c.generator.name) + " seed " + std::to_string(seed));
            const int tile = 4 + 40 * int(Draws(seed, c.draw, 1)[0]);
            EXPECT_EQ(tilegrid::Text(Varied(c.generator, seed, cells)), tilegrid::Text({{84, 0}, {40, tile}}));
            seen.insert(tile);
        }
        EXPECT_GT(seen.size(), 1u) << c.generator.name;
    }
}

TEST_F(VariationTilesTest, AnAreaWithACompanionLimitsTheScanToItsCellsAndAMarginOfOne) {
    const struct {
        const char* name;
        Generator generator;
        double x, y, scale;  // the area's box: (x, y) to (x + 16 scale - 1, y + 16 scale - 1)
        bool companion;
        int x0, y0, x1, y1;  // the cells expected to be scanned, bounds included
        bool rowsFirst;
        std::function<double()> draw;
    } kCases[] = {
        {"forest: (64, 32)-(95, 63) rounded down", kForest, 64, 32, 2, true, 3, 1, 6, 4, false,
         ForestDraw},
        {"forest reveal: rounded to the nearest", kForestSecret, 64, 32, 2, true, 3, 1, 7, 5, false,
         ForestDraw},
        {"forest: no companion scans everything", kForest, 64, 32, 2, false, 0, 0, 9, 7, false,
         ForestDraw},
        {"moon: columns 3-5, rows 2-4", kMoon, 48, 32, 3, true, 2, 1, 6, 5, true, FourRows},
        {"moon: clipped at the corner", kMoon, 0, 0, 2, true, 0, 0, 2, 2, true, FourRows},
        {"moon: no companion scans everything", kMoon, 48, 32, 3, false, 0, 0, 9, 7, true, FourRows},
        {"volcano: columns 3-5, rows 2-4", kVolcano, 48, 32, 3, true, 2, 1, 6, 5, true, FourRows},
        {"death realm: (48, 32)-(95, 79) rounded to the nearest", kDeathrealmSecret, 48, 32, 3, true, 2, 1, 7, 6, true,
         DeathRealmDraw},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Value area = Area(c.x, c.y, c.scale);
        const Value tilemap = Make(Filled(10, 8, 44));
        Run(c.generator, 21, tilemap, c.companion ? Make(Filled(10, 8, 0)) : Num(-1), area, Make(Filled(10, 8, 0)));
        Grid expected = Filled(10, 8, 44);
        const int count = (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1);
        const std::vector<double> draws = Draws(21, c.draw, count);
        for (int i = 0; i < count; ++i) {
            const int width = c.x1 - c.x0 + 1, height = c.y1 - c.y0 + 1;
            const int x = c.x0 + (c.rowsFirst ? i % width : i / height), y = c.y0 + (c.rowsFirst ? i / width : i % height);
            expected[size_t(y)][size_t(x)] = 4 + 40 * int(draws[size_t(i)]);
        }
        EXPECT_EQ(tilegrid::Text(Read(tilemap)), tilegrid::Text(expected));
        Call("instance_destroy", {area});
    }
}

TEST_F(VariationTilesTest, TheDeathRealmsRevealWithoutAnOutputWritesNothing) {
    const Value walls = Make(kBlock), secret = Make(kBlock), area = Area(16, 16, 2);
    Call(kDeathrealmSecret.name, {Num(5), walls, secret, area, Num(-1)});
    EXPECT_EQ(tilegrid::Text(Read(walls)), tilegrid::Text(kBlock));
    EXPECT_EQ(tilegrid::Text(Read(secret)), tilegrid::Text(kBlock));
    Call("instance_destroy", {area});
}

// The horizontal decoration over column 4, whose plain tile is 44, along row 0.
constexpr double kColumn = 4;

TEST_F(VariationTilesTest, TheRangeIsTheLongestRunOfPlainCellsToTheRightUpToTheLargestAsked) {
    const struct {
        const char* name;
        std::vector<int> row, companion;
        double x, largest;
        std::vector<double> area;  // the area and its cells x1, x2, y1, y2
        double range;
    } kCases[] = {
        {"five plain cells, up to ten", {0, 44, 44, 44, 44, 44, 0, 0}, {}, 0, 10, {-1, 0, 0, 0, 0}, 5},
        {"five plain cells, up to four", {0, 44, 44, 44, 44, 44, 0, 0}, {}, 0, 4, {-1, 0, 0, 0, 0}, 4},
        {"exactly three", {0, 44, 44, 44, 0, 0, 0, 0}, {}, 0, 10, {-1, 0, 0, 0, 0}, 3},
        {"two are too few", {0, 44, 44, 0, 0, 0, 0, 0}, {}, 0, 10, {-1, 0, 0, 0, 0}, 0},
        {"a largest run below three", {0, 44, 44, 44, 44, 44, 0, 0}, {}, 0, 2, {-1, 0, 0, 0, 0}, 0},
        {"the edge ends the run", {0, 0, 0, 0, 0, 0, 44, 44}, {}, 5, 10, {-1, 0, 0, 0, 0}, 0},
        {"plain in the companion only", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 44, 44, 44, 0, 0, 0, 0}, 0, 10, {-1, 0, 0, 0, 0}, 3},
        {"a start inside the area", {0, 44, 44, 44, 44, 44, 0, 0}, {}, 0, 10, {1, 0, 2, 0, 0}, 0},
        {"a start outside the area", {0, 44, 44, 44, 44, 44, 0, 0}, {}, 0, 10, {1, 1, 2, 0, 0}, 5},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Value tilemap = Make({c.row});
        const Value companion = c.companion.empty() ? Num(-1) : Make({c.companion});
        const Value range = Call("scr_check_tile_free_for_variation_range",
                                 {tilemap, Num(c.x), Num(0), Num(0), Num(0), Num(c.area[0]), Num(c.area[1]), Num(c.area[2]),
                                  Num(c.area[3]), Num(c.area[4]), companion, Num(kColumn), Num(c.largest)});
        EXPECT_EQ(range.Number(), c.range);
    }
}

TEST_F(VariationTilesTest, AHorizontalDecorationCoversPartOfTheRunOrTheCellGetsASingleVariant) {
    const auto decorate = [](const Value& tilemap, double x, double area, double largest, double row) {
        return Call("scr_handle_horizontal_deco", {tilemap, Num(x), Num(0), Num(0), Num(0), Num(area), Num(0), Num(2), Num(0),
                                                   Num(0), Num(-1), Num(largest), Num(kColumn), Num(row)})
            .Number();
    };
    const std::vector<int> run = {0, 44, 44, 44, 0, 0};

    // Exactly three plain cells to the right: a decoration of two or three cells from x, in rows
    // 8 (start), 9 (middle) and 10 (end).
    std::set<int> lengths;
    for (double seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const int length = int(Draws(seed, [] { return Irandom(2, 3); }, 1)[0]);
        lengths.insert(length);
        const Value tilemap = Make({run});
        Call("random_set_seed", {Num(seed)});
        EXPECT_EQ(decorate(tilemap, 0, -1, 10, 8), length - 1) << "the last cell decorated";
        const std::vector<int> expected =
            length == 2 ? std::vector<int>{324, 404, 44, 44, 0, 0} : std::vector<int>{324, 364, 404, 44, 0, 0};
        EXPECT_EQ(tilegrid::Text(Read(tilemap)), tilegrid::Text({expected}));
    }
    EXPECT_EQ(lengths, (std::set<int>{2, 3}));

    // No room, from a largest run below three or a start inside the area: one variant from rows 1
    // to the start's row less one.
    const struct {
        const char* name;
        double x, area, largest;
    } kSingles[] = {{"a largest run of two", 0, -1, 2}, {"a start inside the area", 0, 1, 10}};
    for (const auto& c : kSingles) {
        for (double seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            const int variant = int(Draws(seed, FourRows, 1)[0]);
            const Value tilemap = Make({run});
            Call("random_set_seed", {Num(seed)});
            EXPECT_EQ(decorate(tilemap, c.x, c.area, c.largest, 5), c.x);
            EXPECT_EQ(tilegrid::Text(Read(tilemap)), tilegrid::Text({{4 + 40 * variant, 44, 44, 44, 0, 0}}));
        }
    }
}

TEST_F(VariationTilesTest, OneLevelOfEachWorldLooksTheSameOnEveryVisitAndMatchesItsGolden) {
    const struct {
        int room, world;
    } kLevels[] = {{18, 0}, {37, 1}, {62, 2}, {85, 3}};
    for (const auto& level : kLevels) {
        SCOPED_TRACE(level.room);
        Enter(level.room);
        EXPECT_EQ(game_->var(game_->instances("obj_level_settings").at(0), "world").Number(), level.world);
        const auto walls = [] { return tilegrid::Text(Read(game_->global("walls"))); };
        const std::string first = walls();
        Enter(kOtherRoom);
        Enter(level.room);
        EXPECT_EQ(walls(), first);
        EXPECT_TRUE(tilegrid::MatchesGolden(first, "VariationTilesTest_room_" + std::to_string(level.room) + ".txt"));
    }
}

}  // namespace
