// The walls of the levels as the tiling shapes them: the autotiler's rules on small tilemaps made
// for each case, the secret layers, the driver's calls of each world's generators, the variants
// of thick walls, and the placement checks, in the booted game.
#include "common/GameCode.h"
#include "game/BootedSuite.h"
#include "game/TileGrid.h"
#include "runtime/gc/GlobalRoots.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"
#include "tiles/WallAutotile.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using harness::Value;
using tilegrid::Grid;

// Room 28 is the usual setting. Tests move to room 27 to see the secret globals fall to -1 and the
// driver tile the walls alone, or just to leave room 28 and have it built again.
constexpr int kLevelRoom = 28, kRoomWithoutSecrets = 27;
constexpr int kSecretArea = 187, kSquareMask = 861;

Value Num(double number) { return Value::Of(number); }
Value Text(const char* text) { return Value::Of(text); }

// The game booted once for the suite and standing in room 28, whose walls have a secret pocket.
class WallTilingTest : public BootedSuite<kLevelRoom> {
protected:
    // The tilemap globals hold ids that read as plain numbers, so a result can be handed back to
    // the game through Num. A value of -1 means the room has no such tilemap.
    static double Global(const char* name) { return game_->global(name).Number(); }

    // A tilemap of wall set 0, '#' cells holding tile 1.
    static Value Tilemap(const std::vector<std::string>& rows) {
        // The first row sets the width, so the other rows must not be longer, and at(0) throws on
        // an empty list.
        Grid cells(rows.size(), std::vector<int>(rows.at(0).size()));
        for (size_t y = 0; y < rows.size(); ++y) {
            for (size_t x = 0; x < rows[y].size(); ++x) cells[y][x] = rows[y][x] == '#';
        }
        return tilegrid::Make(*game_, cells);
    }
    // Grids are indexed row first, so column x of row y is grid[y][x], while the game's own
    // tilemap calls take x before y.
    static Grid Cells(const Value& tilemap) { return tilegrid::Read(*game_, tilemap); }
    static std::string Rows(const Grid& grid) { return tilegrid::Text(grid); }

};

// Most shapes are ringed with empty cells because a cell past the edge counts as wall. That is why
// the full top row gets 45: its north side lies outside the map and only its south is open. A cell
// whose neighbours match no rule keeps the 1 it started with.
TEST_F(WallTilingTest, EachPatternOfNeighboursGetsItsWallTile) {
    const struct {
        const char* name;
        std::vector<std::string> rows;
        Grid tiles;
    } kCases[] = {
        {"a 3 by 3 block: corners, faces and the enclosed centre",
         {".....", ".###.", ".###.", ".###.", "....."},
         {{0, 0, 0, 0, 0}, {0, 52, 44, 53, 0}, {0, 46, 40, 43, 0}, {0, 54, 45, 55, 0}, {0, 0, 0, 0, 0}}},
        {"a horizontal strip", {".....", ".###.", "....."}, {{0, 0, 0, 0, 0}, {0, 62, 65, 63, 0}, {0, 0, 0, 0, 0}}},
        {"a vertical strip", {"...", ".#.", ".#.", ".#.", "..."}, {{0, 0, 0}, {0, 60, 0}, {0, 64, 0}, {0, 61, 0}, {0, 0, 0}}},
        {"a lone cell", {"...", ".#.", "..."}, {{0, 0, 0}, {0, 41, 0}, {0, 0, 0}}},
        {"the corner of an L is a joint", {"....", ".#..", ".##.", "...."}, {{0, 0, 0, 0}, {0, 60, 0, 0}, {0, 41, 63, 0}, {0, 0, 0, 0}}},
        {"the centre of a plus is a joint",
         {".....", "..#..", ".###.", "..#..", "....."},
         {{0, 0, 0, 0, 0}, {0, 0, 60, 0, 0}, {0, 62, 41, 63, 0}, {0, 0, 61, 0, 0}, {0, 0, 0, 0, 0}}},
        {"diagonal neighbours alone match no rule",
         {"....", ".#..", "..#.", "...."},
         {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}},
        {"cells past the edges count as walls", {"###", "###"}, {{40, 40, 40}, {40, 40, 40}}},
        {"a full top row faces south", {"####", "....", "...."}, {{45, 45, 45, 45}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Value tilemap = Tilemap(c.rows);
        // The two -1 arguments mean no companion and no area, so the whole map is visited and its
        // own cells alone decide the tiles.
        Call("scr_generate_tiles_tower", {Num(1), tilemap, Num(-1), Num(-1)});
        EXPECT_EQ(Rows(Cells(tilemap)), Rows(c.tiles));
    }
}

TEST(WallAutotileRulesTest, Exactly55MasksMatchNoRule) {
    int unmatched = 0;
    // The 256 masks are all the combinations of eight neighbours, and a negative tile means no
    // rule matched. The count notices a rule that gains or loses masks even when none of the
    // patterns above uses them.
    for (int mask = 0; mask < 256; ++mask) unmatched += game::WallTileForMask(game::NeighbourMask(mask)) < 0;
    EXPECT_EQ(unmatched, 55);
}

TEST_F(WallTilingTest, TheCompanionsFilledCellsCountAsWalls) {
    const Value walls = Tilemap({"...", ".#.", "..."}), secret = Tilemap({"...", "..#", "..."});
    Call("scr_generate_tiles_tower", {Num(1), walls, secret, Num(-1)});
    EXPECT_EQ(Cells(walls)[1][1], 62) << "a strip's left end, with the secret wall to the east";
    EXPECT_EQ(Cells(secret)[1][2], 1) << "the companion is only read";
    // The same cell without the companion is the control: it has no neighbour at all and becomes
    // the lone tile 41, so the 62 above can only come from the secret cell to its east.
    const Value alone = Tilemap({"...", ".#.", "..."});
    Call("scr_generate_tiles_tower", {Num(1), alone, Num(-1), Num(-1)});
    EXPECT_EQ(Cells(alone)[1][1], 41);
}

TEST_F(WallTilingTest, AnAreaNarrowsTheVisitedCellsAndTheRevealFormWritesOnlyTheOutput) {
    // An area whose bounding box is (64, 32)-(95, 63): a 16-pixel square mask scaled to 32 pixels.
    const int area = int(Call("instance_create_depth", {Num(64), Num(32), Num(0), Num(kSecretArea)}).Number());
    for (const auto& [name, value] :
         {std::pair{"sprite_index", double(kSquareMask)}, {"image_xscale", 2.0}, {"image_yscale", 2.0}}) {
        Call("variable_instance_set", {Num(area), Text(name), Num(value)});
    }
    // The cell ranges below are worked out from these inclusive edges, 64 + 32 - 1 = 95 and 32 +
    // 32 - 1 = 63, so the test stops here if the scaled mask gives another box.
    ASSERT_EQ(game_->var(area, "bbox_right").Number(), 95);
    ASSERT_EQ(game_->var(area, "bbox_bottom").Number(), 63);
    const std::vector<std::string> solid(8, "##########");
    std::vector<std::string> holed = solid, pocket(8, "..........");
    // The two maps are complements: the nine cells cut out of the walls, columns 4-6 and rows 2-4,
    // are the ones filled in the pocket.
    for (int y = 2; y <= 4; ++y) {
        holed[size_t(y)].replace(4, 3, "...");
        pocket[size_t(y)].replace(4, 3, "###");
    }

    // In place, the area's cells are rounded down (columns 4-5, rows 2-3) and one more around.
    const Value walls = Tilemap(solid), companion = Tilemap(pocket);
    // The box's far edges, 95 / 16 = 5.9 and 63 / 16 = 3.9, round down to column 5 and row 3. With
    // the margin, columns 3-6 and rows 1-4 become the enclosed tile 40, and the cells that keep
    // their 1 show where the scan stopped.
    Call("scr_generate_tiles_tower", {Num(1), walls, companion, Num(area)});
    Grid expected(8, std::vector<int>(10, 1));
    for (int y = 1; y <= 4; ++y) {
        for (int x = 3; x <= 6; ++x) expected[size_t(y)][size_t(x)] = 40;
    }
    EXPECT_EQ(Rows(Cells(walls)), Rows(expected));

    // The reveal rounds to the nearest cell (columns 4-6, rows 2-4), visits columns 3-7 and rows
    // 1-5, and shapes the walls around the pocket as if the pocket were open.
    const Value holedWalls = Tilemap(holed), output = Tilemap(std::vector<std::string>(8, ".........."));
    Call("scr_generate_secrettiles_tower", {Num(1), holedWalls, companion, Num(area), output});
    // The same edges now round up to column 6 and row 4. Cell (3, 1) is open only to the southeast
    // and gets 51, (4, 1) is open to the south and gets 45, and (3, 2) is open to the east and
    // gets 43. The pocket's cells have no wall in the holed map and stay 0.
    const Grid revealed = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},   {0, 0, 0, 51, 45, 45, 45, 50, 0, 0}, {0, 0, 0, 43, 0, 0, 0, 46, 0, 0},
        {0, 0, 0, 43, 0, 0, 0, 46, 0, 0}, {0, 0, 0, 43, 0, 0, 0, 46, 0, 0},    {0, 0, 0, 49, 44, 44, 44, 48, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(Rows(Cells(output)), Rows(revealed));
    EXPECT_EQ(Rows(Cells(holedWalls)), Rows(Cells(Tilemap(holed)))) << "the walls keep their cells";
    Call("instance_destroy", {Num(area)});
}

TEST_F(WallTilingTest, ASecretLayerGetsAnEmptyRoomSizedLayerInFrontInTheWorldsSecretSet) {
    const Value extra(Call("layer_get_id", {Text("Tiles_Secret_Extra")}));
    ASSERT_NE(extra.Number(), -1);
    EXPECT_EQ(Call("layer_get_depth", {extra}).Number(), -11);
    const double tilemap = Global("walls_secret_extra");
    EXPECT_EQ(Global("walls_secret"), Call("layer_tilemap_get_id", {Text("Tiles_Secret")}).Number());
    const Grid cells = Cells(Num(tilemap));
    ASSERT_EQ(cells.size(), 23u);
    ASSERT_EQ(cells[0].size(), 40u);
    EXPECT_EQ(Rows(cells), Rows(Grid(23, std::vector<int>(40, 0))));
    EXPECT_EQ(Call("tilemap_get_tileset", {Num(tilemap)}).Number(), 9) << "the tower's";

    const int manager = int(Global("manager"));
    // The secret set follows the manager's current_world, while the generators in the tests below
    // follow the world of obj_level_settings. World 7 has no set of its own and falls back to 9,
    // the set of world 0.
    const struct {
        int world, tileSet;
    } kWorlds[] = {{0, 9}, {1, 5}, {2, 11}, {3, 20}, {4, 19}, {7, 9}};
    for (const auto& c : kWorlds) {
        Call("variable_instance_set", {Num(manager), Text("current_world"), Num(c.world)});
        Call("scr_handle_secret_layers");
        // The global is read afresh after each call, since the handler may have put another
        // tilemap in it.
        EXPECT_EQ(Call("tilemap_get_tileset", {Num(Global("walls_secret_extra"))}).Number(), c.tileSet) << c.world;
    }

    Enter(kRoomWithoutSecrets);
    EXPECT_EQ(Global("walls_secret"), -1);
    EXPECT_EQ(Global("walls_secret_extra"), -1);
    EXPECT_EQ(Call("layer_get_id", {Text("Tiles_Secret_Extra")}).Number(), -1);
}

// The generators' calls as the driver makes them: each global that holds a generator is swapped
// for a method that records its name and arguments, and put back afterwards.
struct GeneratorCall {
    std::string name;
    std::vector<double> args;
};
// Kept outside the class because the recording functions are plain functions with no object to
// write to, and so that a test can read the calls after the recorder has gone.
std::vector<GeneratorCall> s_calls;

// One function is made for each name, which is how a recorded call knows which generator it stood
// in for. It reads its arguments as numbers and touches no tilemap, so the walls stay as they
// were.
template <game::FixedName N>
game::Value Record(const game::Script& s) {
    GeneratorCall call{N.text, {}};
    for (int i = 0; i < s.argc; ++i) call.args.push_back(s.Real(i));
    s_calls.push_back(call);
    return game::Value();
}

// The swap lasts as long as the object. Tests hold it in an inner block so that the real
// generators are back before the checks run, even if a check ends the test early.
class RecordedGenerators {
public:
    RecordedGenerators() {
        // A generator that is not listed here runs for real and leaves no record, so a test of
        // another world's calls needs its names added.
        Swap<"scr_generate_tiles_tower">();
        Swap<"scr_generate_variationtiles_tower">();
        Swap<"scr_generate_variationtiles_inner_walls_tower">();
        Swap<"scr_generate_secrettiles_forest">();
        Swap<"scr_generate_variationsecrettiles_forest">();
        s_calls.clear();
    }
    ~RecordedGenerators() {
        for (const auto& [global, original] : originals_) Globals().Set(*global, original);
    }

private:
    static game::Code Globals() { return {g_GlobalObject, g_GlobalObject}; }
    template <game::FixedName N>
    void Swap() {
        // The original must be saved before it is replaced, and each name may be swapped once per
        // object: the destructor restores from first to last, so a second entry for a name would
        // put the recorder back.
        originals_.push_back({&game::Global<N>, Globals().Get(game::Global<N>)});
        Globals().Set(game::Global<N>, game::MethodOf<Record<N>>(N.text, nullptr));
    }

    std::vector<std::pair<const game::GlobalName*, game::Value>> originals_;
};

TEST_F(WallTilingTest, TheDriverRunsTheWorldsGeneratorsOnTheWallsThenOnTheSecretWalls) {
    const double walls = Global("walls"), secret = Global("walls_secret");
    {
        RecordedGenerators recorded;
        Call("scr_generate_all_tiles", {Num(5)});
    }
    // The loop below indexes kExpected by the number of recorded calls, so a different count has
    // to end the test here.
    ASSERT_EQ(s_calls.size(), 6u);
    // Each layer is shaped first and varied after, because the variants replace the plain edges
    // that the shaping writes. In the second half walls and secret change places, each serving as
    // the other's companion. The closing -1 means no area, so the whole layer is tiled.
    const struct {
        const char* name;
        std::vector<double> args;
    } kExpected[] = {
        {"scr_generate_tiles_tower", {5, walls, secret, -1}},
        {"scr_generate_variationtiles_tower", {5, walls, secret, -1}},
        {"scr_generate_variationtiles_inner_walls_tower", {5, walls}},
        {"scr_generate_tiles_tower", {5, secret, walls, -1}},
        {"scr_generate_variationtiles_tower", {5, secret, walls, -1}},
        {"scr_generate_variationtiles_inner_walls_tower", {5, secret}},
    };
    for (size_t i = 0; i < s_calls.size(); ++i) {
        EXPECT_EQ(s_calls[i].name, kExpected[i].name) << i;
        EXPECT_EQ(s_calls[i].args, kExpected[i].args) << i;
    }

    Enter(kRoomWithoutSecrets);
    {
        RecordedGenerators recorded;
        Call("scr_generate_all_tiles", {Num(5)});
    }
    ASSERT_EQ(s_calls.size(), 3u) << "the walls only";
    EXPECT_EQ(s_calls[0].args, (std::vector<double>{5, Global("walls"), -1, -1}));
}

TEST_F(WallTilingTest, AWorldOutsideTheFiveTilesNothing) {
    const int settings = game_->instances("obj_level_settings").at(0);
    // The worlds with generators are 0 to 4. The values tried are the first number past them, a
    // fraction between two of them, and a negative one.
    for (const double world : {5.0, 2.5, -1.0}) {
        Call("variable_instance_set", {Num(settings), Text("world"), Num(world)});
        {
            RecordedGenerators recorded;
            Call("scr_generate_all_tiles", {Num(1)});
            Call("scr_regenerate_tiles", {Num(1), Num(-1)});
        }
        EXPECT_TRUE(s_calls.empty()) << world;
    }
}

TEST_F(WallTilingTest, ARevealRunsTheWorldsSecretGeneratorsOnTheExtraTilemap) {
    const int settings = game_->instances("obj_level_settings").at(0);
    Call("variable_instance_set", {Num(settings), Text("world"), Num(1)});
    {
        RecordedGenerators recorded;
        // The area id is made up: the recorders only note it, so no such instance has to exist,
        // and finding it in both calls shows that it is passed on unchanged.
        Call("scr_regenerate_tiles", {Num(3), Num(100123)});
    }
    const std::vector<double> args{3, Global("walls"), Global("walls_secret"), 100123, Global("walls_secret_extra")};
    ASSERT_EQ(s_calls.size(), 2u);
    EXPECT_EQ(s_calls[0].name, "scr_generate_secrettiles_forest");
    EXPECT_EQ(s_calls[0].args, args);
    EXPECT_EQ(s_calls[1].name, "scr_generate_variationsecrettiles_forest");
    EXPECT_EQ(s_calls[1].args, args);
}

TEST_F(WallTilingTest, AfterATilingTheRandomSequenceStartsAgainFromTheRunsSeed) {
    const auto draws = [] {
        std::vector<double> values;
        for (int i = 0; i < 4; ++i) values.push_back(Call("random", {Num(1)}).Number());
        return values;
    };
    Call("random_set_seed", {Num(Global("seed"))});
    const std::vector<double> fromSeed = draws();
    for (const int world : {0, 1, 2, 3, 4}) {
        Call("variable_instance_set", {Num(game_->instances("obj_level_settings").at(0)), Text("world"), Num(world)});
        // This draw moves the sequence away from its start. The draws after the tiling can then
        // equal those from the run's seed only if the driver seeded the generator again, and not
        // with the 77 it was given.
        Call("random", {Num(1)});
        Call("scr_generate_all_tiles", {Num(77)});
        EXPECT_EQ(draws(), fromSeed) << world;
    }
}

TEST_F(WallTilingTest, ThickWallsGetSparseInteriorVariantsThatASecondRunKeeps) {
    const Value walls = Num(Global("walls"));
    const Grid tiled = Cells(walls);
    int variants = 0;
    for (const auto& row : tiled) {
        for (const int tile : row) {
            // The plain interior tile is 40, and its variants lie 40 apart below it in the same
            // column of the tile set: 80, 120 and 160.
            variants += tile == 80 || tile == 120 || tile == 160;
            // The interior's column; the edges have variants of their own.
            if (tile % 40 == 0) {
                EXPECT_LE(tile, 160);
            }
        }
    }
    EXPECT_GT(variants, 0);

    // Another seed picks other cells, so the second run does change the map. Each changed cell
    // must have been a plain 40 before, which shows that variants already placed are kept.
    Call("scr_generate_variationtiles_inner_walls_tower", {Num(12345), walls});
    const Grid again = Cells(walls);
    int changed = 0;
    for (size_t y = 0; y < again.size(); ++y) {
        for (size_t x = 0; x < again[y].size(); ++x) {
            if (again[y][x] == tiled[y][x]) continue;
            ++changed;
            EXPECT_EQ(tiled[y][x], 40) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 0);
}

TEST_F(WallTilingTest, ALevelIsTiledTheSameOnEveryVisit) {
    // Both layers go into one labelled text, so a single comparison and a single golden file cover
    // them.
    const auto both = [] {
        return "Tiles\n" + Rows(Cells(Num(Global("walls")))) + "Tiles_Secret\n" + Rows(Cells(Num(Global("walls_secret"))));
    };
    const std::string first = both();
    Enter(kRoomWithoutSecrets);
    Enter(kLevelRoom);
    EXPECT_EQ(both(), first);
    EXPECT_TRUE(tilegrid::MatchesGolden(first, "WallTilingTest_room_28.txt"));
}

TEST_F(WallTilingTest, APlacementCheckTestsTheCellsBeyondItsStart) {
    // Row 1 holds 44 in columns 1-3; column 0 holds 40 in rows 1-3.
    const Value tilemap = Tilemap({"....", "....", "....", "...."});
    for (int x = 1; x <= 3; ++x) Call("tilemap_set", {tilemap, Num(44), Num(x), Num(1)});
    for (int y = 1; y <= 3; ++y) Call("tilemap_set", {tilemap, Num(40), Num(0), Num(y)});
    // Directions are 0 down, 1 up, 2 left and 3 right. From (1, 1) to the right, distance 2 tests
    // columns 2 and 3, which hold 44; distance 3 also tests column 4, which lies outside and reads
    // -1, so it fails. A missing tilemap fails even at distance 0. The bounds count only when the
    // area is not -1: the "down" case starts at (0, 0), within its zero bounds, and still passes.
    const struct {
        const char* name;
        std::vector<double> args;  // tilemap (0 for the one above), x, y, direction, distance, value, area and bounds
        bool free;
    } kCases[] = {
        {"two cells to the right", {0, 1, 1, 3, 2, 44, -1, 0, 0, 0, 0}, true},
        {"distance 0 tests nothing", {0, 1, 1, 3, 0, 99, -1, 0, 0, 0, 0}, true},
        {"the start cell is not compared", {0, 0, 1, 3, 3, 44, -1, 0, 0, 0, 0}, true},
        {"one cell too many", {0, 1, 1, 3, 3, 44, -1, 0, 0, 0, 0}, false},
        {"down", {0, 0, 0, 0, 3, 40, -1, 0, 0, 0, 0}, true},
        {"up", {0, 0, 3, 1, 2, 40, -1, 0, 0, 0, 0}, true},
        {"left", {0, 3, 1, 2, 2, 44, -1, 0, 0, 0, 0}, true},
        {"past the edge reads -1", {0, 3, 1, 3, 1, -1, -1, 0, 0, 0, 0}, true},
        {"past the edge fails any tile", {0, 3, 1, 3, 1, 44, -1, 0, 0, 0, 0}, false},
        {"no tilemap", {-1, 1, 1, 3, 0, 44, -1, 0, 0, 0, 0}, false},
        {"a start inside the area", {0, 1, 1, 3, 2, 44, 1, 0, 2, 0, 2}, false},
        {"reversed bounds form the same area", {0, 1, 1, 3, 2, 44, 1, 2, 0, 2, 0}, false},
        {"only the start counts for the area", {0, 1, 1, 3, 2, 44, 1, 2, 3, 0, 3}, true},
        {"an unknown direction fails a tile", {0, 1, 1, 4, 1, 44, -1, 0, 0, 0, 0}, false},
        {"an unknown direction passes -1", {0, 1, 1, 4, 1, -1, -1, 0, 0, 0, 0}, true},
    };
    for (const auto& c : kCases) {
        std::vector<double> args = c.args;
        if (args[0] == 0) args[0] = tilemap.Number();
        const auto value = [&](size_t i) { return Num(args[i]); };
        const Value free = Call("scr_check_tile_free_for_variation",
                                {value(0), value(1), value(2), value(3), value(4), value(5), value(6), value(7), value(8), value(9), value(10)});
        EXPECT_EQ(free.Number() != 0, c.free) << c.name;
    }
    // The accepted tiles are tried beside their refused neighbours: 2 against 1, 13 against 14,
    // and 28 against 27. Empty cells (0) and cells off the map (-1) are refused too.
    for (const int tile : {2, 13, 28}) EXPECT_NE(Call("scr_tile_check_border_with_28", {Num(tile)}).Number(), 0) << tile;
    for (const int tile : {1, 14, 27, 0, -1}) EXPECT_EQ(Call("scr_tile_check_border_with_28", {Num(tile)}).Number(), 0) << tile;
}

}  // namespace
