#include "runtime/instances/Instance.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cmath>

void CInstance::SetSpriteIndex(int32_t value) {
    if (value == spriteIndex) return;
    cachedFrameCount = -1;
    spriteIndex = value;
    const CSprite* sprite = Sprite_Get(value);
    const int32_t frames = sprite ? sprite->frameCount : 0;
    // A frame beyond the new sprite's frames starts the animation again.
    if (std::trunc(imageIndex) >= float(frames)) imageIndex = 0;
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    QueueCollisionUpdate();
}

// Only a skeleton's animation rescales the frame when its frame count changes; no instance holds a
// skeleton until skeletal sprites are built, so the stored frame is the answer.
float CInstance::GetImageIndex() { return imageIndex; }

int32_t CInstance::GetImageNumber() const { return Sprite_GetFrameCount(spriteIndex); }
