#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GameDataChunk;
struct Texture;

// Texture groups ("TGIN"): the pages of a group stored in the data file load with it; the pages of
// an on-demand group live in image files beside the game and are loaded by the texture load
// manager when something draws from them or a script asks. Main thread only.

enum TextureGroupLoadType : int32_t {
    TEXTURE_GROUP_IN_FILE = 0,
    TEXTURE_GROUP_ON_DEMAND = 1,
};

// TextureGroup_GetStatus answers.
enum TextureGroupStatus : int32_t {
    TEXTURE_GROUP_MISSING = -1,
    TEXTURE_GROUP_UNLOADED = 0,
    TEXTURE_GROUP_LOADING = 1,
    TEXTURE_GROUP_LOADED = 2,
    TEXTURE_GROUP_FETCHED = 3,
};

struct TextureGroup {
    const char* name;       // texts in the data file; null when the record gives none
    const char* directory;  // folder of the external page files; null or empty for none
    const char* extension;  // of the external page files, dot included
    int32_t loadType;
    bool loaded;   // every texture in use, with its own device record
    bool fetched;  // loaded, and every device record resident
    bool failed;   // a texture of the group failed to load
    // TXTR page numbers as read, texture indices once "TXTR" is read.
    std::vector<int32_t> textures;
    // Asset indices of the group's sprites, fonts and tile sets: int32 lists inside the data file.
    int32_t spriteCount, fontCount, tilesetCount;
    const uint8_t* sprites;
    const uint8_t* fonts;
    const uint8_t* tilesets;
};

// Entry i of one of the in-place lists (sprites, fonts, tile sets); i must be below its count.
int32_t TextureGroup_ListEntry(const uint8_t* list, int32_t i);

// Reads "TGIN": a version (above 1 refused), a count and the record offsets. Every record, text
// and list must lie in the file; a damaged chunk fails the load (false, file failed).
bool TextureGroup_LoadChunk(GameDataChunk& chunk);
// Forgets every group (the data file is going away).
void TextureGroup_Reset();
int32_t TextureGroup_Count();
// The group of an index; null out of range.
TextureGroup* TextureGroup_Get(int32_t index);

// "TXTR" has made one texture per page: each group's page numbers become those textures, and each
// texture learns its group.
void TextureGroup_MapPages(const std::vector<int32_t>& pageTextures);

// Recomputes loaded, fetched and failed from the group's textures; nothing out of range.
void TextureGroup_UpdateStatus(int32_t index);
// One of TextureGroupStatus.
int32_t TextureGroup_GetStatus(int32_t index);
// The first group of exactly that name (index written when asked); null for none or a null name.
TextureGroup* TextureGroup_FindByName(const char* name, int32_t* index);
// The first group whose texture list holds the texture.
TextureGroup* TextureGroup_FindByTexture(int32_t texture);

// The name of a page texture's external file: "<dir>/<group>_<n><ext>", "<group>_<n><ext>", or
// "texture_<page>.tvtex" without a group. False when it does not fit the buffer; a name is never
// cut short.
bool TextureGroup_PageFileName(const Texture* texture, char* out, size_t capacity);

// Queues the group listing on the debug overlay.
void TextureGroup_DrawDebugInfo();
