/*
 * Keeps the table of audio groups and moves them through Unloaded, Loading, Loaded and Unloading.
 * Load reads and checks a group's file, then hands the preparing of its sounds to a thread; Unload
 * stops the group's voices. Neither finishes the job: Update makes the last state change once the
 * thread has ended or the voices are gone, so it must be called regularly. The table has to exist
 * before AssignSounds, and Load refuses a group that was given no sounds. Progress crosses threads
 * under the mutex of the group's thread record.
 */
#include "audio/groups/AudioGroupList.h"

#include "audio/EndOfPlaybackManager.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "data/structures/DSMapServices.h"
#include "data/files/LoadSave.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Mutex.h"
#include "runtime/threads/Thread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t ASYNC_EVENT_AUDIO_GROUP_LOAD = 72;
// The group file: container tag and length, then the "AUDO" chunk's tag and length.
constexpr uint32_t kGroupChunkTag = 8;
constexpr uint32_t kGroupChunkBody = 16;

// Indexed by AudioGroupState, so the order must follow the enum.
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

CAudioGroup** s_groups = nullptr;
int32_t s_count = 0;

void SetState(CAudioGroup* group, int32_t state) {
    group->state = state;
    g_DebugConsole->Output("Audio group %d -> %s\n", group->index, kStateNames[state]);
}

// A group other than 0 that exists: the only ones scripts may load or unload.
CAudioGroup* LoadableGroup(int32_t index) { return index >= 1 ? AudioGroupList::Get(index) : nullptr; }

// Joins before destroying the mutex, since the load thread locks it in SoundPrepared.
void DeleteThread(CAudioGroup* group) {
    if (!group->thread) return;
    group->thread->Join();
    if (group->thread->termMutex) {
        Mutex_Destroy(group->thread->termMutex);
        delete group->thread->termMutex;
    }
    delete group->thread;
    group->thread = nullptr;
}

}  // namespace

// The thread goes first: until it is joined it may still be counting prepared sounds in this
// group.
CAudioGroup::~CAudioGroup() {
    DeleteThread(this);
    MemoryManager_Free(sounds);
    MemoryManager_Free(fileData);
    MemoryManager_Free(name);
}

void CAudioGroup::SetName(const char* text) {
    MemoryManager_Free(name);
    name = text ? MemoryManager_StrDup(text, __FILE__, __LINE__) : nullptr;
}

void CAudioGroup::SetGain(float value, int32_t milliseconds) {
    AudioGainRamp::Set(&gain, std::max(value, 0.0f), std::max(milliseconds, 0));
}

// The percentage rounds down: 2 of 3 sounds gives 200 / 3 = 66. The product is taken in 64 bits so
// that a large count cannot overflow. The lock pairs with the one in GetLoadProgress.
void CAudioGroup::SoundPrepared() {
    ++prepared;
    MutexLock lock(thread ? thread->termMutex : nullptr);
    progress = soundCount > 0 ? int32_t(int64_t(prepared) * 100 / soundCount) : 100;
}

void AudioGroupList::Create(int32_t count) {
    Free();
    if (count <= 0) return;
    s_groups = static_cast<CAudioGroup**>(MemoryManager_Alloc(sizeof(CAudioGroup*) * size_t(count), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < count; ++i) {
        s_groups[i] = new CAudioGroup;
        s_groups[i]->index = i;
        AudioGainRamp::Init(&s_groups[i]->gain, 1.0f);
    }
    // Set only after every slot is filled, as Get and Free trust each index below it.
    s_count = count;
}

void AudioGroupList::Free() {
    for (int32_t i = 0; i < s_count; ++i) delete s_groups[i];
    MemoryManager_Free(s_groups);
    s_groups = nullptr;
    s_count = 0;
}

int32_t AudioGroupList::Count() { return s_count; }

CAudioGroup* AudioGroupList::Get(int32_t index) { return index >= 0 && index < s_count ? s_groups[index] : nullptr; }

// Two passes: the first counts each group's sounds, the second allocates an array of exactly that
// size at the group's first sound and fills it. With sounds of groups 1, 0, 1, group 1 gets sounds
// 0 and 2. Null sounds and those naming a group outside the table are skipped. A repeated call
// would raise the counts while the arrays kept their first size.
void AudioGroupList::AssignSounds(cAudio_Sound* const* sounds, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        if (CAudioGroup* group = sounds[i] ? Get(sounds[i]->group) : nullptr) ++group->soundCount;
    }
    for (int64_t i = 0; i < count; ++i) {
        CAudioGroup* group = sounds[i] ? Get(sounds[i]->group) : nullptr;
        if (!group) continue;
        if (!group->sounds) {
            group->sounds = static_cast<cAudio_Sound**>(
                MemoryManager_Alloc(sizeof(cAudio_Sound*) * size_t(group->soundCount), __FILE__, __LINE__, true));
        }
        if (group->soundsFilled < group->soundCount) group->sounds[group->soundsFilled++] = sounds[i];
    }
}

const char* AudioGroupList::GetName(int32_t index) {
    const CAudioGroup* group = Get(index);
    return group && group->name ? group->name : "<undefined>";
}

bool AudioGroupList::IsLoaded(int32_t index) {
    if (index == 0) return true;
    const CAudioGroup* group = Get(index);
    return group && group->state == Loaded;
}

double AudioGroupList::GetLoadProgress(int32_t index) {
    if (index == 0) return 100.0;
    CAudioGroup* group = Get(index);
    if (!group) return 0.0;
    if (group->state == Loaded) return 100.0;
    // An unloaded or unloading group reports 0; only a load in flight needs the lock.
    if (group->state != Loading || !group->thread) return 0.0;
    MutexLock lock(group->thread->termMutex);
    return double(group->progress);
}

float AudioGroupList::GainOf(int32_t index) {
    const CAudioGroup* group = Get(index);
    return group ? group->GetGain() : 1.0f;
}

void AudioGroupList::LoadThread(Thread* thread) {
    const auto* group = static_cast<const CAudioGroup*>(thread->data);
    Audio_PrepareGroupSounds(group->index);
}

// True means that the load was started, not finished. Every check comes before the first change to
// the group, so a missing or malformed file leaves it Unloaded and a later call can try again.
bool AudioGroupList::Load(int32_t index) {
    CAudioGroup* group = LoadableGroup(index);
    if (!group || group->soundCount <= 0 || group->state != Unloaded) return false;
    char path[128];
    std::snprintf(path, sizeof(path), "audiogroup%d.dat", index);
    int size = 0;
    auto* data = reinterpret_cast<uint8_t*>(LoadSave_ReadBundleFile(path, &size));
    if (!data) {
        g_DebugConsole->Output("Failed to load %s\n", path);
        return false;
    }
    // The chunk and every entry it points at lie inside the file before any sound points into it.
    GameDataView file(data, uint32_t(std::max(size, 0)));
    // A file shorter than the 16 header bytes gets length 0, which ends the test below before the
    // tag is compared. The length field is at byte 12, and a 100-byte file can hold a chunk of at
    // most 84.
    const uint32_t length = file.Contains(0, kGroupChunkBody) ? file.U32(kGroupChunkTag + 4) : 0;
    if (length == 0 || std::memcmp(data + kGroupChunkTag, "AUDO", 4) != 0 || !file.Contains(kGroupChunkBody, length) ||
        !Audio_WAVs(file, kGroupChunkBody, length, index)) {
        g_DebugConsole->Output("Format error loading %s\n", path);
        MemoryManager_Free(data);
        return false;
    }
    MemoryManager_Free(group->fileData);
    group->fileData = data;
    if (group->state != Loading) SetState(group, Loading);
    // Both counters are reset before the thread starts, because from then on SoundPrepared changes
    // them there.
    group->prepared = 0;
    // The thread record and its mutex are made at the first load and reused by later ones; the
    // destructor deletes them.
    if (!group->thread) {
        group->thread = new Thread;
        group->thread->termMutex = new Mutex;
        Mutex_Create(group->thread->termMutex, "TermMutex");
    }
    {
        MutexLock lock(group->thread->termMutex);
        group->progress = 0;
    }
    group->threadStarted = group->thread->Start(LoadThread, group, "Audio group load thread", Thread::Normal);
    // Without a thread the sounds are prepared here, blocking the caller. The state stays Loading,
    // so Update still completes the load and posts its event.
    if (!group->threadStarted) Audio_PrepareGroupSounds(index);
    return true;
}

bool AudioGroupList::Unload(int32_t index) {
    CAudioGroup* group = LoadableGroup(index);
    if (!group || group->state != Loaded) return false;
    SetState(group, Unloading);
    Audio_GroupStopAll(index);
    return true;
}

void AudioGroupList::Update() {
    for (int32_t i = 1; i < s_count; ++i) {
        CAudioGroup* group = s_groups[i];
        if (!group) continue;
        if (group->state == Unloading) {
            // The audio is kept while a voice of the group remains; the test is repeated at the
            // next update.
            if (!Audio_GroupHasNoVoices(i)) continue;
            for (int32_t s = 0; s < group->soundsFilled; ++s) {
                cAudio_Sound::FreeBuffer(group->sounds[s]);
                // The sounds let go of their audio before the file data that it may point into is
                // freed.
                group->sounds[s]->audioData = nullptr;
            }
            MemoryManager_Free(group->fileData);
            group->fileData = nullptr;
            SetState(group, Unloaded);
        } else if (group->state == Loading && group->thread && !group->thread->running) {
            SetState(group, Loaded);
            // A load prepared on the calling thread has nothing to join.
            if (group->threadStarted) group->thread->Join();
            const int32_t map = DS_CreateMapFromPairs(2, "type", 0.0, "audiogroup_load", "group_id", double(i), nullptr);
            if (map >= 0) Audio_PostAsyncMap(map, ASYNC_EVENT_AUDIO_GROUP_LOAD);
        }
    }
    // Starts at 0, unlike the loop above: group 0 is never loaded or unloaded but has a gain ramp
    // too.
    for (int32_t i = 0; i < s_count; ++i) {
        if (s_groups[i]) AudioGainRamp::Update(&s_groups[i]->gain);
    }
}

bool AudioGroup_Load(GameDataView& file, uint32_t offset, uint32_t length) {
    StartupLog->Output("AudioGroup_Load()\n");
    GameDataChunk chunk{&file, 0, offset, length};
    const uint32_t count = chunk.TableCount(0);
    if (file.Failed()) return false;
    // Every entry and name is read before the table exists, so a damaged chunk leaves none.
    std::vector<const char*> names(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        // The offsets follow the 4-byte count, so entry 2 is at byte 12 of the chunk. Each leads
        // to a record whose first word is the offset of the name.
        const uint32_t entry = chunk.U32(4 + uint64_t(i) * 4);
        names[i] = file.String(file.U32(entry));
        if (file.Failed()) return false;
    }
    // A count of 0 succeeds and leaves the table as it was.
    if (count != 0) AudioGroupList::Create(int32_t(count));
    for (uint32_t i = 0; i < count; ++i) s_groups[i]->SetName(names[i]);
    return true;
}
