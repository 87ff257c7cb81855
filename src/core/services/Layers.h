#pragma once

// The least of the sequences that game preparation calls, until layers and sequences are built.

// True when the sequences are ready; there are none yet.
bool Sequence_Prepare();
