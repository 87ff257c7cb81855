// The death realm's walls and their variants, the moon's and volcano's walls around a revealed
// secret, the decoration along marked floors, and the inner autotiler and tile variants, on small
// tilemaps written as grids of tile numbers in the booted game.
#include "game/TileGrid.h"
#include "support/GameHarness.h"
#include "tiles/WallAutotile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using harness::Value;
using tilegrid::Grid;
using tilegrid::Num;

// Runs the game's tile scripts on small hand-written tilemaps and checks the tile numbers they
// leave. Most tests build a map with Walls or tilegrid::Make, call a script by name through Call,
// and read the result back with Cells. The booted game is shared by the whole suite, so its random
// sequence, console and instances carry over, and tests seed, measure or clean up around their own
// calls. The count of neighbour patterns needs no game and calls the C++ rules directly.
constexpr int kLevelRoom = 28;
constexpr int kSecretArea = 187, kSquareMask = 861, kMarker = 337, kPiece = 202;
constexpr int kSmallTileSet = 6;  // 80 tiles
constexpr int kDeathrealmTileSet = 4;

Value Text(const char* text) { return Value::Of(text); }

// The harness is static because booting is done once for the suite. A test must therefore not
// expect an empty console or a fresh random sequence; it notes the console's size or sets a seed
// before the call it checks.
class DeathrealmTilingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new harness::GameHarness(harness::Options(GAME_DATA));
        ASSERT_TRUE(game_->boot());
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }
    // The room change is checked after one run step. A failed assertion here keeps the test body
    // from running, so no script is called in a wrong room.
    void SetUp() override {
        ASSERT_NE(game_, nullptr);
        game_->goto_room(kLevelRoom);
        game_->run(1);
        ASSERT_EQ(game_->room(), kLevelRoom);
    }

    static Value Call(const char* name, std::initializer_list<Value> args = {}) { return game_->call(name, args); }
    // A tilemap holding the rows, '#' cells holding `fill`.
    static Value Walls(const std::vector<std::string>& rows, int fill = 1) {
        // The first row sets the width of the whole map, so there must be at least one row and no
        // later row may be longer than it.
        Grid cells(rows.size(), std::vector<int>(rows.at(0).size()));
        for (size_t y = 0; y < rows.size(); ++y) {
            for (size_t x = 0; x < rows[y].size(); ++x) cells[y][x] = rows[y][x] == '#' ? fill : 0;
        }
        return tilegrid::Make(*game_, cells);
    }
    static Grid Cells(const Value& tilemap) { return tilegrid::Read(*game_, tilemap); }
    static std::string Rows(const Grid& grid) { return tilegrid::Text(grid); }
    // Moves the game's own random sequence on by count draws. Two equal lists mean that the
    // sequence stood at the same point before both.
    static std::vector<double> Draws(int count) {
        std::vector<double> values;
        for (int i = 0; i < count; ++i) values.push_back(Call("random", {Num(1)}).Number());
        return values;
    }
    // Restarts the sequence from the game's global seed before drawing. It overwrites the current
    // position, so a caller that wants to compare must take its own draws first.
    static std::vector<double> DrawsAfterSeed(int count) {
        Call("random_set_seed", {Num(game_->global("seed").Number())});
        return Draws(count);
    }
    // An instance of the object whose box covers the pixels (x, y) to (x + width - 1, y + height - 1).
    static int Box(int object, double x, double y, double width, double height) {
        const Value layer = Call("layer_create", {Num(0)});
        const int id = int(Call("instance_create_layer", {Num(x), Num(y), layer, Num(object)}).Number());
        // The mask is 16 pixels square, so the wanted size divided by 16 is the scale: 48 by 32
        // pixels become 3 and 2, and a width of 26 becomes 1.625.
        for (const auto& [name, value] : {std::pair{"sprite_index", double(kSquareMask)},
                                          {"image_xscale", width / 16},
                                          {"image_yscale", height / 16}}) {
            Call("variable_instance_set", {Num(id), Text(name), Num(value)});
        }
        return id;
    }
    // Passing -1 for both the companion map and the area makes the script shape the whole map. The
    // area test passes real values for both instead.
    static void Autotile(const Value& tilemap) {
        Call("scr_generate_tiles_deathrealm", {Num(3), tilemap, Num(-1), Num(-1)});
    }

    static harness::GameHarness* game_;
};

harness::GameHarness* DeathrealmTilingTest::game_ = nullptr;

TEST_F(DeathrealmTilingTest, WallsTakeTheShapeTheirNeighboursCallFor) {
    // Tile 1 is the fill from Walls, so an expected 1 means the script found no shape and left the
    // cell alone. In the corner case the same lone block gives 55 rather than 41: neighbours
    // beyond the map's edge do not count as empty, and the result equals that of N, W and NW set.
    // In the last case the checked cell has walls just above and below it; the diagonal one
    // touches the cell above.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        int x, y, tile;
    } kCases[] = {
        {"a single block in empty space", {"...", ".#.", "..."}, 1, 1, 41},
        {"a single block in the top-left corner", {"#..", "...", "..."}, 0, 0, 55},
        {"N, W and NW set", {"##.", "##.", "..."}, 1, 1, 55},
        {"N, NE and W alone keep the cell", {".##", "##.", "..."}, 1, 1, 1},
        {"only diagonal neighbours keep the cell", {"#..", ".#.", "..#"}, 1, 1, 1},
        {"an enclosed cell", {"###", "###", "###"}, 1, 1, 40},
        {"an inner corner open to the north-west", {".###", "####", "####", "####"}, 1, 1, 48},
        {"a vertical strip with a diagonal wall above", {"#..", ".#.", ".#.", ".#."}, 1, 2, 64},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Value tilemap = Walls(c.rows);
        Autotile(tilemap);
        EXPECT_EQ(Cells(tilemap)[size_t(c.y)][size_t(c.x)], c.tile);
    }
}

// Tries each combination of the eight neighbours and counts how often a tile is chosen. The 55
// patterns that answer -1 have no rule, which leaves 256 - 55 = 201 patterns spread over 26 tiles.
// Comparing the complete map also catches a tile that should not turn up, such as 42 or 47.
TEST(DeathrealmWallRulesTest, TheRulesDecide201OfThe256NeighbourPatterns) {
    std::map<int, int> counts;
    for (int mask = 0; mask < 256; ++mask) ++counts[game::WallTileForMask(game::NeighbourMask(mask))];
    const std::map<int, int> expected = {{-1, 55}, {40, 1},  {41, 10}, {43, 5},  {44, 5},  {45, 5},  {46, 5},
                                         {48, 1},  {49, 1},  {50, 1},  {51, 1},  {52, 17}, {53, 17}, {54, 18},
                                         {55, 18}, {56, 3},  {57, 3},  {58, 3},  {59, 3},  {60, 16}, {61, 16},
                                         {62, 16}, {63, 16}, {64, 1},  {65, 1},  {66, 9},  {67, 9}};
    EXPECT_EQ(counts, expected);
}

TEST_F(DeathrealmTilingTest, ThickMassesGetCornersEdgesAndInteriorAndTheRandomSequenceStartsAgain) {
    const Value tilemap = Walls({"......", ".####.", ".####.", ".####.", "......"});
    // Moves the sequence off its start, so that the later match cannot come from a sequence that
    // merely stood there untouched.
    Call("random", {Num(1)});
    Autotile(tilemap);
    // Taken before DrawsAfterSeed runs, because that call reseeds and would hide where the script
    // left the sequence.
    const std::vector<double> after = Draws(2);
    EXPECT_EQ(after, DrawsAfterSeed(2));
    // Corners are 52 to 55, the top edge 44, the bottom 45, the left 46, the right 43, and cells
    // with wall on all eight sides 40.
    const Grid expected = {{0, 0, 0, 0, 0, 0},
                           {0, 52, 44, 44, 53, 0},
                           {0, 46, 40, 40, 43, 0},
                           {0, 54, 45, 45, 55, 0},
                           {0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(Rows(Cells(tilemap)), Rows(expected));
}

TEST_F(DeathrealmTilingTest, AnAreaLimitsTheScanToItsCellsAndAMargin) {
    // Box over pixels (160, 80)-(207, 111): cells 10-12 across and 5-6 down.
    const int area = Box(kSecretArea, 160, 80, 48, 32);
    const Value tilemap = Walls(std::vector<std::string>(10, std::string(16, '#'))), companion = Walls({"."});
    Call("scr_generate_tiles_deathrealm", {Num(1), tilemap, companion, Num(area)});
    const Grid cells = Cells(tilemap);
    for (size_t y = 0; y < cells.size(); ++y) {
        for (size_t x = 0; x < cells[y].size(); ++x) {
            // The box covers columns 160 / 16 = 10 to 12 and rows 80 / 16 = 5 to 6, and one more
            // cell on each side gives 9 to 13 and 4 to 7. The map is solid wall, so a scanned cell
            // becomes 40 and the others keep their 1.
            const bool scanned = x >= 9 && x <= 13 && y >= 4 && y <= 7;
            EXPECT_EQ(cells[y][x], scanned ? 40 : 1) << x << "," << y;
        }
    }
    Call("instance_destroy", {Num(area)});
}

TEST_F(DeathrealmTilingTest, EdgesAndInteriorsTakeSeededVariants) {
    // The empty first and last rows give the mass a top and a bottom edge. The side columns touch
    // the map's edge, which does not count as empty, so they get no side edges.
    std::vector<std::string> rows(12, std::string(24, '#'));
    rows.front() = rows.back() = std::string(24, '.');
    // Shapes and varies a fresh map twice over, so the second round meets tiles that already carry
    // variants. Two calls start at different points of the random sequence unless the scripts seed
    // it themselves, which is what the comparison below checks.
    const auto run = [&] {
        const Value tilemap = Walls(rows);
        Autotile(tilemap);
        Call("scr_generate_variationtiles_deathrealm", {Num(9), tilemap, Num(-1), Num(-1)});
        Call("scr_generate_variationtiles_inner_walls_deathrealm", {Num(9), tilemap});
        Autotile(tilemap);
        Call("scr_generate_variationtiles_deathrealm", {Num(9), tilemap, Num(-1), Num(-1)});
        Call("scr_generate_variationtiles_inner_walls_deathrealm", {Num(9), tilemap});
        return Cells(tilemap);
    };
    const Grid first = run();
    EXPECT_EQ(Rows(first), Rows(run())) << "one seed, one result";

    std::set<int> floors;
    int interiors = 0, varied = 0;
    for (const auto& row : first) {
        for (const int tile : row) {
            // Variants lie 40 tiles apart, so the top edge 44 can become 84, 124 or 164, all of
            // which leave 4 when divided by 40.
            if (tile % 40 == 4 && tile >= 44 && tile <= 164) floors.insert(tile);
            // Counts each interior cell once and adds one to varied when it is not the plain 40.
            // Rows 2 to 9 hold up to 8 * 24 = 192 such cells, which puts the limit below at 48.
            if (tile == 40 || tile == 80 || tile == 120 || tile == 160) ++interiors, varied += tile != 40;
        }
    }
    EXPECT_EQ(floors, (std::set<int>{44, 84, 124, 164}));
    EXPECT_GT(varied, 0);
    EXPECT_LT(varied, interiors / 4) << "about a tenth of " << interiors;

    // The cell already holds 84, the variant 44 + 40. Both scripts must leave it alone, or
    // repeated calls would pile offset on offset.
    const Value held = Walls({"...", ".#.", "..."}, 84);
    Call("scr_generate_variationtiles_deathrealm", {Num(9), held, Num(-1), Num(-1)});
    Call("scr_generate_variationtiles_inner_walls_deathrealm", {Num(9), held});
    EXPECT_EQ(Cells(held)[1][1], 84);
}

TEST_F(DeathrealmTilingTest, AVariantBeyondTheTileSetIsNotWritten) {
    const Value layer = Call("layer_create", {Num(500), Text("Small_Set")});
    const Value tilemap = Call("layer_tilemap_create", {layer, Num(0), Num(0), Num(kSmallTileSet), Num(12), Num(1)});
    // Written directly as top edges, so the test depends on the variant script and not on the
    // autotiler.
    for (int x = 0; x < 12; ++x) Call("tilemap_set", {tilemap, Num(44), Num(x), Num(0)});
    // The console is shared with earlier tests, so only lines added after this point are counted.
    const size_t before = game_->console().size();
    Call("scr_generate_variationtiles_deathrealm", {Num(2), tilemap, Num(-1), Num(-1)});
    const auto& console = game_->console();
    const auto refused = std::count(console.begin() + long(before), console.end(),
                                    std::string("tilemap_set() - tile index outside tile set size"));
    int kept = 0;
    const Grid cells = Cells(tilemap);
    for (const int tile : cells[0]) {
        EXPECT_TRUE(tile == 44 || tile == 84) << tile;
        // A refused write leaves the cell at 44, and so does drawing the plain variant. Refusals
        // can therefore be fewer than the cells that kept 44, but not more, and 124 or 164 must
        // not appear.
        kept += tile == 44;
    }
    EXPECT_GT(refused, 0);
    EXPECT_LE(refused, kept);

    // The death realm's set holds the last variant of every shape and of the tile variants.
    const Value deathrealm = Call("layer_tilemap_create", {layer, Num(0), Num(0), Num(kDeathrealmTileSet), Num(1), Num(1)});
    // Reading the number back proves the write was accepted, since a refused one would leave the
    // cell unchanged.
    Call("tilemap_set", {deathrealm, Num(257), Num(0), Num(0)});
    EXPECT_EQ(Call("tilemap_get", {deathrealm, Num(0), Num(0)}).Number(), 257);
}

TEST_F(DeathrealmTilingTest, ARevealedAreaOpensTheMoonAndVolcanoWallsTowardsIt) {
    // Area box (64, 16)-(89, 39): its right side, 89 / 16 = 5.56, rounds up to column 6, so the
    // scan reaches column 7; its bottom, 2.44, rounds down to row 2.
    const int area = Box(kSecretArea, 64, 16, 26, 24);
    // Confirms 64 + 26 - 1 = 89, the value the rounding above rests on. Another mask size would
    // shift the scan and make the cells below meaningless.
    ASSERT_EQ(game_->var(area, "bbox_right").Number(), 89);
    const std::vector<std::string> walls = {"##########", "####..##.#", "####..####", "##########", "##########"};
    // Filled exactly where the walls are open: columns 4 and 5 lie inside the area and count as
    // revealed, while column 8 lies outside it and still closes the wall beside it.
    const std::vector<std::string> secret = {"..........", "....##..#.", "....##....", "..........", ".........."};
    for (const char* world : {"moon", "volcano"}) {
        SCOPED_TRACE(world);
        const Value wallsMap = Walls(walls), secretMap = Walls(secret);
        // Starts out empty, so a 0 read back later means the script wrote nothing to that cell.
        const Value extra = Walls(std::vector<std::string>(5, ".........."));
        const std::string generate = std::string("scr_generate_secrettiles_") + world;
        Call(generate.c_str(), {Num(1), wallsMap, secretMap, Num(area), extra});
        const Grid out = Cells(extra);
        EXPECT_EQ(out[1][3], 43) << "open to the east, where the revealed cell lies";
        EXPECT_EQ(out[1][6], 46) << "open to the west";
        EXPECT_EQ(out[1][7], 40) << "in the rounded-up scan, closed by the secret cell outside the area";
        EXPECT_EQ(out[1][8], 0) << "empty in the walls, not written";
        EXPECT_EQ(out[1][2], 0) << "outside the scan";
        EXPECT_EQ(Rows(Cells(wallsMap)), Rows(Cells(Walls(walls)))) << "the walls are only read";
    }
    Call("instance_destroy", {Num(area)});
}

TEST_F(DeathrealmTilingTest, TheVolcanoGivesSideEdgesTwoVariantsAndTheMoonFour) {
    const Value companion = Walls({"."});
    // Variants again lie 40 apart: 43, 83, 123 and 163 for the moon, the first two for the
    // volcano. The sets must match exactly, and 256 cells give each variant ample chance to be
    // drawn.
    for (const auto& [world, sides] : {std::pair{"moon", std::set<int>{43, 83, 123, 163}},
                                       std::pair{"volcano", std::set<int>{43, 83}}}) {
        SCOPED_TRACE(world);
        const Value extra = Walls(std::vector<std::string>(16, std::string(16, '#')), 43);
        const Value big = Walls(std::vector<std::string>(16, std::string(16, '#')));
        const std::string vary = std::string("scr_generate_variationsecrettiles_") + world;
        Call(vary.c_str(), {Num(4), big, companion, Num(-1), extra});
        std::set<int> seen;
        for (const auto& row : Cells(extra)) seen.insert(row.begin(), row.end());
        EXPECT_EQ(seen, sides);
    }
    const size_t before = game_->console().size();
    // No tilemap has the id 987654, so the write must end in a console message. The size check
    // below makes sure that the last line was added by this call.
    Call("scr_generate_secrettiles_moon", {Num(1), Walls({"#"}), companion, Num(-1), Num(987654)});
    ASSERT_GT(game_->console().size(), before);
    EXPECT_EQ(game_->console().back(), "tilemap_set() - couldn't find specified tilemap");
}

TEST_F(DeathrealmTilingTest, MarkersBecomeRowsOfPiecesAlongTheirBottomAndAreRemoved) {
    // The room may hold markers of its own, and they would draw random numbers in the call that
    // must draw none.
    for (const int id : game_->instances(kMarker)) Call("instance_destroy", {Num(id)});
    Call("random_set_seed", {Num(21)});
    const std::vector<double> before = Draws(1);
    Call("random_set_seed", {Num(21)});
    Call("scr_decoration");
    EXPECT_EQ(Draws(1), before) << "no marker, no draw";

    // Pieces placed earlier are remembered by id, so that just the new ones are compared.
    const std::vector<int> old = game_->instances(kPiece);
    // The wide marker must give six pieces. The narrow one gives none, yet it must be removed as
    // well.
    const int wide = Box(kMarker, 0, 100, 65, 16), narrow = Box(kMarker, 200, 100, 17, 16);
    ASSERT_EQ(game_->var(wide, "bbox_right").Number(), 64);
    ASSERT_EQ(game_->var(narrow, "bbox_right").Number() - game_->var(narrow, "bbox_left").Number(), 16);
    const double bottom = game_->var(wide, "bbox_bottom").Number();
    // Replays the script's draws ahead of it: six whole numbers from 0 to 16 from seed 5, then the
    // same seed again. The match holds only while the script draws once for each piece, from left
    // to right.
    Call("random_set_seed", {Num(5)});
    std::vector<double> jitters;
    for (int i = 0; i < 6; ++i) jitters.push_back(Call("irandom", {Num(16)}).Number());
    Call("random_set_seed", {Num(5)});
    Call("scr_decoration");

    std::vector<std::pair<double, double>> pieces, expected;
    for (const int id : game_->instances(kPiece)) {
        if (std::find(old.begin(), old.end(), id) == old.end()) {
            pieces.emplace_back(game_->var(id, "x").Number(), game_->var(id, "y").Number());
        }
    }
    std::sort(pieces.begin(), pieces.end());
    // The places step by 8 from x = 8 to 48 and each adds its own jitter, so the last piece lies
    // between 48 and 64. The foot sits two pixels below the marker's box.
    for (int i = 0; i < 6; ++i) expected.emplace_back(8 * (i + 1) + jitters[size_t(i)], bottom + 2);
    // Jitter reaches 16 while the places are 8 apart, so neighbours can swap order. Both lists are
    // sorted before they are compared.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pieces, expected);
    EXPECT_TRUE(game_->instances(kMarker).empty());
}

TEST_F(DeathrealmTilingTest, TheInnerAutotilerFillsThinPartsAndShapesTheRest) {
    // '=' border (tile 2), '#' region (tile 1).
    const auto make = [](const std::vector<std::string>& rows) {
        Grid cells(rows.size(), std::vector<int>(rows.at(0).size()));
        for (size_t y = 0; y < rows.size(); ++y) {
            for (size_t x = 0; x < rows[y].size(); ++x) cells[y][x] = rows[y][x] == '=' ? 2 : rows[y][x] == '#' ? 1 : 0;
        }
        return tilegrid::Make(*game_, cells);
    };
    // Strips one cell high become 28, and taller ones get 17 on top, 18 at the bottom and 14
    // between. Their end cells take the same tiles as the middle, so the map's edge does not act
    // as border. With border at NE and SW the cell is filled with 28, but adding NW leaves it at
    // 1.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        Grid tiles;
    } kCases[] = {
        {"a strip one cell high", {"===", "###", "==="}, {{2, 2, 2}, {28, 28, 28}, {2, 2, 2}}},
        {"a strip two cells high", {"===", "###", "###", "==="}, {{2, 2, 2}, {17, 17, 17}, {18, 18, 18}, {2, 2, 2}}},
        {"a strip three cells high", {"===", "###", "###", "###", "==="},
         {{2, 2, 2}, {17, 17, 17}, {14, 14, 14}, {18, 18, 18}, {2, 2, 2}}},
        {"border at NE and SW only", {"..=", ".#.", "=.."}, {{0, 0, 2}, {0, 28, 0}, {2, 0, 0}}},
        {"border at NE, SW and NW", {"=.=", ".#.", "=.."}, {{2, 0, 2}, {0, 1, 0}, {2, 0, 0}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Value tilemap = make(c.rows);
        Call("scr_autotile_inner", {tilemap});
        const Grid cells = Cells(tilemap);
        EXPECT_EQ(Rows(cells), Rows(c.tiles));
        for (const auto& row : cells) EXPECT_EQ(std::count(row.begin(), row.end(), 55), 0);
    }
}

TEST_F(DeathrealmTilingTest, TileVariantsAddSeededOffsetsOf27) {
    const auto run = [](int times) {
        // All cells start at 5, so whatever a cell holds above 5 is the offset the script added.
        const Value tilemap = tilegrid::Make(*game_, Grid(6, std::vector<int>(6, 5)));
        for (int i = 0; i < times; ++i) Call("scr_generate_tilevariants", {tilemap});
        return Cells(tilemap);
    };
    const Grid once = run(1);
    EXPECT_EQ(Rows(once), Rows(run(1))) << "one deco seed, one result";
    std::set<int> seen;
    for (const auto& row : once) seen.insert(row.begin(), row.end());
    // Offsets are multiples of 27 from 0 to 9 * 27 = 243, so a single run ends between 5 and 248.
    for (const int tile : seen) EXPECT_TRUE(tile >= 5 && tile <= 248 && (tile - 5) % 27 == 0) << tile;
    EXPECT_GT(seen.size(), 3u);
    const Grid twice = run(2);
    EXPECT_GT(*std::max_element(twice[0].begin(), twice[0].end()), 0);
    bool beyond = false;
    // One run cannot pass 248, so a larger tile such as 5 + 10 * 27 = 275 shows that the second
    // offset was added to the first.
    for (const auto& row : twice) beyond |= *std::max_element(row.begin(), row.end()) > 248;
    EXPECT_TRUE(beyond) << "a second run adds a second offset";
}

}  // namespace
