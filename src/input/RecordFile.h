#pragma once

#include <cstdint>

// The record file of -record and -playback: the raw keyboard and mouse state of every frame as
// one fixed-size block, native little-endian, no header. IO_Update reads or writes one block per
// frame for the whole run.

inline constexpr int32_t RECORD_FILE_BLOCK_SIZE = 5146;

// Opens the file: for playback to read, else to write (created or truncated). The request stays
// on when the file cannot be opened, so a failed playback still keeps live input out; false then.
bool RecordFile_Open(const char* path, bool playback);
void RecordFile_Close();
bool RecordFile_IsPlayback();
bool RecordFile_IsRecording();
// Reads the next block into the frame's state; a missing or short block ends playback, after
// which the state stays as the last block left it.
void RecordFile_ReadFrame();
// Appends the frame's state as one block and flushes it.
void RecordFile_WriteFrame();

// Under -record and -playback the game reads the display cursor of its frame, not the live one,
// so that a replay reads what the recording read; a move the game makes shows in the rest of the
// frame. False, and nothing read or kept, when the file is not in use.
bool RecordFile_DisplayCursor(int32_t* x, int32_t* y);
bool RecordFile_MoveDisplayCursor(int32_t x, int32_t y);

// The block of the frame's state, and the frame's state from a block; tables read back as truth
// values and the typed text is always terminated.
void RecordFile_Encode(uint8_t* block);
void RecordFile_Decode(const uint8_t* block);
