#pragma once

// The life of the keyboard and mouse state: set-up, the once-per-frame update that turns the
// pending input into the frame's state (or reads a recorded frame), and shutdown.

// Clears every key and device 0's mouse, makes the key map the identity and opens the record or
// playback file named on the command line (playback wins over record).
void IO_Init();
// First in every frame's game work: the edge flags of the last frame go, then the frame's input
// comes from the playback file, or from the pending input and the input recorder; a record file
// then receives the frame.
void IO_Update();
// Turns the pending input into the frame's state; the first call seeds the pending side from the
// current one. The window reports Shift only as one key: its sides (160, 161) come from what the
// system holds, and count only while Shift itself is held; the second form is told them.
void IO_PollPending();
void IO_PollPending(bool leftShiftHeld, bool rightShiftHeld);
// Closes the record or playback file and lets the input recorder's buffers go.
void IO_Shutdown();
