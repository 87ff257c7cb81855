#pragma once

#include <cstdint>
#include <string>

// The record file of -record and -playback: the raw keyboard and mouse state of every frame as
// one fixed-size block, native little-endian, no header. This header is the one description of
// the format, for the runner and for the tools that read recordings; it needs nothing of the
// runner, so a tool links its reader alone.

inline constexpr int32_t RECORD_FILE_BLOCK_SIZE = 5146;

// Where each part of the frame's state lies in a block. Flags are bytes, one per key code, or one
// per device and button (device-major, the system mouse first, five buttons a device); the rest
// are 32-bit words, a word per device for the mouse's buttons. Device 0's window position closes
// the block.
namespace record_block {
inline constexpr int32_t kLastChar = 0;
inline constexpr int32_t kText = 4;  // 4,100 bytes
inline constexpr int32_t kLastKey = 4104;
inline constexpr int32_t kKey = 4108;
inline constexpr int32_t kKeyHeld = 4112;
inline constexpr int32_t kKeyReleased = 4368;
inline constexpr int32_t kKeyPressed = 4624;
inline constexpr int32_t kLastButton = 4880;
inline constexpr int32_t kButton = 4920;
inline constexpr int32_t kButtonHeld = 4960;
inline constexpr int32_t kButtonReleased = 5010;
inline constexpr int32_t kButtonPressed = 5060;
inline constexpr int32_t kWheelUp = 5110;
inline constexpr int32_t kWheelDown = 5120;
inline constexpr int32_t kCursorX = 5130;
inline constexpr int32_t kCursorY = 5134;
inline constexpr int32_t kMouseX = 5138;
inline constexpr int32_t kMouseY = 5142;
static_assert(kMouseY + 4 == RECORD_FILE_BLOCK_SIZE, "the mouse position closes the block");
}  // namespace record_block

// Reads a record file's blocks in order. Only a plain file is opened: a folder, a device or a FIFO
// is refused before anything is read, and opening never waits for a FIFO's writer.
class RecordFileReader {
public:
    enum class Open { Opened, CannotOpen, NotAFile };

    RecordFileReader() = default;
    ~RecordFileReader() { Close(); }
    RecordFileReader(const RecordFileReader&) = delete;
    RecordFileReader& operator=(const RecordFileReader&) = delete;

    // Opens the file at the path (closing one open before); for CannotOpen, error() says why.
    Open OpenFile(const char* path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    // The whole blocks the file held when it was opened, and the bytes after them.
    int64_t blocks() const { return blocks_; }
    int64_t rest() const { return rest_; }
    // Reads the next block (RECORD_FILE_BLOCK_SIZE bytes); false at the end of the file, at a block
    // cut short, when reading fails, or when no file is open.
    bool Next(uint8_t* block);

private:
    int fd_ = -1;
    std::string error_;
    int64_t blocks_ = 0, rest_ = 0;
};
