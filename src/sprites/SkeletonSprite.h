#pragma once

#include "sprites/skeleton/Atlas.h"
#include "sprites/skeleton/SkeletonClipping.h"
#include "sprites/skeleton/SkeletonJson.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSprite;
class CDS_List;
class CInstance;
class CSkeletonInstance;
namespace skeleton {
class Skeleton;
class SkeletonBounds;
struct Slot;
}  // namespace skeleton

// The texture an atlas page draws from: a page entry inside a texture page of the data file, or a
// texture of its own (or borrowed from a sprite frame, for custom attachments).
struct SkeletonPageTexture {
    uint8_t* pageEntry = nullptr;
    int32_t texture = -1;
    bool borrowed = false;

    // The entry's texture page when there is an entry, else the texture.
    int32_t Texture() const;
};

// The atlas pages of the skeleton being read from the data file: count 0 means that pages come
// from image files. Main thread only; the arrays grow to count and never shrink.
struct SkeletonPageTable {
    int32_t count = 0;
    int32_t next = 0;  // the page the next atlas page takes
    std::vector<int32_t> width, height;
    std::vector<uint8_t*> entry;
};
extern SkeletonPageTable Skeleton_PageTable;

// What the atlas does with its pages' textures (Skeleton_CreatePageTexture, Skeleton_DisposePageTexture).
extern const skeleton::AtlasTextureHooks Skeleton_PageTextureHooks;

// The skeleton data of one skeleton sprite, loaded once and shared by every instance showing it.
class CSkeletonSprite {
public:
    CSkeletonSprite() = default;
    ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    // From the data file's scrambled texts (JSON then atlas, read from copies): versions 0 and 1
    // with one page of the given size, versions 2 and 3 with `pages` page records of three words
    // after the texts and the sprite's page entries. The caller has checked that the texts and
    // records lie in the file.
    void LoadFromData(const uint8_t* texts, int32_t jsonLength, int32_t atlasLength, int32_t pageWord,
                      int32_t pageWidth, int32_t pageHeight);
    void LoadFromDataPages(const uint8_t* texts, int32_t jsonLength, int32_t atlasLength, int32_t pages,
                           const CSprite* sprite);
    // From "<folder><base>.atlas" and "<folder><base>.json" named by the JSON file's path: now
    // (request -1) or through the image-load request with that id.
    bool LoadFromFiles(const char* path, int32_t request);
    // After a load through a request: every recorded page gets its texture; true when done.
    bool CreatePageTextures(int32_t request);

    bool IsLoaded() const { return json && data && atlas; }
    bool IsPremultiplied() const { return premultiplied; }
    int32_t GetAtlasPageCount() const;
    int32_t GetAtlasPageTexture(int32_t page) const;

    // Names in data order, appended as strings.
    void ListAnimations(CDS_List* list) const;
    void ListSkins(CDS_List* list) const;
    void ListBones(CDS_List* list) const;
    void ListSlots(CDS_List* list) const;
    // Per slot a new map of "name", "bone" and "attachment" ("(none)" without one), by index.
    void ListSlotData(CDS_List* list) const;
    // The attachment names any skin holds for the slot, each once, in ascending byte order.
    std::vector<std::string> GetSlotAttachmentNames(const std::string& slot) const;

    // Emits the posed skeleton's attachments as triangles, turned by angle (degrees) about (x, y).
    void DrawSkeleton(const skeleton::Skeleton& skeleton, int32_t colour, float alpha, float angle, float x,
                      float y) const;
    // The skeleton branch of a sprite draw: the current instance's own skeleton when it has one,
    // else the frame of the first animation on a skeleton made for the draw.
    void Draw(float frame, float x, float y, float xscale, float yscale, float angle, int32_t colour,
              float alpha) const;
    // Animation and skin by name (null: the first animation, the default skin), on the instance's
    // own skeleton when given, else on one made for the draw.
    void DrawFrame(const char* animation, const char* skin, float frame, float x, float y, float xscale,
                   float yscale, float angle, int32_t colour, float alpha, CInstance* instance) const;
    // The pose at a time in seconds, at the game clock's rate, on a skeleton made for the draw.
    void DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale, float yscale,
                  float angle, int32_t colour, float alpha) const;
    // A copy of another instance's skeleton posed with the animation and skin (null: the first
    // animation, the default skin), its slots showing what the source's show.
    void DrawInstance(const CSkeletonInstance& source, const char* animation, const char* skin, float frame, float x,
                      float y, float xscale, float yscale, float angle, int32_t colour, float alpha) const;
    // The bounding box and polygons of the pose, in the draw colour, at the sprite's rate.
    void DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale,
                       float angle, const CSprite* sprite) const;
    // Clears the list, then lists the names of the slots whose region, mesh or bounding box holds
    // (px, py) in the pose, the last drawn first. The instance's own skeleton is used when it has
    // one, else one made for the search.
    void FindSlotsAtPoint(CInstance* instance, const char* animation, const char* skin, float frame, float x,
                          float y, float xscale, float yscale, float angle, float px, float py, CDS_List* list) const;
    // The box and every bounding polygon, as lines in the draw colour.
    static void DrawBounds(const skeleton::SkeletonBounds& bounds);

    // Builds atlas, reader and data from plain texts; the data stays null when the JSON is refused.
    void BuildFromTexts(const char* atlasText, size_t atlasLength, const char* jsonText, size_t jsonLength,
                        const std::string& folder, void* rendererObject);

    // Tells this load apart from any other for the whole run, so that an instance skeleton made
    // from a skeleton that has since been replaced is known for what it is.
    const uint64_t serial = NextSerial();
    std::unique_ptr<skeleton::SkeletonJson> json;
    std::unique_ptr<skeleton::SkeletonData> data;
    std::unique_ptr<skeleton::Atlas> atlas;
    bool premultiplied = false;
    // Made by the first clipping attachment drawn; drawing state, which draws of a const sprite
    // change.
    mutable std::unique_ptr<skeleton::SkeletonClipping> clipper;

private:
    void DrawAttachment(const skeleton::Slot& slot, const skeleton::Attachment& attachment, uint32_t colour, float x,
                        float y, float c, float s, float z) const;
    static uint64_t NextSerial();
    void LoadFilesNow(const std::string& folder, const std::string& base);
    bool LoadFilesAsync(const std::string& folder, const std::string& base, int32_t request);
    void LoadScrambled(const uint8_t* texts, int32_t jsonLength, int32_t atlasLength);
};

// Appends to the list a new map of a slot's "name", "bone" and "attachment" ("(none)" for none).
void Skeleton_AddSlotMap(CDS_List* list, const std::string& slot, const std::string& bone,
                         const std::string& attachment);

// The world-vertex scratch every skeleton draw shares, grown to at least n floats (in powers of two,
// 128-byte aligned, contents not kept); null when memory runs out.
float* Skeleton_EnsureVertexBuffer(int32_t n);

// Splits a JSON path into the folder (up to and including the last separator, empty without one)
// and the base name (the file name up to its extension).
void Skeleton_SplitPath(const char* path, std::string* folder, std::string* base);
