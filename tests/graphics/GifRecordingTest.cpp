/*
 * Records GIFs from surfaces through the gif builtins and decodes the result with giflib, an
 * independent reader, to compare sizes, palettes, indexes, delays and looping. A test opens a GIF,
 * adds surfaces as frames and then saves it, mostly to a buffer through SavedBuffer, which returns
 * a DecodedGif. Saving ends the recording and frees its slot, so the checks on frames come after
 * the last add. Surfaces, buffers, GIFs and limits are global, and the fixture resets them after
 * each test.
 */
#include "DisplayFixture.h"

#include "data/buffers/BufferGraphics.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/files/SavePaths.h"
#include "functions/BuiltinCalls.h"
#include "functions/CallArgs.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/gif/GifBuiltins.h"
#include "graphics/gif/GifPalette.h"
#include "graphics/gif/GifTable.h"
#include "graphics/surfaces/SurfacePixels.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "runtime/ReportCapture.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

// One frame copied out of giflib's memory. A delay of -1 means that no graphics control block was
// found, which a recorded delay of 0 could not express.
struct DecodedFrame {
    std::vector<uint8_t> raster;
    std::vector<GifRgb> colours;
    int delay = -1;
    bool loops = false;  // "NETSCAPE2.0" with the sub-block 1, 0, 0
};
// When `ok` is false the remaining fields may be defaults or only partly read, so tests assert on
// it first.
struct DecodedGif {
    bool ok = false;
    int width = 0, height = 0, background = -1;
    std::vector<GifRgb> global;
    std::vector<DecodedFrame> frames;
};

std::vector<GifRgb> Colours(const ColorMapObject* map) {
    std::vector<GifRgb> colours;
    // A GIF or frame may lack a colour table; the null map then gives an empty list.
    for (int i = 0; map && i < map->ColorCount; ++i) colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    return colours;
}

bool Loops(const SavedImage& image) {
    // The marker and its data are two blocks in a row, so the loop stops one short of the end. The
    // data is a 1 followed by a 16-bit repeat count, where 0 means forever.
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        const ExtensionBlock& next = image.ExtensionBlocks[i + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1 &&
            next.Bytes[1] == 0 && next.Bytes[2] == 0)
            return true;
    }
    return false;
}

// The file decoded by giflib.
DecodedGif Decode(std::vector<uint8_t> bytes) {
    // giflib keeps only a pointer to this through UserData, so it has to outlive every giflib call
    // below.
    struct Source {
        std::vector<uint8_t> bytes;
        size_t at = 0;
    } source{std::move(bytes)};
    const InputFunc read = [](GifFileType* file, GifByteType* out, int count) {
        auto* s = static_cast<Source*>(file->UserData);
        // Clamped to what is left. At the end a short count is returned, which giflib takes as a
        // read error rather than reading past the vector.
        const size_t n = std::min(size_t(count), s->bytes.size() - s->at);
        std::memcpy(out, s->bytes.data() + s->at, n);
        s->at += n;
        return int(n);
    };
    DecodedGif gif;
    int error = 0;
    GifFileType* file = DGifOpen(&source, read, &error);
    // Nothing was opened, so there is nothing to close, and the result keeps `ok` false.
    if (!file) return gif;
    // giflib's reader calls a file without frames an error; here it is a finding.
    gif.ok = DGifSlurp(file) == GIF_OK || (file->Error == D_GIF_ERR_NO_IMAG_DSCR && file->ImageCount == 0);
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    gif.background = file->SBackGroundColor;
    gif.global = Colours(file->SColorMap);
    // After a failed read the last image may be incomplete, so frames are copied only when the
    // whole file was read.
    for (int i = 0; gif.ok && i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        DecodedFrame frame;
        // giflib has unpacked the raster to one byte per pixel, each an index into the frame's
        // colours.
        frame.raster.assign(image.RasterBits, image.RasterBits + size_t(image.ImageDesc.Width) * size_t(image.ImageDesc.Height));
        frame.colours = Colours(image.ImageDesc.ColorMap);
        GraphicsControlBlock control;
        // The delay is in hundredths of a second. Without a control block the -1 stays.
        if (DGifSavedExtensionToGCB(file, i, &control) == GIF_OK) frame.delay = control.DelayTime;
        frame.loops = Loops(image);
        gif.frames.push_back(std::move(frame));
    }
    // Closing frees the saved images and colour maps, which is why everything was copied before.
    DGifCloseFile(file, &error);
    return gif;
}

const std::vector<GifRgb> kFixed(GifPalette_Fixed().begin(), GifPalette_Fixed().end());

constexpr uint32_t kRed = 0xff0000ff, kGreen = 0xff00ff00;  // surface pixels, 0xAABBGGRR
constexpr double kScriptRed = 0x0000ff, kScriptGreen = 0x00ff00;  // script colours, 0xBBGGRR
// Full red is 7 in steps of 32 and full green 7 in steps of 4, which makes the fixed-palette
// entries 224 and 28.
constexpr uint8_t kRedIndex = 7 * 32, kGreenIndex = 7 * 4;

// GIFs recorded from surfaces on the 64 x 48 offscreen display, through the builtins.
class GifRecording : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        Surface_ConnectBuffers();
        GR_D3D_Start_Frame();
        Value_InitUnset(&result_);
        // The process id keeps test runs that go on at the same time out of each other's
        // directory.
        area_ = std::filesystem::temp_directory_path() / ("gif-area-" + std::to_string(::getpid()));
        std::filesystem::remove_all(area_);
        // The prefix is put directly before the file name, so it has to end with the slash.
        SavePaths_SetSavePrefix(area_.string() + "/");
    }
    void TearDown() override {
        Gif_FreeAll();
        Buffer_FreeAll();
        // One test lowers these limits, and they would otherwise hold for every later test in the
        // process.
        g_GifLimits = GifLimits{};
        SavePaths_SetSavePrefix("");
        std::filesystem::remove_all(area_);
        Value_Free(&result_);
        GR_D3D_Finish_Frame(false);
        GR_Surface_Reset();
        DisplayTest::TearDown();
    }

    double Gif(const char* builtin, const std::vector<ScriptArg>& args) {
        // The builtin is called from the gif family's own list, with `result_` as the place for
        // its answer. A result that is not a number fails the test, but the call still returns.
        const RValue& answer = CallFamilyBuiltin(Misc_GifBuiltins, result_, builtin, ScriptArgValues(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << builtin;
        return answer.real;
    }

    // A surface whose pixel (x, y) is colour(x, y).
    int32_t Surface(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour) {
        const int32_t id = GR_Surface_Create(width, height, -1, SURFACE_RGBA8);
        // Rows are stored one after the other without padding: in a surface 16 wide, pixel (3, 2)
        // is at 2 * 16 + 3 = 35.
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = colour(x, y);
        }
        // No length is passed along, so the vector must hold exactly width * height pixels.
        g_BufferGraphics.writeSurface(id, reinterpret_cast<const uint8_t*>(pixels.data()));
        return id;
    }

    // gif_save_buffer, its buffer decoded; the buffer's position must follow the last byte.
    DecodedGif SavedBuffer(double gif) {
        // This ends the recording: the index is free afterwards, so a GIF can be passed here only
        // once.
        const double id = Gif("gif_save_buffer", {gif});
        const IBuffer* buffer = Buffer_Get(int32_t(id));
        if (!buffer) {
            // The ASSERT macros return without a value and cannot be used in a function that
            // returns one, so the failure is added by hand and an empty result goes back.
            ADD_FAILURE() << "no buffer";
            return {};
        }
        EXPECT_EQ(buffer->position, buffer->usedSize);
        return Decode(std::vector<uint8_t>(buffer->data, buffer->data + buffer->usedSize));
    }

    std::filesystem::path area_;
    RValue result_;
};

TEST_F(GifRecording, AGifWithoutFramesKeepsItsSizeInABufferAndInAFile) {
    const double first = Gif("gif_open", {40, 30});
    ASSERT_GE(first, 0);
    const DecodedGif buffered = SavedBuffer(first);
    ASSERT_TRUE(buffered.ok);
    EXPECT_EQ(buffered.width, 40);
    EXPECT_EQ(buffered.height, 30);
    // Opened without a background colour, the GIF uses entry 0.
    EXPECT_EQ(buffered.background, 0);
    EXPECT_EQ(buffered.global, kFixed);
    EXPECT_TRUE(buffered.frames.empty());

    const double second = Gif("gif_open", {40, 30, kScriptRed});
    EXPECT_EQ(second, first) << "the freed slot is taken again";
    EXPECT_EQ(Gif("gif_save", {second, "recording.gif"}), 0);
    // The name given to gif_save is relative, and the file is expected under the save prefix set
    // in SetUp.
    std::ifstream file(area_ / "recording.gif", std::ios::binary);
    const DecodedGif saved = Decode(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.width, 40);
    EXPECT_EQ(saved.height, 30);
    EXPECT_EQ(saved.background, kRedIndex) << "the background colour's fixed-palette entry";
    EXPECT_EQ(saved.global, kFixed);
    EXPECT_TRUE(saved.frames.empty());
    EXPECT_EQ(Gif("gif_save", {second, "again.gif"}), -1) << "a saved GIF's slot is free";
}

// Quality 0 maps to the fixed palette; an offset leaves the places it uncovers at the background.
TEST_F(GifRecording, FixedPaletteFramesKeepTheirDelayAndLoopForever) {
    const int32_t surface = Surface(16, 8, [](int32_t, int32_t) { return kRed; });
    const double gif = Gif("gif_open", {16, 8, kScriptGreen});
    EXPECT_EQ(Gif("gif_add_surface", {gif, double(surface), 5, 0, 0, 0}), 0);
    // A frame's column c shows the surface's column c + offset. With -10, columns 0 to 9 would
    // read -10 to -1 and stay background, and column 10 shows the surface's column 0.
    EXPECT_EQ(Gif("gif_add_surface", {gif, double(surface), 7, -10, 0, 0}), 0);
    const DecodedGif decoded = SavedBuffer(gif);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.frames.size(), 2u);
    EXPECT_EQ(decoded.frames[0].raster, std::vector<uint8_t>(16 * 8, kRedIndex));
    std::vector<uint8_t> shifted;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 16; ++column) shifted.push_back(column < 10 ? kGreenIndex : kRedIndex);
    }
    EXPECT_EQ(decoded.frames[1].raster, shifted);
    // Delay and loop marker are checked for each frame, as both are stored with the frame and not
    // once for the file.
    for (size_t i = 0; i < decoded.frames.size(); ++i) {
        EXPECT_EQ(decoded.frames[i].colours, kFixed) << i;
        EXPECT_EQ(decoded.frames[i].delay, i == 0 ? 5 : 7) << i;
        EXPECT_TRUE(decoded.frames[i].loops) << i;
    }
}

TEST_F(GifRecording, OnlyRgba8SurfacesAreRecorded) {
    const int32_t surface = GR_Surface_Create(8, 8, -1, SURFACE_R16F);
    ASSERT_GE(surface, 0);
    const double gif = Gif("gif_open", {8, 8});
    ReportCapture capture;
    EXPECT_EQ(Gif("gif_add_surface", {gif, double(surface), 1}), -1);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{
                                   "gif_add_surface - can't add surface with format surface_r16float, must be "
                                   "surface_rgba8unorm\n"});
    // The refusal adds no frame, and the GIF can still be saved.
    EXPECT_TRUE(SavedBuffer(gif).frames.empty());
}

// Four flat colours come back within a few units at every quality; each frame has its own palette
// and still its delay and loop.
TEST_F(GifRecording, QuantisedFramesKeepFlatColours) {
    // In 0xAABBGGRR order the first colour is red 200, green 30 and blue 40.
    const uint32_t quadrants[4] = {0xff281ec8, 0xff3cb414, 0xffdc281e, 0xff0af0fa};
    // The two comparisons form an index from 0 to 3: the pixel (40, 30) gives 1 + 2 * 1 = 3, the
    // lower right quarter.
    const int32_t surface = Surface(64, 48, [&](int32_t x, int32_t y) { return quadrants[(x >= 32) + 2 * (y >= 24)]; });
    for (double quality : {1, 2, 3, 9}) {
        const double gif = Gif("gif_open", {64, 48});
        ReportCapture capture;
        EXPECT_EQ(Gif("gif_add_surface", {gif, double(surface), 4, 0, 0, quality}), 0);
        // 64 x 48 pixels are enough to sample, so unlike the small frames in other tests this one
        // reports nothing.
        EXPECT_TRUE(capture.Lines().empty()) << quality;
        const DecodedGif decoded = SavedBuffer(gif);
        ASSERT_EQ(decoded.frames.size(), 1u) << quality;
        const DecodedFrame& frame = decoded.frames[0];
        // The palette has its full 256 entries although the picture uses four colours, so the
        // check goes through the raster and does not search the palette.
        ASSERT_EQ(frame.colours.size(), 256u);
        EXPECT_EQ(frame.delay, 4);
        EXPECT_TRUE(frame.loops);
        int worst = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint32_t want = quadrants[(x >= 32) + 2 * (y >= 24)];
                const GifRgb got = frame.colours[frame.raster[size_t(y * 64 + x)]];
                // The largest difference of any channel over the whole frame is kept, so a single
                // wrong pixel is enough to fail.
                worst = std::max({worst, std::abs(int(got.red) - int(want & 0xff)),
                                  std::abs(int(got.green) - int(want >> 8 & 0xff)),
                                  std::abs(int(got.blue) - int(want >> 16 & 0xff))});
            }
        }
        EXPECT_LE(worst, 4) << "quality " << quality;
    }
}

TEST_F(GifRecording, AFrameTooSmallToSampleIsReportedAndStillAdded) {
    const int32_t surface = Surface(10, 10, [](int32_t x, int32_t) { return x < 5 ? kRed : kGreen; });
    const double gif = Gif("gif_open", {10, 10});
    ReportCapture capture;
    // The quality of 2 asks for a palette of the frame's own, which 100 pixels are too few to
    // sample. The call reports that but still returns 0.
    EXPECT_EQ(Gif("gif_add_surface", {gif, double(surface), 2, 0, 0, 2}), 0);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: Gif too small\n"});
    EXPECT_EQ(SavedBuffer(gif).frames.size(), 1u);
}

// Each bad call gives -1 (or adds a frame of background where the offset uncovers everything),
// reports what it says it does and reads nothing outside the surface.
TEST_F(GifRecording, BadInputIsRefusedWithoutHarm) {
    const int32_t surface = Surface(16, 8, [](int32_t, int32_t) { return kRed; });
    const double gif = Gif("gif_open", {16, 8, kScriptGreen});
    const double capped = Gif("gif_open", {16, 8});
    // Both int32 ends are exact as doubles. Adding a column to the upper one no longer fits an
    // int32, which is what these offsets try out.
    constexpr double kLow = -2147483648.0, kHigh = 2147483647.0;
    const char* const kDimensions = "ERROR!!! :: gif_open: must specify dimensions for gif\n";
    // A null `line` demands that nothing is written, so an unexpected report fails as well. In the
    // size cases 70000 exceeds the 65535 that 16 bits can hold, while 60000 by 60000 fits in each
    // direction but would need 3600000000 pixels.
    const struct {
        const char* what;
        const char* builtin;
        std::vector<ScriptArg> args;
        double expected;
        const char* line;  // the one line it writes, or none
    } cases[] = {
        {"no height", "gif_open", {10}, -1, kDimensions},
        {"a width of 0", "gif_open", {0, 10}, -1, kDimensions},
        {"a negative height", "gif_open", {10, -3}, -1, kDimensions},
        {"a width past the format's 16 bits", "gif_open", {70000, 10}, -1, kDimensions},
        {"a frame past its limit", "gif_open", {60000, 60000}, -1, kDimensions},
        {"an index past the table", "gif_add_surface", {99, double(surface), 1}, -1, nullptr},
        {"a negative index", "gif_add_surface", {-1, double(surface), 1}, -1, nullptr},
        {"a missing surface", "gif_add_surface", {gif, 12345, 1}, -1, nullptr},
        {"offsets at the int32 ends", "gif_add_surface", {gif, double(surface), 1, kLow, kHigh, 0}, 0, nullptr},
        {"offsets at the other ends", "gif_add_surface", {gif, double(surface), 1, kHigh, kLow, 0}, 0, nullptr},
        {"quantised past the ends", "gif_add_surface", {gif, double(surface), 1, kLow, kLow, 1}, 0,
         "ERROR!!! :: Gif too small\n"},
        {"a frame past the GIF's memory limit", "gif_add_surface", {capped, double(surface), 1}, -1,
         "gif_add_surface - the GIF would hold more than 384 bytes of frames\n"},
        {"saving a bad index", "gif_save", {99, "bad.gif"}, -1, nullptr},
        {"a bad index to a buffer", "gif_save_buffer", {-7}, -1, nullptr},
    };
    // Room for three frames in each GIF; `capped` takes its three now.
    g_GifLimits.heldBytes = 3 * 16 * 8;
    // A held frame counts one byte per pixel, 16 * 8 = 128, so three reach the limit of 384
    // exactly and are still accepted. The limit applies to each GIF by itself: `gif` can take its
    // own three in the cases below.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Gif("gif_add_surface", {capped, double(surface), 1, 0, 0, 0}), 0);
    // The order of the cases matters: the three adds that succeed become frames 0, 1 and 2 of
    // `gif`, which are checked after the loop.
    for (const auto& c : cases) {
        ReportCapture capture;
        EXPECT_EQ(Gif(c.builtin, c.args), c.expected) << c.what;
        EXPECT_EQ(capture.Lines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.what;
    }
    const DecodedGif decoded = SavedBuffer(gif);
    ASSERT_EQ(decoded.frames.size(), 3u);
    // No column of either frame falls on the surface, so the whole raster is the green background.
    EXPECT_EQ(decoded.frames[0].raster, std::vector<uint8_t>(16 * 8, kGreenIndex));
    EXPECT_EQ(decoded.frames[1].raster, std::vector<uint8_t>(16 * 8, kGreenIndex));
    const DecodedFrame& quantised = decoded.frames[2];
    // Which index the quantiser gives its single colour is left open; the raster only has to use
    // the same one throughout.
    EXPECT_EQ(quantised.raster, std::vector<uint8_t>(16 * 8, quantised.raster[0]));
    EXPECT_EQ(quantised.colours[quantised.raster[0]], (GifRgb{0, 0, 0})) << "outside the surface is black";
    // The refused fourth frame left the three held ones in place.
    EXPECT_EQ(SavedBuffer(capped).frames.size(), 3u);
}

}  // namespace
