/*
 * Builds a small game with a font and a sprite of digits, runs it in the runner and compares its
 * third dumped frame with a stored image. WriteFontChunks renders the font, lays its atlas and the
 * digits from DigitFrames on two raw texture pages, and writes the chunks that refer to them. The
 * link between them is the order of the page entries: entry 0 is the font and entries 1 to 10 are
 * the digits, so a change to that order must reach the font and the sprite as well.
 */
#include "datafile/GameChunks.h"
#include "fontraster/FontRaster.h"
#include "support/ImageCompare.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

// The frames of spr_digits: digits of 3 x 5 blocks of 2 x 2 pixels, each in a 10 x 14 image
// whose drawn 6 x 10 part starts at (2, 2), so that a proportional font measures them by that part.
constexpr int16_t kDigitWidth = 10, kDigitHeight = 14;
// Indexed by digit, then by row from the top; '#' marks a filled block.
constexpr const char* kDigitRows[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
};

// A raw 128 x 16 page holding the ten drawn parts 8 pixels apart, and their page entries (on
// page 1) appended to `entries`.
std::vector<uint8_t> DigitFrames(std::vector<datafile::PageEntryDef>* entries) {
    // Digit d starts at x = 1 + 8d and is 6 wide, so digit 9 covers 73 to 78, well within 128. The
    // rows run from 1 to 10 of 16, and a clear gap of 2 pixels separates neighbours.
    constexpr int32_t kPageWidth = 128, kPageHeight = 16;
    // The sizes 128 and 16 in this header must agree with kPageWidth and kPageHeight, since the
    // pixels appended below are laid out by those constants.
    std::vector<uint8_t> image = {'R', 'A', 'W', ' ', 128, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> pixels(size_t(kPageWidth) * kPageHeight * 4, 0);
    for (int16_t d = 0; d < 10; ++d) {
        datafile::PageEntryDef e;
        e.x = int16_t(1 + d * 8), e.y = 1;
        e.width = e.cropWidth = 6, e.height = e.cropHeight = 10;
        e.xOffset = e.yOffset = 2;
        e.originalWidth = kDigitWidth, e.originalHeight = kDigitHeight;
        // The digits' page is the second one passed to WriteTexturePages, hence index 1.
        e.texturePage = 1;
        entries->push_back(e);
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                // Halving the pixel position makes each block 2 x 2: pixels 4 and 5 of a row both
                // read column 2.
                if (kDigitRows[d][y / 2][x / 2] != '#') continue;
                uint8_t* p = &pixels[(size_t(e.y + y) * kPageWidth + size_t(e.x + x)) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    }
    image.insert(image.end(), pixels.begin(), pixels.end());
    return image;
}

// A 320 x 160 room with obj_scribe, whose font 0 is DejaVu Sans at 14 pixels with its kerning,
// rendered here onto a raw texture page, and whose sprite 0 holds the digits of a sprite font.
class TextRunTest : public ::testing::Test {
protected:
    // The driver is set in the environment before the runner starts, so that it draws without a
    // visible window. The folder is named after the running test.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The page entries are written first because the sprite and the font need the references that
    // this returns. The function returns void, as ASSERT_TRUE requires.
    static void WriteFontChunks(datafile::DataFileWriter& writer) {
        std::vector<uint16_t> characters;
        // Space to tilde, the 95 printable ASCII characters.
        for (uint16_t c = 32; c < 127; ++c) characters.push_back(c);
        fontraster::Atlas atlas;
        std::string error;
        fontraster::Style smooth;
        smooth.antialias = true;
        ASSERT_TRUE(fontraster::Rasterise("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14, characters, 254, &atlas, &error, smooth))
            << error;
        // A page of 256 x 128 with the atlas at (1, 1), so that every glyph has its border.
        std::vector<uint8_t> pixels(256 * 128 * 4, 0);
        for (int32_t y = 0; y < atlas.height; ++y) {
            for (int32_t x = 0; x < atlas.width; ++x) {
                uint8_t* p = &pixels[(size_t(y + 1) * 256 + size_t(x + 1)) * 4];
                // The colour is white even where nothing is covered and the coverage goes into
                // alpha, so blended glyph edges do not pick up black.
                p[0] = p[1] = p[2] = 255;
                p[3] = atlas.coverage[size_t(y) * size_t(atlas.width) + size_t(x)];
            }
        }
        datafile::PageEntryDef entry;
        entry.x = entry.y = 1;
        entry.width = entry.cropWidth = entry.originalWidth = int16_t(atlas.width);
        entry.height = entry.cropHeight = entry.originalHeight = int16_t(atlas.height);
        std::vector<datafile::PageEntryDef> entries = {entry};
        // Appends the ten digit entries behind the font's, which gives them the indices 1 to 10.
        const std::vector<uint8_t> digitsPage = DigitFrames(&entries);
        const std::vector<datafile::Ref> places = datafile::WriteTexturePageEntries(writer, entries);
        datafile::TexturePageDef page;
        page.image = {'R', 'A', 'W', ' ', 0, 1, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0};  // 256 x 128 RGBA
        page.image.insert(page.image.end(), pixels.begin(), pixels.end());
        datafile::TexturePageDef digits;
        digits.image = digitsPage;
        // The order here sets the page numbers: the font atlas is page 0 and the digits are page
        // 1.
        datafile::WriteTexturePages(writer, {page, digits});
        datafile::SpriteDef sprite;
        sprite.name = "spr_digits";
        sprite.width = kDigitWidth;
        sprite.height = kDigitHeight;
        sprite.frameCount = 10;
        // Frame f - 1 shows entry f, so the digit 0 is frame 0 and uses entry 1; entry 0 belongs
        // to the font.
        for (int32_t f = 1; f <= 10; ++f) sprite.frameEntries.push_back(f);
        datafile::WriteSprites(writer, {sprite}, true, places);
        datafile::FontDef font;
        font.name = "fnt_fixture";
        font.typeface = "DejaVu Sans";
        font.size = 14;
        font.pageEntry = 0;
        font.ascender = atlas.ascender;
        font.lineHeight = atlas.lineHeight;
        // The glyph positions are copied without the border of 1, because they count from the
        // atlas corner and the page entry already starts at (1, 1).
        for (const fontraster::Glyph& g : atlas.glyphs) {
            datafile::FontGlyphDef glyph;
            glyph.character = g.character;
            glyph.x = int16_t(g.x), glyph.y = int16_t(g.y), glyph.width = int16_t(g.width), glyph.height = int16_t(g.height);
            glyph.shift = int16_t(g.shift), glyph.offset = int16_t(g.offset);
            glyph.kerning = g.kerning;
            font.glyphs.push_back(glyph);
        }
        datafile::WriteFonts(writer, {font}, places);
    }

    // Leaves one object in one room, with its draw and step events tied to probe codes, and passes
    // WriteFontChunks to add the font and sprite data. A failed write is reported by EXPECT_TRUE,
    // and the path is still returned.
    std::string WriteScribeGame() {
        probe::FixtureChanges changes;
        changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
            header.windowWidth = 320;
            header.windowHeight = 160;
            ObjectDef scribe;
            scribe.name = "obj_scribe";
            scribe.events = {{8, 0, probe::SCRIBE_DRAW}, {3, 0, probe::PAINTER_STEP}};
            objects = {scribe};
            RoomDef room;
            room.name = "rm_scribe";
            room.width = 320;
            room.height = 160;
            room.speed = 1000;
            datafile::RoomInstanceDef instance;
            instance.object = 0;
            room.instances = {instance};
            rooms = {room};
        };
        changes.extraChunks = WriteFontChunks;
        const std::string game = folder_ + "/data.win";
        EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
        return game;
    }

    std::string folder_;
};

// The exit code is checked without stopping, so a failed run still goes on to the image; a dump
// that cannot be read ends the test, as there is nothing to compare.
TEST_F(TextRunTest, TheFrameShowsTheDrawnText) {
    const std::string game = WriteScribeGame();
    const std::string dump = folder_ + "/frame3.png";
    const probe::RunResult run = probe::RunRunnerDumpingFrame(game, 3, dump);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(dump, &image)) << run.output;
    EXPECT_TRUE(testimage::MatchesGolden(image, "probe_text"));
}

}  // namespace
