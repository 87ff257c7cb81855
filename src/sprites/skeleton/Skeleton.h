#pragma once

// A posed skeleton: bones with their local pose and world transforms, slots with their colour and
// attachment, and the skin in use. Made from shared SkeletonData; one per animated instance.

#include "sprites/skeleton/SkeletonModel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace skeleton {

class Bone {
public:
    Bone(const BoneData& boneData, Bone* parentBone) : data(&boneData), parent(parentBone) { SetToSetupPose(); }

    // Whether the y axis points down the screen; the host turns it on before posing and drawing.
    static void SetYDown(bool yDown);
    static bool YDown();

    void SetToSetupPose();
    // From the local pose and the parent's world transform (the skeleton's for the root).
    void UpdateWorldTransform(const class Skeleton& skeleton);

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
    // World transform: (a b; c d) and the translation.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct Slot {
    const SlotData* data = nullptr;
    Bone* bone = nullptr;
    Colour colour;
    Colour darkColour;
    Attachment* attachment = nullptr;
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
    Skin* skin = nullptr;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;

    void SetSkin(Skin* newSkin) { skin = newSkin; }
    // False, leaving the skin as it is, when no skin has the name.
    bool SetSkinByName(const std::string& name);
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    Slot* FindSlot(const std::string& name);
    Bone* FindBone(const std::string& name);
    // The skin's attachment, else the default skin's; null when neither has one or name is empty.
    Attachment* GetAttachment(int32_t slot, const std::string& name) const;
    void UpdateWorldTransform();

    // World vertex pairs of a slot's region (four corners), mesh, bounding box or clipping polygon:
    // WorldVertexFloats of them, into a vector or into room for that many.
    static size_t WorldVertexFloats(const Attachment& attachment);
    static void ComputeWorldVertices(const Slot& slot, const Attachment& attachment, std::vector<float>* out);
    static void ComputeWorldVertices(const Slot& slot, const Attachment& attachment, float* out);
};

}  // namespace skeleton
