/*
 * Derives the geometry of attachments, stores and merges skins, evaluates the curves between keys,
 * expands draw-order keys and looks skeleton data up by name. UpdateOffset and UpdateUVs read the
 * attachment's region, so it has to be set first, and their results stay as they were until they
 * are called again. A timeline's float keys lie end to end with ValuesPerKey as the stride, while
 * CurvePercent turns the time fraction between two keys into the fraction of the value change. The
 * name lookups are linear scans that return borrowed pointers, null when nothing matches.
 */
#include "sprites/skeleton/SkeletonModel.h"

#include "sprites/skeleton/Atlas.h"

#include <algorithm>
#include <cmath>

namespace skeleton {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

template <typename T>
T* FindByName(const std::vector<std::unique_ptr<T>>& items, const std::string& name) {
    for (const auto& item : items)
        if (item->name == name) return item.get();
    return nullptr;
}

}  // namespace

// Trimmed regions keep their place: with original width 100, width 50 and scaleX 2, one packed
// pixel spans 1 unit, so a packed width of 80 at offsetX 10 runs from -40 to 40.
void Attachment::UpdateOffset() {
    // The region's packed rectangle within its original image, scaled to the attachment's size.
    const float originalWidth = region && region->originalWidth > 0 ? float(region->originalWidth) : width;
    const float originalHeight = region && region->originalHeight > 0 ? float(region->originalHeight) : height;
    // A zero size would divide by zero here, so the corners collapse onto the centre line instead.
    const float regionScaleX = originalWidth != 0 ? width / originalWidth * scaleX : 0;
    const float regionScaleY = originalHeight != 0 ? height / originalHeight * scaleY : 0;
    const float packedWidth = region ? float(region->width) : originalWidth;
    const float packedHeight = region ? float(region->height) : originalHeight;
    const float offsetX = region ? float(region->offsetX) : 0, offsetY = region ? float(region->offsetY) : 0;
    const float left = -width / 2 * scaleX + offsetX * regionScaleX;
    const float bottom = -height / 2 * scaleY + offsetY * regionScaleY;
    const float right = left + packedWidth * regionScaleX;
    const float top = bottom + packedHeight * regionScaleY;
    const float cosine = std::cos(rotation * kDegreesToRadians), sine = std::sin(rotation * kDegreesToRadians);
    // Corners in the order bottom left, top left, top right, bottom right.
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 8; i += 2) {
        // Scale is already in the corners, so the turn comes next and the move last; x and y are
        // therefore not rotated or scaled.
        offset[i] = corners[i] * cosine - corners[i + 1] * sine + x;
        offset[i + 1] = corners[i] * sine + corners[i + 1] * cosine + y;
    }
    // Without a region the corners are still valid, but uvs keeps its earlier values.
    if (!region) return;
    const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    const float texture[8] = {u, v2, u, v, u2, v, u2, v2};
    // A rotated region takes the same four page corners moved on by one, so the bottom left gets
    // (u2, v2).
    const float rotated[8] = {u2, v2, u, v2, u, v, u2, v};
    for (int i = 0; i < 8; ++i) uvs[i] = region->rotate ? rotated[i] : texture[i];
}

// Without a region the coordinates pass through unchanged, as the page rectangle is then 0 to 1.
void Attachment::UpdateUVs() {
    meshUVs.resize(regionUVs.size());
    const float u = region ? region->u : 0, v = region ? region->v : 0;
    const float w = region ? region->u2 - u : 1, h = region ? region->v2 - v : 1;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        // The axes swap for a rotated region: (0, 0) lands on (u, v2) and (1, 0) on (u, v),
        // matching the corners UpdateOffset assigns.
        if (region && region->rotate) {
            meshUVs[i] = u + regionUVs[i + 1] * w;
            meshUVs[i + 1] = v + (1 - regionUVs[i]) * h;
        } else {
            meshUVs[i] = u + regionUVs[i] * w;
            meshUVs[i + 1] = v + regionUVs[i + 1] * h;
        }
    }
}

// Replaces any entry with the same slot and name. The attachment must not be null, because
// EachAttachmentOf dereferences what is stored.
void Skin::SetAttachment(int32_t slot, const std::string& name, AttachmentRef attachment) {
    attachments_[{slot, name}] = std::move(attachment);
}

// The pointer is borrowed: it lasts only while this skin or another holder keeps the attachment.
Attachment* Skin::GetAttachment(int32_t slot, const std::string& name) const {
    const auto found = attachments_.find({slot, name});
    return found == attachments_.end() ? nullptr : found->second.get();
}

// On a shared (slot, name) key the other skin's attachment wins. Index lists gain only what they
// lack, so merging [1, 2] with [2, 3] gives [1, 2, 3].
void Skin::AddSkin(const Skin& other) {
    for (const auto& [key, attachment] : other.attachments_) attachments_[key] = attachment;
    const auto merge = [](std::vector<int32_t>& into, const std::vector<int32_t>& from) {
        for (const int32_t index : from)
            if (std::find(into.begin(), into.end(), index) == into.end()) into.push_back(index);
    };
    merge(bones, other.bones);
    merge(ikConstraints, other.ikConstraints);
    merge(transformConstraints, other.transformConstraints);
    merge(pathConstraints, other.pathConstraints);
}

std::vector<Skin::Entry> Skin::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(attachments_.size());
    for (const auto& [key, attachment] : attachments_) entries.push_back({key.first, key.second, attachment});
    return entries;
}

int32_t Timeline::ValuesPerKey() const {
    switch (kind) {
    case TimelineKind::Rotate:
    case TimelineKind::PathPosition:
    case TimelineKind::PathSpacing: return 1;
    case TimelineKind::Translate:
    case TimelineKind::Scale:
    case TimelineKind::Shear:
    case TimelineKind::IkConstraint:  // mix, softness
    case TimelineKind::PathMix: return 2;
    case TimelineKind::Colour:
    case TimelineKind::TransformConstraint: return 4;
    case TimelineKind::TwoColour: return 7;  // light r, g, b, a, dark r, g, b
    // Attachment, deform, draw-order and event keys live in their own lists, not in values.
    default: return 0;
    }
}

namespace {

// One coordinate of a cubic Bezier whose ends are 0 and 1, which is why the first control term
// drops out.
float Cubic(float t, float p1, float p2) {
    const float u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

}  // namespace

// A key without a curve entry counts as linear. With controls (0.5, 1, 0.5, 1) and f 0.5, the
// search settles at t 0.5 and returns 0.875.
float Timeline::CurvePercent(size_t key, float f) const {
    switch (key < curves.size() ? curves[key] : CurveType::Linear) {
    case CurveType::Linear: return f;
    case CurveType::Stepped: return 0;
    case CurveType::Bezier: break;
    }
    // Four floats are reserved per key whatever its curve, so a Bezier key needs controls filled
    // up to its own index.
    const float* c = &controls[key * 4];
    // The reader keeps both x controls within [0, 1], so x grows with t and halving finds the t
    // whose x is f; 24 halvings are below a float's precision on [0, 1].
    float low = 0, high = 1;
    for (int i = 0; i < 24; ++i) {
        const float middle = (low + high) / 2;
        (Cubic(middle, c[0], c[2]) < f ? low : high) = middle;
    }
    return Cubic((low + high) / 2, c[1], c[3]);
}

bool DrawOrderFromOffsets(const std::vector<std::pair<int32_t, int32_t>>& offsets, size_t slotCount,
                          std::vector<int32_t>* order) {
    // -1 marks a free place. A false return can leave such marks in order, so the caller must not
    // use it then.
    order->assign(slotCount, -1);
    std::vector<int32_t> unchanged;
    unchanged.reserve(slotCount);
    int64_t next = 0;  // the next slot of the setup order not yet placed
    for (const auto& [slot, offset] : offsets) {
        // Since next is already past the last listed slot, this also refuses duplicates and
        // negative slots.
        if (slot < next || size_t(slot) >= slotCount) return false;
        while (next < slot) unchanged.push_back(int32_t(next++));
        // Widened to 64 bits so that a huge offset cannot overflow before the range check.
        const int64_t place = int64_t(slot) + offset;
        if (place < 0 || place >= int64_t(slotCount) || (*order)[size_t(place)] != -1) return false;
        (*order)[size_t(place)] = slot;
        ++next;
    }
    while (next < int64_t(slotCount)) unchanged.push_back(int32_t(next++));
    // The slots that did not move fill the places left, in their order, from the back.
    for (size_t i = slotCount; i-- > 0;) {
        // With four slots and the key (0, 2), slot 0 takes place 2, and 3, 2, 1 fill in from the
        // back, giving [1, 2, 0, 3].
        if ((*order)[i] != -1) continue;
        if (unchanged.empty()) return false;
        (*order)[i] = unchanged.back();
        unchanged.pop_back();
    }
    return true;
}

// Points into the vector itself, so adding or removing bones can invalidate the result; FindSlot
// is the same for slots.
const BoneData* SkeletonData::FindBone(const std::string& name) const {
    for (const BoneData& bone : bones)
        if (bone.name == name) return &bone;
    return nullptr;
}

const SlotData* SkeletonData::FindSlot(const std::string& name) const {
    for (const SlotData& slot : slots)
        if (slot.name == name) return &slot;
    return nullptr;
}

Skin* SkeletonData::FindSkin(const std::string& name) const {
    for (const auto& skin : skins)
        if (skin->Name() == name) return skin.get();
    return nullptr;
}

// Events and animations are held by unique_ptr, so these pointers survive growth of their lists.
const EventData* SkeletonData::FindEvent(const std::string& name) const { return FindByName(events, name); }

const Animation* SkeletonData::FindAnimation(const std::string& name) const { return FindByName(animations, name); }

}  // namespace skeleton
