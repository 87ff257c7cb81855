/*
 * Turns a range of a script buffer into a playable sound and deletes such sounds again. Creation
 * checks its arguments before it takes a table slot, then copies the bytes into a mixer buffer and
 * places a hold on the script buffer. From the moment the slot is filled, each failure empties it
 * again. Freeing runs the other way: voices first, then the hold, then the record.
 */
#include "audio/buffers/BufferSound.h"

#include "audio/AudioEngine.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "audio/buffers/EmptySlot.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kBufferSoundGrowth = 16;
constexpr int32_t kMinBufferSoundRate = 8000;
constexpr int32_t kMaxBufferSoundRate = 48000;

bool ValidLayout(int32_t channels) { return channels == kAudioMono || channels == kAudioStereo || channels == kAudio3D; }

// Whatever is not unsigned 8-bit is treated as 16-bit, so the caller must have rejected other
// formats. The 3D layout falls into the mono case.
int32_t MixerFormat(int32_t format, int32_t channels) {
    const bool stereo = channels == kAudioStereo;
    if (format == kAudioFormatU8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// Deletes the record in the slot (and with it any mixer buffer it holds).
void Discard(int64_t slot) { BufferSoundTable.ReleaseElement(slot); }

}  // namespace

int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int64_t offset, int64_t length,
                                int32_t channels) {
    if (format != kAudioFormatU8 && format != kAudioFormatS16) {
        Error_Report("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)");
        return -1;
    }
    const IBuffer* source = Buffer_Get(buffer);
    if (!source) {
        g_DebugConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", buffer);
        return -1;
    }
    if (source->type == buffer_grow) {
        g_DebugConsole->Output("audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n");
        return -1;
    }
    if (source->usedSize <= 0) {
        g_DebugConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", buffer);
        return -1;
    }
    // A rate outside the range is pulled to the nearest limit without a message: 4000 plays as
    // 8000 and 96000 as 48000. The length below is worked out from the adjusted rate.
    rate = std::clamp(rate, kMinBufferSoundRate, kMaxBufferSoundRate);
    if (!ValidLayout(channels)) {
        Error_Report("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    // The range is checked whole against the used bytes, so the mixer never reads past them.
    if (offset < 0) offset = 0;
    const int64_t used = source->usedSize;
    if (length == 0 && offset < used) length = used - offset;
    // With 1000 used bytes and offset 200, length 0 becomes 800 and a length of 900 is refused.
    // Subtracting the offset avoids the overflow that offset + length could give. An offset at or
    // past the end leaves length 0 as it is and fails here too.
    if (length <= 0 || offset >= used || length > used - offset) {
        g_DebugConsole->Output("audio_create_buffer_sound: not enough data in buffer to create sound with offset %lld "
                               "length %lld\n",
                               static_cast<long long>(offset), static_cast<long long>(length));
        return -1;
    }
    const int64_t slot = Audio_TakeEmptySlot(BufferSoundTable, kBufferSoundGrowth);
    auto* sound = new cAudio_Sound;
    BufferSoundTable.items[slot] = sound;
    int32_t mixerBuffer = 0;
    alGenBuffers(1, &mixerBuffer);
    // Stored before the error check, so that discarding the record also deletes the mixer buffer.
    sound->mixerBuffer = mixerBuffer;
    if (Audio_CheckALError("Audio_CreateBufferSound(1)") != AL_NO_ERROR) {
        Discard(slot);
        return -1;
    }
    auto* bytes = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(length), __FILE__, __LINE__, false));
    std::memcpy(bytes, source->data + offset, size_t(length));
    const int32_t mixerFormat = MixerFormat(format, channels);
    alBufferData(mixerBuffer, mixerFormat, bytes, int32_t(length), rate);
    if (Audio_CheckALError("Audio_CreateBufferSound(2)") != AL_NO_ERROR) {
        // The copy still belongs to this function here, so it has to be freed by hand.
        MemoryManager_Free(bytes);
        Discard(slot);
        g_DebugConsole->Output("audio_create_buffer_sound: can't create buffer from this data - please check the "
                               "parameters\n");
        return -1;
    }
    // Hands the copied bytes to the mixer buffer, which is why the success path does not free
    // them.
    alBufferOwnData(mixerBuffer);
    sound->channels = channels == kAudioStereo ? 2 : 1;
    // Bytes divided by bytes per second: 88200 bytes of 16-bit stereo at 44100 Hz are 88200 /
    // (44100 * 2 * 2) = 0.5 seconds.
    sound->length = float(double(length) / (double(rate) * Mixer_FormatBytesPerSample(mixerFormat) * sound->channels));
    sound->bufferIndex = buffer;
    // Taken last, once nothing can fail, so no error path has to release it.
    sound->bufferHold = Buffer_Hold(buffer);
    return kBufferSoundIdBase + int32_t(slot);
}

int32_t Audio_FreeBufferSound(int32_t id) {
    // An id below the base gives a negative slot, but the slot is not used until the lookup has
    // succeeded.
    const int64_t slot = int64_t(id) - kBufferSoundIdBase;
    cAudio_Sound* sound = Audio_TableEntry(BufferSoundTable, id, kBufferSoundIdBase);
    if (!sound) return 0;
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        // Stopped at once, not faded, so that the sources let go of the mixer buffer before it is
        // deleted. Audio_StopVoice looks the sound up by id, so the record must still be in its
        // table.
        if (VoiceTable.items[i]->sound == id) Audio_StopVoice(VoiceTable.items[i], true);
    }
    const IBuffer* held = Buffer_GetHeld(sound->bufferHold);
    // The count is looked at before the release changes it. The message does not prevent the
    // release.
    if (held && held->inUseCount <= 0) g_DebugConsole->Output("Decrementing buffer ref count to less than zero\n");
    // The hold is stored in the record, so it has to be released before the record is deleted.
    Buffer_Release(sound->bufferHold);
    Discard(slot);
    return 1;
}
