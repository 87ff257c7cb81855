/*
 * Creates and destroys streamed sounds. Creating looks the name up in the save area first and then
 * in the bundle, and records the resolved path in a StreamTable slot without reading any audio.
 * Destroying stops the voices that play the stream and then only marks the entry, which stays in
 * its slot.
 */
#include "audio/streams/Stream.h"

#include "audio/Sound.h"
#include "audio/Voice.h"
#include "audio/buffers/EmptySlot.h"
#include "data/files/LoadSave.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

namespace {

constexpr int32_t kPathCapacity = 2048;

}  // namespace

int32_t Audio_CreateStream(const char* fileName) {
    char path[kPathCapacity] = {};
    const char* name = fileName ? fileName : "";
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_ResolveSavePath(path, kPathCapacity, name);
    } else if (LoadSave_BundleFileExists(name)) {
        LoadSave_ResolveBundlePath(path, kPathCapacity, name);
    }
    // An empty path: found in neither place, or refused by the sandbox.
    if (path[0] == '\0') {
        g_DebugConsole->Output("audio_create_stream : could not file file '%s'\n", name);
        return -1;
    }
    const int64_t slot = Audio_TakeEmptySlot(StreamTable, 1);
    auto* stream = new cAudio_Sound;
    stream->mixerBuffer = 0;
    stream->channels = 1;
    stream->length = 0.0f;
    stream->streamed = true;
    stream->compressed = true;
    stream->fileName = MemoryManager_StrDup(path, __FILE__, __LINE__);
    stream->resolvedPath = MemoryManager_StrDup(path, __FILE__, __LINE__);
    StreamTable.items[slot] = stream;
    // Slot 2 becomes id 300002; Audio_DestroyStream gets back to the entry by passing the same
    // base to Audio_TableEntry.
    return kStreamIdBase + int32_t(slot);
}

int32_t Audio_DestroyStream(int32_t id) {
    if (id < kStreamIdBase || id >= kVoiceIdBase) {
        g_DebugConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    cAudio_Sound* stream = Audio_TableEntry(StreamTable, id, kStreamIdBase);
    // An entry stays in the table after it is marked, so a second destroy of the same id ends here
    // with -1.
    if (!stream || stream->destroyed) return -1;
    for (int64_t i = 0; i < VoiceTable.count; ++i) {
        if (VoiceTable.items[i]->sound == id) Audio_StopVoice(VoiceTable.items[i], true);
    }
    stream->destroyed = true;
    return 1;
}
