#pragma once

class IBuffer;

// The global section of the engine's save state: the global count, the global object's members
// 0 .. count-1, and the globalvar flags, every number as an s32.
void Variable_Global_SaveState(IBuffer* buffer);
// Restores a section written by Variable_Global_SaveState. A state written for another global
// count reports "Save game format has changed" and changes nothing.
bool Variable_Global_LoadState(IBuffer* buffer);
