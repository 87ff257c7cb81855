/*
 * Makes this instance a working copy of another, with its own skeleton over the same data. Init
 * comes first because the later steps write into the fresh skeleton. Skin and custom attachments
 * are put in place before the slots are filled by name, and the pose is applied last.
 */
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSkin.h"

void CSkeletonInstance::CopyFrom(const CSkeletonInstance& source, const CSprite* rateSprite) {
    // A source that is not ready leaves this instance as it was.
    if (!source.Ready()) return;
    ReleaseSkinObject();
    customAttachments_.clear();
    Init(source.data);
    spriteSerial = source.spriteSerial;

    // Track 0 only: the other tracks, loop flags and track times are not copied.
    const std::string animation = source.GetAnimationName(0);
    if (data->FindAnimation(animation)) SetAnimation(animation.c_str(), true, nullptr);

    if (source.skinObject) {
        SetSkinObject(source.skinObject);
    } else {
        // A source without a skin is treated as wearing one with an empty name.
        const std::string skinName = source.skeleton->skin ? source.skeleton->skin->Name() : std::string();
        if (!skeleton->skin || skeleton->skin->Name() != skinName) {
            skeleton->SetSkinByName(skinName);
            skeleton->SetSlotsToSetupPose();
        }
    }

    // Each region attachment is built anew from its values, since an instance owns its atlases and
    // page records; just the texture is shared with the source.
    for (const SkeletonCustomAttachment& custom : source.customAttachments_) {
        const skeleton::Attachment& attachment = *custom.attachment;
        if (attachment.type != skeleton::ATTACHMENT_REGION || !attachment.region) continue;
        const skeleton::AtlasRegion& region = *attachment.region;
        AddCustomAttachment({region.name, region.page->name, custom.page->texture, region.width, region.height,
                             region.u, region.v, region.u2, region.v2},
                            {attachment.x, attachment.y, attachment.scaleX, attachment.scaleY, attachment.rotation,
                             attachment.colour},
                            false);
    }

    for (size_t i = 0; i < data->slots.size() && i < source.skeleton->slots.size(); ++i) {
        // Shown attachments are carried over by name, not by pointer: a custom one belongs to the
        // source and would dangle once the source drops it.
        const skeleton::Attachment* shown = source.skeleton->slots[i].attachment;
        if (shown) SetAttachment(data->slots[i].name, shown->name.c_str());
    }

    for (const auto& [animations, duration] : source.stateData->Mixes())
        stateData->SetMix(animations.first, animations.second, duration);
    drawCollision = source.drawCollision;

    // Posed where the source was posed. The pose is forced: a source at x 0 would otherwise look
    // unmoved and the copy would keep its setup pose.
    const skeleton::Skeleton& from = *source.skeleton;
    // The root bone's scale stands in for the scale of the pose, with 1 for a skeleton without
    // bones.
    const float rootScaleX = from.bones.empty() ? 1.0f : from.bones.front().scaleX;
    const float rootScaleY = from.bones.empty() ? 1.0f : from.bones.front().scaleY;
    skeleton->x = -from.x;
    forceUpdate = true;
    Update(source.lastFrame, from.x, from.y, rootScaleX, rootScaleY, source.lastAngle, nullptr, rateSprite);
    direction = 0;
    forceUpdate = false;
}
