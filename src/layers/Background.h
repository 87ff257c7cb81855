#pragma once

#include <cstdint>

struct GameDataChunk;

// A tile set: an image cut into tiles of equal size, each with a border that is never shown, and a
// frame table that animates tiles. Read from the game data's "BGND" chunk.
class CBackground {
public:
    CBackground() = default;
    ~CBackground() { Clear(); }
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Reads the record at the offset; false, with the reason on the debug console, for a record,
    // page entry or frame table outside the data or tile fields that cannot describe tiles.
    bool LoadFromChunk(GameDataChunk& chunk, uint32_t recordOffset);
    void Clear();

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    // The tile set's texture handle: the address of its page entry record when it has one, else
    // its own texture id.
    int64_t GetTexture() const {
        return pageEntry ? int64_t(reinterpret_cast<uintptr_t>(pageEntry)) : int64_t(texture);
    }

    // The source rectangle of tile t in the image; false for a tile outside the set.
    bool TileRect(int32_t tile, int32_t* left, int32_t* top, int32_t* w, int32_t* h) const;
    // The tile shown for tile index `tile` at animation frame `frame`; 0 shows nothing.
    uint32_t FrameTile(uint32_t tile, double frame) const;
    // Draws a region of the tile-set image through its page entry, else its own texture; the angle
    // is in degrees, the colours are script colours for the four corners (TL, TR, BR, BL).
    void DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, int32_t colour1, int32_t colour2, int32_t colour3, int32_t colour4,
                     float alpha) const;

    int32_t width = 0, height = 0;
    bool transparent = false, smooth = false, preload = false;
    int32_t texture = -1;
    const uint8_t* pageEntry = nullptr;  // its page entry record in the game data
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t tileHSeparator = 0, tileVSeparator = 0;
    int32_t tileColumns = 0;
    int32_t frameCount = 0;
    int32_t tileCount = 0;
    int64_t frameLength = 0;  // microseconds
    const uint32_t* frames = nullptr;  // tileCount x frameCount words in the game data
};

CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);
// The lowest index holding a tile set of exactly that name (case matters); -1 when none.
int32_t Background_Find(const char* name);
// "<undefined>" for an index that holds no tile set.
const char* Background_GetName(int32_t index);
int32_t Background_Count();
void Background_Clear();
// The "BGND" reader; a damaged chunk marks the data file as failed.
bool Background_Load(GameDataChunk& chunk);
void Background_Free();
