// The contact sheet tool: every sprite of the game's data file on one sheet, frames read back as
// the data tool drew them, and a damaged file refused without a read past its end.
#include "gamedata/FixtureSources.h"

#include "contactsheet/ContactSheet.h"
#include "gamedata/Dump.h"
#include "gamedata/Images.h"
#include "runtime/containers/GameDataView.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace {

using contactsheet::ContactSheet;
using contactsheet::SheetSource;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    const std::string text = probe::ReadText(path);
    return {text.begin(), text.end()};
}

// Each sprite's index and frame count as the data tool's dump prints them: a reader of its own,
// so that a sprite the sheet's reader skips shows.
std::map<int32_t, size_t> DumpedSprites(const std::vector<uint8_t>& bytes) {
    std::string out, error;
    EXPECT_TRUE(gamedata::DumpDataFile(bytes, out, error)) << error;
    std::map<int32_t, size_t> sprites;
    std::istringstream lines(out);
    int32_t current = -1;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("sprite ", 0) == 0) {
            current = std::stoi(line.substr(7));
            sprites[current] = 0;
        } else if (line.rfind("  frame ", 0) == 0 && current >= 0) {
            ++sprites[current];
        } else if (line.rfind("  ", 0) != 0) {
            current = -1;
        }
    }
    return sprites;
}

bool Overlap(const contactsheet::SheetCell& a, const contactsheet::SheetCell& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(ContactSheet, TheGamesSheetShowsEverySpriteOnce) {
    std::vector<uint8_t> bytes = ReadBytes(GAME_DATA);
    ASSERT_FALSE(bytes.empty());
    const std::map<int32_t, size_t> dumped = DumpedSprites(bytes);
    SheetSource source;
    ContactSheet sheet;
    std::string error;
    ASSERT_TRUE(contactsheet::ReadSheetSource(bytes, source, error)) << error;
    ASSERT_TRUE(contactsheet::MakeContactSheet(source, sheet, error)) << error;

    // Every sprite is drawn or listed as having nothing to show, once.
    std::map<int32_t, int> seen;
    for (const auto& cell : sheet.cells) ++seen[cell.sprite];
    for (const int32_t index : sheet.blank) ++seen[index];
    ASSERT_EQ(seen.size(), dumped.size());
    for (const auto& [index, count] : seen) {
        EXPECT_TRUE(dumped.count(index)) << index;
        EXPECT_EQ(count, 1) << index;
    }
    // The game's named sprites are drawn: only the unnamed slots and the invisible markers are blank.
    EXPECT_GT(sheet.cells.size(), 400u);

    // The sheet is as wide as its layout and its cells lie inside it, apart, at a whole scale.
    EXPECT_EQ(sheet.image.width, contactsheet::kSheetWidth);
    EXPECT_GT(sheet.image.height, 0);
    EXPECT_LE(sheet.image.height, contactsheet::kLargestSheetHeight);
    std::map<int32_t, const contactsheet::SpriteRecord*> records;
    for (const auto& sprite : source.sprites) records[sprite.index] = &sprite;
    for (size_t i = 0; i < sheet.cells.size(); ++i) {
        const auto& cell = sheet.cells[i];
        const auto& sprite = *records.at(cell.sprite);
        EXPECT_EQ(sprite.frames.size(), dumped.at(cell.sprite)) << cell.name;
        EXPECT_EQ(cell.scale, contactsheet::SheetScale(sprite.width, sprite.height)) << cell.name;
        EXPECT_GE(cell.width, std::min(sprite.width * cell.scale, contactsheet::kSheetWidth)) << cell.name;
        EXPECT_TRUE(cell.x >= 0 && cell.y >= 0 && cell.x + cell.width <= sheet.image.width &&
                    cell.y + cell.height <= sheet.image.height)
            << cell.name;
        for (size_t j = i + 1; j < sheet.cells.size(); ++j) {
            EXPECT_FALSE(Overlap(cell, sheet.cells[j])) << cell.name << " and " << sheet.cells[j].name;
        }
    }
}

// The program writes the sheet the library makes and says what it shows.
TEST(ContactSheet, ToolWritesTheSheetOfTheGame) {
    std::vector<uint8_t> bytes = ReadBytes(GAME_DATA);
    SheetSource source;
    ContactSheet sheet;
    std::string error;
    ASSERT_TRUE(contactsheet::ReadSheetSource(bytes, source, error)) << error;
    ASSERT_TRUE(contactsheet::MakeContactSheet(source, sheet, error)) << error;

    const std::string output = probe::MakeTestFolder("contact-sheet") + "/sheet.png";
    const probe::RunResult run = probe::RunProgram(CONTACT_SHEET_TOOL, {GAME_DATA, output});
    ASSERT_TRUE(run.exited);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
              std::to_string(sheet.cells.size()) + " sprites drawn on 2048 x " + std::to_string(sheet.image.height));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, output.c_str())) << image.message;
    EXPECT_EQ(image.width, uint32_t(sheet.image.width));
    EXPECT_EQ(image.height, uint32_t(sheet.image.height));
    png_image_free(&image);

    const probe::RunResult missing = probe::RunProgram(CONTACT_SHEET_TOOL, {output + ".none", output});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("not a plain file"), std::string::npos) << missing.output;
}

// A frame read back from its page is the picture the data tool drew for it, every frame of it.
TEST(ContactSheet, FramesAreTheDrawnPictures) {
    std::vector<uint8_t> bytes = fixture::Compile(fixture::WriteSources("contact-sheet-frames"));
    SheetSource source;
    std::string error;
    ASSERT_TRUE(contactsheet::ReadSheetSource(bytes, source, error)) << error;
    const struct {
        int32_t index;
        const char* name;
        gamedata::Recipe recipe;
        int32_t width, height, frames;
    } cases[] = {
        {0, "spr_block", gamedata::Recipe::BLOCK, 4, 3, 1},
        {2, "spr_dot", gamedata::Recipe::CIRCLE, 5, 5, 2},
    };
    for (const auto& c : cases) {
        const auto sprite = std::find_if(source.sprites.begin(), source.sprites.end(),
                                         [&](const contactsheet::SpriteRecord& s) { return s.index == c.index; });
        ASSERT_NE(sprite, source.sprites.end()) << c.name;
        ASSERT_EQ(sprite->name, c.name);
        ASSERT_EQ(sprite->frames.size(), size_t(c.frames)) << c.name;
        for (int32_t f = 0; f < c.frames; ++f) {
            const gamedata::Image drawn = gamedata::DrawRecipe(c.recipe, c.width, c.height, gamedata::ColourOfName(c.name), f,
                                                               c.frames, "");
            EXPECT_EQ(contactsheet::DrawFrame(source, *sprite, size_t(f)).rgba, drawn.rgba) << c.name << " frame " << f;
        }
    }
}

// Every cut of a data file, its FORM length made to match so that the chunks are read, is refused
// with a reason or read whole, never read past its end; a record that claims a giant frame or a
// page the file does not have is refused.
TEST(ContactSheet, ADamagedFileIsRefused) {
    const std::vector<uint8_t> good = fixture::Compile(fixture::WriteSources("contact-sheet-damaged"));
    size_t refused = 0;
    for (size_t size = 8; size < good.size(); size += 3) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        GameDataView(cut.data(), uint32_t(cut.size())).WriteU32(4, uint32_t(size - 8));
        SheetSource source;
        std::string error;
        const bool read = contactsheet::ReadSheetSource(cut, source, error);
        EXPECT_EQ(read, error.empty()) << size;
        refused += !read;
    }
    EXPECT_GT(refused, 0u);

    // Where the fixture's first sprite record and its first frame's page entry lie.
    std::vector<uint8_t> bytes = good;
    GameDataView file(bytes.data(), uint32_t(bytes.size()));
    uint32_t record = 0;
    uint64_t at = 8;
    for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
        if (chunk.tag == ChunkTag("SPRT")) record = chunk.U32(4);
    }
    ASSERT_NE(record, 0u);
    // An extended record's frame list follows its version's fields.
    const uint32_t list = file.I32(record + 56) == -1 ? record + 72 + 4 * file.U32(record + 60) : record + 56;
    const uint32_t entry = file.U32(list + 4);
    const struct {
        const char* name;
        uint32_t offset;
        bool wide;  // a 32-bit field, else 16-bit
        uint32_t value;
        const char* reason;
    } cases[] = {
        {"giant frame", record + 4, true, 20000, "sprite 0 is 20000 x 3, larger than any frame the runner draws"},
        {"missing page", entry + 20, false, 99, "a page entry names page 99 of 1"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> damaged = good;
        GameDataView view(damaged.data(), uint32_t(damaged.size()));
        if (c.wide) view.WriteU32(c.offset, c.value); else view.WriteI16(c.offset, int16_t(c.value));
        SheetSource source;
        std::string error;
        EXPECT_FALSE(contactsheet::ReadSheetSource(damaged, source, error)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
    }
}

}  // namespace
