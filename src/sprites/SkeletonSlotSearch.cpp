/*
 * Lists the names of the skeleton slots whose attachment covers a point, last drawn first.
 * CSprite::FindSkeletonSlots settles the frame and hands the instance's placement to
 * FindSlotsAtPoint, which poses a skeleton and passes each slot in its draw order to SlotHolds.
 * The pose has to be updated before that walk, because the shapes are tested as world vertices
 * computed from the slots.
 */
#include "data/structures/CDSList.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Value.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/Sprite.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Which side of the edge from s to e the point lies on.
float EdgeValue(const float* s, const float* e, float px, float py) {
    // A cross product: zero on the line, with opposite signs on its two sides. From (0,0) to
    // (10,0), the point (5,5) gives 0 * 5 - 10 * 5 = -50.
    return (e[1] - s[1]) * (px - s[0]) - (e[0] - s[0]) * (py - s[1]);
}

// Every edge of the outline k -> k + 1, the last back to the first, keeps the point on the side
// the sign asks for.
bool OnOneSide(const std::vector<float>& v, size_t points, float px, float py, float sign) {
    if (points < 3 || v.size() < points * 2) return false;
    for (size_t k = 0; k < points; ++k) {
        const size_t next = (k + 1) % points;
        // The negated test also rejects a NaN, along with a point exactly on an edge, where the
        // value is 0.
        if (!(EdgeValue(&v[k * 2], &v[next * 2], px, py) * sign > 0)) return false;
    }
    return true;
}

bool MeshHolds(const std::vector<float>& v, const std::vector<uint16_t>& triangles, float px, float py) {
    const size_t points = v.size() / 2;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const size_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // A triangle naming a vertex beyond the computed ones is skipped, which keeps the reads
        // below inside the array.
        if (a >= points || b >= points || c >= points) continue;
        if (EdgeValue(&v[a * 2], &v[b * 2], px, py) < 0 && EdgeValue(&v[b * 2], &v[c * 2], px, py) < 0 &&
            EdgeValue(&v[c * 2], &v[a * 2], px, py) < 0)
            return true;
    }
    return false;
}

bool SlotHolds(const skeleton::Slot& slot, float px, float py, std::vector<float>* world) {
    const skeleton::Attachment* attachment = slot.attachment;
    if (!attachment) return false;
    switch (attachment->type) {
    case skeleton::ATTACHMENT_BOUNDING_BOX:
        skeleton::Skeleton::ComputeWorldVertices(slot, *attachment, world);
        return OnOneSide(*world, world->size() / 2, px, py, 1);
    case skeleton::ATTACHMENT_MESH:
        skeleton::Skeleton::ComputeWorldVertices(slot, *attachment, world);
        return MeshHolds(*world, attachment->triangles, px, py);
    // The four corners are tested with the opposite sign to a bounding box, so each edge value
    // must be negative here.
    case skeleton::ATTACHMENT_REGION:
        skeleton::Skeleton::ComputeWorldVertices(slot, *attachment, world);
        return OnOneSide(*world, 4, px, py, -1);
    default:
        return false;
    }
}

}  // namespace

void CSkeletonSprite::FindSlotsAtPoint(CInstance* instance, const char* animation, const char* skin, float frame,
                                       float x, float y, float xscale, float yscale, float angle, float px, float py,
                                       CDS_List* list) const {
    if (!list) return;
    list->Clear();
    skeleton::Bone::SetYDown(true);
    CSkeletonInstance* own = instance ? Skeleton_Host.instanceSkeleton(instance) : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    // An instance's own skeleton is posed in place, and a null animation or skin leaves its
    // current one. Without one, a temporary skeleton receives both arguments as they are and is
    // destroyed on return.
    if (own) {
        if (animation) own->SetAnimation(animation, true, nullptr);
        if (skin) own->SetSkin(skin);
    } else {
        temporary = std::make_unique<CSkeletonInstance>(this);
        own = temporary.get();
        own->SetAnimation(animation, true, nullptr);
        own->SetSkin(skin);
    }
    if (!own->skeleton) return;
    own->Update(frame, x, y, xscale, yscale, angle, instance, nullptr);
    if (!own->skeleton) return;
    std::vector<std::string> found;
    std::vector<float> world;
    for (const skeleton::Slot* slot : own->skeleton->drawOrder) {
        if (SlotHolds(*slot, px, py, &world)) found.push_back(slot->data->name);
    }
    // Walked backwards so that later drawn slots come first: hits A then C in draw order are
    // listed as C, A.
    for (auto name = found.rbegin(); name != found.rend(); ++name) {
        RValue value;
        Value_InitString(&value, name->c_str());
        list->Add(&value);
        Value_Free(&value);
    }
}

bool CSprite::FindSkeletonSlots(CInstance* instance, float x, float y, CDS_List* list) const {
    // Refusing here leaves the list uncleared. True means only that the search was made, even if
    // it found no slot.
    if (!instance || !list || type != SPRITE_TYPE_SKELETON || !skeleton) return false;
    CSkeletonInstance* own = Skeleton_Host.instanceSkeleton(instance);
    const double frames = own ? double(own->GetAnimationFrameCount(this, 0)) : 0;
    double frame = instance->imageIndex;
    // fmod keeps the sign of its first operand, hence the added length and second fmod: with 10
    // frames, -3 becomes 7 and 23 becomes 3.
    if (frames > 0 && (frame < 0 || frame >= frames)) frame = std::fmod(std::fmod(frame, frames) + frames, frames);
    skeleton->FindSlotsAtPoint(instance, nullptr, nullptr, float(frame), instance->x, instance->y,
                               instance->imageXScale, instance->imageYScale, instance->imageAngle, x, y, list);
    return true;
}
