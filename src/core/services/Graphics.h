#pragma once

#include "graphics/device/Display.h"

#include <cstdint>

// The runner core's side of the display device: its connection to the window and the frame loop.
// The frame's begin, end and present, and the countdown's steps, are the display's
// (graphics/device/Display.h).

// Gives the display the window's state, the frame pacing values and the loop's services; before
// GR_D3D_Init.
void Runner_ConnectDisplay();
