/*
 * Fills a sprite from its record in the data file and hands out its frames' textures, bounds and
 * bitmaps. LoadFromChunk empties the sprite, reads the fixed head, and then goes by layout and
 * type to a frame list, vector shapes or a skeleton. Page entries and masks are kept as pointers
 * into the file image, so that image must outlive the sprite. Page entries can also be built here
 * from bitmaps, and pageEntriesOwned records which kind is held and thus whether they are deleted.
 * For such sprites CreateTextures must run before BuildPageEntries, which writes the texture
 * numbers into the entries.
 */
#include "sprites/Sprite.h"

#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Double.h"
#include "sprites/SkeletonSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Offsets within a sprite record.
constexpr uint32_t kWidth = 0x04, kHeight = 0x08, kLeft = 0x0C, kRight = 0x10, kBottom = 0x14, kTop = 0x18;
constexpr uint32_t kTransparent = 0x1C, kSmooth = 0x20, kPreload = 0x24, kBBoxMode = 0x28, kCollisionKind = 0x2C;
constexpr uint32_t kOriginX = 0x30, kOriginY = 0x34, kFrameCount = 0x38;
// The extended layout's head, after the frame-count word of -1.
constexpr uint32_t kVersion = 0x3C, kType = 0x40, kSpeed = 0x44, kSpeedType = 0x48, kSequence = 0x4C,
                   kNineSlice = 0x50;
// It stands where the plain layout has its frame count, and being negative it cannot be mistaken
// for one.
constexpr int32_t kExtendedLayout = -1;
constexpr uint32_t kNineSliceBytes = 40;

// Where the type's payload starts in the extended layout: after the words the version has.
uint32_t PayloadStart(int32_t version, bool format2) {
    // Without format2 the payload follows the type word directly, at 0x44. With it, version 1 adds
    // the speed and its type (payload at 0x4C), version 2 a sequence offset (0x50) and version 3 a
    // nine-slice offset (0x54).
    if (!format2) return kSpeed;
    return version == 1 ? kSequence : version == 2 ? kNineSlice : kNineSlice + 4;
}

}  // namespace

CSprite::CSprite() = default;

CSprite::~CSprite() { Clear(); }

void CSprite::FreePageEntries() {
    // Only entries made by BuildPageEntries are heap arrays. Those from ReadPageEntries point into
    // the file image and must not be deleted.
    if (pageEntriesOwned) {
        for (uint8_t* entry : pageEntries) delete[] entry;
    }
    pageEntries.clear();
    // Reset so that entries read from the file next are not taken for owned ones.
    pageEntriesOwned = false;
}

void CSprite::Clear() {
    // The skeleton goes first because its page records hold pointers to the page entries freed
    // below.
    skeleton.reset();
    FreeVectorData();
    FreePageEntries();
    FreeMasks();
    for (CBitmap32* bitmap : bitmaps) delete bitmap;
    bitmaps.clear();
    // The collector frees the sequence once nothing else holds it.
    if (sequence) GC_RemoveFromGlobalContainer(sequence);
    sequence = nullptr;
    sequenceRecord = nullptr;
    SetNineSliceData(nullptr);
    FreeTextures();
    textures.clear();
    frameCount = 0;
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    width = height = 1;
    originX = originY = 0;
    transparent = true;
    collisionClip = false;
    smooth = false;
    preload = true;
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    collisionKind = SPRITE_COLLISION_PRECISE;
    name = nullptr;
    index = 0;
    type = SPRITE_TYPE_BITMAP;
}

bool CSprite::LoadFromChunk(GameDataView& file, uint32_t record, bool format2) {
    Clear();
    // This one test covers the words up to and including the frame count, 60 bytes, so the reads
    // below need none of their own.
    if (!file.Require(record, kFrameCount + 4)) return false;
    width = file.I32(record + kWidth);
    height = file.I32(record + kHeight);
    bboxLeft = float(file.I32(record + kLeft));
    bboxRight = float(file.I32(record + kRight));
    bboxBottom = float(file.I32(record + kBottom));
    bboxTop = float(file.I32(record + kTop));
    transparent = file.I32(record + kTransparent) != 0;
    smooth = file.I32(record + kSmooth) != 0;
    preload = file.I32(record + kPreload) != 0;
    bboxMode = file.I32(record + kBBoxMode);
    collisionKind = file.I32(record + kCollisionKind);
    originX = file.I32(record + kOriginX);
    originY = file.I32(record + kOriginY);
    fromDataFile = true;

    const int32_t frames = file.I32(record + kFrameCount);
    if (frames != kExtendedLayout) {
        // In the plain layout the frame list begins right after the frame count, at the offset
        // where the extended layout has its version.
        uint64_t list = uint64_t(record) + kVersion;
        int32_t count = frames;
        // With format2 a count of 0 means that the count is in the next word, which moves the list
        // from 0x3C to 0x40.
        if (format2 && count == 0) {
            count = file.I32(list);
            list += 4;
        }
        return !file.Failed() && ReadFrameList(file, list, count);
    }

    if (!file.Require(record, kType + 4)) return false;
    const int32_t version = file.I32(record + kVersion);
    if (version < 1 || version > 3) {
        file.Fail();
        return false;
    }
    type = file.I32(record + kType);
    uint64_t payload = uint64_t(record) + PayloadStart(version, format2);
    if (format2) {
        // The difference is the length of the head for this version, 0x54 bytes for version 3, so
        // the optional words read below are covered.
        if (!file.Require(record, payload - record)) return false;
        playbackSpeed = file.F32(record + kSpeed);
        playbackSpeedType = file.I32(record + kSpeedType);
        // The sequence is built by the sequences; the sprite keeps where its record lies.
        if (version >= 2 && !ReadSequence(file, file.U32(record + kSequence))) return false;
        if (version == 3 && !ReadNineSlice(file, file.U32(record + kNineSlice))) return false;
    }
    switch (type) {
    case SPRITE_TYPE_BITMAP: {
        // Without format2 the extended layout has no count word here, so the frame list is read
        // with no frames and starts at its mask count.
        int32_t count = 0;
        if (format2) {
            count = file.I32(payload);
            payload += 4;
        }
        return !file.Failed() && ReadFrameList(file, payload, count);
    }
    case SPRITE_TYPE_VECTOR: {
        // Vector formats 8 and later draw their bitmaps from page entries, which come before the
        // shapes.
        const int32_t format = file.I32(payload);
        payload += 4;
        if (format >= 8) {
            const int32_t pages = file.I32(payload);
            if (file.Failed() || !ReadPageEntries(file, payload + 4, pages)) return false;
            // ReadPageEntries has refused a negative count by now, so the cast keeps its value.
            // Three pages move the payload on by 4 + 12 = 16 bytes.
            payload += 4 + uint64_t(pages) * 4;
        }
        // The start must be known to lie in the file before it is subtracted from the size;
        // otherwise the unsigned difference could wrap to a huge length.
        if (file.Failed() || !file.Contains(payload, 0) ||
            !LoadVectorData(file.Image() + payload, size_t(file.Size() - payload), originX, originY)) {
            file.Fail();
            return false;
        }
        return true;
    }
    case SPRITE_TYPE_SKELETON: {
        // A skeleton has no frame list to count, so its frame count is a fixed constant.
        frameCount = SPRITE_SKELETON_FRAMES;
        const int32_t pages = file.I32(payload);
        if (file.Failed() || !ReadPageEntries(file, payload + 4, pages)) return false;
        // The page entries must already be read, as the skeleton's pages take theirs from this
        // sprite. The record's first word is the offset of the sprite's name, used for the error
        // report.
        return ReadSkeleton(file, payload + 4 + uint64_t(pages) * 4, file.String(file.U32(record)));
    }
    default:
        file.Fail();
        return false;
    }
}

// Page-entry offsets, 0 giving a null entry; every entry must lie in the file, as it is read in
// place when the frame draws.
bool CSprite::ReadPageEntries(GameDataView& file, uint64_t at, int32_t count) {
    // The sign is tested before the cast, which would turn -1 into an enormous count. In 64 bits,
    // four times any 32-bit count fits.
    if (count < 0 || !file.Require(at, uint64_t(count) * 4)) {
        file.Fail();
        return false;
    }
    pageEntries.assign(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t offset = file.U32(at + uint64_t(i) * 4);
        // An offset of 0 keeps its place in the list as null, so that later entries still match
        // their frame numbers.
        if (offset != 0) pageEntries[size_t(i)] = file.Bytes(offset, TEXTURE_PAGE_ENTRY_BYTES);
    }
    return !file.Failed();
}

// The frame list: `frames` page-entry offsets, then the mask count and the masks, used where they
// lie.
bool CSprite::ReadFrameList(GameDataView& file, uint64_t at, int32_t frames) {
    if (!ReadPageEntries(file, at, frames)) return false;
    frameCount = frames;
    // Steps over the offsets to the mask count: 12 bytes for three frames.
    at += uint64_t(frames) * 4;
    const int32_t masks = file.I32(at);
    at += 4;
    if (file.Failed() || masks < 0) {
        file.Fail();
        return false;
    }
    // Works from the size and origin, which LoadFromChunk has set before any frame list is read.
    ComputeMaxRadius();
    fileMaskCount = masks;
    // The mask fields are set to "none" first, so a sprite with a mask count of 0 can return
    // successfully from here.
    fileMasks = nullptr;
    masksPerFrame = true;
    if (masks == 0) return true;
    // A mask is height rows of (width + 7) / 8 bytes; every one of them must lie in the file.
    if (width <= 0 || height <= 0) {
        file.Fail();
        return false;
    }
    const uint64_t maskBytes = uint64_t(height) * uint64_t(MaskRowBytes());
    // Dividing instead of multiplying keeps a large mask count from wrapping the product used
    // below. A 10 by 4 mask has 2 bytes a row and 8 in all, so a file of 800 bytes admits at most
    // 100. The divisor is not 0, as width and height are positive here.
    if (maskBytes > file.Size() || uint64_t(masks) > file.Size() / maskBytes) {
        file.Fail();
        return false;
    }
    fileMasks = file.Bytes(at, maskBytes * uint64_t(masks));
    if (!fileMasks) return false;
    // Four masks for four frames means one each; any other number, such as one mask for four
    // frames, clears the flag.
    masksPerFrame = masks == frames;
    return true;
}

// The skeleton payload after the page entries: its texts and page records must lie in the file
// before the skeleton is built from them. A version above 3, or a skeleton that cannot be built,
// is reported as an invalid skeleton and leaves the sprite without one.
bool CSprite::ReadSkeleton(GameDataView& file, uint64_t at, const char* spriteName) {
    // The head is four words: the version, one that is not used here, and the lengths of the JSON
    // and the atlas.
    if (!file.Require(at, 16)) return false;
    const int32_t version = file.I32(at);
    const int32_t jsonBytes = file.I32(at + 8);
    const int32_t atlasBytes = file.I32(at + 12);
    at += 16;
    if (jsonBytes < 0 || atlasBytes < 0) {
        file.Fail();
        return false;
    }
    // Both lengths are known not to be negative, and their sum is taken in 64 bits, where it
    // cannot overflow.
    const uint64_t texts = uint64_t(jsonBytes) + uint64_t(atlasBytes);
    if (version == 0 || version == 1) {
        // Versions 0 and 1 have three words ahead of the texts: a page word, the page width and
        // the page height.
        if (!file.Require(at, 12 + texts)) return false;
        skeleton = std::make_unique<CSkeletonSprite>();
        skeleton->LoadFromData(file.Image() + at + 12, jsonBytes, atlasBytes, file.I32(at), file.I32(at + 4),
                               file.I32(at + 8));
    } else if (version == 2 || version == 3) {
        const int32_t pages = file.I32(at);
        if (file.Failed() || pages < 0) {
            file.Fail();
            return false;
        }
        // The texts come after the page count, and the page records after the texts at 12 bytes
        // each, so two pages add 24 bytes to the range required.
        if (!file.Require(at + 4, texts + uint64_t(pages) * 12)) return false;
        skeleton = std::make_unique<CSkeletonSprite>();
        skeleton->LoadFromDataPages(file.Image() + at + 4, jsonBytes, atlasBytes, pages, this);
    }
    // An unknown version arrives here with no skeleton made, and is handled like one that failed
    // to build. The function still returns true, so one bad skeleton does not fail the sprite's
    // load.
    if (!skeleton || !skeleton->IsLoaded()) {
        skeleton.reset();
        Sprite_ReportSkeletonError(spriteName);
    }
    return true;
}

bool CSprite::ReadSequence(GameDataView& file, uint32_t offset) {
    // Offset 0 means that the sprite has no sequence, which counts as success. For others just the
    // record's first four bytes are checked here.
    if (offset == 0) return true;
    sequenceRecord = file.Bytes(offset, 4);
    return sequenceRecord != nullptr;
}

bool CSprite::ReadNineSlice(GameDataView& file, uint32_t offset) {
    if (offset == 0) return true;
    if (!file.Require(offset, kNineSliceBytes)) return false;
    auto* data = new CNineSliceData();
    data->left = file.I32(offset);
    data->top = file.I32(offset + 4);
    data->right = file.I32(offset + 8);
    data->bottom = file.I32(offset + 12);
    data->enabled = file.I32(offset + 16) != 0;
    // The tile modes start at byte 20, after the four borders and the enabled word, which leaves
    // space for five of them in the 40 bytes checked above.
    for (uint32_t i = 0; i < NINESLICE_TILE_REGIONS; ++i) data->tilemode[i] = file.I32(offset + 20 + 4 * i);
    data->changed = true;
    SetNineSliceData(data);
    return true;
}

namespace {

// The last skeleton error; each report carries the ones before it, cut to fit.
char s_skeletonError[1024];

}  // namespace

void Sprite_ReportSkeletonError(const char* spriteName) {
    // The old text is an argument of the new one, and snprintf must not write to a buffer it is
    // reading, so the result is built apart and copied back. The newest report stands first, so
    // the oldest are the ones cut off.
    char text[sizeof s_skeletonError];
    // A text that does not fit is cut at the buffer's end.
    const int length = std::snprintf(text, sizeof text, "Spine Error Detected: %s - %s\n",
                                     spriteName ? spriteName : "", s_skeletonError);
    // A negative length means that formatting failed; the earlier text is then kept.
    if (length >= 0) std::memcpy(s_skeletonError, text, sizeof text);
    static const std::string bar(77, '!');
    for (int i = 0; i < 2; ++i) g_ReleaseConsole->Output("%s\n", bar.c_str());
    g_ReleaseConsole->Output("%s", s_skeletonError);
    for (int i = 0; i < 2; ++i) g_ReleaseConsole->Output("%s\n", bar.c_str());
}

// The result is either the address of a page entry or a texture number, depending on
// HasPageEntries. Missing or null entries give 0, and missing textures give -1. The frame count is
// tested first so that wrapping is not done with a count of 0.
int64_t CSprite::GetFrameTexture(int32_t frame) const {
    if (type == SPRITE_TYPE_VECTOR || frameCount <= 0) return -1;
    const int32_t i = Sprite_WrapFrame(frame, frameCount);
    if (HasPageEntries()) {
        return size_t(i) < pageEntries.size() ? int64_t(reinterpret_cast<intptr_t>(pageEntries[size_t(i)])) : 0;
    }
    return size_t(i) < textures.size() ? textures[size_t(i)] : -1;
}

SpriteBox CSprite::GetFrameBounds(int32_t frame) const {
    SpriteBox box{0, 0, 0, 0};
    // Unlike GetFrameTexture, this does not wrap the frame: a number out of range gives the
    // all-zero box.
    if (frame < 0 || frame >= frameCount) return box;
    if (type == SPRITE_TYPE_VECTOR) {
        if (!vectorFrames || size_t(frame) >= vectorFrames->frames.size()) return box;
        const float* b = vectorFrames->frames[size_t(frame)].bounds;  // left, right, top, bottom
        // The box runs left, top, right, bottom, so the middle two bounds change places.
        return {b[0], b[2], b[1], b[3]};
    }
    if (HasPageEntries()) {
        if (size_t(frame) >= pageEntries.size() || !pageEntries[size_t(frame)]) return box;
        const TexturePageEntry entry = TexturePageEntry_Read(pageEntries[size_t(frame)]);
        // A trimmed frame's box starts at its offset: offset (3, 5) and size 10 by 20 give 3, 5,
        // 13, 25.
        return {float(entry.xOffset), float(entry.yOffset), float(entry.xOffset + entry.width),
                float(entry.yOffset + entry.height)};
    }
    if (size_t(frame) < bitmaps.size() && bitmaps[size_t(frame)]) {
        float* bounds = bitmaps[size_t(frame)]->GetOpaqueBounds();
        box = {bounds[0], bounds[1], bounds[2], bounds[3]};
        // The bounds come as an allocated array that this caller must free once they are copied.
        MemoryManager_Free(bounds);
    }
    return box;
}

// Loading from the data file leaves the bitmaps list empty, so a sprite fresh from LoadFromChunk
// gives null for every frame.
TBitmap* CSprite::GetFrameBitmap(int32_t frame) const {
    if (type != SPRITE_TYPE_BITMAP || frame < 0 || frame >= frameCount || size_t(frame) >= bitmaps.size() ||
        !bitmaps[size_t(frame)])
        return nullptr;
    return bitmaps[size_t(frame)]->CreateTBitmap();
}

void CSprite::FreeTextures() {
    for (int32_t& texture : textures) {
        if (texture >= 0) GR_Texture_Free(texture);
        // The slots stay in the list as -1, so calling this again frees nothing twice.
        texture = -1;
    }
}

void CSprite::CreateTextures() {
    FreeTextures();
    // Entries from the file already name texture pages, so such a sprite needs no textures of its
    // own. Owned entries do not stop the rebuild.
    if (HasPageEntries() && !pageEntriesOwned) return;
    // There is one slot per frame, and a frame without a bitmap keeps -1.
    textures.assign(size_t(std::max(frameCount, 0)), -1);
    for (size_t i = 0; i < textures.size() && i < bitmaps.size(); ++i) {
        if (!bitmaps[i]) continue;
        textures[i] = GR_Texture_Create_From_Bitmap(bitmaps[i]);
        if (preload) GR_Texture_Preload(textures[i]);
    }
}

void CSprite::BuildPageEntries() {
    if (HasPageEntries() && !pageEntriesOwned) return;
    FreePageEntries();
    pageEntries.assign(bitmaps.size(), nullptr);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const int16_t w = bitmaps[i] ? int16_t(bitmaps[i]->GetWidth()) : 0;
        const int16_t h = bitmaps[i] ? int16_t(bitmaps[i]->GetHeight()) : 0;
        const int16_t page = i < textures.size() ? int16_t(textures[i]) : -1;
        // Source and target both cover the whole bitmap from (0, 0): a 32 by 16 frame gives 0, 0,
        // 32, 16, 0, 0, 32, 16, 32, 16 and then its texture number as the page. A missing bitmap
        // gets size 0.
        const TexturePageEntry entry{0, 0, w, h, 0, 0, w, h, w, h, page};
        pageEntries[i] = new uint8_t[TEXTURE_PAGE_ENTRY_BYTES];
        std::memcpy(pageEntries[i], &entry, sizeof entry);
    }
    // From here on FreePageEntries deletes these arrays, and a later call of this function may
    // replace them.
    pageEntriesOwned = true;
}

void CSprite::ComputeMaxRadius() {
    // 64-bit squares: the same distances as 32-bit ones for any real sprite, and no overflow for
    // a damaged one.
    const int64_t ox = originX, oy = originY, w = width, h = height;
    // These are the squared distances from the origin to the four corners. A 32 by 32 sprite with
    // its origin at (16, 16) has 512 for each, whose root of about 22.6 is rounded up to 23; with
    // the origin at (0, 0) the far corner gives 2048 and so 46.
    const int64_t squares[] = {ox * ox + oy * oy, (w - ox) * (w - ox) + oy * oy, ox * ox + (h - oy) * (h - oy),
                               (w - ox) * (w - ox) + (h - oy) * (h - oy)};
    float largest = 0;
    for (int64_t square : squares) largest = std::max(largest, std::ceil(std::sqrt(float(square))));
    maxRadius = Double_TruncToInt32(largest);
}
