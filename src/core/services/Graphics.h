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

// The frame's use of the device, until it exists: the target is bound and the frame finished
// with nothing to present. Finishing answers false: there is no device.
void GR_D3D_Start_Frame();
bool GR_D3D_Finish_Frame(bool present);
// Whether the present blocks until the vertical blanks of its swap interval, so that vertical
// sync can pace the frames. Without a device nothing blocks: false.
bool GR_D3D_PresentBlocks();
// The window-size countdown: the requested size and mode are applied to the window; the device
// reset after the last one has nothing to reset (true).
void GR_Apply_Window_Size();
bool GR_D3D_ResetDevice();
