#include "sprites/skeleton/SkeletonModel.h"

#include "sprites/skeleton/Atlas.h"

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

void Attachment::UpdateOffset() {
    // The region's packed rectangle within its original image, scaled to the attachment's size.
    const float originalWidth = region && region->originalWidth > 0 ? float(region->originalWidth) : width;
    const float originalHeight = region && region->originalHeight > 0 ? float(region->originalHeight) : height;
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
        offset[i] = corners[i] * cosine - corners[i + 1] * sine + x;
        offset[i + 1] = corners[i] * sine + corners[i + 1] * cosine + y;
    }
    if (!region) return;
    const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    const float texture[8] = {u, v2, u, v, u2, v, u2, v2};
    const float rotated[8] = {u2, v2, u, v2, u, v, u2, v};
    for (int i = 0; i < 8; ++i) uvs[i] = region->rotate ? rotated[i] : texture[i];
}

void Attachment::UpdateUVs() {
    meshUVs.resize(regionUVs.size());
    const float u = region ? region->u : 0, v = region ? region->v : 0;
    const float w = region ? region->u2 - u : 1, h = region ? region->v2 - v : 1;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (region && region->rotate) {
            meshUVs[i] = u + regionUVs[i + 1] * w;
            meshUVs[i + 1] = v + (1 - regionUVs[i]) * h;
        } else {
            meshUVs[i] = u + regionUVs[i] * w;
            meshUVs[i + 1] = v + regionUVs[i + 1] * h;
        }
    }
}

void Skin::SetAttachment(int32_t slot, const std::string& name, AttachmentRef attachment) {
    attachments_[{slot, name}] = std::move(attachment);
}

Attachment* Skin::GetAttachment(int32_t slot, const std::string& name) const {
    const auto found = attachments_.find({slot, name});
    return found == attachments_.end() ? nullptr : found->second.get();
}

void Skin::AddSkin(const Skin& other) {
    for (const auto& [key, attachment] : other.attachments_) attachments_[key] = attachment;
}

std::vector<Skin::Entry> Skin::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(attachments_.size());
    for (const auto& [key, attachment] : attachments_) entries.push_back({key.first, key.second, attachment});
    return entries;
}

int32_t Timeline::ValuesPerKey() const {
    switch (kind) {
    case TimelineKind::Rotate: return 1;
    case TimelineKind::Translate:
    case TimelineKind::Scale: return 2;
    case TimelineKind::Colour: return 4;
    default: return 0;
    }
}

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

const EventData* SkeletonData::FindEvent(const std::string& name) const { return FindByName(events, name); }

const Animation* SkeletonData::FindAnimation(const std::string& name) const { return FindByName(animations, name); }

}  // namespace skeleton
