// The tool's output read back by the runner's own readers: texture pages, page entries, the
// fallback image, sprites, tile sets and room layers.
#include "gamedata/FixtureSources.h"

#include "gamedata/Images.h"
#include "graphics/images/PngImage.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "layers/Background.h"
#include "layers/LayerWorld.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

namespace {

class GameReadBack : public LayerWorld {
protected:
    void TearDown() override {
        Sprite_Free();
        GR_Texture_Free_All();
        TexturePages_Reset();
        LayerWorld::TearDown();
    }

    // Loads the fixture as the world does, then the chunks the world leaves to others. The
    // world's link table has no room creation code for the fixture's, so it goes.
    void LoadFixture(const std::string& name) {
        const std::string sources = fixture::WriteSources(
            name, {{"script_table.txt", "ovl_RoomCC_rm_start_1_Create\n", ""},
                   {"script_table.txt", "ovl_RoomCC_rm_start_0_PreCreate\n", ""},
                   {"script_table.txt", "ovl_RoomCC_rm_stub_0_Create\n", ""},
                   {"rooms/rm_start.room", " cc\n", "\n"},
                   {"rooms/rm_start.room", " cc scale", " scale"},
                   {"../levels/roomcc.txt", "rm_start 1 Create target=2\nrm_stub 0 Create pace=3\n", ""}});
        ASSERT_TRUE(LoadFile(fixture::Compile(sources)));
        GameDataView file(g_GameData.image, g_GameData.size);
        uint64_t at = 8;
        Sprite_Init();
        for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
            if (chunk.tag == ChunkTag("TPAG")) {
                EXPECT_TRUE(TexturePageEntry_LoadChunk(chunk));
            }
            if (chunk.tag == ChunkTag("TXTR")) {
                EXPECT_TRUE(Texture_LoadChunk(chunk));
                // The first page's image, decoded for the pixel checks.
                const uint32_t record = file.U32(chunk.offset + 4);
                const uint8_t* image = file.Bytes(file.U32(record + 24), file.U32(record + 8));
                ASSERT_NE(image, nullptr);
                uint8_t* pixels = PNG_DecodeToRGBA(image, int32_t(file.U32(record + 8)), &pageWidth_, &pageHeight_, false);
                ASSERT_NE(pixels, nullptr);
                page_.assign(pixels, pixels + size_t(pageWidth_) * size_t(pageHeight_) * 4);
                PNG_FreeReader();
            }
            if (chunk.tag == ChunkTag("EMBI")) {
                EXPECT_TRUE(EmbeddedImage_Load(chunk));
            }
            if (chunk.tag == ChunkTag("SPRT")) {
                EXPECT_TRUE(Sprite_Load(chunk, true));
            }
        }
        GR_Texture_Find_Fallback_Image();
        ASSERT_FALSE(file.Failed());
    }

    // The page pixel at (x, y) as 0xAARRGGBB.
    uint32_t Pixel(int32_t x, int32_t y) const {
        const uint8_t* p = &page_[(size_t(y) * size_t(pageWidth_) + size_t(x)) * 4];
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    std::vector<uint8_t> page_;
    int32_t pageWidth_ = 0, pageHeight_ = 0;
};

TEST_F(GameReadBack, TexturesSpritesAndTileSetsLoadThroughTheRunnersReaders) {
    LoadFixture("readback");
    ASSERT_EQ(g_Textures.count, 1);
    EXPECT_EQ(GR_Texture_Get_If_Exists(0)->width, pageWidth_);
    EXPECT_EQ(pageWidth_, 1024);

    // Sprites: the hole at 1 holds a 1 x 1 placeholder; only the precise sprite has masks.
    ASSERT_EQ(Sprite_Count(), 3);
    const CSprite* block = Sprite_Get(0);
    const CSprite* hole = Sprite_Get(1);
    const CSprite* dot = Sprite_Get(Sprite_Find("spr_dot"));
    ASSERT_TRUE(block && hole && dot);
    EXPECT_EQ(block->width, 4);
    EXPECT_EQ(block->originX, 2);
    EXPECT_EQ(block->originY, 1);
    EXPECT_EQ(block->bboxRight, 3);
    EXPECT_EQ(block->bboxBottom, 2);
    EXPECT_EQ(block->fileMaskCount, 0);
    EXPECT_EQ(hole->width, 1);
    EXPECT_EQ(hole->frameCount, 1);
    EXPECT_EQ(dot->frameCount, 2);
    EXPECT_EQ(dot->collisionKind, SPRITE_COLLISION_PRECISE);
    ASSERT_EQ(dot->fileMaskCount, 2);
    EXPECT_TRUE(dot->TestMaskBit(2, 2, dot->GetMaskBits(1))) << "the circle's centre is solid";
    EXPECT_FALSE(dot->TestMaskBit(0, 0, dot->GetMaskBits(1))) << "its corner is not";

    // The tile set's image: tile 0 is empty, tile 7 a block of the set's colour.
    const CBackground* tiles = Background_Get(0);
    ASSERT_NE(tiles, nullptr);
    ASSERT_NE(tiles->pageEntry, nullptr);
    EXPECT_EQ(tiles->tileCount, 8);
    const TexturePageEntry image = TexturePageEntry_Read(tiles->pageEntry);
    EXPECT_EQ(image.texturePage, 0) << "the entry names the page's texture";
    int32_t left = 0, top = 0, w = 0, h = 0;
    ASSERT_TRUE(tiles->TileRect(7, &left, &top, &w, &h));
    EXPECT_EQ(Pixel(image.x + left + 1, image.y + top + 1), gamedata::ColourOfName("ts_ground"));
    ASSERT_TRUE(tiles->TileRect(0, &left, &top, &w, &h));
    EXPECT_EQ(Pixel(image.x + left + 1, image.y + top + 1) >> 24, 0u);

    // The fallback image is found by name, black and magenta squares.
    const EmbeddedImage* fallback = GR_Texture_Get_Fallback_Image();
    ASSERT_NE(fallback, nullptr);
    const TexturePageEntry squares = TexturePageEntry_Read(fallback->entry);
    EXPECT_EQ(Pixel(squares.x, squares.y), 0xff000000);
    EXPECT_EQ(Pixel(squares.x + 8, squares.y), 0xffff00ff);
}

TEST_F(GameReadBack, RoomLayersHoldTheirInstancesAndTileGrids) {
    LoadFixture("layers");
    Start(0);
    ASSERT_NE(Run_Room, nullptr);
    const CLayer* instances = Layer_FindByName(Run_Room, "Instances");
    const CLayer* ground = Layer_FindByName(Run_Room, "Ground");
    ASSERT_TRUE(instances && ground);
    EXPECT_EQ(ground->depth, 100);
    for (int32_t id : {100001, 100002, 100003}) EXPECT_EQ(Layer_GetInstanceLayerID(Run_Room, id), instances->id) << id;
    // The room's stretch of an instance reaches it.
    const CInstance* stretched = Instance_FindById(100003);
    ASSERT_NE(stretched, nullptr);
    EXPECT_EQ(stretched->imageXScale, 2);
    EXPECT_EQ(stretched->imageYScale, 3);
    ASSERT_NE(ground->elements.head, nullptr);
    ASSERT_EQ(ground->elements.head->kind, LAYER_ELEMENT_TILEMAP);
    const auto* map = static_cast<const CLayerTilemapElement*>(ground->elements.head);
    EXPECT_EQ(map->tileSet, 0);
    ASSERT_EQ(map->width, 4);
    ASSERT_EQ(map->height, 2);
    // The grid "...." over "##..", with '#' the tile 7 of the legend.
    const std::vector<uint32_t> cells(map->cells, map->cells + 8);
    EXPECT_EQ(cells, (std::vector<uint32_t>{0, 0, 0, 0, 7, 7, 0, 0}));
}

}  // namespace
