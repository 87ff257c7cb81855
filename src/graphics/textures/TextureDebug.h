#pragma once

#include <cstdint>

struct DeviceTexture;

// How much the device textures say about becoming resident and being flushed: 0 nothing, 1 the
// textures of texture groups, above 1 every texture. Set by the script function library.
extern int32_t g_TextureDebugLevel;

// Debug-console lines for a device record of a texture-table slot that was just made resident
// ("unpacked") or released ("flushed"); nothing for a record that no slot owns.
void Texture_DebugUnpacked(const DeviceTexture* texture);
void Texture_DebugFlushed(const DeviceTexture* texture);
