/*
 * Writes debug-console lines about device textures becoming resident or being flushed; both public
 * calls share one formatter, which uses the texture's group and the debug level to decide whether
 * a line appears.
 */
#include "graphics/textures/TextureDebug.h"

#include "graphics/device/DeviceTexture.h"
#include "graphics/textures/TextureGroups.h"
#include "runtime/diagnostics/Console.h"

int32_t g_TextureDebugLevel = 0;

namespace {

// A texture of a group is named with it; one without a group only above level 1.
void Log(const DeviceTexture* texture, const char* what) {
    if (!texture || texture->textureId < 0) return;
    // The lookup goes through the groups in order and takes the first whose list holds the id, so
    // a texture in two groups is named with the earlier one.
    if (const TextureGroup* group = TextureGroup_FindByTexture(texture->textureId)) {
        g_DebugConsole->Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what,
                               group->name ? group->name : "", texture->textureId, texture->width, texture->height);
    } else if (g_TextureDebugLevel > 1) {
        g_DebugConsole->Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what,
                               texture->textureId, texture->width, texture->height);
    }
}

}  // namespace

void Texture_DebugUnpacked(const DeviceTexture* texture) { Log(texture, "unpacked"); }

void Texture_DebugFlushed(const DeviceTexture* texture) { Log(texture, "flushed"); }
