/*
 * Reads a vector sprite's payload into its shape table and timeline. LoadVectorData goes through
 * the bytes in file order: header, shared JPEG tables, shapes, frames, then masks. One
 * PayloadReader serves them all, and because its failure sticks, helpers may read on and leave the
 * verdict to a later check. Gradients and inline bitmaps become textures during the reading, so a
 * failed load has to go through FreeVectorData to release them. The sprite's size, box and origin
 * change only after the whole payload has been read.
 */
#include "data/files/LoadSave.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/images/ImageLimits.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Double.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// The top bit of the first word says that a format word follows.
constexpr uint32_t kFormatWordFlag = 0x80000000u;
// From this format on, a bitmap shape names a page entry instead of carrying its image.
constexpr int32_t kFirstPageEntryFormat = 8;
// Four leading words, eight colour words, four bounds, six matrix values and three skipped words
// make 25.
constexpr int32_t kObjectWords = 25;
constexpr int32_t kLinearTextureWidth = 256;
constexpr int32_t kRadialTextureSize = 64;

// Reads little-endian words from the payload; every read checks what remains, and the first one
// that does not fit fails the reader for good, reading nothing.
class PayloadReader {
public:
    // Keeps a pointer to the caller's bytes, and Take hands out pointers into them, so the payload
    // must outlive both the reader and those pointers.
    PayloadReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }
    // Gives 0 after a failure, so size checks made against it refuse too.
    size_t Remaining() const { return failed_ ? 0 : size_ - at_; }

    uint32_t U32() {
        // Put together byte by byte, so neither the alignment of the payload nor the byte order of
        // the machine matters. A failed read gives 0.
        const uint8_t* p = Take(4);
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32() {
        const uint32_t word = U32();
        float value;
        // Copies the bit pattern; a cast would convert the number instead.
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
    // n bytes in place; null, failing the reader, when fewer remain.
    const uint8_t* Take(size_t n) {
        // at_ never passes size_, so the subtraction can't wrap, whereas at_ + n could.
        if (failed_ || n > size_ - at_) {
            failed_ = true;
            return nullptr;
        }
        const uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }
    // n bytes padded with zeros to a whole number of words.
    const uint8_t* TakePadded(size_t n) {
        const uint8_t* p = Take(n);
        // Five bytes take three more, and a multiple of four takes none. The padding must be
        // present too, or the whole read fails.
        Take((4 - n % 4) % 4);
        return failed_ ? nullptr : p;
    }
    // A count of records of at least `wordsEach` words: refused when negative or when the records
    // could not all fit in what remains, so that nothing is allocated for bytes that are not there.
    int32_t Count(size_t wordsEach) {
        const int32_t count = I32();
        // The product is taken in 64 bits so that a huge count can't wrap: 1000 objects of 25
        // words need 100000 bytes left. This is a lower limit, and the reads that follow still
        // check themselves.
        if (failed_ || count < 0 || uint64_t(count) * wordsEach * 4 > Remaining()) {
            failed_ = true;
            return 0;
        }
        return count;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool failed_ = false;
};

// The six file values (a..f) as x' = a·x + b·y + c, y' = d·x + e·y + f in row-vector form.
void ReadMatrix(PayloadReader& in, float* m) {
    float v[6];
    for (float& value : v) value = in.F32();
    std::fill(m, m + 16, 0.0f);
    m[0] = v[0], m[1] = v[3];
    m[4] = v[1], m[5] = v[4];
    m[10] = 1;
    m[12] = v[2], m[13] = v[5], m[15] = 1;
}

void ReadPoints(PayloadReader& in, int32_t count, std::vector<VectorPoint>& points) {
    if (in.Failed()) return;
    points.resize(size_t(count));
    // The braces fix the order of evaluation, so x is read before y.
    for (VectorPoint& point : points) point = {in.F32(), in.F32()};
}

// Each element in a word of its own; an index keeps the word's low 16 bits and must name one of
// `limit` points.
template <typename T>
void ReadShorts(PayloadReader& in, int32_t count, size_t perElement, std::vector<T>& out, size_t limit) {
    if (in.Failed()) return;
    out.resize(size_t(count) * perElement);
    for (T& value : out) {
        value = T(in.U32() & 0xFFFF);
        // The limit is tested for uint16_t elements alone; for another type the argument goes
        // unused.
        if constexpr (std::is_same_v<T, uint16_t>) {
            // The loop runs on after a bad index; the load as a whole is refused later.
            if (value >= limit) in.Fail();
        }
    }
}

void ReadList(PayloadReader& in, int32_t format, VectorPrimitiveList& list) {
    list.primitiveTag = in.I32();
    list.fillStyleIndex = in.I32();
    list.lineStyleIndex = in.I32();
    // Counts of fill points, point pairs, fill triangles, line points, line triangles, fill edges,
    // fill offsets, line edges, line offsets; each element takes 2 or 3 words.
    constexpr size_t kWords[9] = {2, 2, 3, 2, 3, 2, 2, 2, 2};
    // Format 4 stores five counts, format 5 adds the fill fringe and format 6 the line fringe.
    // Counts not stored stay 0, so the reads for them yield empty lists.
    const int present = format >= 6 ? 9 : format >= 5 ? 7 : 5;
    int32_t counts[9] = {};
    for (int i = 0; i < present; ++i) counts[i] = in.Count(kWords[i]);
    // Points have to be read before the triangles, whose indices are checked against the number of
    // points.
    ReadPoints(in, counts[0], list.fillPoints);
    ReadShorts(in, counts[1], 2, list.pointPairs, 0);
    ReadShorts(in, counts[2], 3, list.fillTriangles, list.fillPoints.size());
    ReadPoints(in, counts[3], list.linePoints);
    ReadShorts(in, counts[4], 3, list.lineTriangles, list.linePoints.size());
    // A fringe edge joins two points and their pushed-out twins: both tables must hold them.
    const size_t fillLimit = std::min(list.fillPoints.size(), size_t(counts[6]));
    ReadShorts(in, counts[5], 2, list.fillAaEdges, fillLimit);
    ReadPoints(in, counts[6], list.fillAaPoints);
    const size_t lineLimit = std::min(list.linePoints.size(), size_t(counts[8]));
    ReadShorts(in, counts[7], 2, list.lineAaEdges, lineLimit);
    ReadPoints(in, counts[8], list.lineAaPoints);
}

// Renders the gradient once into a small texture: one row of 256 texels for linear, 64 x 64 for
// radial. Another type gets no texture.
void BakeGradient(VectorFillStyle& style) {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (style.gradientType == VECTOR_GRADIENT_LINEAR) {
        width = kLinearTextureWidth, height = 1;
        for (int32_t t = 0; t < width; ++t) pixels.push_back(VectorGradient_ColourAt(&style, t));
    } else if (style.gradientType == VECTOR_GRADIENT_RADIAL) {
        width = height = kRadialTextureSize;
        for (int32_t y = -31; y <= 32; ++y) {
            for (int32_t x = -31; x <= 32; ++x) {
                // The centre is texel 31, and a distance of 31 texels maps to position 255. The
                // far corner at 32, 32 comes to about 372, which VectorGradient_ColourAt clamps to
                // 255.
                const double distance = std::sqrt(double(x * x + y * y)) / 31.0 * 255.0;
                pixels.push_back(VectorGradient_ColourAt(&style, Double_TruncToInt32(distance)));
            }
        }
    } else {
        return;
    }
    style.texture = GR_Texture_Create_From_Pixels(width, height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                                  width * height * 4, SURFACE_RGBA8);
    const Texture* texture = GR_Texture_Get(style.texture, false, false, false, false);
    style.device = texture ? texture->device : nullptr;
}

// The first shape read so far with the id; it must be a bitmap.
int32_t FindBitmapShape(const std::vector<VectorShapeEntry>& shapes, size_t readSoFar, int32_t id, PayloadReader& in) {
    for (size_t i = 0; i < readSoFar; ++i) {
        if (shapes[i].id != id) continue;
        if (shapes[i].kind != VECTOR_SHAPE_BITMAP) in.Fail();
        return int32_t(i);
    }
    // An id that isn't found is no failure, unlike one that belongs to another kind of shape.
    return -1;
}

void ReadFill(PayloadReader& in, int32_t format, const std::vector<VectorShapeEntry>& shapes, size_t readSoFar,
              VectorFillStyle& style) {
    const int32_t kind = in.I32();
    if (kind == VECTOR_FILL_SOLID) {
        style.colour = in.U32();
    } else if (kind == VECTOR_FILL_GRADIENT) {
        style.gradientType = in.I32();
        if (format >= kFirstPageEntryFormat) style.gradientExtra = in.I32();
        ReadMatrix(in, style.matrix);
        // Three words after the matrix are stepped over unused.
        in.Take(12);
        const int32_t stops = in.Count(2);
        if (in.Failed()) return;
        style.stops.resize(size_t(stops));
        for (VectorGradientStop& stop : style.stops) stop = {in.I32(), in.U32()};
        // Baking creates a texture, so it waits until the stops are known to be complete.
        if (!in.Failed()) BakeGradient(style);
    } else if (kind == VECTOR_FILL_BITMAP) {
        style.bitmapMode = in.I32();
        style.bitmapId = in.I32();
        ReadMatrix(in, style.matrix);
        in.Take(12);
        style.bitmapShape = FindBitmapShape(shapes, readSoFar, style.bitmapId, in);
    } else {
        return;
    }
    // Set last, so an unknown kind or a gradient whose stop count is refused keeps the style's
    // default kind.
    style.kind = kind;
}

void ReadSubshape(PayloadReader& in, int32_t format, const std::vector<VectorShapeEntry>& shapes, size_t readSoFar,
                  VectorSubshape& subshape) {
    const int32_t fills = in.Count(1);
    const int32_t lines = in.Count(1);
    // A list takes at least eight words: three of its own and the five counts that the oldest
    // layout stores.
    const int32_t lists = in.Count(8);
    if (in.Failed()) return;
    subshape.fills.resize(size_t(fills));
    for (VectorFillStyle& fill : subshape.fills) {
        if (!in.Failed()) ReadFill(in, format, shapes, readSoFar, fill);
    }
    // The count was checked before the fills were read; they have used up bytes since, so it is
    // checked again before the memory is taken. The lists below get the same treatment.
    if (in.Failed() || uint64_t(lines) * 4 > in.Remaining()) return in.Fail();
    subshape.lineColours.resize(size_t(lines));
    for (uint32_t& colour : subshape.lineColours) colour = in.U32();
    if (in.Failed() || uint64_t(lists) * 32 > in.Remaining()) return in.Fail();
    subshape.lists.resize(size_t(lists));
    for (VectorPrimitiveList& list : subshape.lists) {
        if (in.Failed()) return;
        ReadList(in, format, list);
        // With two fills, a fill index of 2 fails the load.
        if (list.fillStyleIndex >= fills || list.lineStyleIndex >= lines) in.Fail();
    }
}

// Points into the payload, so it is good only while the payload is being loaded.
struct SharedTables {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

void ReadShape(PayloadReader& in, int32_t format, const SharedTables& tables, std::vector<VectorShapeEntry>& shapes,
               size_t index) {
    VectorShapeEntry& shape = shapes[index];
    shape.kind = in.I32();
    shape.id = in.I32();
    if (shape.kind == VECTOR_SHAPE_SHAPE) {
        for (float& bound : shape.bounds) bound = in.F32();
        const int32_t count = in.Count(3);
        if (in.Failed()) return;
        shape.subshapes.resize(size_t(count));
        for (VectorSubshape& subshape : shape.subshapes) {
            // Passing this shape's own index as the count read so far lets its fills refer to
            // earlier bitmaps only.
            if (!in.Failed()) ReadSubshape(in, format, shapes, index, subshape);
        }
    } else if (shape.kind == VECTOR_SHAPE_BITMAP) {
        const int32_t bitmapFormat = in.I32();
        const int32_t width = in.I32(), height = in.I32();
        if (format >= kFirstPageEntryFormat) {
            // The format, width and height before this word are read just to get past them.
            shape.pageEntry = in.I32();
            return;
        }
        // DecodeVectorBitmap takes the declared size from the entry, so it is stored before the
        // call.
        shape.width = width, shape.height = height;
        const int32_t a = in.I32(), b = in.I32(), c = in.I32();
        if (in.Failed() || a < 0 || b < 0 || c < 0) return in.Fail();
        const size_t total = size_t(a) + size_t(b) + size_t(c);
        // Image, alpha and palette lie end to end, and the padding follows all three. With lengths
        // 100, 20 and 8 the alpha starts at byte 100 and the palette at 120.
        const uint8_t* block = in.TakePadded(total);
        if (!block) return;
        CSprite::DecodeVectorBitmap(shape, bitmapFormat, block, size_t(a), block + a, size_t(b), block + a + b,
                                    size_t(c), tables.bytes, tables.size);
    } else {
        // The empty entry keeps its place, because frames refer to shapes by index and a gap would
        // shift the later ones.
        shape = VectorShapeEntry{};
    }
}

void ReadBounds(PayloadReader& in, float* bounds) {
    for (int i = 0; i < 4; ++i) bounds[i] = in.F32() * VectorUnit;
}

void ReadFrame(PayloadReader& in, size_t shapeCount, VectorFrame& frame) {
    const int32_t count = in.Count(kObjectWords);
    ReadBounds(in, frame.bounds);
    if (in.Failed()) return;
    frame.objects.resize(size_t(count));
    for (VectorFrameObject& o : frame.objects) {
        o.visible = in.I32();
        o.shape = in.I32();
        o.depth = in.I32();
        o.clipDepth = in.I32();
        int32_t w[8];
        for (int32_t& word : w) word = in.I32();
        // The first three words of a group change places, so 10 20 30 40 is kept as 30 20 10 40.
        const int32_t multiply[4] = {w[2], w[1], w[0], w[3]};
        const int32_t add[4] = {w[6], w[5], w[4], w[7]};
        const int32_t fringeAdd[4] = {0, w[5], w[4], w[7]};
        std::copy(multiply, multiply + 4, o.multiply);
        std::copy(add, add + 4, o.add);
        std::copy(fringeAdd, fringeAdd + 4, o.fringeAdd);
        ReadBounds(in, o.bounds);
        ReadMatrix(in, o.matrix);
        in.Take(12);
        // Each object must name an entry of the shape table, which is why the shapes are read
        // before the frames.
        if (o.shape < 0 || size_t(o.shape) >= shapeCount) in.Fail();
    }
}

// A mask block per mask, read in place.
struct MaskBlocks {
    // The pointers lead into the payload, so the masks must be decoded before it is freed.
    std::vector<const uint8_t*> streams;
    std::vector<int32_t> sizes;
};

void ReadMasks(PayloadReader& in, int32_t count, MaskBlocks& masks) {
    for (int32_t m = 0; m < count && !in.Failed(); ++m) {
        const int32_t size = in.I32();
        if (size < 0) return in.Fail();
        masks.streams.push_back(in.TakePadded(size_t(size)));
        masks.sizes.push_back(size);
    }
}

}  // namespace

// Holds the first colour before the first stop and the last colour after the last stop, and blends
// the two neighbours in between. Positions are clamped to 0..255; without stops the colour is 0.
uint32_t VectorGradient_ColourAt(const VectorFillStyle* style, int32_t position) {
    if (!style || style->stops.empty()) return 0;
    const std::vector<VectorGradientStop>& stops = style->stops;
    const int32_t t = std::clamp(position, 0, 255);
    if (t < stops[0].ratio) return stops[0].colour;
    size_t i = 1;
    while (i < stops.size() && stops[i].ratio < t) ++i;
    if (i == stops.size()) return stops.back().colour;
    const int64_t span = int64_t(stops[i].ratio) - stops[i - 1].ratio;
    // The weight of the later stop, from 0 to 256: between stops at 0 and 200, position 50 gives
    // 50 * 256 / 200 = 64. Two stops at the same ratio would divide by zero, so the earlier colour
    // is taken.
    const int64_t f = span == 0 ? 0 : ((int64_t(t) - stops[i - 1].ratio) * 256) / span;
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int64_t to = (stops[i].colour >> shift) & 0xFF, from = (stops[i - 1].colour >> shift) & 0xFF;
        // Each half is cut down on its own, so the sum can lose one: 255 to 255 at weight 64 gives
        // 63 + 191 = 254.
        const int64_t byte = ((to * f) >> 8) + ((from * (256 - f)) >> 8);
        colour |= uint32_t(byte & 0xFF) << shift;
    }
    return colour;
}

// A null payload leaves everything alone, but any later failure leaves the sprite without vector
// data, because the old data goes first.
bool CSprite::LoadVectorData(const uint8_t* payload, size_t size, int32_t x, int32_t y) {
    if (!payload) return false;
    FreeVectorData();
    PayloadReader in(payload, size);
    const uint32_t head = in.U32();
    // The other 31 bits are the length of the shared JPEG tables: 0x80000010 means 16 table bytes
    // with a format word in front of them. Without the flag the format is 4.
    const uint32_t tableBytes = head & ~kFormatWordFlag;
    const int32_t format = head & kFormatWordFlag ? in.I32() : 4;
    SharedTables tables;
    tables.size = tableBytes;
    tables.bytes = tableBytes ? in.TakePadded(tableBytes) : nullptr;

    const int32_t shapeCount = in.Count(2);
    if (!in.Failed()) vectorShapes.resize(size_t(shapeCount));
    for (size_t i = 0; i < vectorShapes.size() && !in.Failed(); ++i) ReadShape(in, format, tables, vectorShapes, i);

    auto timeline = std::make_unique<VectorTimeline>();
    timeline->kept = in.I32();
    // A frame takes at least five words, its object count and four bounds.
    const int32_t frames = in.Count(5);
    ReadBounds(in, timeline->bounds);
    const int32_t maskCount = in.Count(1);
    const int32_t maskWidth = in.I32(), maskHeight = in.I32();
    if (!in.Failed()) timeline->frames.resize(size_t(frames));
    for (VectorFrame& frame : timeline->frames) {
        if (!in.Failed()) ReadFrame(in, vectorShapes.size(), frame);
    }
    MaskBlocks masks;
    if (maskCount) {
        // Every mask covers the whole sprite; all of them together are held to what an image may be.
        const uint64_t pixels = uint64_t(std::max(maskWidth, 0)) * uint64_t(std::max(maskHeight, 0));
        // Dividing the limit by the mask count avoids a product that could overflow; the count
        // isn't zero inside this branch.
        if (maskWidth <= 0 || maskHeight <= 0 || pixels > IMAGE_MAX_PIXELS / uint64_t(maskCount)) in.Fail();
        ReadMasks(in, maskCount, masks);
    }
    if (in.Failed()) {
        // Releases the textures made for the shapes that were read before the failure.
        FreeVectorData();
        return false;
    }
    vectorFrames = std::move(timeline);

    const float* bounds = vectorFrames->bounds;  // left, right, top, bottom
    if (maskCount) {
        // DecodeVectorMasks is given no size of its own, so width and height are set ahead of it.
        width = maskWidth, height = maskHeight;
        if (!fromDataFile) collisionKind = SPRITE_COLLISION_PRECISE;
        DecodeVectorMasks(masks.streams.data(), masks.sizes.data(), maskCount);
    } else {
        // Without masks the size is the right and bottom bound, truncated: a right bound of 120.7
        // gives a width of 120, whatever the left bound is.
        width = Double_TruncToInt32(bounds[1]);
        height = Double_TruncToInt32(bounds[3]);
        if (!fromDataFile) collisionKind = SPRITE_COLLISION_BOX;
    }
    if (!fromDataFile) {
        bboxMode = SPRITE_BBOX_AUTOMATIC;
        preload = true;
    }
    // A sprite from the data file keeps its own box and origin unless its collision is precise;
    // one loaded at run time takes them from the payload and the arguments.
    if (!fromDataFile || collisionKind == SPRITE_COLLISION_PRECISE) {
        bboxLeft = bounds[0], bboxRight = bounds[1], bboxTop = bounds[2], bboxBottom = bounds[3];
        originX = x, originY = y;
    }
    frameCount = int32_t(vectorFrames->frames.size());
    transparent = true;
    float radius = 0;
    // The distance from the origin to the farthest corner of the box: 0..30 by 0..40 with the
    // origin at 0, 0 gives 50.
    for (float cornerX : {bboxLeft, bboxRight}) {
        for (float cornerY : {bboxTop, bboxBottom}) {
            const float dx = cornerX - float(originX), dy = cornerY - float(originY);
            radius = std::max(radius, std::sqrt(dx * dx + dy * dy));
        }
    }
    maxRadius = Double_TruncToInt32(radius);
    return true;
}

// An unreadable path leaves the sprite as it was. Once the file has been read the sprite is
// cleared, so a damaged payload leaves it empty.
bool CSprite::LoadVectorFile(const char* path, int32_t x, int32_t y) {
    int size = 0;
    char* bytes = path ? LoadSave_ReadFile(path, &size) : nullptr;
    if (!bytes) return false;
    Clear();
    const bool loaded = size > 0 && LoadVectorData(reinterpret_cast<const uint8_t*>(bytes), size_t(size), x, y);
    // The bytes can go now, since the masks have been decoded and nothing in the sprite's tables
    // was set to point into them.
    MemoryManager_Free(bytes);
    if (loaded) type = SPRITE_TYPE_VECTOR;
    return loaded;
}

// Frees the textures before the tables that hold their handles; a negative handle means none was
// made. Calling it on a sprite without vector data does nothing.
void CSprite::FreeVectorData() {
    for (VectorShapeEntry& shape : vectorShapes) {
        if (shape.texture >= 0) GR_Texture_Free(shape.texture);
        for (VectorSubshape& subshape : shape.subshapes) {
            for (VectorFillStyle& fill : subshape.fills) {
                if (fill.texture >= 0) GR_Texture_Free(fill.texture);
            }
        }
    }
    vectorShapes.clear();
    vectorFrames.reset();
}
