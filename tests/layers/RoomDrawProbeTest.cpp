// The real runner drawing a whole room, through views or without: a stretched background layer, a tilemap
// with plain, mirrored, flipped, turned and animated cells, instances drawn from their sprites, and
// layers whose begin and end scripts print. The texture page is a real image, so every transform
// of the four-colour tile shows.
#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include "layers/Tilemap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using datafile::RoomLayerDef;

constexpr int kPageWidth = 112, kPageHeight = 32;
constexpr int kTileSide = 16;
// Colours as the read-back holds them (0xAABBGGRR).
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kYellow = 0xFF00FFFF;
constexpr uint32_t kCyan = 0xFFFFFF00, kMagenta = 0xFFFF00FF, kWhite = 0xFFFFFFFF, kOrange = 0xFF0080FF;
// The background sprite's four 16 x 16 quarters: dark red, dark green / dark blue, dark yellow.
constexpr uint32_t kBackground[4] = {0xFF000040, 0xFF004000, 0xFF400000, 0xFF004040};

// The page: tile 0 clear; tile 1 four quadrants (red, green / blue, yellow); tiles 2 and 3 cyan and
// magenta, the two frames of the animated tile; an 8 x 8 block, white left half, orange right half,
// at (64, 0); the 32 x 32 background at (80, 0).
uint32_t PagePixel(int x, int y) {
    if (y >= 16) return x >= 80 ? kBackground[2 + (x >= 96)] : 0;
    if (x >= 16 && x < 32) {
        const bool right = x - 16 >= 8, bottom = y >= 8;
        return bottom ? (right ? kYellow : kBlue) : (right ? kGreen : kRed);
    }
    if (x >= 32 && x < 48) return kCyan;
    if (x >= 48 && x < 64) return kMagenta;
    if (x >= 64 && x < 72 && y < 8) return x < 68 ? kWhite : kOrange;
    if (x >= 80) return kBackground[x >= 96];
    return 0;
}

// The page in the engine's own image format: the 12-byte header, then one four-channel colour op
// per pixel.
std::vector<uint8_t> PageImage() {
    std::vector<uint8_t> bytes = {0x66, 0x69, 0x6F, 0x71, uint8_t(kPageWidth), 0, uint8_t(kPageHeight), 0, 0, 0, 0, 0};
    for (int y = 0; y < kPageHeight; ++y) {
        for (int x = 0; x < kPageWidth; ++x) {
            const uint32_t word = PagePixel(x, y);
            bytes.insert(bytes.end(), {0xFF, uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)});
        }
    }
    return bytes;
}

// Row 1 of the 8 x 6 map, from column 1: the four-colour tile plain, mirrored, flipped, turned,
// mirrored and turned; then the animated tile.
constexpr uint32_t kCells[] = {1, 1 | TILE_MIRROR, 1 | TILE_FLIP, 1 | TILE_ROTATE, 1 | TILE_MIRROR | TILE_ROTATE, 2};
// What each cell shows in its top-left, top-right, bottom-left and bottom-right quadrant. A turn is
// a quarter turn clockwise, after the mirror.
constexpr uint32_t kQuadrants[][4] = {
    {kRed, kGreen, kBlue, kYellow},        {kGreen, kRed, kYellow, kBlue}, {kBlue, kYellow, kRed, kGreen},
    {kBlue, kRed, kYellow, kGreen},        {kYellow, kGreen, kBlue, kRed}, {kMagenta, kMagenta, kMagenta, kMagenta},
};
constexpr int kBlockY = 64;
constexpr int kBlockX[] = {24, 80};  // the second instance has image_xscale 2

constexpr int kTilesLayer = 2, kInstancesLayer = 3;
constexpr int kDumpFrame = 6;

// A view showing the room rectangle at (x, 0) of the given width, full height, one to one at
// port x.
struct ViewPlace {
    int32_t x, width, portX;
};

// What happens to the application surface while the game runs.
enum class Surface { ON, REMADE, OFF };

// The room drawn through the views given; none turns views off. REMADE places an obj_toggler,
// which turns the application surface off for a frame and on again before the dumped frame; OFF
// an obj_surface_off, which turns it off from the start.
std::string WriteRoomGame(const std::string& folder, const std::vector<ViewPlace>& views, Surface surface) {
    probe::FixtureChanges changes;
    changes.extraScripts = {{"layer_begin", probe::LAYER_BEGIN_SCRIPT}, {"layer_end", probe::LAYER_END_SCRIPT}};
    changes.edit = [views, surface](datafile::GeneralHeader& header, std::vector<datafile::ObjectDef>& objects,
                      std::vector<datafile::RoomDef>& rooms) {
        header.windowWidth = 128;
        header.windowHeight = 96;
        header.gameSpeed = 50;
        datafile::ObjectDef block, scripter;
        block.name = "obj_block";
        block.sprite = 0;
        scripter.name = "obj_scripter";
        scripter.events = {{0, 0, probe::SCRIPTER_CREATE}, {3, 0, probe::SCRIPTER_STEP}};
        objects = {block, scripter};
        datafile::ObjectDef surfacer;
        surfacer.name = surface == Surface::OFF ? "obj_surface_off" : "obj_toggler";
        surfacer.events = {{surface == Surface::OFF ? datafile::EventDef{0, 0, probe::SURFACE_OFF_CREATE}
                                                    : datafile::EventDef{3, 0, probe::TOGGLER_STEP}}};
        if (surface != Surface::ON) objects.push_back(surfacer);
        datafile::RoomDef room;
        room.name = "rm_drawn";
        room.width = 128;
        room.height = 96;
        room.speed = 50;
        room.flags = views.empty() ? 0 : 0x1;  // views enabled
        for (const ViewPlace& place : views) {
            datafile::RoomViewDef view;
            view.visible = true;
            view.viewX = place.x;
            view.portX = place.portX;
            view.viewW = view.portW = place.width;
            view.viewH = view.portH = 96;
            room.views.push_back(view);
        }
        datafile::RoomInstanceDef first, second, control;
        first.object = second.object = 0;
        first.x = kBlockX[0], second.x = kBlockX[1];
        first.y = second.y = kBlockY;
        second.id = first.id + 1;
        second.xscale = 2;
        control.object = 1;
        control.id = first.id + 2;
        room.instances = {first, second, control};
        datafile::RoomInstanceDef togglingInstance;
        togglingInstance.object = 2;
        togglingInstance.id = first.id + 3;
        if (surface != Surface::ON) room.instances.push_back(togglingInstance);
        RoomLayerDef background, tiles, instances;
        background.name = "Background";
        background.id = 1;
        background.type = RoomLayerDef::BACKGROUND;
        background.depth = 300;
        background.sprite = 1;
        background.stretch = true;
        tiles.name = "Tiles";
        tiles.id = kTilesLayer;
        tiles.type = RoomLayerDef::TILES;
        tiles.depth = 200;
        tiles.tileSet = 0;
        tiles.tilesWide = 8;
        tiles.tilesHigh = 6;
        tiles.cells.assign(8 * 6, 0);
        for (size_t i = 0; i < std::size(kCells); ++i) tiles.cells[8 + 1 + i] = kCells[i];
        instances.name = "Instances";
        instances.id = kInstancesLayer;
        instances.depth = 100;
        for (const datafile::RoomInstanceDef& placed : room.instances) instances.instances.push_back(placed.id);
        room.layers = {background, tiles, instances};
        rooms = {room};
    };
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        std::vector<datafile::PageEntryDef> entries(3);
        const int16_t places[3][4] = {{0, 0, 64, 16}, {64, 0, 8, 8}, {80, 0, 32, 32}};  // x, y, width, height
        for (size_t i = 0; i < entries.size(); ++i) {
            datafile::PageEntryDef& e = entries[i];
            e.x = places[i][0], e.y = places[i][1];
            e.width = e.cropWidth = e.originalWidth = places[i][2];
            e.height = e.cropHeight = e.originalHeight = places[i][3];
        }
        const std::vector<datafile::Ref> refs = datafile::WriteTexturePageEntries(writer, entries);
        datafile::TexturePageDef page;
        page.image = PageImage();
        datafile::WriteTexturePages(writer, {page});
        datafile::SpriteDef block, back;
        block.name = "spr_block";
        block.width = block.height = 8;
        block.bboxRight = block.bboxBottom = 7;
        block.frameEntries = {1};
        back.name = "spr_back";
        back.width = back.height = 32;
        back.bboxRight = back.bboxBottom = 31;
        back.frameEntries = {2};
        datafile::WriteSprites(writer, {block, back}, true, refs);
        datafile::TileSetDef set;
        set.name = "ts_quads";
        set.pageEntry = 0;
        set.tileColumns = 4;
        set.tileCount = 4;
        // Tile 2 shows tile 3 on its second frame; a quarter of a frame passes each step at 50
        // steps a second, so the dumped frame is well inside the second frame.
        set.frameCount = 2;
        set.frameLength = 80000;
        set.frames = {0, 0, 1, 1, 2, 3, 3, 2};
        datafile::WriteTileSets(writer, {set}, refs);
    };
    const std::string game = folder + "/data.win";
    EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    return game;
}

// Runs the game and reads back the dumped frame; layerLines holds the lines the layer scripts
// printed in the draw event (the other draw events run them too).
struct Drawn {
    int exitCode = -1;
    std::string output, layerLines;
    testimage::Image image;
    bool dumped = false;
};

Drawn RunRoom(const char* name, const std::vector<ViewPlace>& views, Surface surface = Surface::ON) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string folder = probe::MakeTestFolder(name);
    const std::string game = WriteRoomGame(folder, views, surface);
    const std::string dump = folder + "/frame.png";
    const probe::RunResult run = probe::RunRunnerDumpingFrame(game, kDumpFrame, dump);
    Drawn drawn;
    drawn.exitCode = run.exitCode;
    drawn.output = run.output;
    drawn.dumped = testimage::ReadPng(dump, &drawn.image);
    std::filesystem::remove_all(folder);
    for (size_t start = 0; (start = run.output.find("probe: layer ", start)) != std::string::npos;) {
        const size_t end = run.output.find('\n', start) + 1;
        const std::string line = run.output.substr(start, end - start);
        if (line.find(" event 0 ") != std::string::npos) drawn.layerLines += line;
        start = end;
    }
    return drawn;
}

// The lines one frame prints: the scripts of the tiles layer, then the instances layer, once per
// view drawn.
std::string FrameLines(int views) {
    std::string frame;
    for (int view = 0; view < views; ++view) {
        for (int layer : {kTilesLayer, kInstancesLayer}) {
            for (const char* which : {"begin", "end"}) {
                frame += "probe: layer " + std::to_string(layer) + " " + which + " event 0 view " + std::to_string(view) + "\n";
            }
        }
    }
    return frame;
}

// Every frame printed the same lines, and there was at least one frame.
::testing::AssertionResult EveryFramePrints(const std::string& lines, const std::string& frame) {
    if (lines.size() < frame.size() || lines.size() % frame.size() != 0)
        return ::testing::AssertionFailure() << "lines:\n" << lines;
    for (size_t at = 0; at < lines.size(); at += frame.size()) {
        if (lines.compare(at, frame.size(), frame) != 0)
            return ::testing::AssertionFailure() << "frame at " << at << " differs:\n" << lines;
    }
    return ::testing::AssertionSuccess();
}

// Two views side by side, each showing its half of the room one to one, draw the same picture as
// the room without views, whether through the application surface or straight onto the window;
// the scripts run once per view, and once with view_current 0 without.
TEST(RoomDrawProbe, TheFixtureRoomDrawsEveryLayerWithOrWithoutViewsAndSurface) {
    struct Case {
        const char* name;
        std::vector<ViewPlace> views;
        int viewsDrawn;
        Surface surface;
    };
    const Case cases[] = {
        {"TwoViews", {{0, 64, 0}, {64, 64, 64}}, 2, Surface::ON},
        {"NoViews", {}, 1, Surface::ON},
        // Drawn straight onto the window, which the frame cleared before the views, not after.
        {"TwoViewsSurfaceOff", {{0, 64, 0}, {64, 64, 64}}, 2, Surface::OFF},
        // The application surface, freed by a frame drawn with it off, is made again by the next
        // frame that has it on.
        {"SurfaceRemade", {}, 1, Surface::REMADE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn = RunRoom(c.name, c.views, c.surface);
        EXPECT_EQ(drawn.exitCode, 0) << drawn.output;
        if (c.surface == Surface::REMADE) {
            std::string answers;
            for (size_t at = 0; (at = drawn.output.find("probe: application surface ", at)) != std::string::npos; ++at)
                answers += drawn.output.substr(drawn.output.find(" exists ", at) + 8, 1);
            EXPECT_EQ(answers, "01") << drawn.output;
        }
        EXPECT_TRUE(EveryFramePrints(drawn.layerLines, FrameLines(c.viewsDrawn)));
        ASSERT_TRUE(drawn.dumped) << drawn.output;
        const testimage::Image& image = drawn.image;
        ASSERT_EQ(image.width, 128u);
        ASSERT_EQ(image.height, 96u);
        // The background stretched over the 128 x 96 room with scales 4 and 3: one colour per quarter.
        EXPECT_EQ(image.At(2, 2), kBackground[0]);
        EXPECT_EQ(image.At(120, 2), kBackground[1]);
        EXPECT_EQ(image.At(2, 90), kBackground[2]);
        EXPECT_EQ(image.At(120, 90), kBackground[3]);
        // Every quadrant of every cell of row 1, across both views.
        for (size_t cell = 0; cell < std::size(kCells); ++cell) {
            for (int quadrant = 0; quadrant < 4; ++quadrant) {
                const uint32_t x = uint32_t(kTileSide * (cell + 1) + (quadrant % 2) * 8 + 4);
                const uint32_t y = uint32_t(kTileSide + (quadrant / 2) * 8 + 4);
                EXPECT_EQ(image.At(x, y), kQuadrants[cell][quadrant]) << "cell " << cell << " quadrant " << quadrant;
            }
        }
        // The blocks: white then orange halves, the second stretched to twice the width.
        EXPECT_EQ(image.At(kBlockX[0] + 1, kBlockY + 1), kWhite);
        EXPECT_EQ(image.At(kBlockX[0] + 6, kBlockY + 6), kOrange);
        EXPECT_EQ(image.At(kBlockX[1] + 7, kBlockY + 3), kWhite);
        EXPECT_EQ(image.At(kBlockX[1] + 8, kBlockY + 3), kOrange);
        EXPECT_EQ(image.At(kBlockX[1] + 15, kBlockY + 3), kOrange);
        EXPECT_TRUE(testimage::MatchesGolden(image, "probe_room_drawn"));
    }
}

// Ports are scaled so that their union fills the surface: views at ports 32-79 and 64-95 make
// the scale 2 and put the first at 64-159, past the surface's right edge. It keeps its size (room
// x 64-111 at twice the width, cut at 128) instead of being squeezed into the 64 pixels left; the
// second lands wholly off the surface and draws nothing there, though its scripts still run.
TEST(RoomDrawProbe, APortPartlyOffTheSurfaceIsNotClamped) {
    const Drawn drawn = RunRoom("PortOffSurface", {{64, 48, 32}, {0, 32, 64}});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.output;
    EXPECT_TRUE(EveryFramePrints(drawn.layerLines, FrameLines(2)));
    ASSERT_TRUE(drawn.dumped) << drawn.output;
    // Room column 4 (x 64-79, the turned cell) at 64-95; the second block's white half (room x
    // 80-87) at 96-111 and its orange half at 112-127.
    EXPECT_EQ(drawn.image.At(70, 20), kQuadrants[3][0]);
    EXPECT_EQ(drawn.image.At(90, 20), kQuadrants[3][1]);
    EXPECT_EQ(drawn.image.At(100, kBlockY + 3), kWhite);
    EXPECT_EQ(drawn.image.At(111, kBlockY + 3), kWhite);
    EXPECT_EQ(drawn.image.At(112, kBlockY + 3), kOrange);
    EXPECT_EQ(drawn.image.At(127, kBlockY + 3), kOrange);
}

}  // namespace
