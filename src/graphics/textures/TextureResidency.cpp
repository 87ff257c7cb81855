/*
 * Answers whether a texture is resident on the device, and prefetches or evicts it, through the
 * texture table.
 */
#include "graphics/textures/TextureResidency.h"

#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/textures/TextureTable.h"

bool Texture_IsReady(int32_t texture) {
    const Texture* record = GR_Texture_Get_If_Exists(texture);
    return record && !record->borrowed && record->device && (record->device->flags & DEVICE_TEXTURE_RESIDENT);
}

int32_t Texture_Prefetch(int32_t texture) {
    // Forced and synchronous, so it loads even in explicit mode; not by group, so only this
    // texture is requested.
    Texture* record = GR_Texture_Get(texture, false, true, true, false);
    if (!record || record->borrowed) return -1;
    GR_D3D_Prefetch_Texture(record->device);
    return record->group;
}

void Texture_Evict(int32_t texture) {
    const Texture* record = GR_Texture_Get_If_Exists(texture);
    if (record && record->device && !record->borrowed) GR_D3D_Evict_Texture(record->device);
}
