#pragma once

#include "layers/Background.h"

#include <cstdint>

// The least of the sequences that game preparation calls, until layers and sequences are built.

// True when the sequences are ready; there are none yet.
bool Sequence_Prepare();

// Draws one frame until room drawing is built: the views update, the pre-draw events draw on the
// window, each visible view's draw events (draw begin, draw, draw end) draw through its camera into
// the application surface (or the view's own surface), the post-draw events follow, the surface
// stack is checked to be balanced, the application surface goes on the window and the GUI events
// draw over it.
void Draw_Screen();
// True while the GUI events draw.
const bool* Draw_GuiDrawingFlag();

struct RValue;
struct TVObjectBase;
// The tile-set texture builtins, registered with the layer builtins: texture_get_uvs of the tile
// set's texture handle, and the handle itself as a pointer value. A missing tile set is reported.
void tileset_get_uvs(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void tileset_get_texture(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
