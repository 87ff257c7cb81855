/*
 * Turns input state into one flat buffer of 32-bit words and back. A recording is a header, a
 * zero-terminated name and then equal-sized frames whose layout follows from the flags alone, so
 * CollectFrame, ApplyFrame and InputRecorder_FrameSize have to change together. StartRecording
 * writes the header, RecordFrame appends frames, and Save fills in the frame count and compresses
 * the result. On the way back Load checks the data before it touches the random generator, and
 * PlaybackFrame then takes one frame per call. Both directions share flags, frameCount and
 * frameIndex.
 */
#include "input/InputRecorder.h"

#include "data/structures/DSMapServices.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/files/LoadSave.h"
#include "functions/Random.h"
#include "input/InputState.h"
#include "network/AsyncRequest.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <iterator>

InputRecorder g_InputRecorder;

namespace {

constexpr int32_t kWord = 4;
// 4 + 5 x 3 + 2 = 21 here, and 2 + 256 x 3 + 3 = 773 below. A value added to CollectFrame has to
// be counted too, or the frame size no longer matches what is written.
constexpr int32_t kDeviceValues = 21;    // x, y, last button, button, 5 x 3 button flags, 2 wheel flags
constexpr int32_t kKeyboardValues = 773;  // last key, key, 256 x 3 key flags, 3 any-key flags
// Version, seed, index, 16 state words, reserved word, frame count, flags; the name follows.
constexpr int32_t kHeaderWords = 22;
// Playback ends once fewer than this many bytes are left to read.
constexpr int32_t kPlaybackEndMargin = 16;

// The ten-device bit is tested first, so both mouse bits together still give ten devices.
int32_t RecordedDevices(int32_t flags) {
    if (flags & INPUT_RECORD_ALL_MICE) return IO_DEVICE_COUNT;
    return (flags & INPUT_RECORD_MOUSE) ? 1 : 0;
}

// The values of one frame, held without allocating: at most every device and the keyboard.
class FrameValues {
public:
    // 10 x 21 + 773 = 983 words, reached exactly when all devices and the keyboard are recorded.
    // Add relies on this bound.
    static constexpr int32_t kCapacity = IO_DEVICE_COUNT * kDeviceValues + kKeyboardValues;
    void Add(std::initializer_list<int32_t> values) {
        for (int32_t value : values) values_[size_t(count_++)] = value;
    }
    int32_t* data() { return values_.data(); }
    int32_t size() const { return count_; }

private:
    // Left uninitialized: only the first count_ elements mean anything.
    std::array<int32_t, kCapacity> values_;
    int32_t count_ = 0;
};

// Frame values in the order they are written: per recorded device, then the keyboard.
void CollectFrame(int32_t flags, FrameValues* values) {
    const MouseDeviceState& m = IO_State.mouse;
    for (int32_t d = 0; d < RecordedDevices(flags); ++d) {
        // The casts are needed because a braced list of int32_t refuses the narrowing from
        // uint32_t; the uint8_t flags widen by themselves.
        values->Add({m.x[d], m.y[d], int32_t(m.lastButton[d]), int32_t(m.button[d])});
        for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b) values->Add({m.held[d][b], m.released[d][b], m.pressed[d][b]});
        values->Add({m.wheelUp[d], m.wheelDown[d]});
    }
    if (!(flags & INPUT_RECORD_KEYBOARD)) return;
    // The last character, the typed text and the key map are not part of a frame, so they stay
    // live during playback.
    const KeyboardState& k = IO_State.keyboard;
    values->Add({int32_t(k.lastKey), int32_t(k.key)});
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) values->Add({k.held[key], k.released[key], k.pressed[key]});
    values->Add({k.anyPressed, k.anyReleased, k.anyHeld});
}

// Reads the values of one frame, in the order CollectFrame wrote them, into the frame's state.
class FrameReader {
public:
    explicit FrameReader(const int32_t* values) : next_(values) {}
    int32_t Value() { return *next_++; }
    // Makes any nonzero word 1. A plain cast would keep only the low byte and turn a stored 256
    // into 0.
    uint8_t Flag() { return *next_++ != 0; }

private:
    const int32_t* next_;
};

// Needs InputRecorder_FrameSize(flags) bytes at values. Devices the flags leave out, and the
// keyboard without its bit, keep what the poll put there.
void ApplyFrame(int32_t flags, const int32_t* values) {
    FrameReader read(values);
    MouseDeviceState& m = IO_State.mouse;
    for (int32_t d = 0; d < RecordedDevices(flags); ++d) {
        m.x[d] = read.Value();
        m.y[d] = read.Value();
        m.lastButton[d] = uint32_t(read.Value());
        m.button[d] = uint32_t(read.Value());
        for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b) {
            m.held[d][b] = read.Flag();
            m.released[d][b] = read.Flag();
            m.pressed[d][b] = read.Flag();
        }
        m.wheelUp[d] = read.Flag();
        m.wheelDown[d] = read.Flag();
    }
    if (!(flags & INPUT_RECORD_KEYBOARD)) return;
    KeyboardState& k = IO_State.keyboard;
    k.lastKey = uint32_t(read.Value());
    k.key = uint32_t(read.Value());
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) {
        k.held[key] = read.Flag();
        k.released[key] = read.Flag();
        k.pressed[key] = read.Flag();
    }
    k.anyPressed = read.Flag();
    k.anyReleased = read.Flag();
    k.anyHeld = read.Flag();
}

void WriteWords(IBuffer* buffer, const int32_t* words, size_t count) {
    buffer->WriteArray(buffer_u8, reinterpret_cast<const uint8_t*>(words), int(count * sizeof(int32_t)));
}

// Where a loaded recording's frames begin, once its header has been checked against the data; -1
// with the reason on the console when the data is no recording this build can play.
int32_t CheckRecording(const uint8_t* data, int32_t size, int32_t* frames, int32_t* flags, std::string* name) {
    int32_t header[kHeaderWords];
    if (size < int32_t(sizeof header)) {
        g_DebugConsole->Output("Input playback is truncated: %d bytes\n", size);
        return -1;
    }
    // Copied rather than cast, since a byte pointer gives no promise of int32_t alignment.
    std::memcpy(header, data, sizeof header);
    if (header[0] != INPUT_RECORDING_VERSION) {
        g_DebugConsole->Output("Version mismatch in input playback %d to %d \n", header[0], INPUT_RECORDING_VERSION);
        return -1;
    }
    *frames = header[20];
    *flags = header[21];
    const auto* nameStart = reinterpret_cast<const char*>(data + sizeof header);
    // With exactly 88 bytes the search covers nothing, so a header without even an empty name is
    // refused.
    const void* terminator = std::memchr(nameStart, 0, size_t(size) - sizeof header);
    if (!terminator) {
        g_DebugConsole->Output("Input playback is truncated: its name has no end\n");
        return -1;
    }
    // Tested before the frame size is used, because InputRecorder_FrameSize ignores bits it does
    // not know.
    if (*flags & ~(INPUT_RECORD_MOUSE | INPUT_RECORD_ALL_MICE | INPUT_RECORD_KEYBOARD)) {
        g_DebugConsole->Output("Input playback has unknown flags %d\n", *flags);
        return -1;
    }
    // The first byte after the name's zero: the name "abc" has its zero at byte 91, so the frames
    // start at 92.
    const int32_t start = int32_t(static_cast<const char*>(terminator) - reinterpret_cast<const char*>(data)) + 1;
    // Computed in 64 bits, as a large frame count times up to 3932 bytes does not fit in 32. One
    // mouse, the name "abc" and 10 frames need 92 + 10 x 84 = 932 bytes.
    const int64_t expected = int64_t(start) + int64_t(*frames) * InputRecorder_FrameSize(*flags);
    // Without flags a frame takes 0 bytes and any count would match, so a negative one needs its
    // own test.
    if (*frames < 0 || expected != size) {
        g_DebugConsole->Output("Input playback of %d frames does not match its %d bytes\n", *frames, size);
        return -1;
    }
    name->assign(nameStart, size_t(start) - sizeof header - 1);
    return start;
}

// The whole file from the save area, else the game's folder; null when neither has it.
char* ReadRecordingFile(const char* fileName, int* size) {
    // A file in the save area hides one of the same name in the game's folder, even if reading it
    // then fails.
    if (LoadSave_SaveFileExists(fileName)) return LoadSave_ReadSaveFile(fileName, size);
    if (LoadSave_BundleFileExists(fileName)) return LoadSave_ReadBundleFile(fileName, size);
    return nullptr;
}

// The game learns that the recording ran out through the system async event (subtype 75) with the
// map {"type": "ReplayPlaybackStopped"}.
void PostPlaybackStopped() {
    Async_PostMapEvent(DS_CreateMapFromPairs(1, "type", 0.0, "ReplayPlaybackStopped"), 75);
}

}  // namespace

// One mouse takes 84 bytes, all ten devices 840 and the keyboard 3092, so the largest frame is
// 3932. No flags give 0.
int32_t InputRecorder_FrameSize(int32_t flags) {
    const int32_t keyboard = (flags & INPUT_RECORD_KEYBOARD) ? kKeyboardValues : 0;
    return (RecordedDevices(flags) * kDeviceValues + keyboard) * kWord;
}

void InputRecorder::StartRecording(int32_t recordFlags) {
    if (playing) {
        g_DebugConsole->Output("Input already playing back, can't record\n");
        return;
    }
    if (recording) {
        g_DebugConsole->Output("Input already recording, can't record\n");
        return;
    }
    if (recordBuffer != -1) {
        g_DebugConsole->Output("Record buffer already set, can't record\n");
        return;
    }
    recordBuffer = Buffer_Create(1024, buffer_grow, 1);
    IBuffer* buffer = Buffer_Get(recordBuffer);
    if (!buffer) {
        recordBuffer = -1;
        return;
    }
    recording = true;
    flags = recordFlags;
    RandomState random;
    Random_SaveState(&random);
    // The frame count and flags are left out here and written separately, so that their position
    // can be noted in between.
    int32_t header[kHeaderWords - 2] = {INPUT_RECORDING_VERSION, int32_t(random.seed), int32_t(random.index)};
    std::memcpy(header + 3, random.words, sizeof random.words);
    header[19] = 0;
    WriteWords(buffer, header, std::size(header));
    // Byte 80, where Save later writes the final count over the zero that goes in next.
    headerPosition = buffer->position;
    frameCount = 0;
    const int32_t counts[2] = {frameCount, flags};
    WriteWords(buffer, counts, 2);
    // The length includes the terminating zero, which CheckRecording needs to find the first
    // frame. A name set after this point does not reach the recording.
    buffer->WriteArray(buffer_u8, reinterpret_cast<const uint8_t*>(name.c_str()), int(name.size() + 1));
    frameIndex = 0;
}

void InputRecorder::RecordFrame() {
    if (!recording) {
        g_DebugConsole->Output("Not recording, can't record frame\n");
        return;
    }
    IBuffer* buffer = Buffer_Get(recordBuffer);
    if (!buffer) {
        g_DebugConsole->Output("Unable to find RecordBuffer, can't record frame\n");
        return;
    }
    // Counted in memory only; the header keeps its zero until Save.
    ++frameCount;
    ++frameIndex;
    FrameValues values;
    CollectFrame(flags, &values);
    WriteWords(buffer, values.data(), size_t(values.size()));
}

void InputRecorder::Save(const char* fileName) {
    // Recording ends even if a later step fails. When compressing fails the buffer is kept, so
    // Save can be called again, and until then StartRecording refuses.
    recording = false;
    IBuffer* buffer = Buffer_Get(recordBuffer);
    if (!buffer) {
        g_DebugConsole->Output("Unable to find RecordBuffer, can't save recording\n");
        return;
    }
    // Noted before the count is written, so that the position can go back behind the last frame.
    const int32_t end = buffer->usedSize;
    buffer->Seek(buffer_seek_start, headerPosition);
    WriteWords(buffer, &frameCount, 1);
    buffer->Seek(buffer_seek_start, end);
    int compressedSize = 0;
    uint8_t* compressed = buffer->Compress(0, -1, &compressedSize);
    if (!compressed || compressedSize == 0) {
        MemoryManager_Free(compressed);
        g_DebugConsole->Output("Unable to Compress buffer\n");
        return;
    }
    LoadSave_WriteSaveFile(fileName, compressed, compressedSize);
    MemoryManager_Free(compressed);
    Buffer_Free(recordBuffer);
    recordBuffer = -1;
}

void InputRecorder::Load(const char* fileName) {
    int fileSize = 0;
    // A null name or a file that cannot be read returns before anything changes, so a recording
    // loaded earlier stays in place.
    char* file = fileName ? ReadRecordingFile(fileName, &fileSize) : nullptr;
    if (!file) {
        g_DebugConsole->Output("Unable to load file unable to playback input %s\n", fileName ? fileName : "");
        return;
    }
    // A recording refused below plays nothing: it ends in its first frame.
    playbackDataSize = 0;
    IBuffer packed(file, fileSize, buffer_fixed, 1, true);
    packed.usedSize = packed.size;
    int size = 0;
    uint8_t* data = packed.Decompress(&size);
    if (!data) {
        g_DebugConsole->Output("Unable to decompress input playback %s\n", fileName);
        return;
    }
    if (playbackBuffer != -1) Buffer_Free(playbackBuffer);
    playbackBuffer = Buffer_CreateFromMemory(data, size, true, buffer_fixed, 1);
    IBuffer* buffer = Buffer_Get(playbackBuffer);
    if (!buffer) {
        playbackBuffer = -1;
        return;
    }
    // Locals, because CheckRecording can fill in the frame count and flags and still refuse; the
    // members change only once the data is accepted.
    int32_t frames = 0, recordedFlags = 0;
    std::string recordedName;
    const int32_t start = CheckRecording(buffer->data, buffer->size, &frames, &recordedFlags, &recordedName);
    if (start < 0) return;
    RandomState random;
    // Header words 1, 2 and 3 to 18, as StartRecording laid them out. The generator is restored
    // here and not in StartPlayback, so random numbers drawn between the two calls shift what the
    // replay gets.
    std::memcpy(&random.seed, buffer->data + 4, 4);
    std::memcpy(&random.index, buffer->data + 8, 4);
    std::memcpy(random.words, buffer->data + 12, sizeof random.words);
    Random_RestoreState(&random);
    frameCount = frames;
    flags = recordedFlags;
    name = recordedName;
    buffer->Seek(buffer_seek_start, start);
    playbackDataSize = size;
    frameIndex = 0;
    g_DebugConsole->Output("Found input playback of %d frames \n", frameCount);
}

// Does not rewind: Load puts the position at the first frame. Started again after the end without
// a new Load, playback stops in its first frame.
void InputRecorder::StartPlayback() {
    if (playing) {
        g_DebugConsole->Output("Input already playing back\n");
        return;
    }
    if (recording) {
        g_DebugConsole->Output("Input already recording, can't playback\n");
        return;
    }
    playing = true;
}

void InputRecorder::PlaybackFrame() {
    if (recording) {
        g_DebugConsole->Output("Recording, can't playback frame\n");
        return;
    }
    IBuffer* buffer = Buffer_Get(playbackBuffer);
    if (!buffer) {
        g_DebugConsole->Output("Unable to find PlayBuffer, can't playback frame\n");
        return;
    }
    const int32_t frameSize = InputRecorder_FrameSize(flags);
    // A frame is played only while more than 16 bytes are left and it fits whole. In a 932-byte
    // recording with 84-byte frames the last one starts at 848, below 916, and plays; the next
    // call finds position 932 and stops. After a refused Load the size is 0, so playback stops at
    // once.
    if (int64_t(buffer->position) >= int64_t(playbackDataSize) - kPlaybackEndMargin ||
        int64_t(buffer->position) + frameSize > buffer->size) {
        g_DebugConsole->Output("Ending playback as we have reached the end of the buffer %d\n", playbackDataSize);
        // Cleared before the event is posted, so this playback no longer blocks a new one when the
        // game hears of its end. The frame keeps the live input that was polled before.
        playing = false;
        PostPlaybackStopped();
        return;
    }
    ++frameIndex;
    std::array<int32_t, FrameValues::kCapacity> values;
    buffer->ReadBytes(values.data(), kWord, frameSize / kWord);
    ApplyFrame(flags, values.data());
}
