#pragma once

#include "datafile/GameChunks.h"
#include "runtime/containers/GameDataView.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Writes the sprites as a "SPRT" chunk that ends the file held in bytes, and reads them into the
// sprite table; false when the reader refused them. The sprites point into bytes, which must
// outlive them.
// Page entries, when given, are written before them for frameEntries to name.
inline bool Sprites_LoadInto(std::vector<uint8_t>& bytes, const std::vector<datafile::SpriteDef>& sprites,
                             bool format2 = true, const std::vector<datafile::PageEntryDef>& entries = {}) {
    datafile::DataFileWriter writer;
    writer.PlaceStrings();
    const std::vector<datafile::Ref> refs = datafile::WriteTexturePageEntries(writer, entries);
    datafile::WriteSprites(writer, sprites, format2, refs);
    bytes = writer.Build();
    GameDataView file(bytes.data(), uint32_t(bytes.size()));
    uint64_t at = 8;
    Sprite_Init();
    for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
        if (chunk.tag == ChunkTag("SPRT") && !Sprite_Load(chunk, format2)) return false;
    }
    return !file.Failed();
}

// Sprites read from a chunk written by the data-file writer; the file stays loaded while the test
// runs, as the game's does.
class SpriteWorld : public ::testing::Test {
protected:
    void TearDown() override { Sprite_Free(); }

    bool Load(const std::vector<datafile::SpriteDef>& sprites, bool format2 = true,
              const std::vector<datafile::PageEntryDef>& entries = {}) {
        return Sprites_LoadInto(bytes_, sprites, format2, entries);
    }

    std::vector<uint8_t> bytes_;
};

// A precise sprite of the rows' size whose frames all use the one mask they draw ('#' solid).
inline datafile::SpriteDef MaskedSprite(const char* name, const std::vector<std::string>& rows) {
    datafile::SpriteDef sprite;
    sprite.name = name;
    sprite.width = int32_t(rows[0].size());
    sprite.height = int32_t(rows.size());
    sprite.bboxRight = sprite.width - 1;
    sprite.bboxBottom = sprite.height - 1;
    sprite.collisionKind = SPRITE_COLLISION_PRECISE;
    sprite.masks = {datafile::MaskFromRows(rows)};
    return sprite;
}

// A box sprite of that size with its origin at (0, 0).
inline datafile::SpriteDef BoxSprite(const char* name, int32_t size, int32_t collisionKind = SPRITE_COLLISION_BOX) {
    datafile::SpriteDef sprite;
    sprite.name = name;
    sprite.width = sprite.height = size;
    sprite.bboxRight = sprite.bboxBottom = size - 1;
    sprite.collisionKind = collisionKind;
    return sprite;
}
