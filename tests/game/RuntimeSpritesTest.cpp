// Sprites the game makes while it runs, as its scripts make them: a PNG of the game's folder
// added and drawn, and a buffer turned into a sprite through a surface, drawn, saved and deleted.
#include "game/PlayerRoom.h"
#include "platform/images/PngEncoder.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using harness::Value;

constexpr int kSide = 32;
// The first goes to buffer_create as the kind of buffer, the second to buffer_poke as the type of
// the value written.
constexpr double kBufferFixed = 0, kBufferU32 = 5;

// Opaque pixels, a different colour in every 8 x 8 block, bytes red, green, blue, alpha.
std::vector<uint8_t> BlockPixels() {
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Rows run from the top without padding, four bytes a pixel: x = 9, y = 1 starts at
            // byte (1 * 32 + 9) * 4 = 164.
            uint8_t* pixel = &rgba[(size_t(y) * kSide + size_t(x)) * 4];
            // With x / 8 from 0 to 3, red is 40, 90, 140 or 190. Green likewise runs from 30 to
            // 210, so no sum overflows a byte and no block looks like a cleared surface.
            pixel[0] = uint8_t(40 + 50 * (x / 8));
            pixel[1] = uint8_t(30 + 60 * (y / 8));
            pixel[2] = uint8_t((x / 8 + y / 8) % 2 ? 200 : 10);
            pixel[3] = 255;
        }
    }
    return rgba;
}

// The helpers are static and reach the runner through the static room_, so the tests delete the
// sprites, surfaces and buffers they make by hand.
class RuntimeSpritesTest : public SharedPlayerRoomTest {
protected:
    static Value Num(double number) { return PlayerRoom::Num(number); }
    static Value Text(const std::string& text) { return PlayerRoom::Text(text); }
    static Value Call(const char* name, std::initializer_list<Value> args = {}) { return room_->Call(name, args); }

    // The sprite's frame 0 drawn at the top-left of a cleared surface of its size, saved in the save
    // area under the name and read back.
    static testimage::Image Drawn(double sprite, const std::string& name) {
        const Value surface = Call("surface_create", {Num(kSide), Num(kSide)});
        Call("surface_set_target", {surface});
        // Clears to zero in all four channels, so that a sprite which draws nothing reads back as
        // zero bytes.
        Call("draw_clear_alpha", {Num(0), Num(0)});
        Call("draw_sprite", {Num(sprite), Num(0), Num(0), Num(0)});
        // Drawing must leave the surface before it is saved and freed.
        Call("surface_reset_target");
        Call("surface_save", {surface, Text(name)});
        Call("surface_free", {surface});
        testimage::Image image;
        // ASSERT_TRUE needs a void function, so a failed read is only recorded here and the caller
        // still gets an image to compare.
        EXPECT_TRUE(testimage::ReadPng(room_->game.saveArea() + name, &image)) << name;
        return image;
    }
};

TEST_F(RuntimeSpritesTest, APngOfTheGamesFolderIsAddedAndDrawn) {
    const std::vector<uint8_t> pixels = BlockPixels();
    // The process id keeps test processes that run at once from sharing a file in the game's
    // folder.
    const std::string name = "runtime_sprite_" + std::to_string(getpid()) + ".png";
    const std::filesystem::path file = std::filesystem::path(GAME_DATA).parent_path() / name;
    const std::vector<uint8_t> png =
        platform::Png_EncodeRgbaToMemory(pixels, kSide, kSide, platform::PngSettings::Default);
    // The temporary stream closes at the end of this statement, so the whole PNG is on disk before
    // sprite_add reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const double sprite = Call("sprite_add", {Text(name), Num(1), Num(0), Num(0), Num(0), Num(0)}).Number();
    // Removed ahead of the assertion, which would otherwise leave the file behind when it fails.
    std::filesystem::remove(file);
    ASSERT_GE(sprite, 0);
    EXPECT_EQ(Call("sprite_get_width", {Num(sprite)}).Number(), kSide);
    const testimage::Image image = Drawn(sprite, "added_sprite.png");
    EXPECT_EQ(image.rgba, pixels);
    Call("sprite_delete", {Num(sprite)});
}

// Nothing is drawn while the image loads in the background; once the sprite is built, the image.
TEST_F(RuntimeSpritesTest, ABackgroundLoadDrawsNothingUntilItIsBuilt) {
    const std::vector<uint8_t> pixels = BlockPixels();
    const std::vector<uint8_t> png =
        platform::Png_EncodeRgbaToMemory(pixels, kSide, kSide, platform::PngSettings::Default);
    // The save area may not exist yet, and opening the stream would not create it.
    std::filesystem::create_directories(room_->game.saveArea());
    std::ofstream(room_->game.saveArea() + "later.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // The index comes back at once and is valid before the image is loaded; the frame count tells
    // when it is ready.
    const double sprite = Call("sprite_add_ext", {Text("later.png"), Num(1), Num(0), Num(0), Num(0)}).Number();
    ASSERT_GE(sprite, 0);
    const testimage::Image before = Drawn(sprite, "before_load.png");
    EXPECT_EQ(before.rgba, std::vector<uint8_t>(pixels.size(), 0)) << "nothing to draw yet";
    // The count turning 1 marks the sprite as built. The wait is bounded, so a load that never
    // ends fails here.
    EXPECT_TRUE(room_->game.run_until([&] { return Call("sprite_get_number", {Num(sprite)}).Number() == 1; }, 300));
    EXPECT_EQ(Drawn(sprite, "after_load.png").rgba, pixels);
    Call("sprite_delete", {Num(sprite)});
}

TEST_F(RuntimeSpritesTest, ABufferBecomesASpriteThroughASurfaceIsDrawnSavedAndDeleted) {
    const std::vector<uint8_t> pixels = BlockPixels();
    const Value buffer = Call("buffer_create", {Num(double(pixels.size())), Num(kBufferFixed), Num(1)});
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Red goes in the lowest byte: the first pixel, 40, 30, 10, 255, becomes 0xFF0A1E28. The
        // casts come before the shifts because 255 << 24 does not fit a signed int.
        const uint32_t word = uint32_t(pixels[i]) | uint32_t(pixels[i + 1]) << 8 | uint32_t(pixels[i + 2]) << 16 |
                              uint32_t(pixels[i + 3]) << 24;
        Call("buffer_poke", {buffer, Num(double(i)), Num(kBufferU32), Num(word)});
    }
    const Value surface = Call("surface_create", {Num(kSide), Num(kSide)});
    Call("buffer_set_surface", {buffer, surface, Num(0)});
    const double sprite = Call("sprite_create_from_surface", {surface, Num(0), Num(0), Num(kSide), Num(kSide), Num(0),
                                                              Num(0), Num(0), Num(0)})
                              .Number();
    // A second sprite takes the top-left block as a frame of its own, stretched to its size.
    const double added = Call("sprite_duplicate", {Num(sprite)}).Number();
    // Only the duplicate gains a frame, giving it two; the first sprite keeps its single one for
    // the checks below.
    Call("sprite_add_from_surface", {Num(added), surface, Num(0), Num(0), Num(8), Num(8), Num(0), Num(0)});
    // Surface and buffer go before anything is drawn, so the sprites must hold their own copy of
    // the pixels.
    Call("surface_free", {surface});
    Call("buffer_delete", {buffer});
    ASSERT_EQ(Call("sprite_exists", {Num(sprite)}).Number(), 1);
    EXPECT_EQ(Call("sprite_get_number", {Num(added)}).Number(), 2);
    EXPECT_EQ(Call("sprite_get_width", {Num(added)}).Number(), kSide);
    // The first sprite is drawn and saved after this, which shows that it does not depend on its
    // duplicate.
    Call("sprite_delete", {Num(added)});

    EXPECT_EQ(Drawn(sprite, "avatar_sprite.png").rgba, pixels) << "the buffer's pixels";

    Call("sprite_save", {Num(sprite), Num(0), Text("avatar_frame.png")});
    testimage::Image saved;
    ASSERT_TRUE(testimage::ReadPng(room_->game.saveArea() + "avatar_frame.png", &saved));
    EXPECT_EQ(saved.width, uint32_t(kSide));
    EXPECT_EQ(saved.rgba, pixels) << "the frame as a PNG";

    Call("sprite_delete", {Num(sprite)});
    EXPECT_EQ(Call("sprite_exists", {Num(sprite)}).Number(), 0);
}

}  // namespace
