/*
 * Keeps the four sound tables and the asset names, resolves ids to records and readies sound data
 * for the mixer. Preparing a record points it at its Ogg data, decodes that, or loads a WAV into a
 * mixer buffer, which the record's destructor frees. Groups must be assigned before sounds are
 * prepared, since the group decides which sounds are handled now and which wait for
 * Audio_PrepareGroupSounds.
 */
#include "audio/Sound.h"

#include "audio/AudioEngine.h"
#include "audio/mixer/MixerContext.h"
#include "audio/Voice.h"
#include "audio/mixer/WaveImage.h"
#include "audio/groups/AudioGroupList.h"
#include "audio/ogg/OggDecode.h"
#include "runtime/containers/LittleEndian.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

cOwningArrayDelete<cAudio_Sound*> SoundTable;
cOwningArrayDelete<cAudio_Sound*> BufferSoundTable;
cOwningArrayDelete<cAudio_Sound*> PlayQueueTable;
cOwningArrayDelete<cAudio_Sound*> StreamTable;

namespace {

constexpr const char* kUndefinedName = "<undefined>";

// One owned text per SOND index, null where the record is missing.
std::vector<char*> s_soundNames;

void FreeNames() {
    for (char* name : s_soundNames) MemoryManager_Free(name);
    s_soundNames.clear();
}

// Checks only the upper bound, so the index must not be negative; Audio_GetSound ensures that by
// refusing negative ids first. The slot itself may be null.
cAudio_Sound* Entry(const cOwningArrayDelete<cAudio_Sound*>& table, int32_t index) {
    return index < table.count ? table.items[index] : nullptr;
}

}  // namespace

cAudio_Sound::~cAudio_Sound() {
    MemoryManager_Free(fileName);
    MemoryManager_Free(resolvedPath);
    FreeBuffer(this);
}

void cAudio_Sound::FreeBuffer(cAudio_Sound* sound) {
    if (sound->mixerBuffer > 0 && alIsBuffer(sound->mixerBuffer)) alDeleteBuffers(1, &sound->mixerBuffer);
    // -1 marks that there is no buffer, which makes a second call harmless.
    sound->mixerBuffer = -1;
}

void cAudio_Sound::Prepare(cAudio_Sound* sound, int32_t group) {
    if (Audio_NoAudio() || !sound->audioData) return;
    // Without any audio groups the requested group is ignored and the sound joins group 0;
    // otherwise only sounds of that group go on.
    if (AudioGroupList::Count() == 0) {
        sound->group = 0;
    } else if (sound->group != group) {
        return;
    }
    if (sound->streamed) {
        MemoryManager_Free(sound->resolvedPath);
        // Must be nulled, because the destructor frees this pointer again.
        sound->resolvedPath = nullptr;
        return;
    }
    const uint8_t* d = sound->audioData;
    // The data opens with its length as four little-endian bytes, and the payload follows at
    // offset 4: bytes 10 27 00 00 (hex) mean 10000 bytes.
    const uint32_t size = LittleEndian_U32(d);
    if (sound->decompressOnLoad || sound->compressed) {
        sound->oggData = sound->audioData + 4;
        // The field is signed, so a length of 2^31 or more is capped at 2147483647 instead of
        // turning negative.
        sound->oggSize = int32_t(std::min<uint32_t>(size, INT32_MAX));
        // The decoder gets only the record, so oggData and oggSize must be set first. A sound that
        // is merely compressed stays as Ogg data, without a buffer.
        if (sound->decompressOnLoad) sound->mixerBuffer = DecompressOgg(sound);
        return;
    }
    // Drops any older error, which would otherwise make the check below reject a good buffer.
    alGetError();
    const int32_t buffer = Audio_LoadWAVFromMemory(sound->audioData + 4, size);
    if (alGetError() == AL_NO_ERROR && buffer != 0) sound->mixerBuffer = buffer;
}

cAudio_Sound* Audio_GetSound(int32_t id) {
    if (id < 0) return nullptr;
    // The hundred thousands pick the table and the rest is the index: 200007 gives 2 and 7, so
    // entry 7 of PlayQueueTable.
    const int32_t index = id % 100000;
    switch (id / 100000) {
    case 1:
        return Entry(BufferSoundTable, index);
    case 2:
        return Entry(PlayQueueTable, index);
    case 3: {
        cAudio_Sound* stream = Entry(StreamTable, index);
        // A destroyed stream can still sit in its slot, but is treated as missing.
        return stream && !stream->destroyed ? stream : nullptr;
    }
    default:
        return Entry(SoundTable, index);
    }
}

const char* Audio_GetName(int32_t id) {
    if (!Audio_Enabled()) return kUndefinedName;
    if (id >= kVoiceIdBase) {
        const CNoise* voice = Audio_FindVoice(id);
        // An unknown voice becomes -1, which the range check below turns into the undefined name.
        id = voice ? voice->sound : -1;
    }
    if (id < 0 || size_t(id) >= s_soundNames.size()) return kUndefinedName;
    return s_soundNames[size_t(id)] ? s_soundNames[size_t(id)] : kUndefinedName;
}

const char* Audio_GetNameByIndex(int32_t index) {
    return index >= 0 && size_t(index) < s_soundNames.size() ? s_soundNames[size_t(index)] : nullptr;
}

int32_t Audio_FindSoundByName(const char* name) {
    if (!name) return -1;
    int32_t found = -1;
    for (size_t i = 0; i < s_soundNames.size(); ++i) {
        // The search does not stop at a match, so among duplicates the last wins: a name at 3 and
        // 8 gives 8.
        if (s_soundNames[i] && std::strcmp(s_soundNames[i], name) == 0) found = int32_t(i);
    }
    return found;
}

void Audio_SetSoundName(int32_t index, const char* name) {
    if (index < 0) return;
    if (size_t(index) >= s_soundNames.size()) s_soundNames.resize(size_t(index) + 1, nullptr);
    // The old text is freed before the new one is copied, so name must not point to the text
    // stored at this index.
    MemoryManager_Free(s_soundNames[size_t(index)]);
    s_soundNames[size_t(index)] = name ? MemoryManager_StrDup(name, __FILE__, __LINE__) : nullptr;
}

void Audio_SetSoundCount(int32_t count) {
    SoundTable.SetLength(count);
    // Names beyond the new end are freed before the resize drops their pointers. The count must
    // not be negative, as it is cast to an unsigned size.
    for (size_t i = size_t(count); i < s_soundNames.size(); ++i) MemoryManager_Free(s_soundNames[i]);
    s_soundNames.resize(size_t(count), nullptr);
}

void Audio_PrepareSounds() {
    if (Audio_NoAudio() || !Audio_Enabled()) return;
    AudioGroupList::AssignSounds(SoundTable.items, SoundTable.count);
    for (int64_t i = 0; i < SoundTable.count; ++i) {
        if (SoundTable.items[i]) cAudio_Sound::Prepare(SoundTable.items[i], 0);
    }
}

void Audio_PrepareGroupSounds(int32_t group) {
    for (int64_t i = 0; i < SoundTable.count; ++i) {
        cAudio_Sound* sound = SoundTable.items[i];
        if (!sound || sound->group != group) continue;
        cAudio_Sound::Prepare(sound, group);
        // Reported for each sound of the group, even when Prepare returned early for lack of data,
        // so the reports match the number of sounds in the group.
        if (CAudioGroup* record = AudioGroupList::Get(group)) record->SoundPrepared();
    }
}

void Audio_FreeSounds() {
    // Deleting records runs their destructors, which release mixer buffers, so the mixer must
    // still be up.
    SoundTable.Clear();
    BufferSoundTable.Clear();
    PlayQueueTable.Clear();
    StreamTable.Clear();
    FreeNames();
}

