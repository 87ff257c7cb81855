#include "graphics/textures/TextureDebug.h"

#include "graphics/device/DeviceTexture.h"
#include "runtime/diagnostics/Console.h"

int32_t g_TextureDebugLevel = 0;

namespace {

// Texture groups do not exist yet, so no texture is in one: its line is the group-less one, which
// waits for a level above 1.
void Log(const DeviceTexture* texture, const char* what) {
    if (!texture || texture->textureId < 0 || g_TextureDebugLevel <= 1) return;
    g_DebugConsole->Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what, texture->textureId,
                           texture->width, texture->height);
}

}  // namespace

void Texture_DebugUnpacked(const DeviceTexture* texture) { Log(texture, "unpacked"); }

void Texture_DebugFlushed(const DeviceTexture* texture) { Log(texture, "flushed"); }
