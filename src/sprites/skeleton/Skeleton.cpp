/*
 * Turns a tree of local bone poses into world matrices, then uses them to place attachment
 * vertices. The constructor links bones, slots and constraints by pointers into the skeleton's own
 * vectors, so those vectors must not be resized or reallocated afterwards. UpdateWorldTransform
 * replays a cached list of bone and constraint steps, which UpdateCache rebuilds when the skin
 * pointer has changed. ComputeWorldVertices reads the matrices as they stand, so the pose must be
 * updated first. The y direction is one setting shared by all skeletons.
 */
#include "sprites/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace skeleton {

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979323846f;

// Read whenever a root matrix is computed, so a change shows in the bones after the next world
// update, not at once.
bool s_yDown = false;

float CosDeg(float degrees) { return std::cos(degrees * kDegreesToRadians); }
float SinDeg(float degrees) { return std::sin(degrees * kDegreesToRadians); }

}  // namespace

void Bone::SetYDown(bool yDown) { s_yDown = yDown; }
bool Bone::YDown() { return s_yDown; }

// Writes the local pose alone: the world matrix and the applied values keep their old contents
// until the next world update.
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
    UpdateWorldTransformWith(skeleton, x, y, rotation, scaleX, scaleY, shearX, shearY);
}

// The parameters hide the members of the same names: x here is the argument, and the local pose
// stays untouched. The parent's matrix is read as it stands, so the parent must be posed first.
void Bone::UpdateWorldTransformWith(const Skeleton& skeleton, float x, float y, float rotation, float scaleX,
                                    float scaleY, float shearX, float shearY) {
    ax = x, ay = y, arotation = rotation, ascaleX = scaleX, ascaleY = scaleY, ashearX = shearX, ashearY = shearY;
    appliedValid = true;
    const float sx = skeleton.scaleX;
    const float sy = s_yDown ? -skeleton.scaleY : skeleton.scaleY;
    // The columns of the local matrix: (la, lc) is the x axis and (lb, ld) the y axis, a quarter
    // turn further on. With rotation 90, scaleX 2, scaleY 1 and no shear they are (0, 2) and (-1,
    // 0).
    const float la = CosDeg(rotation + shearX) * scaleX, lb = CosDeg(rotation + 90 + shearY) * scaleY;
    const float lc = SinDeg(rotation + shearX) * scaleX, ld = SinDeg(rotation + 90 + shearY) * scaleY;
    // A root takes the skeleton's scale and position in place of a parent. It returns before the
    // switch, so its transform mode has no effect.
    if (!parent) {
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = x * sx + skeleton.x;
        worldY = y * sy + skeleton.y;
        return;
    }
    // Copies, because the switch below alters them and the parent must keep its own matrix. The
    // position is worked out before the switch: a transform mode changes the bone's axes but not
    // where it sits.
    float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    switch (data->transformMode) {
    case TransformMode::Normal:
        break;
    // The skeleton's scale alone, as for a root: the bone follows its parent's position but turns
    // and scales by itself.
    case TransformMode::OnlyTranslation:
        pa = sx, pb = 0, pc = 0, pd = sy;
        break;
    // A parent turned by 90 degrees with scales 2 and 3 has the columns (0, 2) and (-3, 0), which
    // become the diagonal 2, 3. The signs come from the skeleton, so a flip of the whole figure
    // still applies.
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
        // An axis of zero length stays zero; dividing it would spread NaN to the bones below.
        if (lx > 0) pa /= lx, pc /= lx;
        if (ly > 0) pb /= ly, pd /= ly;
        if (data->transformMode == TransformMode::NoScaleOrReflection && pa * pd - pb * pc < 0) pb = -pb, pd = -pd;
        // Cutting the axes to unit length took the skeleton's own scale out as well, so its size
        // is put back here.
        pa *= std::fabs(sx), pc *= std::fabs(sx), pb *= std::fabs(sy), pd *= std::fabs(sy);
        break;
    }
    }
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

void Bone::ParentMatrix(const Skeleton& skeleton, float* pa, float* pb, float* pc, float* pd, float* px,
                        float* py) const {
    // Must agree with what UpdateWorldTransformWith uses for a root, or UpdateAppliedTransform
    // would invert a different matrix from the one applied.
    if (parent) {
        *pa = parent->a, *pb = parent->b, *pc = parent->c, *pd = parent->d;
        *px = parent->worldX, *py = parent->worldY;
        return;
    }
    *pa = skeleton.scaleX, *pb = 0, *pc = 0, *pd = s_yDown ? -skeleton.scaleY : skeleton.scaleY;
    *px = skeleton.x, *py = skeleton.y;
}

// A matrix does not tell every pose apart, so the values may differ from those that made it:
// scales of -1 and -1 come back as a half turn with scales 1 and 1. The world matrix itself is
// left alone.
void Bone::UpdateAppliedTransform(const Skeleton& skeleton) {
    appliedValid = true;
    float pa, pb, pc, pd, px, py;
    ParentMatrix(skeleton, &pa, &pb, &pc, &pd, &px, &py);
    const float determinant = pa * pd - pb * pc;
    // A parent squashed flat has no inverse. Zero makes the local position and axes zero instead
    // of infinite.
    const float inverse = determinant != 0 ? 1 / determinant : 0;
    // The local matrix is the parent's inverse times the world one.
    const float dx = worldX - px, dy = worldY - py;
    ax = (dx * pd - dy * pb) * inverse;
    ay = (dy * pa - dx * pc) * inverse;
    const float ia = pd * inverse, ib = -pb * inverse, ic = -pc * inverse, id = pa * inverse;
    const float la = ia * a + ib * c, lb = ia * b + ib * d;
    const float lc = ic * a + id * c, ld = ic * b + id * d;
    // Read back as a rotation and scale of the x axis, with the y axis's angle from its right
    // angle as shear; shear of the x axis is folded into the rotation.
    ashearX = 0;
    ascaleX = std::sqrt(la * la + lc * lc);
    // An x axis this short has no usable direction, so the rotation is taken from the y axis, less
    // its right angle, and the shear is dropped.
    if (ascaleX > 0.0001f) {
        const float det = la * ld - lb * lc;
        // A mirrored matrix has a negative determinant. The flip is put on the y scale, so ascaleX
        // is never negative.
        const float sign = det < 0 ? -1.0f : 1.0f;
        ascaleY = std::sqrt(lb * lb + ld * ld) * sign;
        arotation = std::atan2(lc, la) * kRadiansToDegrees;
        // The sign takes the flip out before the angle is measured. With x axis (1, 0) and y axis
        // (-1, 1), the dot product is -1 and the determinant 1, so the shear is atan2(1, 1), or 45
        // degrees: the y axis stands at 135 instead of 90.
        ashearY = std::atan2(-(la * lb + lc * ld) * sign, det * sign) * kRadiansToDegrees;
    } else {
        ascaleX = 0;
        ascaleY = std::sqrt(lb * lb + ld * ld);
        ashearY = 0;
        arotation = std::atan2(ld, lb) * kRadiansToDegrees - 90;
    }
}

float Bone::WorldRotationX() const { return std::atan2(c, a) * kRadiansToDegrees; }
float Bone::WorldRotationY() const { return std::atan2(d, b) * kRadiansToDegrees; }
// The length of a column, so a mirrored axis still gives a positive scale.
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

void Bone::WorldToLocal(float wx, float wy, float* localX, float* localY) const {
    const float determinant = a * d - b * c;
    // A bone squashed flat maps each world point to (0, 0). Otherwise this undoes LocalToWorld:
    // with a and d 2, b and c 0 and worldX 10, a wx of 14 gives dx 4, inverse 0.25 and a local x
    // of 2.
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
    // Each bone stores the address of its parent in this same vector, so it must not reallocate
    // while it grows. Parents must also come before their children in the data, since the parent
    // has to exist already.
    bones.reserve(data.bones.size());
    for (const BoneData& bone : data.bones)
        bones.emplace_back(bone, bone.parent >= 0 ? &bones[size_t(bone.parent)] : nullptr);
    children_.resize(bones.size());
    // The reverse of the parent links, for SortReset to walk downwards.
    for (const BoneData& bone : data.bones)
        if (bone.parent >= 0) children_[size_t(bone.parent)].push_back(bone.index);
    // Sized once before addresses are taken: the draw order and the path constraints point at
    // these slots.
    slots.resize(data.slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].data = &data.slots[i];
        // Lets the static ComputeWorldVertices reach all the bones of a weighted attachment from
        // the slot alone.
        slots[i].skeleton = this;
        slots[i].bone = &bones[size_t(data.slots[i].bone)];
    }
    const auto boneList = [this](const ConstraintData& constraint) {
        std::vector<Bone*> list;
        for (const int32_t index : constraint.bones) list.push_back(&bones[size_t(index)]);
        return list;
    };
    for (const IkConstraintData& constraint : data.ikConstraints) {
        ikConstraints.push_back({});
        ikConstraints.back().data = &constraint;
        ikConstraints.back().bones = boneList(constraint);
        ikConstraints.back().target = &bones[size_t(constraint.target)];
    }
    for (const TransformConstraintData& constraint : data.transformConstraints) {
        transformConstraints.push_back({});
        transformConstraints.back().data = &constraint;
        transformConstraints.back().bones = boneList(constraint);
        transformConstraints.back().target = &bones[size_t(constraint.target)];
    }
    for (const PathConstraintData& constraint : data.pathConstraints) {
        pathConstraints.push_back({});
        pathConstraints.back().data = &constraint;
        pathConstraints.back().bones = boneList(constraint);
        // A path constraint's target indexes the slots, while the targets of the other two kinds
        // index the bones.
        pathConstraints.back().target = &slots[size_t(constraint.target)];
    }
    // The bones have set themselves up already; the constraints have not. No skin is set yet, so
    // the slots start with the default skin's attachments.
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

bool Skeleton::SetSkinByName(const std::string& name) {
    Skin* found = data.FindSkin(name);
    if (!found) return false;
    // The slots keep their present attachments until something looks them up again, as
    // SetSlotsToSetupPose does. The next UpdateWorldTransform sees the changed pointer and
    // rebuilds its steps.
    skin = found;
    return true;
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : bones) bone.SetToSetupPose();
    for (IkConstraint& constraint : ikConstraints) constraint.SetToSetupPose();
    for (TransformConstraint& constraint : transformConstraints) constraint.SetToSetupPose();
    for (PathConstraint& constraint : pathConstraints) constraint.SetToSetupPose();
}

// Attachments are looked up in the skin of the moment, so set the skin first. The draw order goes
// back to the order of the slots.
void Skeleton::SetSlotsToSetupPose() {
    drawOrder.clear();
    for (Slot& slot : slots) {
        drawOrder.push_back(&slot);
        slot.colour = slot.data->colour;
        slot.darkColour = slot.data->darkColour;
        slot.attachment = GetAttachment(slot.data->index, slot.data->attachmentName);
        slot.deform.clear();
        slot.deformFor = nullptr;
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

namespace {

// The member pointer picks which of the skin's index lists to search. A null skin lists nothing,
// so whatever requires a skin stays inactive without one.
bool Lists(const Skin* skin, const std::vector<int32_t> Skin::*list, int32_t index) {
    return skin && std::find((skin->*list).begin(), (skin->*list).end(), index) != (skin->*list).end();
}

}  // namespace

// The bone after its ancestors that are not yet in the cache. Deep chains come from files: the
// walk is a loop, not a recursion.
void Skeleton::SortBone(Bone* bone, std::vector<uint8_t>& sorted) {
    sortChain_.clear();
    for (Bone* each = bone; each && !sorted[size_t(each->data->index)]; each = each->parent) {
        // UpdateCache makes a bone active only under an active parent, so this can stop the walk
        // at the first bone but not halfway up. An inactive bone gets no step and keeps its old
        // world matrix.
        if (!each->active) return;
        sortChain_.push_back(each);
    }
    // The chain was gathered from child to root, so it is read backwards: 5, 2, 0 goes into the
    // cache as 0, 2, 5.
    for (auto it = sortChain_.rbegin(); it != sortChain_.rend(); ++it) {
        updateCache_.push_back({0, (*it)->data->index});
        sorted[size_t((*it)->data->index)] = 1;
    }
}

// The bones below `parent` are to be posed again: they come after the constraint that moved it.
void Skeleton::SortReset(int32_t parent, std::vector<uint8_t>& sorted) {
    std::vector<int32_t> pending{parent};
    while (!pending.empty()) {
        const auto bone = size_t(pending.back());
        pending.pop_back();
        for (const int32_t child : children_[bone]) {
            // A child that is not marked is passed over with its whole branch. A cleared bone is
            // placed again by a later SortBone, so one bone can have several steps in the cache.
            if (!sorted[size_t(child)]) continue;
            sorted[size_t(child)] = 0;
            pending.push_back(child);
        }
    }
}

void Skeleton::UpdateCache() {
    cachedSkin_ = skin;
    cacheValid_ = true;
    updateCache_.clear();
    // Parents come before children in the vector, so parent->active already holds its new value
    // here.
    for (Bone& bone : bones) {
        bone.active = (!bone.data->skinRequired || Lists(skin, &Skin::bones, bone.data->index)) &&
                      (!bone.parent || bone.parent->active);
    }
    const auto bonesActive = [](const std::vector<Bone*>& list) {
        return std::all_of(list.begin(), list.end(), [](const Bone* bone) { return bone->active; });
    };
    const auto skinAllows = [this](const ConstraintData& data, const std::vector<int32_t> Skin::*list, size_t index) {
        return !data.skinRequired || Lists(skin, list, int32_t(index));
    };
    struct Pending {
        int32_t order, kind, index;
    };
    std::vector<Pending> pending;
    for (size_t i = 0; i < ikConstraints.size(); ++i) {
        IkConstraint& constraint = ikConstraints[i];
        constraint.active = skinAllows(*constraint.data, &Skin::ikConstraints, i) && constraint.target->active &&
                            bonesActive(constraint.bones);
        // Inactive constraints are listed too and skipped further down. The kind numbers are those
        // UpdateWorldTransform switches on.
        pending.push_back({constraint.data->order, 1, int32_t(i)});
    }
    for (size_t i = 0; i < transformConstraints.size(); ++i) {
        TransformConstraint& constraint = transformConstraints[i];
        constraint.active = skinAllows(*constraint.data, &Skin::transformConstraints, i) &&
                            constraint.target->active && bonesActive(constraint.bones);
        pending.push_back({constraint.data->order, 2, int32_t(i)});
    }
    for (size_t i = 0; i < pathConstraints.size(); ++i) {
        PathConstraint& constraint = pathConstraints[i];
        constraint.active = skinAllows(*constraint.data, &Skin::pathConstraints, i) &&
                            constraint.target->bone->active && bonesActive(constraint.bones);
        pending.push_back({constraint.data->order, 3, int32_t(i)});
    }
    // Stable, so constraints of equal order keep the sequence they were added in: IK, then
    // transform, then path.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.order < b.order; });
    // Marks the bones whose latest step in the cache still holds. SortReset clears marks when a
    // constraint moves something above them.
    std::vector<uint8_t> sorted(bones.size(), 0);
    for (const Pending& each : pending) {
        std::vector<Bone*> read;  // bones the constraint reads: final before it runs
        const std::vector<Bone*>* moved = nullptr;
        if (each.kind == 1) {
            const IkConstraint& constraint = ikConstraints[size_t(each.index)];
            if (!constraint.active) continue;
            read.push_back(constraint.target);
            moved = &constraint.bones;
        } else if (each.kind == 2) {
            const TransformConstraint& constraint = transformConstraints[size_t(each.index)];
            if (!constraint.active) continue;
            read.push_back(constraint.target);
            moved = &constraint.bones;
        } else {
            const PathConstraint& constraint = pathConstraints[size_t(each.index)];
            if (!constraint.active) continue;
            const int32_t slot = constraint.target->data->index;
            read.push_back(constraint.target->bone);
            // A weighted path follows the bones it is weighted to, whichever skin shows it.
            for (const auto& owner : data.skins) {
                // All skins are searched because the cache is not rebuilt when a slot merely
                // changes its attachment.
                owner->EachAttachmentOf(slot, [&](const Attachment& attachment) {
                    if (attachment.type != ATTACHMENT_PATH) return;
                    // The list is a bone count followed by that many indices, vertex after vertex:
                    // 2, 4, 7, 1, 3 is a vertex on bones 4 and 7, then one on bone 3. It is empty
                    // for an unweighted path.
                    for (size_t v = 0; v < attachment.bones.size();) {
                        const auto n = size_t(attachment.bones[v++]);
                        for (size_t k = 0; k < n; ++k) read.push_back(&bones[size_t(attachment.bones[v++])]);
                    }
                });
            }
            moved = &constraint.bones;
        }
        // Repeats in the list do no harm, as SortBone adds nothing for a bone already marked.
        for (Bone* bone : read) SortBone(bone, sorted);
        for (Bone* bone : *moved) SortBone(bone, sorted);
        updateCache_.push_back({each.kind, each.index});
        for (const Bone* bone : *moved) SortReset(bone->data->index, sorted);
        // Resetting one moved bone may have cleared another below it, as with a chain of bone 3
        // and its child 4. Left unmarked, 4 would be posed again from its local values and lose
        // what the constraint did.
        for (const Bone* bone : *moved) sorted[size_t(bone->data->index)] = 1;
    }
    // Places the bones that no constraint needed and those cleared by a reset since.
    for (Bone& bone : bones) SortBone(&bone, sorted);
}

void Skeleton::UpdateWorldTransform() {
    // Compares the pointer alone: editing the lists inside the current skin does not bring about a
    // rebuild.
    if (!cacheValid_ || skin != cachedSkin_) UpdateCache();
    for (const Step& step : updateCache_) {
        switch (step.kind) {
        case 0: bones[size_t(step.index)].UpdateWorldTransform(*this); break;
        case 1: ikConstraints[size_t(step.index)].Apply(*this); break;
        case 2: transformConstraints[size_t(step.index)].Apply(*this); break;
        default: pathConstraints[size_t(step.index)].Apply(*this); break;
        }
    }
}

size_t Skeleton::WorldVertexFloats(const Attachment& attachment) {
    if (attachment.type == ATTACHMENT_REGION) return 8;
    // Clearing the lowest bit drops an unpaired last float, so 7 floats count as 6.
    return attachment.bones.empty() ? attachment.vertices.size() & ~size_t(1)
                                    : size_t(std::max(attachment.worldVerticesLength, 0));
}

void Skeleton::ComputeWorldVertices(const Slot& slot, const Attachment& attachment, std::vector<float>* out) {
    out->resize(WorldVertexFloats(attachment));
    ComputeWorldVertices(slot, attachment, out->data());
}

void Skeleton::ComputeWorldVertices(const Slot& slot, const Attachment& attachment, float* out) {
    ComputeWorldVertices(slot, attachment, 0, WorldVertexFloats(attachment), out, 2);
}

void Skeleton::ComputeWorldVertices(const Slot& slot, const Attachment& attachment, size_t start, size_t count,
                                    float* out, size_t stride) {
    const Bone& bone = *slot.bone;
    if (attachment.type == ATTACHMENT_REGION) {
        // `start` and `count` are in floats, two to a corner: start 2 and count 4 write the second
        // and third corners.
        for (size_t i = start; i < start + count && i + 1 < 8; i += 2, out += stride)
            bone.LocalToWorld(attachment.offset[i], attachment.offset[i + 1], &out[0], &out[1]);
        return;
    }
    const bool bound = attachment.bones.empty();
    // The reader sizes a deform to its attachment; a slot's deform for another one is ignored.
    const size_t deformFloats = bound ? attachment.vertices.size() : attachment.vertices.size() / 3 * 2;
    const float* deform =
        slot.deformFor == &attachment && slot.deform.size() == deformFloats ? slot.deform.data() : nullptr;
    if (bound) {
        const float* local = deform ? deform : attachment.vertices.data();
        // A range that runs past the end is cut short, and the rest of `out` is left as it was.
        const size_t end = std::min(start + count, attachment.vertices.size() & ~size_t(1));
        for (size_t i = start; i < end; i += 2, out += stride) bone.LocalToWorld(local[i], local[i + 1], &out[0], &out[1]);
        return;
    }
    // Weighted: skip the vertices before `start`, then sum each vertex's bones by their weights.
    const std::vector<int32_t>& weights = attachment.bones;
    const std::vector<Bone>& all = slot.skeleton->bones;
    size_t v = 0, skip = 0;
    // Vertices have varying numbers of bones, so the place of `start` has to be counted out. With
    // the list 2, 4, 7, 1, 3 and start 2, one vertex is passed: skip is 2 and v is 3, so positions
    // begin at float 6 and deforms at 4.
    for (size_t i = 0; i < start && v < weights.size(); i += 2) {
        skip += size_t(weights[v]);
        v += size_t(weights[v]) + 1;
    }
    size_t b = skip * 3, f = skip * 2;
    for (size_t i = start; i < start + count && v < weights.size(); i += 2, out += stride) {
        float wx = 0, wy = 0;
        const auto n = size_t(weights[v++]);
        for (size_t k = 0; k < n; ++k, b += 3, f += 2) {
            const Bone& weighted = all[size_t(weights[v++])];
            const float vx = attachment.vertices[b] + (deform ? deform[f] : 0);
            const float vy = attachment.vertices[b + 1] + (deform ? deform[f + 1] : 0);
            const float weight = attachment.vertices[b + 2];
            // Each bone places the vertex by its own matrix and the results are blended. Weights
            // 0.25 and 0.75 on places at x 8 and 12 give 11. The weights are used as stored, so
            // they need to add up to 1.
            wx += (vx * weighted.a + vy * weighted.b + weighted.worldX) * weight;
            wy += (vx * weighted.c + vy * weighted.d + weighted.worldY) * weight;
        }
        out[0] = wx;
        out[1] = wy;
    }
}

}  // namespace skeleton
