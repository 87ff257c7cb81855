/*
 * Turns the frame's keyboard and mouse state into fixed-size blocks and back, for one recording or
 * playback at a time. One table of fields drives the encoding, the decoding and the check of an
 * existing file, so the three agree on the layout. Opening sets the mode kept in s_file; after
 * that, frames are read into IO_State through the reader or written from it through a stdio
 * stream.
 */
#include "input/RecordFile.h"

#include "data/files/LoadSave.h"
#include "input/InputState.h"
#include "platform/files/FileSystem.h"

#include <bit>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the record file is little-endian");

namespace {

struct RecordFileState {
    FILE* file = nullptr;  // the recording written
    RecordFileReader reader;  // the recording played back
    bool playback = false;
    bool record = false;
    bool ended = false;  // playback met the end of the file
};
RecordFileState s_file;

// One field of a block: where it lies, how long it is and where it lives in the state. Tables of
// flags hold bytes; the rest are 32-bit words.
struct BlockField {
    int32_t offset;
    int32_t size;
    void* (*state)();
    bool flags;
};

template <auto Member>
void* KeyboardField() {
    return &(IO_State.keyboard.*Member);
}
template <auto Member>
void* MouseField() {
    return &(IO_State.mouse.*Member);
}

using namespace record_block;
const BlockField kFields[] = {
    {kLastChar, 4, KeyboardField<&KeyboardState::lastChar>, false},
    {kText, 4100, KeyboardField<&KeyboardState::text>, false},
    {kLastKey, 4, KeyboardField<&KeyboardState::lastKey>, false},
    {kKey, 4, KeyboardField<&KeyboardState::key>, false},
    {kKeyHeld, 256, KeyboardField<&KeyboardState::held>, true},
    {kKeyReleased, 256, KeyboardField<&KeyboardState::released>, true},
    {kKeyPressed, 256, KeyboardField<&KeyboardState::pressed>, true},
    {kLastButton, 40, MouseField<&MouseDeviceState::lastButton>, false},
    {kButton, 40, MouseField<&MouseDeviceState::button>, false},
    {kButtonHeld, 50, MouseField<&MouseDeviceState::held>, true},
    {kButtonReleased, 50, MouseField<&MouseDeviceState::released>, true},
    {kButtonPressed, 50, MouseField<&MouseDeviceState::pressed>, true},
    {kWheelUp, 10, MouseField<&MouseDeviceState::wheelUp>, true},
    {kWheelDown, 10, MouseField<&MouseDeviceState::wheelDown>, true},
    {kCursorX, 4, MouseField<&MouseDeviceState::cursorX>, false},
    {kCursorY, 4, MouseField<&MouseDeviceState::cursorY>, false},
};
// The copies use the sizes written in the table, so a member that shrank would let memcpy run past
// its end. 40 is ten devices with one 4-byte word each, 50 is ten devices with five button bytes
// each.
static_assert(sizeof(KeyboardState::text) == 4100 && sizeof(MouseDeviceState::held) == 50 &&
              sizeof(MouseDeviceState::lastButton) == 40, "the state's tables have the block's sizes");

}  // namespace

void RecordFile_Encode(uint8_t* block) {
    for (const BlockField& field : kFields) std::memcpy(block + field.offset, field.state(), size_t(field.size));
    // The block has room for device 0's position only, so these two elements of x and y are copied
    // outside the table.
    std::memcpy(block + kMouseX, &IO_State.mouse.x[0], 4);
    std::memcpy(block + kMouseY, &IO_State.mouse.y[0], 4);
}

void RecordFile_Decode(const uint8_t* block) {
    for (const BlockField& field : kFields) {
        auto* state = static_cast<uint8_t*>(field.state());
        std::memcpy(state, block + field.offset, size_t(field.size));
        if (field.flags) {
            // Flag bytes from a file can hold any value; a 7 becomes 1 here, so the state gets
            // only 0 or 1.
            for (int32_t i = 0; i < field.size; ++i) state[i] = state[i] != 0;
        }
    }
    IO_State.keyboard.text[IO_TEXT_MAX] = 0;
    std::memcpy(&IO_State.mouse.x[0], block + kMouseX, 4);
    std::memcpy(&IO_State.mouse.y[0], block + kMouseY, 4);
}

bool RecordFile_IsRecordFile(const char* path) {
    RecordFileReader reader;
    // The size must be whole blocks: 10,292 bytes are two, while 10,300 leave 8 over and are
    // refused. An empty file has no block that could fail, so it passes.
    if (reader.OpenFile(path) != RecordFileReader::Open::Opened || reader.rest() != 0) return false;
    uint8_t block[RECORD_FILE_BLOCK_SIZE];
    for (int64_t b = 0; b < reader.blocks(); ++b) {
        if (!reader.Next(block)) return false;
        for (const BlockField& field : kFields) {
            if (!field.flags) continue;
            for (int32_t i = 0; i < field.size; ++i)
                if (block[field.offset + i] > 1) return false;
        }
    }
    return true;
}

RecordFileOpen RecordFile_Open(const char* path, bool playback) {
    RecordFile_Close();
    s_file.playback = playback;
    s_file.record = !playback;
    s_file.ended = false;
    if (playback) {
        switch (s_file.reader.OpenFile(path)) {
        case RecordFileReader::Open::Opened: return RecordFileOpen::Opened;
        case RecordFileReader::Open::NotAFile: return RecordFileOpen::NotAFile;
        default: return RecordFileOpen::NotOpened;
        }
    }
    // This check must come before the open below, since w+b truncates a file at once. A missing
    // path skips it, having no contents to lose, and so does one that is not a plain file, which
    // the reader would refuse anyway.
    const platform::FileProblem problem = platform::FileSystem_CheckPlainFile(path);
    if (problem != platform::FileProblem::Missing && problem != platform::FileProblem::NotAFile &&
        !RecordFile_IsRecordFile(path)) {
        return RecordFileOpen::NotARecordFile;
    }
    s_file.file = LoadSave_OpenFile(path, "w+b");
    if (!s_file.file) return RecordFileOpen::NotOpened;
    // Must come before the first write; without a stdio buffer, a frame's bytes do not wait in the
    // process.
    std::setvbuf(s_file.file, nullptr, _IONBF, 0);
    return RecordFileOpen::Opened;
}

void RecordFile_Close() {
    if (s_file.file) std::fclose(s_file.file);
    s_file.file = nullptr;
    s_file.reader.Close();
    s_file.playback = s_file.record = s_file.ended = false;
}

bool RecordFile_IsPlayback() { return s_file.playback; }
bool RecordFile_IsRecording() { return s_file.record; }

void RecordFile_ReadFrame() {
    if (!s_file.reader.IsOpen() || s_file.ended) return;
    uint8_t block[RECORD_FILE_BLOCK_SIZE];
    if (!s_file.reader.Next(block)) {
        // Stays set until the next open or close, so later frames return early and leave IO_State
        // alone.
        s_file.ended = true;
        return;
    }
    // Reached only with a complete block, so a short one never changes part of the state.
    RecordFile_Decode(block);
}

bool RecordFile_DisplayCursor(int32_t* x, int32_t* y) {
    // The mode flags decide, not an open file, so this also holds after a failed open or past the
    // end of playback.
    if (!s_file.playback && !s_file.record) return false;
    *x = IO_State.mouse.cursorX;
    *y = IO_State.mouse.cursorY;
    return true;
}

bool RecordFile_MoveDisplayCursor(int32_t x, int32_t y) {
    if (!s_file.playback && !s_file.record) return false;
    IO_State.mouse.cursorX = x;
    IO_State.mouse.cursorY = y;
    return true;
}

void RecordFile_WriteFrame() {
    // Tests the stream, so nothing is written in playback or after a failed open.
    if (!s_file.file) return;
    uint8_t block[RECORD_FILE_BLOCK_SIZE];
    RecordFile_Encode(block);
    std::fwrite(block, 1, sizeof block, s_file.file);
    std::fflush(s_file.file);
}
