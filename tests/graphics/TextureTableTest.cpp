/*
 * Checks how texture chunks turn into texture records and how those records are borrowed, freed,
 * reused, created from pixels and queried by scripts. Most tests build a data file with
 * TextureChunks, changing its members first where they need a special case, and pass the bytes to
 * the fixture's Load, which fills the global texture table. EntryHandle then gives the address of
 * a page entry inside the kept bytes, the form in which the script functions and the primitive
 * drawing take it. TearDown empties the texture table, so each test starts numbering its textures
 * from the pages it loads.
 */
#include "datafile/GameChunks.h"
#include "functions/BuiltinCalls.h"
#include "graphics/GraphicsModule.h"
#include "graphics/ImageFixtures.h"
#include "graphics/bitmaps/EmbeddedImageTable.h"
#include "graphics/bitmaps/EmbeddedImages.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/UserPrimitive.h"
#include "graphics/images/QoiImage.h"
#include "graphics/images/TextureScale.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/ReportCapture.h"
#include "runtime/containers/GameDataView.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using datafile::DataFileWriter;
using datafile::EmbeddedImageDef;
using datafile::PageEntryDef;
using datafile::TexturePageDef;

std::vector<uint8_t> QoiImage(uint16_t width, uint16_t height) {
    std::vector<uint8_t> out = {0x66, 0x69, 0x6F, 0x71, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                                uint8_t(height >> 8), 0, 0, 0, 0, 0xBF};
    // Each byte stands for a run of up to 32 pixels, with the run length minus one in its low
    // bits. The loop covers all pixels but one: a 4 x 4 image leaves 15, which fit in the single
    // byte 0x40 | 14 = 0x4E.
    for (int left = width * height - 1; left > 0; left -= 32) out.push_back(uint8_t(0x40 | ((left > 32 ? 32 : left) - 1)));
    return out;
}

PageEntryDef Entry(int16_t page, int16_t x = 0, int16_t y = 0, int16_t size = 16) {
    PageEntryDef e;
    e.x = x, e.y = y, e.width = e.height = e.cropWidth = e.cropHeight = e.originalWidth = e.originalHeight = size;
    e.texturePage = page;
    return e;
}

// The texture chunks of a small game: page 0 an embedded 128 x 64 PNG, page 1 kept in an external
// 256 x 128 file, page 2 an embedded 4 x 4 "qoif" with two mip levels. Entries 0 to 2 name pages 0,
// 1 and 7 (which does not exist); entry 3 on page 0 is the fallback image.
struct TextureChunks {
    std::vector<TexturePageDef> pages;
    std::vector<PageEntryDef> entries;
    // Each pair is an image name and an index into entries, which Build turns into the place where
    // that entry was written.
    std::vector<std::pair<std::string, int>> embedded = {{"spr_other", 0}, {"__fallbacktexture__", 3}};
    uint32_t embeddedVersion = 1;
    bool writeEmbedded = true;

    TextureChunks() {
        TexturePageDef png;
        png.image = fixtures::EncodeRgbaPng(128, 64, std::vector<uint8_t>(128 * 64 * 4, 200));
        TexturePageDef external;
        // With no embedded image to take a size from, the page has to state its own.
        external.width = 256, external.height = 128, external.fileIndex = 3;
        TexturePageDef qoi;
        qoi.image = QoiImage(4, 4);
        qoi.mipLevels = 2;
        pages = {png, external, qoi};
        entries = {Entry(0), Entry(1), Entry(7), Entry(0, 16, 0)};
    }

    std::vector<uint8_t> Build() const {
        DataFileWriter writer;
        // The entries go first for two reasons: the embedded images need their places, and
        // EntryHandle expects them in the file's first chunk.
        const std::vector<datafile::Ref> places = datafile::WriteTexturePageEntries(writer, entries);
        datafile::WriteTexturePages(writer, pages);
        if (writeEmbedded) {
            std::vector<EmbeddedImageDef> images;
            for (const auto& [name, entry] : embedded) images.push_back({name, places[size_t(entry)]});
            datafile::WriteEmbeddedImages(writer, images, embeddedVersion);
        }
        return writer.Build();
    }
};

class TextureTableTest : public BuiltinCalls {
protected:
    void TearDown() override {
        // file_ outlives this call, so a texture that still points into the loaded bytes is freed
        // while they exist.
        GR_Texture_Free_All();
        BuiltinCalls::TearDown();
    }

    // Walks the chunks as the data-file loader does, with the texture readers; false when a reader
    // refused the file or read outside it.
    bool Load(std::vector<uint8_t> bytes) {
        // Replacing file_ ends the life of the previous file's bytes, so handles taken from an
        // earlier Load must not be used after this.
        file_ = std::move(bytes);
        GameDataView view(file_.data(), uint32_t(file_.size()));
        uint64_t at = 8;
        const std::pair<uint32_t, bool (*)(GameDataChunk&)> readers[] = {
            {ChunkTag("TPAG"), TexturePageEntry_LoadChunk},
            {ChunkTag("TXTR"), Texture_LoadChunk},
            {ChunkTag("EMBI"), EmbeddedImage_Load},
        };
        // The walk goes on whatever a reader returns. The answer comes from view.Failed() alone,
        // so damage counts once the view has recorded a failure.
        for (GameDataChunk chunk; view.NextChunk(&at, &chunk);)
            for (const auto& [tag, reader] : readers)
                if (chunk.tag == tag) reader(chunk);
        GR_Texture_Find_Fallback_Image();
        return !view.Failed();
    }

    // The page entry record i of the loaded file, as the handle scripts get for it.
    int64_t EntryHandle(int i) const {
        const uint8_t* base = file_.data();
        uint32_t count, offset;
        std::memcpy(&count, base + 8 + 8, 4);
        // The offset table follows the file header, the chunk header and the count, 8 + 8 + 4
        // bytes, so entry 3 has its offset at byte 32. The handle is the record's address in
        // memory, not its offset in the file.
        std::memcpy(&offset, base + 8 + 8 + 4 + 4 * i, 4);
        return int64_t(reinterpret_cast<uintptr_t>(base + offset));
    }
    TexturePageEntry EntryAt(int i) const {
        return TexturePageEntry_Read(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(EntryHandle(i))));
    }

    std::vector<double> Reals(const RValue& array) {
        std::vector<double> reals;
        // Anything but an array gives an empty list, so a call that returned the wrong kind fails
        // the comparison instead of reading a bad pointer.
        if (Value_Kind(&array) != VALUE_ARRAY) return reals;
        for (int32_t i = 0; i < array.array->length; ++i) reals.push_back(array.array->items[i].real);
        return reals;
    }

    std::vector<uint8_t> file_;
};

TEST_F(TextureTableTest, PagesBecomeTexturesAndEntriesNameThem) {
    ReportCapture capture;
    ASSERT_TRUE(Load(TextureChunks().Build()));
    ASSERT_EQ(g_Textures.count, 3);
    const Texture* png = GR_Texture_Get_If_Exists(0);
    const Texture* external = GR_Texture_Get_If_Exists(1);
    const Texture* qoi = GR_Texture_Get_If_Exists(2);
    ASSERT_TRUE(png && external && qoi);
    EXPECT_EQ(png->pageIndex, 0);
    EXPECT_EQ(png->width, 128);
    EXPECT_EQ(png->height, 64);
    EXPECT_FLOAT_EQ(png->texelWidth, 1.0f / 128);
    ASSERT_NE(png->device, nullptr);
    EXPECT_EQ(png->device->textureId, 0);
    EXPECT_EQ(png->device->format, SURFACE_RGBA8);
    EXPECT_EQ(external->device, nullptr) << "an external page waits for its file";
    EXPECT_EQ(external->textureWidth, 256);
    EXPECT_EQ(external->height, 128);
    EXPECT_EQ(external->fileIndex, 3);
    EXPECT_EQ(qoi->width, 4);
    // The limit is the mipLevels value that TextureChunks gave the page.
    EXPECT_EQ(qoi->device->mipLimit, 2);
    EXPECT_TRUE(qoi->device->flags & DEVICE_TEXTURE_WANTS_MIPS);

    EXPECT_EQ(EntryAt(0).texturePage, 0);
    EXPECT_EQ(EntryAt(1).texturePage, 1);
    EXPECT_EQ(EntryAt(2).texturePage, 7) << "a missing page keeps its number";
    // Entry 2 is the only one that names a missing page, and exactly one report is expected.
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"what!!!!\n"});
}

TEST_F(TextureTableTest, ATextureThatIsNotLoadedBorrowsTheFallbackImage) {
    ASSERT_TRUE(Load(TextureChunks().Build()));
    ASSERT_NE(GR_Texture_Get_Fallback_Image(), nullptr);
    EXPECT_STREQ(EmbeddedImage_Find("fallback", true)->name, "__fallbacktexture__");
    EXPECT_EQ(EmbeddedImage_Find("fallback", false), nullptr);
    EXPECT_STREQ(EmbeddedImage_Find("spr_other", false)->name, "spr_other");

    Texture* external = GR_Texture_Get(1, false, false, false, true);
    ASSERT_NE(external, nullptr);
    EXPECT_TRUE(external->borrowed);
    // The fallback is entry 3, which lies on page 0, so the borrowed device texture is the one
    // page 0 owns.
    EXPECT_EQ(external->device, GR_Texture_Get_If_Exists(0)->device);
    EXPECT_EQ(external->width, 256) << "the fallback is drawn over the real texture's area";
    EXPECT_EQ(GR_Texture_Get_Device_Texture(1), nullptr) << "a borrowed record is not the texture's own";
    EXPECT_FALSE(GR_Texture_Get(0, false, false, false, true)->borrowed);

    // Freeing ends the borrow without deleting the fallback's record; the page keeps its slot.
    GR_Texture_Free(1);
    EXPECT_EQ(external->device, nullptr);
    EXPECT_FALSE(external->borrowed);
    EXPECT_NE(GR_Texture_Get_If_Exists(0)->device, nullptr);
    // Page 0 holds the fallback's pixels. Once it is freed its slot remains but has no device
    // texture to lend, so the last request for page 1 gives null.
    GR_Texture_Free(0);
    EXPECT_NE(GR_Texture_Get_If_Exists(0), nullptr) << "a page texture keeps its slot";
    EXPECT_EQ(GR_Texture_Get(1, false, false, false, true), nullptr) << "nothing left to borrow";
}

TEST_F(TextureTableTest, WithoutAFallbackImageAnUnloadedTextureIsNotDrawn) {
    TextureChunks chunks;
    // An embedded image chunk of version 2 leaves the table empty, so no fallback can be found
    // although the file still names one.
    chunks.embeddedVersion = 2;
    ASSERT_TRUE(Load(chunks.Build()));
    EXPECT_EQ(EmbeddedImage_Find("spr_other", false), nullptr) << "a version other than 1 loads nothing";
    EXPECT_EQ(GR_Texture_Get_Fallback_Image(), nullptr);
    EXPECT_EQ(GR_Texture_Get(1, false, false, false, true), nullptr);
    // Only the second argument differs from the call above: with it set, the record is returned
    // even though it has no device texture.
    EXPECT_NE(GR_Texture_Get(1, true, false, false, true), nullptr) << "accepted unloaded";
}

TEST_F(TextureTableTest, RunTimeSlotsAreReusedAndPageSlotsKept) {
    ASSERT_TRUE(Load(TextureChunks().Build()));
    const int32_t a = GR_Texture_Create_Empty(8, 8, false, false, SURFACE_RGBA8);
    const int32_t b = GR_Texture_Create_Empty(4, 4, true, false, SURFACE_RGBA8);
    // The three pages hold slots 0 to 2, so the first textures made at run time get 3 and 4.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(GR_Texture_Get_If_Exists(b)->device->flags & DEVICE_TEXTURE_DEPTH, DEVICE_TEXTURE_DEPTH);
    GR_Texture_Free(a);
    EXPECT_EQ(GR_Texture_Get_If_Exists(a), nullptr);
    EXPECT_EQ(GR_Texture_Create_Empty(2, 2, false, false, SURFACE_RGBA8), a) << "the freed slot is reused";
    GR_Texture_Free(2);
    // Slot 2 is free of its texture but still belongs to its page, and 3 and 4 are taken, so the
    // table has to go on to 5.
    EXPECT_EQ(GR_Texture_Create_Empty(2, 2, false, false, SURFACE_RGBA8), 5) << "a page slot is never handed out again";
}

TEST_F(TextureTableTest, CreationFromPixelsImagesAndAlpha) {
    const uint8_t rgba[2 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The 16 bytes are exactly 2 x 2 pixels of four bytes, so they are taken as raw pixels; the
    // PNG below goes through the same function and is recognised as an encoded image.
    const int32_t raw = GR_Texture_Create_From_Pixels(2, 2, rgba, sizeof rgba, SURFACE_RGBA8);
    const Texture* texture = GR_Texture_Get_If_Exists(raw);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::memcmp(texture->device->pixels, rgba, sizeof rgba), 0);
    EXPECT_EQ(texture->device->textureId, raw);

    const std::vector<uint8_t> png = fixtures::EncodeRgbaPng(3, 5, std::vector<uint8_t>(60, 1));
    const int32_t encoded = GR_Texture_Create_From_Pixels(3, 5, png.data(), int32_t(png.size()), SURFACE_RGBA8);
    EXPECT_EQ(GR_Texture_Get_If_Exists(encoded)->device->image, png.data()) << "kept encoded, not decoded";
    // png is destroyed when the test body ends, before TearDown frees the textures, so the record
    // has to let go of its bytes here.
    GR_Texture_Get_If_Exists(encoded)->device->image = nullptr;  // the test's own bytes

    const uint8_t alpha[3] = {0, 128, 255};
    const int32_t white = GR_Texture_Create_From_Alpha(3, 1, alpha);
    ASSERT_GE(white, 0);
    uint32_t words[3];
    std::memcpy(words, GR_Texture_Get_If_Exists(white)->device->pixels, sizeof words);
    // The colour is white throughout and the alpha value lands in the top byte, so 128 becomes
    // 0x80FFFFFF. A transparent pixel keeps its white colour too.
    EXPECT_EQ(words[0], 0x00FFFFFFu);
    EXPECT_EQ(words[1], 0x80FFFFFFu);
    EXPECT_EQ(words[2], 0xFFFFFFFFu);
    EXPECT_EQ(GR_Texture_Create_From_Alpha(0, 1, alpha), -1);
}

// A 3 x 2 block copied into a 4 x 4 texture repeats its last column and row once past its edge;
// the rest keeps its old contents.
TEST_F(TextureTableTest, CopiesIntoACpuCopyRepeatTheirEdge) {
    DeviceTexture* texture = GR_D3D_Create_Empty_Texture(4, 4, 0, 0, SURFACE_R8);
    std::memset(texture->pixels, 9, 16);
    const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(Graphics::CopySurface(texture, 3, 2, block, 6, SURFACE_R8));
    // Row 0 is 1 2 3 with the 3 repeated, row 1 is 4 5 6 with the 6 repeated, row 2 repeats row 1
    // in full, and row 3 still holds the 9s from the memset.
    const std::vector<uint8_t> expected = {1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6, 9, 9, 9, 9};
    EXPECT_EQ(std::vector<uint8_t>(texture->pixels, texture->pixels + 16), expected);
    {
        ReportCapture quiet;
        // A 3 x 2 block of one-byte pixels needs 6 bytes, so 5 are one too few.
        EXPECT_FALSE(Graphics::CopySurface(texture, 3, 2, block, 5, SURFACE_R8)) << "too little data";
        EXPECT_FALSE(Graphics::CopySurface(texture, 3, 2, block, 6, SURFACE_RGBA8)) << "another format";
    }
    GR_D3D_Delete_Texture(texture);
}

TEST_F(TextureTableTest, BuiltinTexturesComeFromTheEmbeddedTable) {
    // The table has to be set before the first built-in texture is made, since the textures take
    // their contents from it.
    EmbeddedImages_Set(g_EmbeddedImageTable, g_EmbeddedImageTableSize);
    DeviceTexture* glyphs = GR_D3D_Create_Builtin_Texture(15);
    EXPECT_EQ(glyphs->width, 256);
    EXPECT_EQ(glyphs->height, 128);
    EXPECT_EQ(glyphs->format, SURFACE_RGBA8);
    DeviceTexture* png = GR_D3D_Create_Builtin_Texture(16);
    EXPECT_EQ(png->width, 64);
    EXPECT_FALSE(png->flags & DEVICE_TEXTURE_FULL_SIZE);
    // This index still gives a record, not null, but one of size zero with neither pixels nor an
    // encoded image, and it is deleted like the others.
    DeviceTexture* empty = GR_D3D_Create_Builtin_Texture(17);
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->height, 0);
    EXPECT_EQ(empty->pixels, nullptr);
    EXPECT_EQ(empty->image, nullptr);
    // Deleting leaves the table's bytes alone.
    for (DeviceTexture* texture : {glyphs, png, empty}) GR_D3D_Delete_Texture(texture);
}

TEST_F(TextureTableTest, TextureBuiltinsAreRegisteredWithTheirCounts) {
    Function_Graphics_Init();
    const Registration expected[] = {
        {"texture_get_width", 1},    {"texture_get_height", 1}, {"texture_preload", 1}, {"texture_set_priority", 2},
        {"texture_global_scale", 1}, {"texture_get_uvs", 1},    {"screen_save", 1},     {"screen_save_part", 5},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(TextureTableTest, UvExtentsAndPageEntryUvs) {
    TextureChunks chunks;
    chunks.pages[0].image = fixtures::EncodeRgbaPng(256, 128, std::vector<uint8_t>(256 * 128 * 4, 1));
    PageEntryDef entry = Entry(0, 64, 0, 32);
    // The original size is larger than the 32 x 32 stored on the page, so that the last two values
    // of the result differ from 1.
    entry.xOffset = 2, entry.yOffset = 3, entry.originalWidth = 36, entry.originalHeight = 40;
    chunks.entries[0] = entry;
    ASSERT_TRUE(Load(chunks.Build()));
    Function_Graphics_Init();

    // An image that fills 100 of its texture's 128 pixels.
    const int32_t partial = GR_Texture_Create_Empty(100, 64, false, false, SURFACE_RGBA8);
    Texture* texture = GR_Texture_Get_If_Exists(partial);
    // Width and texture width are equal on creation, so the test sets them apart by hand: 100 /
    // 128 = 0.78125. The height stays at 64 of 64, which gives 1.
    texture->textureWidth = 128;
    texture->texelWidth = 1.0f / 128;
    EXPECT_EQ(Real("texture_get_width", {double(partial)}), 0.78125);
    EXPECT_EQ(Real("texture_get_height", {double(partial)}), 1.0);
    EXPECT_EQ(Real("texture_get_width", {-1}), 1.0);
    // Script values are doubles, which hold whole numbers exactly up to 2^53, so an address below
    // that comes back unchanged.
    EXPECT_EQ(Real("texture_get_width", {double(EntryHandle(1))}), 1.0) << "the external page's own size";

    // The entry starts at (64, 0) and is 32 x 32 on a 256 x 128 page: left 64 / 256 = 0.25, top 0,
    // right 96 / 256 = 0.375, bottom 32 / 128 = 0.25. Then come the offsets 2 and 3 and the stored
    // share of the original size, 32 / 36 and 32 / 40 = 0.8.
    const double expected[] = {0.25, 0, 0.375, 0.25, 2, 3, 32.0 / 36, 0.8};
    EXPECT_EQ(Reals(Call("texture_get_uvs", {double(EntryHandle(0))})), std::vector<double>(std::begin(expected), std::end(expected)));
    const std::vector<double> whole = {0, 0, 1, 1, 0, 0, 1, 1};
    EXPECT_EQ(Reals(Call("texture_get_uvs", {double(partial)})), whole) << "a plain texture index";
    // Handles above the capacity are page entries only when they are the address of one: any other
    // large value, even one whose low 32 bits make a valid index, is never read.
    for (int64_t handle : {int64_t(g_Textures.capacity) + 1, (int64_t(1) << 32) + partial, EntryHandle(0) + 1}) {
        EXPECT_EQ(Reals(Call("texture_get_uvs", {double(handle)})), whole) << handle;
        EXPECT_EQ(Real("texture_get_width", {double(handle)}), 1.0) << handle;
    }
}

TEST_F(TextureTableTest, GlobalScaleTakesOnlyPositivePowersOfTwo) {
    Function_Graphics_Init();
    ReportCapture capture;
    Call("texture_global_scale", {4});
    EXPECT_EQ(Texture_GetGlobalScale(), 4);
    EXPECT_TRUE(capture.Lines().empty());
    // 3 is not a power of two, and 0 and -2 are not positive. Each is refused with its own report
    // and leaves the earlier 4 in place.
    for (double refused : {3.0, 0.0, -2.0}) Call("texture_global_scale", {refused});
    EXPECT_EQ(Texture_GetGlobalScale(), 4);
    const std::string message =
        "ERROR!!! :: texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)\n";
    EXPECT_EQ(capture.Lines(), std::vector<std::string>(3, message));
    // The scale is global and would carry over into later tests.
    Texture_SetGlobalScale(1);
}

// Damaged texture chunks fail the load without reading outside the file.
TEST_F(TextureTableTest, DamagedChunksFailTheLoad) {
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // Gives the offset of a chunk's contents, just past its tag and length, or 0 when no chunk has
    // the tag. The cases count from there: TXTR and TPAG hold a count and then offsets, while EMBI
    // has its version before the count, so its count is at + 4 and its first name at + 8.
    auto chunkAt = [](const std::vector<uint8_t>& b, const char* tag) {
        for (size_t at = 8; at + 8 <= b.size();) {
            if (std::memcmp(b.data() + at, tag, 4) == 0) return at + 8;
            uint32_t length;
            std::memcpy(&length, b.data() + at + 4, 4);
            at += 8 + length;
        }
        return size_t(0);
    };
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"absurd page count", [&](auto& b) { put32(b, chunkAt(b, "TXTR"), 0x40000000); }},
        {"page record past the end", [&](auto& b) { put32(b, chunkAt(b, "TXTR") + 4, uint32_t(b.size() - 4)); }},
        {"embedded image runs past the end",
         [&](auto& b) {
             uint32_t record;
             // The first offset in the chunk leads to the page's record, and the damage is done
             // inside that record.
             std::memcpy(&record, b.data() + chunkAt(b, "TXTR") + 4, 4);
             put32(b, record + 8, 0x7FFFFFF0);
         }},
        {"absurd entry count", [&](auto& b) { put32(b, chunkAt(b, "TPAG"), 0x40000000); }},
        {"entry past the end", [&](auto& b) { put32(b, chunkAt(b, "TPAG") + 4, uint32_t(b.size() - 10)); }},
        {"absurd embedded count", [&](auto& b) { put32(b, chunkAt(b, "EMBI") + 4, 0x40000000); }},
        {"embedded name past the end", [&](auto& b) { put32(b, chunkAt(b, "EMBI") + 8, uint32_t(b.size() + 100)); }},
        {"embedded entry past the end", [&](auto& b) { put32(b, chunkAt(b, "EMBI") + 12, uint32_t(b.size() - 2)); }},
    };
    for (const auto& c : cases) {
        // Each case damages a newly built file, so no damage carries over from the case before.
        std::vector<uint8_t> bytes = TextureChunks().Build();
        c.damage(bytes);
        ReportCapture quiet;
        EXPECT_FALSE(Load(bytes)) << c.name;
        // A load that failed halfway may have made some textures already; they go before the next
        // case loads.
        GR_Texture_Free_All();
    }
}

// A user primitive on a page entry maps 0..1 onto the entry's rectangle of its page.
TEST_F(TextureTableTest, APrimitiveOnAPageEntryMapsOntoTheEntrysRectangle) {
    ASSERT_TRUE(Load(TextureChunks().Build()));
    // The capture has to exist before the drawing starts, so that the batch ends up in it.
    BatchCapture capture;
    GR_Draw_Primitive_Begin(PRIMITIVE_LINE_LIST, EntryHandle(3));  // 16 x 16 at (16, 0) of a 128 x 64 page
    GR_Draw_Vertex_Texture(0, 0, 0, 0);
    GR_Draw_Vertex_Texture(5, 5, 1, 1);
    GR_Draw_Primitive_End();
    const auto& batches = capture.Take();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].texture, GR_Texture_Get_If_Exists(EntryAt(3).texturePage)->device);
    const VertexTextured first = batches[0].At<VertexTextured>(0), last = batches[0].At<VertexTextured>(1);
    EXPECT_FLOAT_EQ(first.u, 16.0f / 128);
    EXPECT_FLOAT_EQ(first.v, 0);
    // The corner (1, 1) lands on the far edge of the entry: (16 + 16) / 128 = 0.25 across and (0 +
    // 16) / 64 = 0.25 down.
    EXPECT_FLOAT_EQ(last.u, 32.0f / 128);
    EXPECT_FLOAT_EQ(last.v, 16.0f / 64);
}

}  // namespace
