// The skeleton side of a sprite: loading a skeleton from files and sizing the sprite from it.
#include "graphics/textures/ImageLoadRequest.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// The box over the world corners of region attachments and the world vertices of meshes. The
// second pass over skins keeps its running box in whole numbers.
struct SetupBox {
    // The box starts inside out, so the first vertex collected sets all four edges; `any` tells a
    // real box from this start value.
    float left = 2147483648.0f, top = 2147483648.0f, right = -2147483648.0f, bottom = -2147483648.0f;
    bool any = false;

    void Collect(const skeleton::Skeleton& pose, bool whole) {
        std::vector<float> vertices;
        for (const skeleton::Slot& slot : pose.slots) {
            const skeleton::Attachment* attachment = slot.attachment;
            if (!attachment || (attachment->type != skeleton::ATTACHMENT_REGION &&
                                attachment->type != skeleton::ATTACHMENT_MESH))
                continue;
            skeleton::Skeleton::ComputeWorldVertices(slot, *attachment, &vertices);
            for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
                left = std::fmin(left, vertices[i]);
                right = std::fmax(right, vertices[i]);
                top = std::fmin(top, vertices[i + 1]);
                bottom = std::fmax(bottom, vertices[i + 1]);
                // Truncating after each vertex goes toward zero: a right edge of 10.7 is kept as
                // 10 and a left edge of -3.6 as -3, so this box can be a little smaller than the
                // vertices.
                if (whole) {
                    left = std::trunc(left), right = std::trunc(right);
                    top = std::trunc(top), bottom = std::trunc(bottom);
                }
                any = true;
            }
        }
    }

    // Sizes rounded to whole pixels, held within the int32 range.
    void Sizes(int32_t* width, int32_t* height) const {
        // Adds a half and truncates, so 63.4 gives 63 and 63.5 gives 64. The limits are tested
        // before the cast because converting an out-of-range double to int32_t is undefined.
        const auto whole = [](float size) {
            const double rounded = std::trunc(double(size) + 0.5);
            return rounded >= 2147483647.0 ? 2147483647 : rounded <= -2147483648.0 ? INT32_MIN : int32_t(rounded);
        };
        *width = whole(right - left);
        *height = whole(bottom - top);
    }
};

}  // namespace

// Ignores case; a bare ".json" is refused because a name must have something before the extension,
// and null counts as empty.
bool Sprite_IsSkeletonFile(const char* name) {
    const size_t length = name ? std::strlen(name) : 0;
    return length > 5 && strcasecmp(name + length - 5, ".json") == 0;
}

// Measures the pose as it stands first, then tries the skins in order until one gives vertices. On
// false, width and height are left untouched; a skin tried on the way stays set on the probe.
bool CSprite::GetSkeletonBounds(CSkeletonInstance& probe, int32_t* width, int32_t* height) {
    if (!probe.skeleton) return false;
    skeleton::Skeleton& pose = *probe.skeleton;
    // Set on the class before the transforms are worked out, since the world vertices are taken
    // from them.
    skeleton::Bone::SetYDown(true);
    pose.UpdateWorldTransform();
    SetupBox box;
    box.Collect(pose, false);
    if (box.any) {
        box.Sizes(width, height);
        return true;
    }
    for (const auto& skin : pose.data.skins) {
        pose.SetSkin(skin.get());
        // Has to follow SetSkin, so that the slots pick up attachments from the new skin before
        // the box is collected.
        pose.SetSlotsToSetupPose();
        pose.UpdateWorldTransform();
        SetupBox skinBox;
        skinBox.Collect(pose, true);
        if (skinBox.any) {
            skinBox.Sizes(width, height);
            return true;
        }
    }
    return false;
}

// Loads into a separate object, so a failed load leaves the sprite as it was; Clear runs only
// after success.
bool CSprite::LoadSkeletonFile(const char* path) {
    auto loaded = std::make_unique<CSkeletonSprite>();
    loaded->LoadFromFiles(path, -1);
    if (!loaded->IsLoaded()) return false;
    Clear();
    skeleton = std::move(loaded);
    frameCount = SPRITE_SKELETON_FRAMES;
    type = SPRITE_TYPE_SKELETON;
    CSkeletonInstance probe(skeleton.get());
    GetSkeletonBounds(probe, &width, &height);
    return true;
}

// Clears the sprite before the skeleton is known to be usable, so a failure leaves it empty but
// with its index and name.
bool CSprite::TakeRequestSkeleton(ImageLoadRequest* request) {
    const int32_t keptIndex = index;
    const char* keptName = name;
    Clear();
    index = keptIndex;
    name = keptName;
    CSkeletonSprite* loaded = request->skeleton;
    loaded->CreatePageTextures(request->id);
    if (!loaded->IsLoaded()) return false;
    // Ownership moves to the sprite here; on the failure return above, the request still holds the
    // skeleton.
    request->skeleton = nullptr;
    skeleton.reset(loaded);
    frameCount = SPRITE_SKELETON_FRAMES;
    type = SPRITE_TYPE_SKELETON;
    CSkeletonInstance probe(skeleton.get());
    GetSkeletonBounds(probe, &width, &height);
    // Comes last, so that the listener finds the new size in place.
    Sprite_NotifyChanged(index);
    return true;
}
