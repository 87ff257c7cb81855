/*
 * Drives the sprite builtins the way a script would, by name with argument lists, and compares the
 * answers with the sprite table, the instances, files on disk and captured log lines. The base
 * fixture loads a small game with two sprites, three objects and one room, points the save prefix
 * at a scratch directory and collects the status of image-loaded events in loadedStatus.
 * Background work becomes visible through Async_ProcessRequests, so tests of statuses run that
 * pass before they look. The derived fixture adds job workers and a texture load manager; without
 * them a background load of a file that is present fails to start.
 */
#include "core/BuiltinWorld.h"

#include "core/datafile/GameData.h"
#include "core/objects/AsyncEvents.h"
#include "core/services/SpriteLoading.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "data/files/SavePaths.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/textures/TextureLoadManager.h"
#include "graphics/textures/TexturePages.h"
#include "network/AsyncRequest.h"
#include "platform/images/PngEncoder.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/code/VariableNames.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Conversions.h"
#include "runtime/threads/JobManager.h"
#include "runtime/threads/Thread.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"
#include "sprites/VectorFixtures.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using world::BuiltinWorld;
using world::Contains;
using world::ObjectOf;

// Frame f of the kept bitmaps is filled with this colour word, so a strip shows which frame went where.
uint32_t FrameColour(int32_t frame) { return 0x10203040u + uint32_t(frame) * 0x01010101u; }

// Sprite 0: a 16 x 8 bitmap sprite of 3 frames with kept bitmaps, shown by the instance of object
// "shown"; sprite 1: a plain sprite shown by "other". Object "listener" hears image-loaded events.
class SpriteResourceBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files; a leftover directory from an earlier run with the same id is removed
        // next.
        saveArea_ = std::filesystem::temp_directory_path() / ("sprite_builtins_" + std::to_string(getpid()));
        std::filesystem::remove_all(saveArea_);
        // Names given to the builtins resolve under this directory, so a test writes saveArea_ /
        // "strip.png" and passes just "strip.png". The prefix carries its own closing slash.
        SavePaths_SetSavePrefix(saveArea_.string() + "/");
        // The two MakeSprite calls must stay in this order: later expectations quote log lines
        // that call plain_ "sprite id 1".
        strip_ = MakeSprite(16, 8, 3);
        for (int32_t f = 0; f < 3; ++f) {
            auto* bitmap = new CBitmap32(16, 8, 0);
            int32_t bytes = 0;
            // GetBits writes through its size argument, which the test does not need. The fill
            // below covers 16 * 8 = 128 words, so it relies on rows being packed without padding.
            uint32_t* pixels = bitmap->GetBits(&bytes);
            // The three frames get 0x10203040, 0x11213141 and 0x12223242, so no two frames share a
            // colour and a swapped frame shows in a single pixel.
            std::fill(pixels, pixels + 16 * 8, FrameColour(f));
            // From here on the sprite's list holds the bitmap; the fixture keeps no pointer to it
            // and does not delete it itself.
            Sprite_Get(strip_)->bitmaps.push_back(bitmap);
        }
        plain_ = MakeSprite(4, 4, 1);
        datafile::ObjectDef shown = ObjectOf("shown");
        shown.sprite = strip_;
        datafile::ObjectDef other = ObjectOf("other");
        other.sprite = plain_;
        // Object indices follow the list: 0 is "shown", 1 is "other", 2 is "listener".
        // InstanceOf(0) and InstanceOf(1) depend on that, and the room places one instance of
        // each.
        ASSERT_TRUE(Load({shown, other, ObjectOf("listener", {{7, 60, 0}})}, {world::RoomOf({0, 1, 2})}));
        Start();
        // The status is read inside the event, from the map the event supplies, and stored as a
        // plain number so that tests can compare it later.
        actions[0] = [this](TVObjectBase*) { loadedStatus.push_back(MapNumber(Async_LoadMap, "status")); };
    }
    void TearDown() override {
        // Requests still pending are dealt with while the loaded world and its listener exist; the
        // base TearDown comes last, mirroring SetUp.
        Async_ProcessRequests();
        for (RefDynamicArrayOfRValue* array : arrays_) {
            // The collector has to drop its record before the delete, or it would be left with a
            // pointer to freed memory.
            GC_ForgetObject(array);
            delete array;
        }
        // The prefix is shared by the whole process, so it is reset before its directory goes; a
        // later test would otherwise inherit a path that no longer exists.
        SavePaths_SetSavePrefix("");
        std::filesystem::remove_all(saveArea_);
        BuiltinWorld::TearDown();
    }

    // Sets the size and frame count alone, with no bitmaps, page entries or masks. Nothing is
    // allocated per frame, which lets tests ask for 0 frames or a sprite of 2^20 x 2^7, and reach
    // the paths for frames without pixel data.
    static int32_t MakeSprite(int32_t width, int32_t height, int32_t frames) {
        const int32_t index = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Get(index);
        sprite->width = width;
        sprite->height = height;
        sprite->frameCount = frames;
        return index;
    }
    // Gives -999 when the map or the key is absent. No test expects that status, so an event
    // without a proper map shows up as a mismatch instead of passing as 0.
    static double MapNumber(int32_t map, const char* key) {
        RValue name = StringValue(key);
        const DS_MapEntry* entry = DS_GetMap(map) ? DS_GetMap(map)->Find(&name) : nullptr;
        // The temporary key string is released once the lookup is done; the entry is found in the
        // map and does not point into the key.
        Value_Free(&name);
        return entry ? entry->value.real : -999;
    }
    // Walks the active list and gives the first instance of the object, or null. An instance moved
    // to the deactivated list is not found, so take its pointer before moving it.
    CInstance* InstanceOf(int32_t object) {
        for (CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            if (instance->objectIndex == object) return instance;
        return nullptr;
    }
    // Builds the argument list with the text first and the numbers after it in order, and calls
    // without a calling instance. Tests take what they need from the returned reference before
    // making the next call.
    const RValue& CallText(const char* name, const char* text, std::initializer_list<double> rest = {}) {
        std::vector<RValue> args{StringValue(text)};
        for (double real : rest) args.push_back(RealValue(real));
        return Call(name, nullptr, std::move(args));
    }
    // The array is the test's: the call only borrows it.
    const RValue& CallWithArray(const char* name, std::initializer_list<RValue> items) {
        // The pointer goes into arrays_ at creation, so TearDown releases the array even when an
        // expectation fails in between.
        RefDynamicArrayOfRValue* array = arrays_.emplace_back(new RefDynamicArrayOfRValue());
        // An empty list leaves the array without any FillArray call; that is the case for which
        // sprite_flush_multi logs "array parameter invalid".
        if (items.size() > 0) FillArray(array, items);
        return Call(name, nullptr, {ArrayValue(array)});
    }

    std::filesystem::path saveArea_;
    // Both stay -1 until SetUp has made the sprites.
    int32_t strip_ = -1, plain_ = -1;
    // One entry per image-loaded event in order of arrival. Tests compare the whole vector, so an
    // extra or absent event fails as surely as a wrong status.
    std::vector<double> loadedStatus;
    // Arrays passed by CallWithArray, deleted in TearDown after the collector has forgotten them.
    std::vector<RefDynamicArrayOfRValue*> arrays_;
};

// The PNG file's size and pixels, read with libpng; empty when it cannot be read.
std::vector<uint32_t> ReadPng(const std::filesystem::path& path, uint32_t* width, uint32_t* height) {
    png_image image{};
    // libpng's simplified API refuses an image whose version field is not set, and the rest of the
    // structure has to start zeroed.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    // RGBA takes four bytes per pixel, so one word holds one pixel. On a little-endian machine
    // 0x10203040 lies in memory as 40 30 20 10: red 0x40, alpha 0x10. That lets callers compare
    // words with FrameColour directly.
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    // No background is needed because alpha is kept, and a stride of 0 means packed rows. The
    // caller's width and height are written after this succeeds; callers start them at 0, so their
    // size assertions stop before an empty vector is indexed.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    *width = image.width;
    *height = image.height;
    return pixels;
}

TEST_F(SpriteResourceBuiltinsTest, BothFamiliesAreRegisteredInOrderThePlaybackThreeOnlyForVersion2Games) {
    // Each entry pairs a name with its argument count, and the order of the entries is part of
    // what is checked.
    const Registration sprites[] = {
        {"sprite_exists", 1},          {"sprite_get_name", 1},        {"sprite_get_number", 1},
        {"sprite_get_width", 1},       {"sprite_get_height", 1},      {"sprite_get_xoffset", 1},
        {"sprite_get_yoffset", 1},     {"sprite_get_bbox_mode", 1},   {"sprite_get_bbox_left", 1},
        {"sprite_get_bbox_top", 1},    {"sprite_get_bbox_right", 1},  {"sprite_get_bbox_bottom", 1},
        {"sprite_get_nineslice", 1},   {"sprite_set_offset", 3},      {"sprite_set_bbox_mode", 2},
        {"sprite_set_bbox", 5},        {"sprite_collision_mask", 9},  {"sprite_set_nineslice", 2},
        {"sprite_nineslice_create", 0}, {"sprite_set_alpha_from_sprite", 2}, {"sprite_add", 6},
        {"sprite_add_ext", 5},         {"sprite_replace", 7},         {"sprite_create_from_surface", 9},
        {"sprite_add_from_surface", 8}, {"sprite_duplicate", 1},      {"sprite_assign", 2},
        {"sprite_merge", 2},           {"sprite_delete", 1},          {"sprite_save", 3},
        {"sprite_save_strip", 2},      {"sprite_prefetch", 1},        {"sprite_flush", 1},
        {"sprite_prefetch_multi", 1},  {"sprite_flush_multi", 1},     {"object_exists", 1},
    };
    ExpectRegisteredOnceInOrder(sprites);
    const Registration fonts[] = {
        {"timeline_max_moment", 1},    {"font_exists", 1},            {"font_get_name", 1},
        {"font_get_fontname", 1},      {"font_get_size", 1},          {"font_get_bold", 1},
        {"font_get_italic", 1},        {"font_get_first", 1},         {"font_get_last", 1},
        {"font_add_enable_aa", 1},     {"font_add_get_enable_aa", 0}, {"font_add", 6},
        {"font_add_sprite", 4},        {"font_add_sprite_ext", 4},    {"font_replace_sprite", 5},
        {"font_replace_sprite_ext", 5}, {"font_delete", 1},
    };
    ExpectRegisteredOnceInOrder(fonts);
    const Registration playback[] = {
        {"sprite_flush_multi", 1}, {"sprite_set_speed", 3}, {"sprite_get_speed_type", 1}, {"sprite_get_speed", 1},
    };
    // Receives the index if a lookup succeeds; the loop looks at the returned truth value alone.
    int32_t id = -1;
    for (const char* name : {"sprite_set_speed", "sprite_get_speed_type", "sprite_get_speed"})
        EXPECT_FALSE(Code_Function_IndexOf(name, &id)) << name << " needs a version-2 game";

    // The table is emptied before registering again, since a second registration on top of the
    // first would clash with the check that each name occurs once.
    Code_Function_FreeAll();
    // The flag is raised just around the registration and lowered again, so the calls below run
    // with it off: being able to call these builtins depends on how they were registered, not on
    // the flag at call time.
    g_GameData.version2 = true;
    Runner_RegisterBuiltins();
    g_GameData.version2 = false;
    // The list starts with sprite_flush_multi, so the check also places the three playback
    // builtins after it.
    ExpectRegisteredOnceInOrder(playback);
    Call("sprite_set_speed", {double(strip_), 12.5, 1});
    EXPECT_EQ(Real("sprite_get_speed", {double(strip_)}), 12.5);
    EXPECT_EQ(Real("sprite_get_speed_type", {double(strip_)}), 1);
    ReportCapture capture;
    EXPECT_EQ(Real("sprite_get_speed", {99}), -1);
    EXPECT_TRUE(Contains(capture.Lines(), "Sprite id 99 not found")) << "a missing sprite is logged";
}

TEST_F(SpriteResourceBuiltinsTest, QueriesAnswerTheSpriteOrTheMissingValue) {
    // The fields are written directly rather than through the set builtins, so the queries are
    // tested without depending on the setters.
    CSprite* sprite = Sprite_Get(strip_);
    sprite->originX = 5;
    sprite->bboxMode = SPRITE_BBOX_MANUAL;
    // A fractional side shows that the query does not round: 1.5 goes in and 1.5 must come out.
    // The value is exact in a float, so comparing for equality is sound.
    sprite->bboxLeft = 1.5f;
    sprite->bboxBottom = 6;
    // The argument lists hold doubles, and a braced list does not accept an int32_t variable as a
    // double without a cast.
    const double s = strip_;
    const RealAnswerCase cases[] = {
        {"exists", "sprite_exists", {s}, 1},           {"missing", "sprite_exists", {77}, 0},
        {"frames", "sprite_get_number", {s}, 3},        {"width", "sprite_get_width", {s}, 16},
        {"height", "sprite_get_height", {s}, 8},        {"x origin", "sprite_get_xoffset", {s}, 5},
        {"box mode", "sprite_get_bbox_mode", {s}, 2},   {"box left", "sprite_get_bbox_left", {s}, 1.5},
        {"box bottom", "sprite_get_bbox_bottom", {s}, 6}, {"missing width", "sprite_get_width", {77}, -1},
        {"missing box", "sprite_get_bbox_left", {-1}, -1}, {"missing mode", "sprite_get_bbox_mode", {77}, -1},
    };
    for (const RealAnswerCase& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.what;
    // Unlike the numeric queries, which give -1, the name query answers a missing sprite with a
    // real string, not with the undefined value.
    const RValue& name = Call("sprite_get_name", {77});
    ASSERT_EQ(Value_Kind(&name), VALUE_STRING);
    EXPECT_STREQ(name.str->text, "<undefined>");
}

TEST_F(SpriteResourceBuiltinsTest, AFileFoundNowhereAddsNoSprite) {
    // Comparing the count after each failure shows that no half-made sprite stays behind.
    const int32_t count = Sprite_Count();
    EXPECT_EQ(CallText("sprite_add", "no_such_sprite.png", {1, 0, 0, 0, 0}).real, -1);
    EXPECT_EQ(Sprite_Count(), count);
    EXPECT_EQ(CallText("sprite_add_ext", "no_such_sprite.png", {1, 0, 0, 0}).real, -1);
    EXPECT_EQ(Sprite_Count(), count);
    // A file that is there but cannot be loaded yet fails too, with its own status.
    std::filesystem::create_directories(saveArea_);
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the next call reads it.
    std::ofstream(saveArea_ / "present.png") << "not an image";
    EXPECT_EQ(CallText("sprite_add_ext", "present.png", {1, 0, 0, 0}).real, -1);
    EXPECT_EQ(Sprite_Count(), count);
    // The events for the failed calls reach the listener in this pass.
    Async_ProcessRequests();
    // Three adds failed but two statuses arrive: the plain sprite_add of an unknown file reports
    // through its return value alone, while each sprite_add_ext also raises an event.
    EXPECT_EQ(loadedStatus, (std::vector<double>{-3, -4})) << "found nowhere, then not started";
    // The id by itself is enough here, as a missing sprite is refused before the other arguments
    // matter.
    EXPECT_EQ(Real("sprite_replace", {77}), -1) << "a missing sprite";
}

// A strip as a PNG file in the save area: each frame clear but for an opaque 4 x 3 block at
// (2 + frame, 5), in the frame's own colour, as far as the frame reaches.
void WriteStrip(const std::filesystem::path& path, int32_t width, int32_t height, int32_t frames) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    // Integer division: columns left over at the right edge belong to no frame and stay clear.
    const int32_t frameWidth = width / frames;
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t y = 5; y < std::min(8, height); ++y)
            for (int32_t x = 2 + f; x < std::min(6 + f, frameWidth); ++x) {
                // The loop limits keep the index inside the image and inside the frame. In a 128 x
                // 32 strip of 4 frames, frame 2 starts at column 64 and its block at column 64 + 4
                // = 68, so its first pixel in row 5 is at byte (5 * 128 + 68) * 4 = 2832.
                uint8_t* pixel = &rgba[(size_t(y) * size_t(width) + size_t(f * frameWidth + x)) * 4];
                // Red tells the frames apart up to frame 6 (240); 40 * 7 would wrap to 24 in a
                // byte.
                pixel[0] = uint8_t(40 * f), pixel[1] = 100, pixel[2] = 200, pixel[3] = 255;
            }
    const std::vector<uint8_t> png = platform::Png_EncodeRgbaToMemory(rgba, uint32_t(width), uint32_t(height),
                                                                      platform::PngSettings::Default);
    // Creates the save area as a side effect, which is why tests can write further files straight
    // into it after a call to WriteStrip.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

TEST_F(SpriteResourceBuiltinsTest, AddingAStripCutsItIntoFramesLeftToRight) {
    // 128 columns in 4 frames give frames 32 wide, the same cut that WriteStrip used to place its
    // blocks.
    WriteStrip(saveArea_ / "strip.png", 128, 32, 4);
    // The first number is the frame count and the last two are the origin, checked further down as
    // (3, 4).
    const auto added = int32_t(CallText("sprite_add", "strip.png", {4, 0, 0, 3, 4}).real);
    const CSprite* sprite = Sprite_Get(added);
    ASSERT_NE(sprite, nullptr);
    EXPECT_STREQ(Sprite_GetName(added), sprite->name);
    EXPECT_EQ(sprite->index, added);
    ASSERT_EQ(sprite->frameCount, 4);
    EXPECT_EQ(sprite->width, 32);
    EXPECT_EQ(sprite->height, 32);
    ASSERT_EQ(sprite->bitmaps.size(), 4u);
    for (int32_t f = 0; f < 4; ++f) {
        int32_t bytes = 0;
        const uint32_t* pixels = sprite->bitmaps[size_t(f)]->GetBits(&bytes);
        EXPECT_EQ(sprite->bitmaps[size_t(f)]->GetWidth(), 32);
        // Row 5, column 2 + f is the left edge of the block: word 5 * 32 + 2 = 162 in frame 0 and
        // 165 in frame 3. The top byte is alpha. The pixel one column to the left must be clear,
        // so a cut off by even one column is noticed.
        EXPECT_EQ(pixels[5 * 32 + 2 + f] >> 24, 255u) << "frame " << f << " comes from its own place in the strip";
        EXPECT_EQ(pixels[5 * 32 + 1 + f] >> 24, 0u) << f;
    }
    EXPECT_EQ(sprite->collisionKind, SPRITE_COLLISION_BOX);
    EXPECT_TRUE(sprite->masks.empty());
    // The box is the union over the frames, with inclusive sides: the leftmost block begins at
    // column 2 in frame 0, the rightmost ends at 2 + 3 + 3 = 8 in frame 3, and rows run from 5 to
    // 7.
    EXPECT_EQ(sprite->bboxLeft, 2);
    EXPECT_EQ(sprite->bboxTop, 5);
    EXPECT_EQ(sprite->bboxRight, 8);
    EXPECT_EQ(sprite->bboxBottom, 7);
    EXPECT_EQ(sprite->originX, 3);
    EXPECT_EQ(sprite->originY, 4);

    // 100 columns do not divide by 3: each frame gets 100 / 3 = 33, which uses 99 columns and
    // drops the last one.
    WriteStrip(saveArea_ / "hundred.png", 100, 10, 1);
    const auto thirds = int32_t(CallText("sprite_add", "hundred.png", {3, 0, 0, 0, 0}).real);
    ASSERT_NE(Sprite_Get(thirds), nullptr);
    EXPECT_EQ(Sprite_Get(thirds)->width, 33);
    EXPECT_EQ(Sprite_Get(thirds)->frameCount, 3);
}

TEST_F(SpriteResourceBuiltinsTest, FailedAddsGiveTheirSlotBack) {
    WriteStrip(saveArea_ / "narrow.png", 4, 8, 1);
    // Taking a slot here tells which index comes next, provided that nothing keeps a slot in
    // between.
    const int32_t next = Sprite_AddEmpty() + 1;
    EXPECT_EQ(CallText("sprite_add", "missing.png", {1, 0, 0, 0, 0}).real, -1);
    // 4 columns for 5 frames come to a width of 4 / 5 = 0, which is refused.
    EXPECT_EQ(CallText("sprite_add", "narrow.png", {5, 0, 0, 0, 0}).real, -1) << "frames less than a pixel wide";
    std::ofstream(saveArea_ / "text.png") << "not an image";
    EXPECT_EQ(CallText("sprite_add", "text.png", {1, 0, 0, 0, 0}).real, -1);
    // Had one of the three failures kept its slot, this sprite would land on a higher index.
    EXPECT_EQ(Sprite_AddEmpty(), next) << "the next new sprite takes the index";
}

// A ".tvs" file is a vector payload: it loads as a vector sprite with a box collision and the
// timeline's box, and draws what the same payload in the data file draws. A damaged one adds none.
TEST_F(SpriteResourceBuiltinsTest, AVectorFileAddsAVectorSprite) {
    const std::vector<uint8_t> payload = datafile::VectorPayloadBytes(vectorfixture::ClippedScene());
    std::filesystem::create_directories(saveArea_);
    // The mixed-case ending shows that the extension is recognised whatever its case.
    std::ofstream(saveArea_ / "scene.Tvs", std::ios::binary)
        .write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size()));
    const auto added = int32_t(CallText("sprite_add", "scene.Tvs", {1, 0, 0, 2, 3}).real);
    const CSprite* sprite = Sprite_Get(added);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->type, SPRITE_TYPE_VECTOR);
    EXPECT_STREQ(sprite->name, Sprite_GetName(added));
    EXPECT_EQ(sprite->collisionKind, SPRITE_COLLISION_BOX);
    EXPECT_EQ(sprite->bboxMode, SPRITE_BBOX_AUTOMATIC);
    EXPECT_EQ(sprite->width, 40);
    // The right side equals the full width of 40, not 39: this box comes from the timeline's
    // extent, not from the last filled column as in a bitmap strip.
    EXPECT_EQ(sprite->bboxRight, 40);
    EXPECT_EQ(sprite->originX, 2);
    EXPECT_EQ(sprite->frameCount, 1);

    // A reference sprite loaded straight from the same bytes with the same origin (2, 3), without
    // file or sprite table, to compare the drawing with.
    CSprite same;
    ASSERT_TRUE(same.LoadVectorData(payload.data(), payload.size(), 2, 3));
    // Draws the sprite with fixed arguments and gives the raw bytes of each captured batch. The
    // capture lives inside the lambda, so the two drawings do not mix.
    auto drawn = [](const CSprite& s) {
        BatchCapture capture;
        s.DrawVector(0, 2, 3, 10, 10, 1, 1, 30, 0xFFFFFF, 1);
        std::vector<std::vector<uint8_t>> runs;
        for (const CapturedBatch& batch : capture.Take()) runs.push_back(batch.bytes);
        return runs;
    };
    const std::vector<std::vector<uint8_t>> fromFile = drawn(*sprite);
    // Checked first, because two sprites that both drew nothing would compare equal.
    EXPECT_FALSE(fromFile.empty());
    EXPECT_EQ(fromFile, drawn(same));

    // Half the payload makes a file that has the right ending but breaks off in the middle.
    std::ofstream(saveArea_ / "cut.tvs", std::ios::binary)
        .write(reinterpret_cast<const char*>(payload.data()), std::streamsize(payload.size() / 2));
    // The same slot probe as for bitmap files: after the failed add, the next new sprite must take
    // this index.
    const int32_t next = Sprite_AddEmpty() + 1;
    EXPECT_EQ(CallText("sprite_add", "cut.tvs", {1, 0, 0, 0, 0}).real, -1);
    EXPECT_EQ(Sprite_AddEmpty(), next) << "the slot is given back";
}

TEST_F(SpriteResourceBuiltinsTest, AddingAUrlFillsTheSpriteWhenTheDownloadEnds) {
    // Nothing listens on port 1 of the loopback: the download fails without leaving the machine.
    const auto added = int32_t(CallText("sprite_add", "http://127.0.0.1:1/strip.png", {1, 0, 0, 0, 0}).real);
    // The sprite exists as soon as the call returns, with no frames, so a script can hold its
    // index while the download runs.
    ASSERT_TRUE(Sprite_Exists(added));
    EXPECT_EQ(Sprite_Get(added)->frameCount, 0);
    // Passes repeat until the first status arrives. The limit turns a lost event into a failed
    // expectation rather than a test that hangs.
    for (int i = 0; i < 20000 && loadedStatus.empty(); ++i) {
        Async_ProcessRequests();
        Thread_Sleep(1);
    }
    EXPECT_EQ(loadedStatus, (std::vector<double>{-1})) << "the download brought no data";
    // A failed download leaves the sprite in place and empty; unlike a local file that cannot be
    // loaded, it does not give its slot back.
    EXPECT_EQ(Sprite_Get(added)->frameCount, 0);
}

// Background loads: workers for the reads and decodes, and the texture load manager.
class SpriteBackgroundLoadTest : public SpriteResourceBuiltinsTest {
protected:
    void SetUp() override {
        SpriteResourceBuiltinsTest::SetUp();
        // The workers run before the manager is installed globally, and the base SetUp has
        // finished by then, so loading the world takes no part in background work.
        jobs_.Init(2);
        jobs_.StartWorkers();
        // Kept so that TearDown can put back whatever manager was installed before this test.
        savedJobs_ = g_pJobManager;
        g_pJobManager = &jobs_;
        loader_.Init();
        g_TextureLoadManager = &loader_;
    }
    void TearDown() override {
        // Every worker has called back before the requests go.
        jobs_.~JobManager();
        // The destructor was called by hand above and will run once more when the fixture itself
        // is destroyed. A new manager is built in the same storage so that this second run meets a
        // live object.
        new (&jobs_) JobManager();
        g_pJobManager = savedJobs_;
        // Both globals are put back before the base TearDown, whose async pass then runs without
        // workers and without a loader. loader_ itself is a member and lives until the fixture is
        // destroyed.
        g_TextureLoadManager = nullptr;
        SpriteResourceBuiltinsTest::TearDown();
    }
    // Frames of the loader and the async pass until every image request has ended.
    void Settle() {
        // Each round advances the loader, then the async pass, then yields to the workers. The
        // loop is bounded, so a request that never ends fails the expectation below.
        for (int i = 0; i < 20000 && !loader_.ImageRequests().empty(); ++i) {
            loader_.Update();
            Async_ProcessRequests();
            Thread_Sleep(1);
        }
        EXPECT_TRUE(loader_.ImageRequests().empty());
        // Delivers events raised when the last request ended. If no request was started, as for a
        // file that is not found, the loop does not run and this pass alone brings the status.
        Async_ProcessRequests();
    }

    JobManager jobs_;
    JobManager* savedJobs_ = nullptr;
    TextureLoadManager loader_;
};

TEST_F(SpriteBackgroundLoadTest, AStripLoadsInTheBackgroundAndIsReported) {
    WriteStrip(saveArea_ / "strip.png", 128, 32, 4);
    // The file was drawn as 4 frames of 32 columns but is cut into 8 of 16. Blocks therefore fall
    // into the even frames: frame 0 at columns 2 to 5, frame 2 at 3 to 6, frame 4 at 4 to 7, frame
    // 6 at 5 to 8. The odd frames are clear.
    const auto added = int32_t(CallText("sprite_add_ext", "strip.png", {8, 1, 2, 0}).real);
    ASSERT_TRUE(Sprite_Exists(added));
    EXPECT_EQ(Sprite_Get(added)->frameCount, 0) << "nothing to draw before the event";
    Settle();
    EXPECT_EQ(loadedStatus, (std::vector<double>{0}));
    const CSprite* sprite = Sprite_Get(added);
    ASSERT_EQ(sprite->frameCount, 8);
    EXPECT_EQ(sprite->width, 16);
    EXPECT_EQ(sprite->height, 32);
    EXPECT_EQ(sprite->originX, 1);
    EXPECT_EQ(sprite->index, added);
    EXPECT_STREQ(sprite->name, Sprite_GetName(added));
    ASSERT_EQ(sprite->pageEntries.size(), 8u);
    // All eight frames share one texture, and their page entries pick out the parts of it.
    ASSERT_EQ(sprite->textures.size(), 1u);
    // Frame 2 holds the block at columns 3 to 6 of its 16; frame 1 has nothing and gets one pixel.
    const TexturePageEntry block = TexturePageEntry_Read(sprite->pageEntries[2]);
    // Page coordinates are those of the whole strip: frame 2 starts at 2 * 16 = 32 and its block 3
    // columns further in. The entry is cropped to the block, and xOffset keeps its place within
    // the 16-wide frame.
    EXPECT_EQ(block.x, 32 + 3);
    EXPECT_EQ(block.y, 5);
    EXPECT_EQ(block.xOffset, 3);
    EXPECT_EQ(block.cropWidth, 4);
    EXPECT_EQ(block.cropHeight, 3);
    EXPECT_EQ(block.originalWidth, 16);
    EXPECT_EQ(block.texturePage, sprite->textures[0]);
    const TexturePageEntry empty = TexturePageEntry_Read(sprite->pageEntries[1]);
    // The single pixel kept for a clear frame is the frame's top left corner, 1 * 16 = 16 across.
    EXPECT_EQ(empty.x, 16);
    EXPECT_EQ(empty.y, 0);
    EXPECT_EQ(empty.cropWidth, 1);
    EXPECT_EQ(empty.cropHeight, 1);
    // Clear frames do not widen the box: left 2 comes from frame 0 and right 8 from frame 6, whose
    // block ends at strip column 104, that is 104 - 96 = 8.
    EXPECT_EQ(sprite->bboxLeft, 2);
    EXPECT_EQ(sprite->bboxRight, 8);
    EXPECT_EQ(sprite->bboxTop, 5);
    EXPECT_EQ(sprite->bboxBottom, 7);
}

TEST_F(SpriteBackgroundLoadTest, FailedAndCancelledLoadsReportTheirStatus) {
    WriteStrip(saveArea_ / "strip.png", 128, 32, 4);
    std::ofstream(saveArea_ / "text.png") << "not an image";
    EXPECT_EQ(CallText("sprite_add_ext", "missing.png", {1, 0, 0, 0}).real, -1);
    // Settling after each load fixes the order of the statuses; with two workers, loads that
    // overlap could end in either order.
    Settle();
    const auto deleted = CallText("sprite_add_ext", "strip.png", {4, 0, 0, 0}).real;
    // The sprite is deleted before the loader gets an update, so the load is still under way when
    // its target disappears.
    Call("sprite_delete", {deleted});
    Settle();
    CallText("sprite_add_ext", "text.png", {1, 0, 0, 0});
    Settle();
    // 128 columns for 200 frames give a width of 0. It is reported with the same status as a file
    // that holds no image.
    CallText("sprite_add_ext", "strip.png", {200, 0, 0, 0});
    Settle();
    CallText("sprite_add_ext", "http://127.0.0.1:1/strip.png", {1, 0, 0, 0});
    Settle();
    // A failed download gives -4 here, whereas the same failure through sprite_add gives -1.
    EXPECT_EQ(loadedStatus, (std::vector<double>{-3, -2, -5, -5, -4}))
        << "found nowhere, deleted while loading, no image, frames less than a pixel wide, a download without data";
}

TEST_F(SpriteResourceBuiltinsTest, TheBoxTakesSidesOnlyInManualModeAndTheOriginMarksTheSpritesInstances) {
    const double s = strip_;
    Call("sprite_set_bbox", {s, 1, 2, 3, 4});
    // MakeSprite leaves the box at zero, so a right side of 0 means that the call changed nothing.
    EXPECT_EQ(Real("sprite_get_bbox_right", {s}), 0) << "automatic mode keeps its box";
    Sprite_Get(strip_)->bboxMode = SPRITE_BBOX_MANUAL;
    Call("sprite_set_bbox", {s, 1, 2, 3, 4});
    EXPECT_EQ(Real("sprite_get_bbox_left", {s}), 1);
    EXPECT_EQ(Real("sprite_get_bbox_top", {s}), 2);
    EXPECT_EQ(Real("sprite_get_bbox_right", {s}), 3);
    EXPECT_EQ(Real("sprite_get_bbox_bottom", {s}), 4);

    // Both pointers are taken while the instances are still in the active list, the one place
    // InstanceOf searches.
    CInstance* shown = InstanceOf(0);
    CInstance* other = InstanceOf(1);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(other, nullptr);
    // The marks are cleared by hand so that a mark seen later must come from sprite_set_offset.
    shown->instanceFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    other->instanceFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    // A deactivated instance that shows the sprite is marked too.
    Run_Room->activeList.Remove(other);
    // The sprite is switched between leaving one list and joining the other. The instance must not
    // be in both, as a list is chained through the instance's own link.
    other->spriteIndex = strip_;
    Run_Room->deactivatedList.Append(other);
    Call("sprite_set_offset", {s, 8, 4});
    EXPECT_EQ(Real("sprite_get_xoffset", {s}), 8);
    EXPECT_EQ(Real("sprite_get_yoffset", {s}), 4);
    // The distance is sqrt(8 * 8 + 4 * 4), about 8.94, and is kept as the whole number 9.
    EXPECT_EQ(Sprite_Get(strip_)->maxRadius, 9) << "from (8, 4) to a corner of 16 x 8";
    EXPECT_TRUE(shown->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY);
    EXPECT_TRUE(other->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY);
    // Undoes the move and the sprite change, so the room is torn down with the instance where it
    // began.
    Run_Room->deactivatedList.Remove(other);
    other->spriteIndex = plain_;
    Run_Room->activeList.Append(other);
}

TEST_F(SpriteResourceBuiltinsTest, CollisionMasksReachTheSpritesInstances) {
    const double s = strip_;
    CInstance* shown = InstanceOf(0);
    ASSERT_NE(shown, nullptr);
    // With the origin at (0, 0), point (102, 103) lands on sprite pixel (2, 3) in the cleared left
    // half, and (110, 103) on pixel (10, 3) in the solid right half.
    shown->SetPosition(100, 100);
    // The left half of frame 0 becomes clear; until the mask is built the whole frame is solid.
    int32_t bytes = 0;
    uint32_t* pixels = Sprite_Get(strip_)->bitmaps[0]->GetBits(&bytes);
    // Row y starts at word y * 16, and its first 8 words are the left half.
    for (int32_t y = 0; y < 8; ++y) std::fill(pixels + y * 16, pixels + y * 16 + 8, 0u);
    // Asks for object 0, the one that shows the sprite. A miss comes back as a plain number, so
    // the kind is tested before the answer is read as an instance reference.
    const auto hits = [&](double x, double y) {
        const RValue& answer = Call("collision_point", {x, y, 0, 1, 0});
        return Value_Kind(&answer) != VALUE_REAL && ReferencedId(answer) == shown->id;
    };
    Call("sprite_set_bbox_mode", {s, 1});
    // The bitmap is already clear at this point, yet it still hits: the box decides until a mask
    // is built.
    EXPECT_TRUE(hits(102, 103));

    // Cleared so that the mark checked below is the work of sprite_collision_mask.
    shown->instanceFlags &= ~INSTANCE_FLAG_BBOX_DIRTY;
    Call("sprite_collision_mask", {s, 1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Sprite_Get(strip_)->collisionKind, SPRITE_COLLISION_PRECISE);
    // Separate masks were asked for, so there is one for each of the 3 frames.
    EXPECT_EQ(Sprite_Get(strip_)->masks.size(), 3u);
    EXPECT_TRUE(shown->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY);
    EXPECT_FALSE(hits(102, 103)) << "the new mask is clear there";
    EXPECT_TRUE(hits(110, 103));

    // A rectangle makes a box sprite without masks.
    Call("sprite_collision_mask", {s, 1, 1, 0, 0, 0, 0, 1, 0});
    EXPECT_EQ(Sprite_Get(strip_)->collisionKind, SPRITE_COLLISION_BOX);
    EXPECT_TRUE(Sprite_Get(strip_)->masks.empty());
    // Without masks the box covers the cleared half again, so the point that missed a moment ago
    // hits.
    EXPECT_TRUE(hits(102, 103));
}

TEST_F(SpriteResourceBuiltinsTest, AStripHasEachFrameAtItsPlaceAndAnOversizedOneIsNotWritten) {
    Call("sprite_save_strip", nullptr, {RealValue(strip_), StringValue("strips/all.png")});
    uint32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadPng(saveArea_ / "strips/all.png", &width, &height);
    // Three frames of 16 side by side make 48 columns; the height stays that of one frame.
    ASSERT_EQ(width, 48u);
    ASSERT_EQ(height, 8u);
    for (int32_t f = 0; f < 3; ++f) {
        EXPECT_EQ(pixels[size_t(16 * f)], FrameColour(f)) << "frame " << f << " starts at x = " << 16 * f;
        // The last pixel of the frame's bottom row. For frame 2 the index is 7 * 48 + 32 + 15 =
        // 383, the final one of the 384 pixels.
        EXPECT_EQ(pixels[size_t(7 * 48 + 16 * f + 15)], FrameColour(f)) << "frame " << f << " ends 16 wide";
    }

    // 2^20 x 3 frames by 2^7 would need over 2^28 pixels.
    const int32_t huge = MakeSprite(1 << 20, 1 << 7, 3);
    // 3 * 2^27 is 402653184 pixels, against a limit of 2^28 = 268435456. This capture also covers
    // the next refused save, so the line count is checked before that one runs.
    ReportCapture capture;
    Call("sprite_save_strip", nullptr, {RealValue(huge), StringValue("strips/huge.png")});
    EXPECT_FALSE(std::filesystem::exists(saveArea_ / "strips/huge.png"));
    EXPECT_EQ(capture.Lines().size(), 1u) << "one line says why";

    // A frame without a kept bitmap writes nothing either.
    const int32_t bare = MakeSprite(4, 4, 2);
    Call("sprite_save_strip", nullptr, {RealValue(bare), StringValue("strips/bare.png")});
    EXPECT_FALSE(std::filesystem::exists(saveArea_ / "strips/bare.png"));
    EXPECT_TRUE(Contains(capture.Lines(), "sprite_save_strip() failed - Missing bitmap data"));
}

TEST_F(SpriteResourceBuiltinsTest, SavingOneFrameWritesItsKeptBitmap) {
    Call("sprite_save", nullptr, {RealValue(strip_), RealValue(2), StringValue("frame.png")});
    uint32_t width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadPng(saveArea_ / "frame.png", &width, &height);
    ASSERT_EQ(width, 16u);
    ASSERT_EQ(height, 8u);
    EXPECT_EQ(pixels[0], FrameColour(2));
    ReportCapture capture;
    // Frames count from 0, so 3 is one past the last. It is refused and does not wrap round to
    // frame 0.
    Call("sprite_save", nullptr, {RealValue(strip_), RealValue(3), StringValue("past.png")});
    EXPECT_FALSE(std::filesystem::exists(saveArea_ / "past.png"));
    EXPECT_TRUE(Contains(capture.Lines(), "sprite_save() failed - no bitmap data available"));
}

TEST_F(SpriteResourceBuiltinsTest, ResidencyOfManySkipsMissingSpritesAndStopsAtARefusedOne) {
    ReportCapture capture;
    // The missing id comes first on purpose: one logged line and an answer of 0 show that the call
    // went on past it.
    EXPECT_EQ(CallWithArray("sprite_flush_multi", {RealValue(77), RealValue(strip_)}).real, 0);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"sprite_flush_multi: Sprite id 77 not found\n"});

    // Changing the type field is enough for these refusals; no vector data is attached.
    Sprite_Get(plain_)->type = SPRITE_TYPE_VECTOR;
    EXPECT_EQ(CallWithArray("sprite_prefetch_multi", {RealValue(plain_), RealValue(77)}).real, -1);
    EXPECT_TRUE(Contains(capture.Lines(), "sprite_prefetch_multi: not supported for vector sprites (sprite id 1)"));
    // The text carries the builtin's full name, because sprite_flush_multi has already logged its
    // own line about sprite 77.
    EXPECT_FALSE(Contains(capture.Lines(), "sprite_prefetch_multi: Sprite id 77")) << "the call ended at the vector sprite";
    Sprite_Get(plain_)->type = SPRITE_TYPE_SKELETON;
    EXPECT_EQ(Real("sprite_flush", {double(plain_)}), -1);
    EXPECT_TRUE(Contains(capture.Lines(), "sprite_flush: spine sprite does not have skeleton (sprite id 1)"));
    EXPECT_EQ(Real("sprite_prefetch", {77}), 0) << "a missing sprite is only logged";
    EXPECT_EQ(Real("sprite_prefetch", {double(strip_)}), 0);
    // A number in place of the array is refused with a message of its own, distinct from the one
    // for an empty array.
    EXPECT_EQ(Real("sprite_flush_multi", {3}), -1);
    EXPECT_TRUE(Contains(capture.Lines(), "sprite_flush_multi: parameter should be array of sprite indices"));
    EXPECT_EQ(CallWithArray("sprite_flush_multi", {}).real, -1);
    EXPECT_TRUE(Contains(capture.Lines(), "sprite_flush_multi: array parameter invalid"));
}

TEST_F(SpriteResourceBuiltinsTest, CopiesBetweenSpritesAreRefusedInTheirOrder) {
    // Neither sprite holds vector or skeleton data, so each refusal must rest on the type alone.
    const int32_t vector = MakeSprite(4, 4, 1), skeleton = MakeSprite(4, 4, 1);
    Sprite_Get(vector)->type = SPRITE_TYPE_VECTOR;
    Sprite_Get(skeleton)->type = SPRITE_TYPE_SKELETON;
    const double b = plain_, v = vector, k = skeleton;
    struct Case {
        double destination, source;
        const char* assign;
        const char* merge;
    };
    // Most rows break several rules at once, and the expected text shows which is tested first:
    // existence, then vector destination, vector source, skeleton destination, skeleton source. In
    // the third row, for instance, a vector source is named before the skeleton destination.
    const Case cases[] = {
        {v, 77, "Cannot assign to or from non-existing sprite", "Cannot merge to or from non-existing sprite"},
        {v, v, "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite",
         "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite"},
        {k, v, "sprite_assign: not supported for vector sprites - source sprite is a vector sprite",
         "sprite_merge: not supported for vector sprites - source sprite is a vector sprite"},
        {k, k, "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
         "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {b, k, "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite",
         "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
    };
    for (const Case& c : cases) {
        for (const auto& [name, text] : {std::pair{"sprite_assign", c.assign}, std::pair{"sprite_merge", c.merge}}) {
            // A new capture per call, compared as a whole, proves that exactly one line is logged
            // and that the checks stop at the first refusal.
            ReportCapture capture;
            Call(name, {c.destination, c.source});
            EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: " + std::string(text) + "\n"}) << name;
        }
    }
    ReportCapture capture;
    EXPECT_EQ(Real("sprite_duplicate", {v}), -1);
    EXPECT_EQ(Real("sprite_duplicate", {k}), -1);
    EXPECT_TRUE(Contains(capture.Lines(), "sprite_duplicate: not supported for vector sprites"));
    EXPECT_TRUE(Contains(capture.Lines(), "sprite_duplicate: not supported for skeleton based sprites"));
}

TEST_F(SpriteResourceBuiltinsTest, DeletingEmptiesTheSlotAndKeepsTheOtherIndices) {
    // Success answers 1 and a repeat answers -1, so a script can tell a real deletion from a
    // second attempt.
    EXPECT_EQ(Real("sprite_delete", {double(plain_)}), 1);
    EXPECT_EQ(Real("sprite_exists", {double(plain_)}), 0);
    EXPECT_EQ(Real("sprite_get_width", {double(strip_)}), 16);
    EXPECT_EQ(Real("sprite_delete", {double(plain_)}), -1) << "gone already";
}

}  // namespace

namespace {

TEST_F(SpriteResourceBuiltinsTest, NineSliceStructsAreSharedBetweenTheSpriteAndScripts) {
    const RValue& got = Call("sprite_get_nineslice", {double(strip_)});
    ASSERT_EQ(Value_Kind(&got), VALUE_OBJECT);
    // The object pointer is copied out before further calls are made, and later answers are
    // compared with it.
    TVObjectBase* own = got.object;
    EXPECT_EQ(own->objectKind, OBJECT_KIND_NINE_SLICE);
    EXPECT_EQ(Sprite_Get(strip_)->nineSlice, own) << "made and attached on first read";
    EXPECT_EQ(Call("sprite_get_nineslice", {double(strip_)}).object, own);

    // The new struct belongs to no sprite until sprite_set_nineslice attaches it.
    TVObjectBase* made = Call("sprite_nineslice_create", {}).object;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectKind, OBJECT_KIND_NINE_SLICE);
    RValue sprite, slices;
    Value_InitReal(&sprite, plain_);
    Value_InitObject(&slices, made);
    Call("sprite_set_nineslice", nullptr, {sprite, slices});
    CNineSliceData* attached = Sprite_Get(plain_)->nineSlice;
    EXPECT_EQ(attached, made) << "no copy is made";
    // Written through the script's pointer and read back through the sprite: a later change to the
    // struct takes effect without setting it again.
    static_cast<CNineSliceData*>(made)->left = 9;
    EXPECT_EQ(Sprite_Get(plain_)->nineSlice->left, 9);
    // Passing -1 in place of a struct detaches the current one, and the sprite's gcProxy must go
    // along with it.
    Call("sprite_set_nineslice", {double(plain_), -1});
    EXPECT_EQ(Sprite_Get(plain_)->nineSlice, nullptr);
    EXPECT_EQ(Sprite_Get(plain_)->gcProxy, nullptr);
}

}  // namespace

namespace {

// The struct's member names, sorted: the member map keeps no order of its own.
std::vector<std::string> MemberNames(const RValue& info) {
    std::vector<std::string> names;
    info.object->members->ForEach([&names](TVObjectBase::MemberMap::Element& member) {
        // Members are keyed by variable id, so each key is turned back into its name.
        names.emplace_back(Variable_GetName(-1, member.key));
    });
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SpriteResourceBuiltinsTest, InfoListsTheRecordFrameByFrameEndingWithTheSequenceMembers) {
    // Held as a value rather than a reference, since the calls that follow assign a second answer
    // to it.
    RValue info = Call("sprite_get_info", {double(strip_)});
    ASSERT_EQ(Value_Kind(&info), VALUE_OBJECT);
    std::vector<std::string> expected = {
        "width", "height", "xoffset", "yoffset", "transparent", "smooth", "preload", "type", "bbox_left",
        "bbox_top", "bbox_right", "bbox_bottom", "name", "num_subimages", "frame_speed", "frame_type", "use_mask",
        "rotated_bounds", "num_masks", "frames", "nineslice", "frame_info", "messages"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(MemberNames(info), expected);
    const RValue* frames = info.object->FindMemberByName("frames");
    ASSERT_EQ(Value_Kind(frames), VALUE_ARRAY);
    ASSERT_EQ(frames->array->length, 3);
    const RValue& frame = frames->array->items[2];
    ASSERT_EQ(Value_Kind(&frame), VALUE_OBJECT);
    // MakeSprite gives the sprite bitmaps at most, not page entries, so the frame is still listed
    // but with texture -1 and size 0.
    EXPECT_EQ(Value_ToInt32(frame.object->FindMemberByName("texture")), -1) << "a frame without a page entry";
    EXPECT_EQ(Value_ToInt32(frame.object->FindMemberByName("w")), 0);
    EXPECT_EQ(Value_ToInt32(info.object->FindMemberByName("num_subimages")), 3);
    EXPECT_EQ(Value_ToInt32(info.object->FindMemberByName("frame_type")), -1) << "no sequence";
    EXPECT_EQ(Value_Kind(info.object->FindMemberByName("messages")), VALUE_UNDEFINED);

    const int32_t empty = MakeSprite(4, 4, 0);
    info = Call("sprite_get_info", {double(empty)});
    const RValue* none = info.object->FindMemberByName("frames");
    // Scripts have to check the kind before indexing: without frames the member is a number, not
    // an empty array.
    EXPECT_EQ(Value_Kind(none), VALUE_REAL) << "no frames give the number 0";
    EXPECT_EQ(none->real, 0);
    EXPECT_EQ(Value_Kind(&Call("sprite_get_info", {77})), VALUE_UNDEFINED) << "a missing sprite";
}

TEST_F(SpriteResourceBuiltinsTest, ANegativeFrameIsTheCallersFrame) {
    const int32_t index = MakeSprite(8, 8, 4);
    // The sprite stores bare pointers to these records, so they are static and outlive both the
    // test body and the sprite's teardown.
    static uint8_t records[4][TEXTURE_PAGE_ENTRY_BYTES];
    for (int16_t f = 0; f < 4; ++f) {
        const TexturePageEntry entry{0, 0, 8, 8, f, 0, 8, 8, 8, 8, -1};
        std::memcpy(records[f], &entry, sizeof entry);
        Sprite_Get(index)->pageEntries.push_back(records[f]);
    }
    CInstance* caller = InstanceOf(0);
    // The fraction is cut off, not rounded: 2.7 selects frame 2, where rounding would select 3.
    caller->imageIndex = 2.7f;
    // The caller shows another sprite, so just its frame number is used, applied to the sprite
    // that was passed in.
    const RValue& texture = Call("sprite_get_texture", {double(index), -1}, caller);
    // The answer is the address of the frame's own record, so comparing pointers identifies the
    // frame.
    EXPECT_EQ(texture.ptr, static_cast<void*>(records[2]));
}

TEST_F(SpriteResourceBuiltinsTest, DuplicatesAndAssignedCopiesKeepTheirOwnIndexAndName) {
    const auto copy = int32_t(Real("sprite_duplicate", {double(strip_)}));
    ASSERT_TRUE(Sprite_Exists(copy));
    EXPECT_NE(copy, strip_);
    const CSprite* duplicate = Sprite_Get(copy);
    EXPECT_EQ(duplicate->index, copy);
    EXPECT_EQ(std::string(duplicate->name), "__newsprite" + std::to_string(copy));
    // Looking the name up leads back to the copy, so the generated name is known to the table and
    // not just stored in the record.
    EXPECT_EQ(Sprite_Find(duplicate->name), copy);
    ASSERT_EQ(duplicate->bitmaps.size(), 3u);
    // With shared bitmaps, deleting or changing one sprite would reach into the other.
    EXPECT_NE(duplicate->bitmaps[1], Sprite_Get(strip_)->bitmaps[1]) << "bitmaps of its own";
    int32_t bytes = 0;
    EXPECT_EQ(duplicate->bitmaps[1]->GetBits(&bytes)[5], FrameColour(1));
    EXPECT_EQ(Real("sprite_duplicate", {77}), -1);

    // The destination comes first: plain_ takes over size, frames and bitmaps from strip_, while
    // index and name remain those of its slot.
    Call("sprite_assign", {double(plain_), double(strip_)});
    const CSprite* assigned = Sprite_Get(plain_);
    EXPECT_EQ(assigned->index, plain_);
    EXPECT_STREQ(assigned->name, Sprite_GetName(plain_));
    EXPECT_EQ(assigned->frameCount, 3);
    EXPECT_EQ(assigned->width, 16);
    EXPECT_EQ(assigned->bitmaps.size(), 3u);
}

TEST_F(SpriteResourceBuiltinsTest, ExtensionsGetAnEmptySpriteAndTheRecordOfItsDownload) {
    // Filled in by the call; starting at -1 makes an index that was not written fail the existence
    // check.
    int32_t index = -1;
    void* record = Sprite_CreateForExtension(&index, 3, 4, 2, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(Sprite_Exists(index));
    EXPECT_EQ(Sprite_Get(index)->frameCount, 0);
    EXPECT_EQ(std::string(Sprite_GetName(index)), "__newsprite" + std::to_string(index));
    // No download is run in this test, so the record is released by hand.
    Sprite_DeleteHttpRequest(record);
}

}  // namespace
