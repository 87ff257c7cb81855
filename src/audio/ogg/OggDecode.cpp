#include "audio/ogg/OggDecode.h"

#include "audio/AudioEngine.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Sound.h"
#include "audio/ogg/OggMemoryReader.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <climits>

namespace {

// The most one decoded sound may claim: the memory manager's blocks stay below 4 GiB, and the
// mixer's sizes are 32-bit.
constexpr int64_t kMaxDecodedBytes = INT32_MAX;

}  // namespace

int32_t DecompressOgg(cAudio_Sound* sound) {
    if (!sound->oggData || sound->oggSize <= 0) return 0;
    const char* name = sound->fileName ? sound->fileName : "";
    g_DebugConsole->Output("Decoding ogg %s ...\n", name);
    OggMemoryReader reader{sound->oggData, size_t(sound->oggSize), 0};
    OggVorbis_File stream;
    const int opened = ov_open_callbacks(&reader, &stream, nullptr, 0, OggMemoryReader::kCallbacks);
    if (opened != 0) {
        g_DebugConsole->Output("Error %d opening ogg stream for %s\n", opened, name);
        return 0;
    }
    const vorbis_info* info = ov_info(&stream, -1);
    const int channels = info ? info->channels : 0;
    const long rate = info ? info->rate : 0;
    // A damaged stream gives a negative total (an error code) or an absurd one: refused before any
    // allocation.
    const int64_t frames = ov_pcm_total(&stream, -1);
    const int64_t frameBytes = channels == 1 ? 2 : 4;
    const int64_t expected = frames > 0 && frames <= kMaxDecodedBytes / frameBytes ? frames * frameBytes : -1;
    auto* data = expected > 0 && channels > 0 && rate > 0 && rate <= INT32_MAX
                     ? static_cast<char*>(MemoryManager_Alloc(size_t(expected), __FILE__, __LINE__, false))
                     : nullptr;
    if (!data) {
        // The total may be any 64-bit value: it is bounded before it is multiplied.
        const int64_t claimed = std::clamp<int64_t>(frames, INT32_MIN, INT32_MAX) * frameBytes;
        g_DebugConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                               int(std::clamp<int64_t>(claimed, INT32_MIN, INT32_MAX)), name);
        ov_clear(&stream);
        return 0;
    }
    int64_t decoded = 0;
    while (decoded < expected) {
        int bitstream = 0;
        const long got = ov_read(&stream, data + decoded, int(expected - decoded), &bitstream);
        if (got < 0) g_DebugConsole->Output("ov_read error: %d\n", int(got));
        if (got <= 0) break;
        decoded += got;
    }
    if (decoded != expected) {
        g_DebugConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", int(decoded), int(expected));
    }
    ov_clear(&stream);
    // The buffer takes whole frames of its own format only.
    decoded -= decoded % frameBytes;
    int32_t buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data, int32_t(decoded), int32_t(rate));
    if (Audio_CheckALError("DecompressOgg: alBufferData") != AL_NO_ERROR || buffer == 0) {
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        MemoryManager_Free(data);
        return 0;
    }
    alBufferOwnData(buffer);
    return buffer;
}
