#pragma once

#include <cstdint>

// The least of the graphics device and textures that start-up calls, until that subsystem is
// built.

// Creates the device and swap chain for the window; false on failure, as without a window.
// Nothing to create yet.
bool GR_D3D_Init(int width, int height, uint32_t flags);

// An engine texture for a texture-page record: the page's image data in the file (null for a page
// outside it), the record's count and flag bit. Returns the texture id; ids are handed out in order.
int32_t GR_Texture_Create_From_Page(const uint8_t* imageData, uint32_t count, bool flag);

// Forgets every engine texture (shutdown).
void GR_Texture_FreeAll();
