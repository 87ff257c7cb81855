#pragma once

#include "input/RecordFormat.h"

#include <cstdint>

// The record file of -record and -playback in use (its format is in RecordFormat.h): IO_Update
// reads or writes one block per frame for the whole run.

// What opening the file came to.
enum class RecordFileOpen {
    Opened,
    NotOpened,       // missing, unreadable or unwritable
    NotAFile,        // playback of a folder or anything else that is not a plain file
    NotARecordFile,  // recording would overwrite a file that holds something else
};
// Opens the file: for playback to read, else to write (created or truncated). A file that is there
// already is only ever overwritten when it is a record file itself (whole blocks whose flag tables
// hold truth values), so that a slip of the command line costs no other file. The request stays on
// when the file is not opened, so a failed playback still keeps live input out.
RecordFileOpen RecordFile_Open(const char* path, bool playback);
// Whether the file holds nothing but record blocks; an empty file does.
bool RecordFile_IsRecordFile(const char* path);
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
