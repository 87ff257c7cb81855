/*
 * Fills the sound table from the game data in two steps. Audio_Load builds one sound and one name
 * per table entry and leaves empty entries in place, so a sound's id stays equal to its position.
 * Audio_WAVs then links the sounds of one group to their bytes by audio index, so it has to run
 * after the records exist. The sounds point into the file image without copying, so the image must
 * outlive their use of it.
 */
#include "audio/Sound.h"

#include "audio/groups/AudioGroupList.h"

#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

namespace {

// Size of one sound record of "SOND".
constexpr uint32_t kSoundRecordSize = 36;

// Storage kinds of a sound record.
constexpr int32_t kStreamedLast = 100;
constexpr int32_t kCompressedInMemory = 102;
constexpr int32_t kDecompressOnLoad = 103;

// Kinds 1 to 100 set both streamed and compressed, 102 sets compressed alone, and 103 sets
// decompressOnLoad alone. Any other value, such as 0 or 101, leaves all three false, and IsOgg is
// then false too.
void SetStorageKind(cAudio_Sound* sound, int32_t kind) {
    sound->streamed = kind >= 1 && kind <= kStreamedLast;
    sound->compressed = sound->streamed || kind == kCompressedInMemory;
    sound->decompressOnLoad = kind == kDecompressOnLoad;
}

cAudio_Sound* LoadFromChunk(GameDataView& file, uint32_t record) {
    if (!file.Require(record, kSoundRecordSize)) return nullptr;
    const char* fileName = file.String(file.U32(record + 12));
    // Checked before the allocation, so a bad file name offset leaves no half-built sound behind.
    if (file.Failed()) return nullptr;
    auto* sound = new cAudio_Sound;
    sound->fileName = MemoryManager_StrDup(fileName ? fileName : "", __FILE__, __LINE__);
    AudioGainRamp::Init(&sound->gain, file.F32(record + 20));
    sound->audioIndex = file.I32(record + 32);
    sound->group = file.I32(record + 28);
    SetStorageKind(sound, file.I32(record + 4));
    return sound;
}

}  // namespace

bool Audio_Load(GameDataView& file, uint32_t offset, uint32_t length) {
    StartupLog->Output("Audio_Load()\n");
    GameDataChunk chunk{&file, 0, offset, length};
    const uint32_t count = chunk.TableCount(0);
    if (file.Failed()) return false;
    Audio_SetSoundCount(int32_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        if (record == 0) {
            SoundTable.ReleaseElement(i);
            Audio_SetSoundName(int32_t(i), nullptr);
            continue;
        }
        const char* name = file.String(file.U32(record));
        cAudio_Sound* sound = LoadFromChunk(file, record);
        // One check covers the name read above and the whole record, before either table entry is
        // touched.
        if (file.Failed()) return false;
        Audio_SetSoundName(int32_t(i), name);
        SoundTable.ReleaseElement(i);
        SoundTable.items[i] = sound;
    }
    return true;
}

bool Audio_WAVs(GameDataView& file, uint32_t offset, uint32_t length, int32_t group) {
    StartupLog->Output("Audio_WAVs()\n");
    GameDataChunk chunk{&file, 0, offset, length};
    const uint32_t count = chunk.TableCount(0);
    if (file.Failed()) return false;
    // Every entry lies whole inside the file before any sound points into it.
    for (uint32_t i = 0; i < count; ++i) {
        // The index is widened first: in 32 bits, 4 + 0x3FFFFFFF * 4 would wrap to 0 and read the
        // count as an entry.
        const uint32_t entry = chunk.U32(4 + uint64_t(i) * 4);
        if (entry != 0 && !file.Require(uint64_t(entry) + 4, file.U32(entry))) {
            g_DebugConsole->Output("Audio entry %u does not fit in the file\n", i);
            return false;
        }
    }
    for (int64_t i = 0; i < SoundTable.count; ++i) {
        cAudio_Sound* sound = SoundTable.items[i];
        if (!sound) continue;
        // Without audio groups every sound counts as group 0, so a call for group 0 reaches them
        // all.
        if (AudioGroupList::Count() == 0) sound->group = 0;
        if (sound->group != group) continue;
        // As unsigned, an index of -1 becomes 4294967295 and fails the comparison with count, so
        // one test rejects both ends.
        const uint32_t index = uint32_t(sound->audioIndex);
        const uint32_t entry = index < count ? chunk.U32(4 + uint64_t(index) * 4) : 0;
        sound->audioData = entry != 0 ? file.Image() + entry : nullptr;
        if (!sound->audioData && !sound->streamed) {
            g_DebugConsole->Output("Audio: sound %lld has no audio data (entry %d of %u)\n", static_cast<long long>(i),
                                   sound->audioIndex, count);
        }
    }
    return true;
}
