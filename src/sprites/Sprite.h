#pragma once

#include "sprites/NineSliceData.h"
#include "sprites/VectorModel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GameDataView;
class CBitmap32;
class IBitmapLoader;
struct ImageLoadRequest;
class CInstance;
class CDS_List;
class CSkeletonSprite;
class CSkeletonInstance;
class TBitmap;
struct TVObjectBase;

// Kinds of sprite.
enum SpriteType : int32_t {
    SPRITE_TYPE_BITMAP = 0,
    SPRITE_TYPE_VECTOR = 1,
    SPRITE_TYPE_SKELETON = 2,
};

// How instances collide with a sprite.
enum SpriteCollisionKind : int32_t {
    SPRITE_COLLISION_BOX = 0,
    SPRITE_COLLISION_PRECISE = 1,
    SPRITE_COLLISION_ROTATED = 2,
    SPRITE_COLLISION_SKELETON = 3,
};

// Bounding-box modes.
enum SpriteBBoxMode : int32_t {
    SPRITE_BBOX_AUTOMATIC = 0,
    SPRITE_BBOX_FULL = 1,
    SPRITE_BBOX_MANUAL = 2,
};

// Playback speed types.
inline constexpr int32_t SPRITE_SPEED_FRAMES_PER_SECOND = 0;
inline constexpr int32_t SPRITE_SPEED_FRAMES_PER_GAME_FRAME = 1;

// The frame count a skeleton sprite reports: its frames come from its animations.
inline constexpr int32_t SPRITE_SKELETON_FRAMES = 2147483647;

// A box of four floats: left, top, right, bottom.
struct SpriteBox {
    float left, top, right, bottom;
};

class CSprite;

// A frame number taken into 0..count-1 (count > 0), negative numbers included.
inline int32_t Sprite_WrapFrame(int32_t frame, int32_t count) {
    const int32_t r = frame % count;
    return r < 0 ? r + count : r;
}

// Whether a file name is a skeleton's JSON file: longer than ".json" and ending so, in any case.
bool Sprite_IsSkeletonFile(const char* name);

// Reports an invalid skeleton of the named sprite on the release console, framed; the text keeps
// the reports before it, within a buffer of fixed size.
void Sprite_ReportSkeletonError(const char* spriteName);

// Whether a sphere around the point may be visible in the current view, through the world matrix
// and the view frustum's planes; drawing culls with the position and the sprite's radius.
bool Sprite_SphereInView(float x, float y, float z, float radius);

// A sprite's frame as an instance places it in the room, for the sprite-against-sprite tests.
struct SpriteInstance {
    const CSprite* sprite;
    int32_t frame;  // the image index truncated toward zero
    SpriteBox box;  // the instance's bounding box
    float x, y;
    float xscale, yscale, angle;
};

// An animated image asset: frames of equal size with an origin, a bounding box and collision
// masks. Data-file sprites keep their mask bits in place in the loaded data file.
class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Fills the sprite from its record at `record`. format2 is set for version-2 games, whose
    // records carry playback speeds and frame-count words. False, with the view failed, when the
    // record or anything it names does not lie within the file or its version is unknown.
    bool LoadFromChunk(GameDataView& file, uint32_t record, bool format2);
    // Frees what the sprite owns and returns it to the defaults; the data-file mask fields and the
    // playback speed stay as they were.
    void Clear();

    // The frame's texture handle: its page entry's address when the sprite has page entries, else
    // its texture index; -1 for a vector sprite or a sprite without frames. Frames wrap.
    int64_t GetFrameTexture(int32_t frame) const;
    // The frame's drawn rectangle within the untrimmed image; all zero for a frame out of range.
    SpriteBox GetFrameBounds(int32_t frame) const;
    // A copy of the frame's bitmap (the caller owns it); null when the frame has none.
    TBitmap* GetFrameBitmap(int32_t frame) const;
    // One texture per frame bitmap, for sprites made at run time; data-file frames keep their pages.
    void CreateTextures();
    // Owned page entries that cover each frame texture whole, for sprites made at run time.
    void BuildPageEntries();
    void FreeTextures();
    // The largest distance from the origin to a frame corner, each rounded up: the radius a draw
    // culls with. Recomputed whenever the size or origin changes.
    void ComputeMaxRadius();
    bool HasPageEntries() const { return !pageEntries.empty(); }

    // Drawing (colours are colour values, alphas 0..1, angles in degrees). Each chooses its frame
    // by its own rule, culls against the view where it says so and draws nothing for a sprite
    // without frames; a frame whose page or texture is missing prints a console line instead.
    // One frame with origin, scale, rotation, colour and alpha: the sub-image's floor, wrapped.
    void Draw(float subImage, float x, float y, float xScale, float yScale, float angle, int32_t colour,
              float alpha) const;
    // The instance's frame (image_index truncated) as it stands in the room.
    void DrawInstance(CInstance* instance) const;
    // Fills the list with the names of the skeleton slots under (x, y), topmost first, for the
    // instance's pose; false unless both are given and this is a skeleton sprite.
    bool FindSkeletonSlots(CInstance* instance, float x, float y, CDS_List* list) const;
    // One frame at a position, white in the draw alpha: the sub-image truncated, wrapped.
    void DrawSimple(float subImage, float x, float y) const;
    void DrawInstanceSimple(CInstance* instance) const;
    // A rectangle of a frame with a colour per corner (top-left, top-right, bottom-right,
    // bottom-left).
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y, float xScale,
                     float yScale, float angle, int32_t colour1, int32_t colour2, int32_t colour3, int32_t colour4,
                     float alpha) const;
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xScale,
                  float yScale, int32_t colour, float alpha) const;
    // A frame on four free corners: top-left, top-right, bottom-right, bottom-left.
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 int32_t colour, float alpha) const;
    // A frame stretched over a rectangle; the origin is not used.
    void DrawStretched(int32_t frame, float x, float y, float width, float height, int32_t colour, float alpha) const;
    // A frame repeated over an area, in either or both directions.
    void DrawTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileHorizontally,
                   bool tileVertically, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                   int32_t colour, float alpha) const;

    // Loading from image files. Each refills the sprite in place; the caller restores its index and
    // name. keepAlpha keeps the image's own alpha instead of keying out the background.
    // The file at a resolved path: a GIF, PNG or JPEG strip; false when it cannot be read or decoded.
    bool LoadFromFile(const char* path, int32_t frames, bool precise, bool removeBackground, bool smooth,
                      int32_t originX, int32_t originY, bool keepAlpha);
    // An encoded GIF, PNG or JPEG image in memory, told apart by its first bytes.
    bool LoadFromEncoded(const uint8_t* data, int32_t size, int32_t frames, bool precise, bool removeBackground,
                         bool smooth, int32_t originX, int32_t originY, bool keepAlpha);
    // Frames from decoded RGBA pixels, with textures, page entries, the box and masks.
    bool LoadFromPixels(const uint8_t* rgba, int32_t imageWidth, int32_t imageHeight, int32_t frames, bool precise,
                        bool removeBackground, bool smooth, int32_t originX, int32_t originY, bool keepAlpha);
    // Cuts the loader's image into frames side by side; false when there is no image or the frames
    // would be less than a pixel wide.
    bool LoadStrip(IBitmapLoader& loader, bool removeBackground, bool smooth, int32_t frames, bool keepAlpha);

    // Starts loading the file (from the game's folder, else the save area) through the texture load
    // manager; the sprite is built when the frames are decoded. False without a manager.
    bool LoadFromFileAsync(const char* name, int32_t frames, int32_t originX, int32_t originY, bool prefetch,
                           bool fromGameFolder);
    // Builds the sprite from an image loaded through the texture load manager; false when it
    // cannot be built.
    bool LoadFromImageRequest(ImageLoadRequest* request);

    // Skeleton sprites from files: a ".json" skeleton and its ".atlas" beside it, loaded at once;
    // false, leaving the sprite as it was, when they do not make a skeleton.
    bool LoadSkeletonFile(const char* path);
    // The request's skeleton, its pages given their textures; false when it is not valid.
    bool TakeRequestSkeleton(ImageLoadRequest* request);
    // The size of the probe's skeleton in its setup pose, over its region and mesh attachments
    // (trying the data's skins in turn when the current one shows none); false, leaving the
    // sizes alone, when no skin shows any.
    static bool GetSkeletonBounds(CSkeletonInstance& probe, int32_t* width, int32_t* height);

    // Vector sprites. The payload's bytes (shapes, frames, masks) build the model and set the size,
    // box, origin, frame count, masks and radius; false, with nothing kept, for a null payload or
    // one whose counts, lengths or indices do not fit its bytes.
    bool LoadVectorData(const uint8_t* payload, size_t size, int32_t originX, int32_t originY);
    // A whole ".tvs" file at a resolved path as a vector payload; false when it is missing,
    // unreadable or refused.
    bool LoadVectorFile(const char* path, int32_t originX, int32_t originY);
    // An inline bitmap into a texture of the entry; the entry stays without one when the data
    // cannot be decoded. `tables` are the payload's shared JPEG tables.
    static void DecodeVectorBitmap(VectorShapeEntry& bitmap, int32_t format, const uint8_t* image, size_t imageBytes,
                                   const uint8_t* alpha, size_t alphaBytes, const uint8_t* palette,
                                   size_t paletteBytes, const uint8_t* tables, size_t tableBytes);
    // Frees the model with its gradient and bitmap textures.
    void FreeVectorData();
    // One frame of the vector model (angle in degrees); nothing without shapes or frames.
    void DrawVector(int32_t frame, float originX, float originY, float x, float y, float xScale, float yScale,
                    float angle, int32_t colour, float alpha) const;
    // One display object under the sprite transform and the gradient base matrix.
    void DrawVectorItem(const VectorFrameObject& object, const float* spriteTransform, const float* gradientBase,
                        const int32_t* colour, const int32_t* fringeColour, bool antiAlias) const;
    // Copies of the (already wrapped) frame over an area, as DrawTiled lays them out.
    void DrawVectorTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileHorizontally,
                         bool tileVertically, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                         int32_t colour, float alpha) const;

    // Copies and edits of bitmap sprites.
    // Becomes a one-frame sprite of the bitmap (automatic box; the name and index stay): its own
    // alpha kept, or each pixel made opaque; remove background follows transparent.
    void SetFromBitmap(TBitmap* bitmap, bool precise, bool isTransparent, bool isSmooth, bool isPreload,
                       int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // Appends the bitmap as a frame stretched to the sprite's size; the first frame sets the size.
    void AddFromBitmap(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha);
    // Appends the source's frames: as bitmaps stretched to this sprite's size when it keeps
    // bitmaps, else as copied textures with page entries scaled to it. A data-file sprite is
    // refused with an error; a source without size or frames adds nothing.
    void AddFromSprite(const CSprite& source);
    // Becomes a copy of a bitmap source: data-file page entries are shared, a background load's
    // textures and entries copied, kept bitmaps copied with new textures. Speed, data-file masks
    // and the data-file mark stay this sprite's own; a vector or skeleton source changes nothing.
    void Assign(const CSprite& source);
    // A new bitmap of a frame read back from its rgba8 texture page, untrimmed to the frame's
    // original size; null when the frame, its page entry or its texture cannot be read.
    CBitmap32* GenerateBitmapDataForFrame(int32_t frame) const;
    // Kept bitmaps of every frame; false at the first frame that cannot be read (those before it
    // are kept) and for sprites that are not bitmap sprites.
    bool GenerateAllBitmaps();
    // A sprite drawn from pages it does not keep (the data file's, or copied textures) reads its
    // frames back into bitmaps of its own, with new textures and page entries; when a frame cannot
    // be read it goes on drawing from the pages.
    void KeepFramesAsBitmaps();
    // Each kept bitmap takes its alpha from the source's bitmap of the same frame (wrapped): the
    // smaller of its own and the source pixel's mean colour. Both sprites must keep bitmaps.
    void SetAlphaFromSprite(const CSprite& source);
    // Page entries shared with the data file become copies the sprite owns.
    void OwnPageEntries();

    // Run-time masks. Each frees the masks the sprite owns before it builds new ones.
    void FreeMasks();
    // Precise masks from the frame bitmaps, for a precise, transparent bitmap sprite made at run
    // time; otherwise the sprite is left without run-time masks.
    void BuildMasks();
    // Sets the box mode (the box: full image, a manual box held to the image, or the pixels whose
    // alpha word (alpha << 24) is above the tolerance word), then builds masks of a shape: 0
    // precise, 1 none (a box sprite), 2 ellipse, 3 diamond; separately per frame, or each frame
    // joined with the first. Vector, skeleton and data-file sprites are left as they are.
    void SetCollisionMask(bool separate, int32_t bboxMode, const SpriteBox& box, int32_t shape, uint32_t tolerance);
    // Fills one mask from a frame bitmap (read only within its own size) or from a shape over the
    // current box, then ORs the accumulator (null: none) into it.
    void BuildMaskFromBitmap(const uint8_t* accumulator, uint8_t* target, const CBitmap32* bitmap, int32_t shape) const;
    // Masks of a vector sprite from run-length streams, one per mask.
    void DecodeVectorMasks(const uint8_t* const* streams, const int32_t* sizes, int32_t count);
    // Recomputes the radius and the box of the current mode.
    void ComputeBBox();
    // A changed mode 0 to 2 is stored and the box recomputed; anything else changes nothing.
    void SetBBoxMode(int32_t mode);
    // Only in manual mode: the box as given.
    void SetManualBBox(float left, float top, float right, float bottom);
    // Bytes of one mask: height rows of MaskRowBytes; 0 when that is beyond what a mask may hold.
    uint64_t MaskBytes() const;

    // The mask bytes of a frame; null when the sprite has none (every pixel of the frame solid).
    const uint8_t* GetMaskBits(int32_t frame) const;
    // Bytes of one mask row.
    int32_t MaskRowBytes() const { return (width + 7) / 8; }
    // Whether pixel (u, v) of a frame's mask is solid: always inside a frame without mask, never
    // outside the frame, so that no box, however damaged, reads beyond the mask.
    bool TestMaskBit(int64_t u, int64_t v, const uint8_t* mask) const;

    // The box relative to the origin for a scale, stretched by an enabled nine-slice and flipped
    // for negative scales; with whole pixels its right and bottom are inclusive.
    SpriteBox GetScaledBBox(float xscale, float yscale, bool wholePixel) const;

    // Per-pixel tests of a frame placed at whole (x, y) with a scale and an angle (degrees),
    // against a shape; box is the instance's bounding box. The point and the line's ends are whole
    // room pixels; the line's ends are ordered so that x1 <= x2 and clipped to the box.
    bool CollidePoint(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale, float yscale,
                      float angle, int32_t px, int32_t py) const;
    bool CollideRectangle(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, const SpriteBox& rectangle) const;
    bool CollideEllipse(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale, float yscale,
                        float angle, const SpriteBox& ellipse) const;
    bool CollideLine(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale, float yscale,
                     float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // Whether the solid pixels of two placed frames meet: sampled at pixel centres with exact
    // boxes, or at whole pixels (CollideSpriteInteger) when boxes are whole numbers. False when
    // the second has no sprite.
    static bool CollideSprite(const SpriteInstance& a, const SpriteInstance& b);
    static bool CollideSpriteInteger(const SpriteInstance& a, const SpriteInstance& b);

    const char* name = nullptr;  // the text belongs to the sprite table
    // One page entry record per frame (null entries allowed): inside the loaded data file for
    // data-file sprites, 22-byte copies owned by the sprite when pageEntriesOwned.
    std::vector<uint8_t*> pageEntries;
    std::vector<CBitmap32*> bitmaps;  // owned, one per frame of a sprite made at run time
    std::vector<int32_t> textures;    // owned texture per frame of a sprite made at run time, -1 none
    // The record of the sprite's sequence, inside the loaded data file; null when it has none.
    const uint8_t* sequenceRecord = nullptr;
    // The sprite's sequence (a CSequence), which the sequences build from the record once the
    // sprites are read; held by the collector's global container while the sprite has it.
    TVObjectBase* sequence = nullptr;
    // The nine-slice struct, shared with scripts and kept alive through gcProxy; null when none.
    CNineSliceData* nineSlice = nullptr;
    Sprite_GCProxy* gcProxy = nullptr;  // made with the first struct
    const uint8_t* fileMasks = nullptr;   // inside the loaded data file
    // Masks built at run time, looked at before the data-file masks; freed by FreeMasks and Clear.
    std::vector<std::vector<uint8_t>> masks;
    bool masksOwned = false;
    // Vector sprites: the shape table and the frames, owned; empty and null for other kinds.
    std::vector<VectorShapeEntry> vectorShapes;
    std::unique_ptr<VectorTimeline> vectorFrames;
    // Skeleton sprites: the skeleton data its instances pose; null when it could not be built.
    std::unique_ptr<CSkeletonSprite> skeleton;
    int32_t bboxMode = SPRITE_BBOX_AUTOMATIC;
    float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;  // frame pixels, inclusive
    int32_t frameCount = 0;
    int32_t width = 1, height = 1;
    int32_t originX = 0, originY = 0;
    int32_t maxRadius = 0;
    int32_t index = 0;
    int32_t fileMaskCount = 0;
    float playbackSpeed = 30;
    int32_t playbackSpeedType = SPRITE_SPEED_FRAMES_PER_SECOND;
    int32_t type = SPRITE_TYPE_BITMAP;
    int32_t collisionKind = SPRITE_COLLISION_PRECISE;
    bool fromDataFile = false;
    // Whether collision tests clip the bounding box to the image; set by the mask builder's caller.
    bool collisionClip = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool masksPerFrame = true;
    bool pageEntriesOwned = false;

    bool NineSliceEnabled() const { return nineSlice && nineSlice->enabled; }
    // Attaches a nine-slice struct (null detaches): the struct it held lives on while anything else
    // refers to it. The first struct gives the sprite its proxy among the collector's roots, which
    // null gives up again.
    void SetNineSliceData(CNineSliceData* data);

private:
public:
    // The frame's page entry record and texture index, null and -1 when it has none.
    const uint8_t* FrameEntry(int32_t frame) const;
    int32_t FrameTextureIndex(int32_t frame) const;

private:
    // False, with the nine-slice error reported, when the sprite's nine-slice data is enabled.
    bool RefuseNineSlice() const;
    bool ReadFrameList(GameDataView& file, uint64_t at, int32_t frames);
    bool ReadPageEntries(GameDataView& file, uint64_t at, int32_t count);
    bool ReadSkeleton(GameDataView& file, uint64_t at, const char* spriteName);
    bool ReadSequence(GameDataView& file, uint32_t offset);
    void FreePageEntries();
    bool ReadNineSlice(GameDataView& file, uint32_t offset);
};
