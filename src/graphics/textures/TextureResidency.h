#pragma once

#include <cstdint>

// Whether a texture is on the device and what scripts do to put it there or take it off. A
// borrowed fallback record belongs to the fallback, so none of these touch one. Main thread only.

// In use, not a borrowed fallback, and its device record resident.
bool Texture_IsReady(int32_t texture);
// Loads the texture now and makes its device record resident; answers the texture's group (-1 for
// none, or when nothing was loaded) so that the caller can recompute its status once.
int32_t Texture_Prefetch(int32_t texture);
// Drops the texture's device objects; the record stays.
void Texture_Evict(int32_t texture);
