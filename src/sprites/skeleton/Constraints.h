#pragma once

// The posed state of a skeleton's constraints: the data's values that timelines key, the bones
// they move and their targets. Each Apply changes bone world transforms after the bones and the
// targets it reads have been posed (Skeleton::UpdateWorldTransform orders them).

#include "sprites/skeleton/SkeletonModel.h"

#include <vector>

namespace skeleton {

class Bone;
class Skeleton;
struct Slot;

struct IkConstraint {
    const IkConstraintData* data = nullptr;
    std::vector<Bone*> bones;
    Bone* target = nullptr;
    float mix = 1, softness = 0;
    bool bendPositive = true, compress = false, stretch = false;
    bool active = true;

    void SetToSetupPose();
    void Apply(const Skeleton& skeleton);
};

struct TransformConstraint {
    const TransformConstraintData* data = nullptr;
    std::vector<Bone*> bones;
    Bone* target = nullptr;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
    bool active = true;

    void SetToSetupPose();
    void Apply(const Skeleton& skeleton);
};

struct PathConstraint {
    const PathConstraintData* data = nullptr;
    std::vector<Bone*> bones;
    Slot* target = nullptr;
    float position = 0, spacing = 0, rotateMix = 1, translateMix = 1;
    bool active = true;

    void SetToSetupPose();
    void Apply(const Skeleton& skeleton);

private:
    // Scratch kept between frames: the world path, the bones' spacings and their positions
    // (x, y, tangent angle per bone and one past the last).
    std::vector<float> world_, spaces_, positions_, lengths_, curves_;
};

}  // namespace skeleton
