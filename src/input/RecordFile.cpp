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
    FILE* file = nullptr;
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

const BlockField kFields[] = {
    {0, 4, KeyboardField<&KeyboardState::lastChar>, false},
    {4, 4100, KeyboardField<&KeyboardState::text>, false},
    {4104, 4, KeyboardField<&KeyboardState::lastKey>, false},
    {4108, 4, KeyboardField<&KeyboardState::key>, false},
    {4112, 256, KeyboardField<&KeyboardState::held>, true},
    {4368, 256, KeyboardField<&KeyboardState::released>, true},
    {4624, 256, KeyboardField<&KeyboardState::pressed>, true},
    {4880, 40, MouseField<&MouseDeviceState::lastButton>, false},
    {4920, 40, MouseField<&MouseDeviceState::button>, false},
    {4960, 50, MouseField<&MouseDeviceState::held>, true},
    {5010, 50, MouseField<&MouseDeviceState::released>, true},
    {5060, 50, MouseField<&MouseDeviceState::pressed>, true},
    {5110, 10, MouseField<&MouseDeviceState::wheelUp>, true},
    {5120, 10, MouseField<&MouseDeviceState::wheelDown>, true},
    {5130, 4, MouseField<&MouseDeviceState::cursorX>, false},
    {5134, 4, MouseField<&MouseDeviceState::cursorY>, false},
};
static_assert(sizeof(KeyboardState::text) == 4100 && sizeof(MouseDeviceState::held) == 50 &&
              sizeof(MouseDeviceState::lastButton) == 40, "the state's tables have the block's sizes");
// Device 0's window position closes the block.
constexpr int32_t kMouseXOffset = 5138, kMouseYOffset = 5142;

}  // namespace

void RecordFile_Encode(uint8_t* block) {
    for (const BlockField& field : kFields) std::memcpy(block + field.offset, field.state(), size_t(field.size));
    std::memcpy(block + kMouseXOffset, &IO_State.mouse.x[0], 4);
    std::memcpy(block + kMouseYOffset, &IO_State.mouse.y[0], 4);
}

void RecordFile_Decode(const uint8_t* block) {
    for (const BlockField& field : kFields) {
        auto* state = static_cast<uint8_t*>(field.state());
        std::memcpy(state, block + field.offset, size_t(field.size));
        if (field.flags) {
            for (int32_t i = 0; i < field.size; ++i) state[i] = state[i] != 0;
        }
    }
    IO_State.keyboard.text[IO_TEXT_MAX] = 0;
    std::memcpy(&IO_State.mouse.x[0], block + kMouseXOffset, 4);
    std::memcpy(&IO_State.mouse.y[0], block + kMouseYOffset, 4);
}

bool RecordFile_IsRecordFile(const char* path) {
    if (platform::FileSystem_CheckPlainFile(path) != platform::FileProblem::None) return false;
    FILE* file = LoadSave_OpenFile(path, "rb");
    if (!file) return false;
    uint8_t block[RECORD_FILE_BLOCK_SIZE];
    bool whole = true;
    size_t read;
    while (whole && (read = std::fread(block, 1, sizeof block, file)) != 0) {
        whole = read == sizeof block;
        for (const BlockField& field : kFields) {
            if (!field.flags) continue;
            for (int32_t i = 0; whole && i < field.size; ++i) whole = block[field.offset + i] <= 1;
        }
    }
    whole = whole && !std::ferror(file);
    std::fclose(file);
    return whole;
}

RecordFileOpen RecordFile_Open(const char* path, bool playback) {
    RecordFile_Close();
    s_file.playback = playback;
    s_file.record = !playback;
    s_file.ended = false;
    const platform::FileProblem problem = platform::FileSystem_CheckPlainFile(path);
    if (playback && problem == platform::FileProblem::NotAFile) return RecordFileOpen::NotAFile;
    if (!playback && problem != platform::FileProblem::Missing && problem != platform::FileProblem::NotAFile &&
        !RecordFile_IsRecordFile(path)) {
        return RecordFileOpen::NotARecordFile;
    }
    s_file.file = LoadSave_OpenFile(path, playback ? "rb" : "w+b");
    if (!s_file.file) return RecordFileOpen::NotOpened;
    std::setvbuf(s_file.file, nullptr, _IONBF, 0);
    return RecordFileOpen::Opened;
}

void RecordFile_Close() {
    if (s_file.file) std::fclose(s_file.file);
    s_file = RecordFileState();
}

bool RecordFile_IsPlayback() { return s_file.playback; }
bool RecordFile_IsRecording() { return s_file.record; }

void RecordFile_ReadFrame() {
    if (!s_file.file || s_file.ended) return;
    uint8_t block[RECORD_FILE_BLOCK_SIZE];
    if (std::fread(block, 1, sizeof block, s_file.file) != sizeof block) {
        s_file.ended = true;
        return;
    }
    RecordFile_Decode(block);
}

bool RecordFile_DisplayCursor(int32_t* x, int32_t* y) {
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
    if (!s_file.file) return;
    uint8_t block[RECORD_FILE_BLOCK_SIZE];
    RecordFile_Encode(block);
    std::fwrite(block, 1, sizeof block, s_file.file);
    std::fflush(s_file.file);
}
