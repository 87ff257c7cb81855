#pragma once

#include <cstdint>

// The least of the sequences that game preparation calls, until layers and sequences are built.

// True when the sequences are ready; there are none yet.
bool Sequence_Prepare();

// Draws one frame. Until layers and views are built, the draw events run as dispatch passes in
// their order, as for one view: pre-draw, draw begin, draw, draw end, post-draw, draw GUI begin,
// draw GUI, draw GUI end.
void Draw_Screen();
