// The art files of hand-drawn sprites: text pixel maps with palettes, flashed copies of another
// file's frames and PNG strips, and the faults that name the file, line and reason.
#include "gamedata/ArtFiles.h"

#include "gamedata/SourceError.h"
#include "platform/images/PngEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using gamedata::ArtFiles;
using gamedata::Image;

const std::map<std::string, std::string> kFiles = {
    {"palette.txt", "# outline\nink #101018\nwhite #ffffff\n"},
    {"a.txt", R"(# two frames and a repeat
palette
k ink
r #c83c3c   # red
h #00ff0080
frame
krk
.h.
frame
k.k
rrr
frame = 1
)"},
    {"hit.txt", "from a.txt\nflash white 0.5\n"},
};

// A strip of two 2 x 1 frames: red and green, then blue and clear.
std::string Strip() {
    // Four RGBA pixels in a single row. The frames lie side by side, so the first frame is pixels
    // 0 and 1 and the second is pixels 2 and 3.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    const std::vector<uint8_t> png = platform::Png_EncodeRgbaToMemory(rgba, 4, 1, platform::PngSettings::Compact);
    return std::string(png.begin(), png.end());
}

// Replaces the first occurrence of from in the named file by to. An empty file name, the default,
// leaves all the files as they are.
struct Edit {
    std::string file, from, to;
};

// The files in a folder of their own, with the edit made.
std::string WriteFiles(const std::string& name, const Edit& edit = {}) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / ("art_" + name);
    // Files left by an earlier run would otherwise stay beside the new ones, and a case that
    // expects a file to be absent could find it.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The edit goes into a copy, so each case starts from the same unedited texts.
    std::map<std::string, std::string> files = kFiles;
    // Added before the edit is applied, so that an edit can also damage the picture's bytes, as
    // "not-a-png" does.
    files["strip.png"] = Strip();
    if (!edit.file.empty()) {
        std::string& text = files[edit.file];
        const size_t at = text.find(edit.from);
        // An edit that no longer matches its text fails the test here instead of silently testing
        // the unedited file. It is an EXPECT because the fatal ASSERT form cannot be used in a
        // function that returns a value.
        EXPECT_NE(at, std::string::npos) << name;
        if (at != std::string::npos) text.replace(at, edit.from.size(), edit.to);
    }
    // Each temporary stream is closed at the end of its statement, so every file is complete
    // before the folder's path is returned. Binary mode keeps the PNG's bytes unchanged on any
    // platform.
    for (const auto& [path, text] : files) std::ofstream(folder / path, std::ios::binary) << text;
    return folder.string();
}

// Packs a pixel as 0xAARRGGBB, while the image stores its bytes in the order R, G, B, A: 00 ff 00
// 80 gives 0x8000ff00. The position is not checked, so x and y must lie inside the image.
uint32_t Pixel(const Image& image, int32_t x, int32_t y) {
    const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    // The casts come before the shifts because a byte would otherwise be promoted to a signed int,
    // which cannot hold an alpha of 0xff shifted by 24.
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

TEST(ArtFiles, ReadsMapsFlashesAndStrips) {
    ArtFiles art(WriteFiles("good"));
    // The sprite asked for is 3 x 2 with 3 frames. The last argument is the place that asks for
    // the art, which faults about the request itself name, as in "sprites.json:7".
    const std::vector<Image> frames = art.Frames("a.txt", 3, 2, 3, {"sprites.json", 7});
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Pixel(frames[0], 0, 0), 0xff101018u);  // a palette name
    EXPECT_EQ(Pixel(frames[0], 1, 0), 0xffc83c3cu);  // a literal colour
    EXPECT_EQ(Pixel(frames[0], 1, 1), 0x8000ff00u);  // with its alpha
    EXPECT_EQ(Pixel(frames[0], 0, 1), 0u);           // '.' is clear
    EXPECT_EQ(Pixel(frames[1], 1, 1), 0xffc83c3cu);
    // "frame = 1" counts from one, so the third frame repeats frames[0].
    EXPECT_EQ(frames[2].rgba, frames[0].rgba);

    // The flash mixes every opaque pixel but ink toward its colour, keeping alpha and clear pixels.
    const std::vector<Image> hit = art.Frames("hit.txt", 3, 2, 3, {"sprites.json", 8});
    ASSERT_EQ(hit.size(), 3u);
    EXPECT_EQ(Pixel(hit[0], 0, 0), 0xff101018u);
    // Half way from c83c3c to white: 200 becomes 227.5 and 60 becomes 157.5, rounded up to 228
    // (e4) and 158 (9e).
    EXPECT_EQ(Pixel(hit[0], 1, 0), 0xffe49e9eu);
    // A half-transparent pixel is mixed as well: 0 becomes 127.5, rounded to 80, ff stays ff, and
    // the alpha remains 80.
    EXPECT_EQ(Pixel(hit[0], 1, 1), 0x8080ff80u);
    EXPECT_EQ(Pixel(hit[0], 0, 1), 0u);

    const std::vector<Image> strip = art.Frames("strip.png", 2, 1, 2, {"sprites.json", 9});
    ASSERT_EQ(strip.size(), 2u);
    EXPECT_EQ(Pixel(strip[0], 0, 0), 0xffff0000u);
    EXPECT_EQ(Pixel(strip[0], 1, 0), 0xff00ff00u);
    EXPECT_EQ(Pixel(strip[1], 0, 0), 0xff0000ffu);
    // Only the alpha is compared, so the colour stored under a clear pixel is left open.
    EXPECT_EQ(Pixel(strip[1], 1, 0) >> 24, 0u);
}

TEST(ArtFiles, FaultsNameTheFileLineAndReason) {
    // A case provokes its fault by an edit, by the path, or by asking for a size or frame count
    // the unedited file does not have: "row-width" asks for 4 pixels where the rows hold 3.
    // "short-last-frame" asks for 2 frames because its edit removes the repeat along with the row.
    // A frame with too few rows is reported at its "frame" line, one with too many at the first
    // extra row.
    const struct Case {
        const char* name;
        Edit edit;
        const char* path;
        int32_t width, frames;
        const char* fault;
    } kCases[] = {
        {"missing-file", {}, "none.txt", 3, 3, "sprites.json:7: no art file none.txt"},
        {"outside-the-folder", {}, "../a.txt", 3, 3, "sprites.json:7: art \"../a.txt\" is not a .txt or .png file under the art folder"},
        {"not-text-or-png", {}, "a.bmp", 3, 3, "sprites.json:7: art \"a.bmp\" is not a .txt or .png file under the art folder"},
        {"mark-outside-palette", {"a.txt", "rrr", "rqr"}, "a.txt", 3, 3, "a.txt:11: 'q' is not in the file's palette"},
        {"row-width", {}, "a.txt", 4, 3, "a.txt:7: the row is 3 pixels wide, the sprite is 4"},
        {"short-frame", {"a.txt", ".h.\n", ""}, "a.txt", 3, 3, "a.txt:6: the frame has 1 rows, the sprite is 2 high"},
        {"short-last-frame", {"a.txt", "rrr\nframe = 1\n", ""}, "a.txt", 3, 2, "a.txt:9: the frame has 1 rows, the sprite is 2 high"},
        {"long-frame", {"a.txt", "rrr\n", "rrr\nrrr\n"}, "a.txt", 3, 3, "a.txt:12: the frame has more rows than the sprite's 2"},
        {"frame-count", {}, "a.txt", 3, 4, "a.txt:12: the file holds 3 frames, the sprite 4"},
        {"too-many-frames", {}, "a.txt", 3, 2, "a.txt:12: more frames than the sprite's 2"},
        {"repeat-of-a-later-frame", {"a.txt", "frame = 1", "frame = 3"}, "a.txt", 3, 3, "a.txt:12: frame = 3 repeats none of the 2 frames before it"},
        {"bad-frame-line", {"a.txt", "frame = 1", "frame 1"}, "a.txt", 3, 3, "a.txt:12: a frame starts with \"frame\" or repeats one with \"frame = N\""},
        {"unknown-colour-name", {"a.txt", "k ink", "k mauve"}, "a.txt", 3, 3, "a.txt:3: \"mauve\" is neither #RRGGBB, #RRGGBBAA nor a colour of palette.txt"},
        {"second-colour-for-a-mark", {"a.txt", "r #c83c3c", "k #c83c3c"}, "a.txt", 3, 3, "a.txt:4: a second colour for 'k'"},
        {"dot-in-palette", {"a.txt", "r #c83c3c", ". #c83c3c"}, "a.txt", 3, 3, "a.txt:4: a palette line is a character other than '.' and '#', then a colour"},
        {"trailing-text", {"a.txt", "# red", "red"}, "a.txt", 3, 3, "a.txt:4: unexpected \"red\" (a comment starts with '#')"},
        {"palette-after-frames", {"a.txt", "frame = 1", "palette"}, "a.txt", 3, 3, "a.txt:12: one palette, before the frames, in a file drawn from no other"},
        {"stray-line", {"a.txt", "palette\n", "palette\nshade\n"}, "a.txt", 3, 3, "a.txt:3: a palette line is a character other than '.' and '#', then a colour"},
        {"text-before-palette", {"a.txt", "palette\n", "pallete\n"}, "a.txt", 3, 3, "a.txt:2: unexpected \"pallete\""},
        {"flash-without-from", {"a.txt", "frame = 1", "frame = 1\nflash white 0.5"}, "a.txt", 3, 3, "a.txt:13: \"flash\" needs a \"from\" file"},
        {"from-without-flash", {"hit.txt", "flash white 0.5\n", ""}, "hit.txt", 3, 3, "hit.txt:1: a \"from\" file needs a \"flash COLOUR SHARE\" line"},
        {"flash-share", {"hit.txt", "0.5", "1.5"}, "hit.txt", 3, 3, "hit.txt:2: a flash is \"flash COLOUR SHARE\": a colour and a share from 0 to 1"},
        {"from-a-missing-file", {"hit.txt", "a.txt", "b.txt"}, "hit.txt", 3, 3, "hit.txt:1: no art file b.txt"},
        {"from-a-from-file", {"hit.txt", "a.txt", "hit.txt"}, "hit.txt", 3, 3, "hit.txt:1: the source of a \"from\" file holds frames of its own"},
        {"from-with-frames", {"hit.txt", "flash white 0.5\n", "flash white 0.5\nframe\n"}, "hit.txt", 3, 3, "hit.txt:3: a file drawn from another holds no frames of its own"},
        {"strip-size", {}, "strip.png", 2, 3, "strip.png:1: the picture is 4 x 1, the sprite's 3 frames of 2 x 1 side by side are 6 x 1"},
        {"not-a-png", {"strip.png", "\x89PNG", "GIF8"}, "strip.png", 2, 2, "strip.png:1: not a PNG file: "},
        {"palette-colour", {"palette.txt", "white #ffffff", "white #fff"}, "a.txt", 3, 3, "palette.txt:3: a line is a name and #RRGGBB or #RRGGBBAA"},
        {"palette-name", {"palette.txt", "white #ffffff", "White #ffffff"}, "a.txt", 3, 3, "palette.txt:3: a colour's name \"White\" is not lower-case letters, digits and '_'"},
        {"palette-twice", {"palette.txt", "white #ffffff", "ink #ffffff"}, "a.txt", 3, 3, "palette.txt:3: a second colour named ink"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ArtFiles art(WriteFiles(c.name, c.edit));
        // The strip is one pixel high and the text maps two, so a wrong height would raise a
        // different fault from the one the case is about.
        const int32_t height = std::string(c.path).ends_with(".png") ? 1 : 2;
        // Stays in place if Frames returns normally. It matches none of the expected texts, so the
        // check below then fails and prints it.
        std::string fault = "no fault";
        try {
            art.Frames(c.path, c.width, height, c.frames, {"sprites.json", 7});
        } catch (const gamedata::SourceError& error) {
            fault = error.what();
        }
        // Faults in the art folder's files carry its path before the file's name.
        const size_t at = fault.find(c.fault);
        // The match must start the message or follow a slash, so a longer file name that merely
        // ends in the expected one does not pass. Text after the match is allowed, which leaves
        // the detail after "not a PNG file: " open. Testing at == 0 first keeps at - 1 from
        // wrapping round.
        EXPECT_TRUE(at != std::string::npos && (at == 0 || fault[at - 1] == '/')) << fault;
    }
}

}  // namespace
