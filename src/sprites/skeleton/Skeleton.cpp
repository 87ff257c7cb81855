#include "sprites/skeleton/Skeleton.h"

#include <cmath>

namespace skeleton {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979323846f;

bool s_yDown = false;

float CosDeg(float degrees) { return std::cos(degrees * kDegreesToRadians); }
float SinDeg(float degrees) { return std::sin(degrees * kDegreesToRadians); }

}  // namespace

void Bone::SetYDown(bool yDown) { s_yDown = yDown; }
bool Bone::YDown() { return s_yDown; }

void Bone::SetToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

void Bone::UpdateWorldTransform(const Skeleton& skeleton) {
    const float sx = skeleton.scaleX;
    const float sy = s_yDown ? -skeleton.scaleY : skeleton.scaleY;
    const float la = CosDeg(rotation + shearX) * scaleX, lb = CosDeg(rotation + 90 + shearY) * scaleY;
    const float lc = SinDeg(rotation + shearX) * scaleX, ld = SinDeg(rotation + 90 + shearY) * scaleY;
    if (!parent) {
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = x * sx + skeleton.x;
        worldY = y * sy + skeleton.y;
        return;
    }
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    switch (data->transformMode) {
    case TransformMode::Normal:
        break;
    case TransformMode::OnlyTranslation:
        pa = sx, pb = 0, pc = 0, pd = sy;
        break;
    case TransformMode::NoRotationOrReflection: {
        // The parent's scale along its own axes, without its turn or flip.
        pa = std::sqrt(pa * pa + pc * pc) * (sx < 0 ? -1.0f : 1.0f);
        pd = std::sqrt(pb * pb + pd * pd) * (sy < 0 ? -1.0f : 1.0f);
        pb = pc = 0;
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // The parent's axes cut to unit length: its turn without its scale.
        const float lx = std::sqrt(pa * pa + pc * pc), ly = std::sqrt(pb * pb + pd * pd);
        if (lx > 0) pa /= lx, pc /= lx;
        if (ly > 0) pb /= ly, pd /= ly;
        if (data->transformMode == TransformMode::NoScaleOrReflection && pa * pd - pb * pc < 0) pb = -pb, pd = -pd;
        pa *= std::fabs(sx), pc *= std::fabs(sx), pb *= std::fabs(sy), pd *= std::fabs(sy);
        break;
    }
    }
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

float Bone::WorldRotationX() const { return std::atan2(c, a) * kRadiansToDegrees; }
float Bone::WorldRotationY() const { return std::atan2(d, b) * kRadiansToDegrees; }
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

void Bone::WorldToLocal(float wx, float wy, float* localX, float* localY) const {
    const float determinant = a * d - b * c;
    const float inverse = determinant != 0 ? 1 / determinant : 0;
    const float dx = wx - worldX, dy = wy - worldY;
    *localX = (dx * d - dy * b) * inverse;
    *localY = (dy * a - dx * c) * inverse;
}

void Bone::LocalToWorld(float localX, float localY, float* wx, float* wy) const {
    *wx = localX * a + localY * b + worldX;
    *wy = localX * c + localY * d + worldY;
}

Skeleton::Skeleton(const SkeletonData& skeletonData) : data(skeletonData) {
    bones.reserve(data.bones.size());
    for (const BoneData& bone : data.bones)
        bones.emplace_back(bone, bone.parent >= 0 ? &bones[size_t(bone.parent)] : nullptr);
    slots.resize(data.slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].data = &data.slots[i];
        slots[i].bone = &bones[size_t(data.slots[i].bone)];
    }
    SetSlotsToSetupPose();
}

bool Skeleton::SetSkinByName(const std::string& name) {
    Skin* found = data.FindSkin(name);
    if (!found) return false;
    skin = found;
    return true;
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : bones) bone.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    drawOrder.clear();
    for (Slot& slot : slots) {
        drawOrder.push_back(&slot);
        slot.colour = slot.data->colour;
        slot.darkColour = slot.data->darkColour;
        slot.attachment = GetAttachment(slot.data->index, slot.data->attachmentName);
    }
}

Slot* Skeleton::FindSlot(const std::string& name) {
    for (Slot& slot : slots)
        if (slot.data->name == name) return &slot;
    return nullptr;
}

Bone* Skeleton::FindBone(const std::string& name) {
    for (Bone& bone : bones)
        if (bone.data->name == name) return &bone;
    return nullptr;
}

Attachment* Skeleton::GetAttachment(int32_t slot, const std::string& name) const {
    if (name.empty()) return nullptr;
    if (skin) {
        if (Attachment* attachment = skin->GetAttachment(slot, name)) return attachment;
    }
    return data.defaultSkin ? data.defaultSkin->GetAttachment(slot, name) : nullptr;
}

void Skeleton::UpdateWorldTransform() {
    for (Bone& bone : bones) bone.UpdateWorldTransform(*this);
}

size_t Skeleton::WorldVertexFloats(const Attachment& attachment) {
    return attachment.type == ATTACHMENT_REGION ? 8 : attachment.vertices.size() & ~size_t(1);
}

void Skeleton::ComputeWorldVertices(const Slot& slot, const Attachment& attachment, std::vector<float>* out) {
    out->resize(WorldVertexFloats(attachment));
    ComputeWorldVertices(slot, attachment, out->data());
}

void Skeleton::ComputeWorldVertices(const Slot& slot, const Attachment& attachment, float* out) {
    const Bone& bone = *slot.bone;
    const float* local = attachment.type == ATTACHMENT_REGION ? attachment.offset : attachment.vertices.data();
    const size_t count = WorldVertexFloats(attachment);
    for (size_t i = 0; i < count; i += 2) bone.LocalToWorld(local[i], local[i + 1], &out[i], &out[i + 1]);
}

}  // namespace skeleton
