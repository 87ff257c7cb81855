#pragma once

#include <cstdint>

struct VisibleBounds;

// One frame of the running room: the application surface, the pre-draw event on the window, every
// visible view (or the whole room) drawn into the surface layer by layer, the post-draw event, the
// surface onto the window, the GUI events and the cursor sprite. Called by the frame loop.
void Draw_Screen();
// The pre-draw event alone, on the whole window as Draw_Screen runs it: for a frame that steps the
// game's logic without drawing, because games place their cameras there and the step reads the
// mouse through them.
void Draw_PreDrawEvent();
// The room once for a view whose viewport, camera and target are set: the clear, draw begin, the
// layers and draw end. The rectangle becomes the visible bounds.
void Draw_View(const VisibleBounds& view);
// Sizes the application surface for the running room, at room start and after a load: the extent
// of its visible views' ports (at least 8 x 8) when it has views on, else the room's size; the
// drawing size follows when the size changes.
void Draw_ResizeApplicationSurface();
// True while the GUI events draw.
const bool* Draw_GuiDrawingFlag();
