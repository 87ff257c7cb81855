#pragma once

// A posed skeleton: bones with their local pose and world transforms, slots with their colour and
// attachment, and the skin in use. Made from shared SkeletonData; one per animated instance.

#include "sprites/skeleton/Constraints.h"
#include "sprites/skeleton/SkeletonModel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace skeleton {

class Bone {
public:
    Bone(const BoneData& boneData, Bone* parentBone) : data(&boneData), parent(parentBone) {
        SetToSetupPose();
        ax = x, ay = y, arotation = rotation, ascaleX = scaleX, ascaleY = scaleY, ashearX = shearX, ashearY = shearY;
    }

    // Whether the y axis points down the screen; the host turns it on before posing and drawing.
    static void SetYDown(bool yDown);
    static bool YDown();

    void SetToSetupPose();
    // From the local pose and the parent's world transform (the skeleton's for the root).
    void UpdateWorldTransform(const class Skeleton& skeleton);
    // From the given local values, which become the applied ones.
    void UpdateWorldTransformWith(const class Skeleton& skeleton, float x, float y, float rotation, float scaleX,
                                  float scaleY, float shearX, float shearY);
    // The applied values that give the present world transform under the parent's (after a
    // constraint changed the world transform directly).
    void UpdateAppliedTransform(const class Skeleton& skeleton);
    // The parent's world transform, or the skeleton's for the root.
    void ParentMatrix(const class Skeleton& skeleton, float* pa, float* pb, float* pc, float* pd, float* px,
                      float* py) const;

    float WorldRotationX() const;  // degrees
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
    // A world point in this bone's own space.
    void WorldToLocal(float worldX, float worldY, float* localX, float* localY) const;
    // A point of this bone's space in the world.
    void LocalToWorld(float localX, float localY, float* worldXOut, float* worldYOut) const;

    const BoneData* data;
    Bone* parent;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // The local values the world transform was last computed from; stale after a constraint
    // changed the world transform until UpdateAppliedTransform.
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    bool appliedValid = true;
    bool active = true;  // false while the bone needs a skin that is not set
    // World transform: (a b; c d) and the translation.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct Slot {
    const SlotData* data = nullptr;
    const class Skeleton* skeleton = nullptr;
    Bone* bone = nullptr;
    Colour colour;
    Colour darkColour;
    Attachment* attachment = nullptr;
    // Vertex offsets keyed by a deform timeline, for the attachment `deformFor` only: whole
    // positions for an unweighted attachment, offsets of its bone-space positions for a weighted one.
    std::vector<float> deform;
    const Attachment* deformFor = nullptr;
};

class Skeleton {
public:
    explicit Skeleton(const SkeletonData& skeletonData);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& data;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<Slot*> drawOrder;
    std::vector<IkConstraint> ikConstraints;
    std::vector<TransformConstraint> transformConstraints;
    std::vector<PathConstraint> pathConstraints;
    Skin* skin = nullptr;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;

    void SetSkin(Skin* newSkin) { skin = newSkin; }
    // False, leaving the skin as it is, when no skin has the name.
    bool SetSkinByName(const std::string& name);
    // Bones and constraints to their setup values.
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    Slot* FindSlot(const std::string& name);
    Bone* FindBone(const std::string& name);
    // The skin's attachment, else the default skin's; null when neither has one or name is empty.
    Attachment* GetAttachment(int32_t slot, const std::string& name) const;
    // Every active bone from its local pose, then the constraints, in the order that lets each
    // read bones that are final and leaves the bones below a constrained one posed after it.
    void UpdateWorldTransform();

    // World vertex pairs of a slot's region (four corners), mesh, bounding box, path or clipping
    // polygon: WorldVertexFloats of them, into a vector or into room for that many. The slot's
    // deform applies when it is for this attachment.
    static size_t WorldVertexFloats(const Attachment& attachment);
    static void ComputeWorldVertices(const Slot& slot, const Attachment& attachment, std::vector<float>* out);
    static void ComputeWorldVertices(const Slot& slot, const Attachment& attachment, float* out);
    // `count` floats of them from float `start` on (both even), at out[0], out[stride], ...
    static void ComputeWorldVertices(const Slot& slot, const Attachment& attachment, size_t start, size_t count,
                                     float* out, size_t stride);

private:
    // One step of the update: a bone (kind 0) or a constraint of kind 1 (IK), 2 (transform), 3 (path).
    struct Step {
        int32_t kind;
        int32_t index;
    };
    void UpdateCache();
    void SortBone(Bone* bone, std::vector<uint8_t>& sorted);
    void SortReset(int32_t parent, std::vector<uint8_t>& sorted);

    std::vector<Step> updateCache_;
    std::vector<std::vector<int32_t>> children_;  // per bone, the bones whose parent it is
    std::vector<Bone*> sortChain_;                // SortBone's scratch
    const Skin* cachedSkin_ = nullptr;
    bool cacheValid_ = false;
};

}  // namespace skeleton
