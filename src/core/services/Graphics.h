#pragma once

#include <cstdint>

// The least of the graphics device and textures that start-up calls, until that subsystem is
// built.

// Creates the device and swap chain for the window; false on failure, as without a window.
// Nothing to create yet but an empty texture table.
bool GR_D3D_Init(int width, int height, uint32_t flags);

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
