#include "sprites/Sprite.h"

#include "runtime/containers/GameDataView.h"

namespace {

// Offsets within a sprite record.
constexpr uint32_t kWidth = 0x04, kHeight = 0x08, kLeft = 0x0C, kRight = 0x10, kBottom = 0x14, kTop = 0x18;
constexpr uint32_t kTransparent = 0x1C, kSmooth = 0x20, kPreload = 0x24, kBBoxMode = 0x28, kCollisionKind = 0x2C;
constexpr uint32_t kOriginX = 0x30, kOriginY = 0x34, kFrameCount = 0x38;
// The extended layout's head, after the frame-count word of -1.
constexpr uint32_t kVersion = 0x3C, kType = 0x40, kSpeed = 0x44, kSpeedType = 0x48, kSequence = 0x4C,
                   kNineSlice = 0x50;
constexpr int32_t kExtendedLayout = -1;
constexpr uint32_t kNineSliceBytes = 40;

// Where the type's payload starts in the extended layout: after the words the version has.
uint32_t PayloadStart(int32_t version, bool format2) {
    if (!format2) return kSpeed;
    return version == 1 ? kSequence : version == 2 ? kNineSlice : kNineSlice + 4;
}

}  // namespace

CSprite::~CSprite() { Clear(); }

void CSprite::Clear() {
    delete nineSlice;
    nineSlice = nullptr;
    frameCount = 0;
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    width = height = 1;
    originX = originY = 0;
    transparent = true;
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
        uint64_t list = uint64_t(record) + kVersion;
        int32_t count = frames;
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
    const uint64_t payload = uint64_t(record) + PayloadStart(version, format2);
    if (format2) {
        if (!file.Require(record, payload - record)) return false;
        playbackSpeed = file.F32(record + kSpeed);
        playbackSpeedType = file.I32(record + kSpeedType);
        // The sequence record that may follow is left to the sequences; no sprite has one yet.
        if (version == 3 && !ReadNineSlice(file, file.U32(record + kNineSlice))) return false;
    }
    switch (type) {
    case SPRITE_TYPE_BITMAP: {
        int32_t count = 0;
        uint64_t list = payload;
        if (format2) {
            count = file.I32(list);
            list += 4;
        }
        return !file.Failed() && ReadFrameList(file, list, count);
    }
    case SPRITE_TYPE_VECTOR:
        // The vector shapes and their frames are read by the vector-sprite reader, not built yet.
        return true;
    case SPRITE_TYPE_SKELETON:
        // Skeletal data is not read yet: the sprite holds no skeleton.
        frameCount = SPRITE_SKELETON_FRAMES;
        return true;
    default:
        file.Fail();
        return false;
    }
}

// The frame list: `frames` page-entry offsets (their entries are read by the drawing code), then the
// mask count and the masks, used where they lie.
bool CSprite::ReadFrameList(GameDataView& file, uint64_t at, int32_t frames) {
    if (frames < 0 || !file.Require(at, uint64_t(frames) * 4 + 4)) {
        file.Fail();
        return false;
    }
    frameCount = frames;
    at += uint64_t(frames) * 4;
    const int32_t masks = file.I32(at);
    at += 4;
    if (masks < 0) {
        file.Fail();
        return false;
    }
    fileMaskCount = masks;
    fileMasks = nullptr;
    masksPerFrame = true;
    if (masks == 0) return true;
    // A mask is height rows of (width + 7) / 8 bytes; every one of them must lie in the file.
    if (width <= 0 || height <= 0) {
        file.Fail();
        return false;
    }
    const uint64_t maskBytes = uint64_t(height) * uint64_t(MaskRowBytes());
    if (maskBytes > file.Size() || uint64_t(masks) > file.Size() / maskBytes) {
        file.Fail();
        return false;
    }
    fileMasks = file.Bytes(at, maskBytes * uint64_t(masks));
    if (!fileMasks) return false;
    masksPerFrame = masks == frames;
    return true;
}

bool CSprite::ReadNineSlice(GameDataView& file, uint32_t offset) {
    if (offset == 0) return true;
    if (!file.Require(offset, kNineSliceBytes)) return false;
    nineSlice = new CNineSliceData;
    nineSlice->left = file.I32(offset);
    nineSlice->top = file.I32(offset + 4);
    nineSlice->right = file.I32(offset + 8);
    nineSlice->bottom = file.I32(offset + 12);
    nineSlice->enabled = file.I32(offset + 16) != 0;
    for (uint32_t i = 0; i < 5; ++i) nineSlice->tileModes[i] = file.I32(offset + 20 + 4 * i);
    return true;
}
