/*
 * Serialises a VectorPayloadDef into one byte vector, as little-endian 32-bit words with byte
 * blocks padded to word boundaries. VectorPayloadBytes writes the header, shapes, frames and masks
 * in that order, and WriteShape descends into WriteFill and WriteList. The format number is handed
 * down because several fields exist only from format 5, 6 or 8 on. Counts come ahead of the data
 * they describe.
 */
#include "datafile/VectorPayload.h"

#include <cstring>

namespace datafile {

namespace {

// Appends to a vector it does not own and which must outlive it. It keeps no position of its own,
// so code may also insert into that vector directly between calls.
class Words {
public:
    explicit Words(std::vector<uint8_t>& out) : out_(out) {}
    void U32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) out_.push_back(uint8_t(value >> shift));
    }
    void I32(int32_t value) { U32(uint32_t(value)); }
    // Copies the bit pattern rather than converting the value: 1.0f is 0x3F800000, written as 00
    // 00 80 3F.
    void F32(float value) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        U32(word);
    }
    // Callers write the unpadded length themselves. Padding is measured on the whole output, so 5
    // bytes starting on a word boundary are followed by 3 zeros.
    void Padded(const std::vector<uint8_t>& bytes) {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
        Pad();
    }
    void Pad() {
        while (out_.size() % 4) out_.push_back(0);
    }
    void Matrix(const VectorMatrixDef& m) {
        for (float value : m) F32(value);
    }
    void Points(const std::vector<VectorPointDef>& points) {
        for (const VectorPointDef& p : points) F32(p.x), F32(p.y);
    }
    void Each(const std::vector<int32_t>& values) {
        for (int32_t value : values) I32(value);
    }

private:
    std::vector<uint8_t>& out_;
};

// A solid fill takes 2 words and a bitmap fill 12. A gradient with two stops takes 16 words, or 17
// from format 8 on.
void WriteFill(Words& w, const VectorFillDef& fill, int32_t format) {
    w.I32(fill.kind);
    if (fill.kind == 1) {
        w.U32(fill.colour);
    } else if (fill.kind == 2) {
        w.I32(fill.gradientType);
        if (format >= 8) w.I32(fill.gradientExtra);
        w.Matrix(fill.matrix);
        w.U32(0), w.U32(0), w.U32(0);
        w.I32(int32_t(fill.stops.size()));
        for (const auto& [ratio, colour] : fill.stops) w.I32(ratio), w.U32(colour);
    } else if (fill.kind == 3) {
        w.I32(fill.bitmapMode);
        w.I32(fill.bitmapId);
        w.Matrix(fill.matrix);
        w.U32(0), w.U32(0), w.U32(0);
    }
}

// All the counts come first, then the arrays in the same order. Pairs, edges and triangles are
// counted by division while every value is written, so the vector lengths must be multiples of 2
// or 3: six values in pointPairs give a count of 3.
void WriteList(Words& w, const VectorListDef& list, int32_t format) {
    w.I32(list.tag), w.I32(list.fillStyle), w.I32(list.lineStyle);
    w.I32(int32_t(list.fillPoints.size()));
    w.I32(int32_t(list.pointPairs.size() / 2));
    w.I32(int32_t(list.fillTriangles.size() / 3));
    w.I32(int32_t(list.linePoints.size()));
    w.I32(int32_t(list.lineTriangles.size() / 3));
    if (format >= 5) w.I32(int32_t(list.fillAaEdges.size() / 2)), w.I32(int32_t(list.fillAaPoints.size()));
    if (format >= 6) w.I32(int32_t(list.lineAaEdges.size() / 2)), w.I32(int32_t(list.lineAaPoints.size()));
    w.Points(list.fillPoints);
    w.Each(list.pointPairs);
    w.Each(list.fillTriangles);
    w.Points(list.linePoints);
    w.Each(list.lineTriangles);
    // These format tests must match those on the counts above, or the counts and the data would
    // disagree.
    if (format >= 5) w.Each(list.fillAaEdges), w.Points(list.fillAaPoints);
    if (format >= 6) w.Each(list.lineAaEdges), w.Points(list.lineAaPoints);
}

// w must wrap this same out, since the bitmap branch inserts raw bytes between words written
// through w.
void WriteShape(Words& w, std::vector<uint8_t>& out, const VectorShapeDef& shape, int32_t format) {
    w.I32(shape.kind), w.I32(shape.id);
    if (shape.kind == 1) {
        for (float bound : shape.bounds) w.F32(bound);
        w.I32(int32_t(shape.subshapes.size()));
        for (const VectorSubshapeDef& sub : shape.subshapes) {
            w.I32(int32_t(sub.fills.size())), w.I32(int32_t(sub.lineColours.size())), w.I32(int32_t(sub.lists.size()));
            for (const VectorFillDef& fill : sub.fills) WriteFill(w, fill, format);
            for (uint32_t colour : sub.lineColours) w.U32(colour);
            for (const VectorListDef& list : sub.lists) WriteList(w, list, format);
        }
    } else if (shape.kind == 2) {
        w.I32(shape.bitmapFormat), w.I32(shape.width), w.I32(shape.height);
        if (format >= 8) {
            w.I32(shape.pageEntry);
            return;
        }
        w.I32(int32_t(shape.image.size())), w.I32(int32_t(shape.alpha.size())), w.I32(int32_t(shape.palette.size()));
        // The three blocks run together with one padding at the end: 5, 2 and 3 bytes make 10,
        // then 2 zeros.
        out.insert(out.end(), shape.image.begin(), shape.image.end());
        out.insert(out.end(), shape.alpha.begin(), shape.alpha.end());
        w.Padded(shape.palette);
    }
}

}  // namespace

std::vector<uint8_t> VectorPayloadBytes(const VectorPayloadDef& payload) {
    std::vector<uint8_t> out;
    Words w(out);
    const auto tables = uint32_t(payload.jpegTables.size());
    if (payload.format <= 4) {
        w.U32(tables);
    } else {
        // The top bit tells that a format word follows: 16 table bytes in format 8 give
        // 0x80000010, then 8. The length must therefore stay below 0x80000000.
        w.U32(tables | 0x80000000u);
        w.I32(payload.format);
    }
    w.Padded(payload.jpegTables);
    w.I32(int32_t(payload.shapes.size()));
    for (const VectorShapeDef& shape : payload.shapes) WriteShape(w, out, shape, payload.format);
    w.I32(payload.kept);
    w.I32(int32_t(payload.frames.size()));
    for (float bound : payload.bounds) w.F32(bound);
    // The mask count and size stand ahead of the frames, but the mask data follows them.
    w.I32(int32_t(payload.masks.size())), w.I32(payload.maskWidth), w.I32(payload.maskHeight);
    for (const VectorFrameDef& frame : payload.frames) {
        w.I32(int32_t(frame.objects.size()));
        for (float bound : frame.bounds) w.F32(bound);
        for (const VectorObjectDef& o : frame.objects) {
            // An object takes 25 words: 4 here, 8 of colour, 4 of bounds, 6 of matrix and 3 zeros.
            w.I32(o.visible), w.I32(o.shape), w.I32(o.depth), w.I32(o.clipDepth);
            for (int32_t value : o.colour) w.I32(value);
            for (float bound : o.bounds) w.F32(bound);
            w.Matrix(o.matrix);
            w.U32(0), w.U32(0), w.U32(0);
        }
    }
    for (const std::vector<uint8_t>& mask : payload.masks) {
        w.I32(int32_t(mask.size()));
        w.Padded(mask);
    }
    return out;
}

}  // namespace datafile
