/*
 * Collects the asynchronous events the audio engine posts, as plain records that a test can
 * inspect. During SetUp the fixture empties one shared list and installs two posters; each reads
 * the posted map into a record, destroys the map and appends the record. The poster for buffers
 * also copies the used bytes and frees the buffer, so nothing the engine handed over outlives the
 * call. A test then drives the engine with TickUntil and picks out its events with EventsOf.
 */
#pragma once

#include "AudioEngineSupport.h"

#include "audio/EndOfPlaybackManager.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

// One async event the audio engine posted: its subtype, the map's numbers, and the buffer posted
// with it (-1 for none).
struct PostedAudioEvent {
    int32_t subtype = 0;
    std::map<std::string, double> numbers;
    int32_t buffer = -1;
    std::vector<uint8_t> bufferBytes;
};

inline std::vector<PostedAudioEvent>& PostedAudioEvents() {
    static std::vector<PostedAudioEvent> posted;
    return posted;
}

inline PostedAudioEvent ReadEvent(int32_t handle, int32_t subtype) {
    PostedAudioEvent event;
    event.subtype = subtype;
    CDS_Map* map = DS_GetMap(handle);
    // A key that the map lacks gets no entry in numbers, so a test can tell an absent value from a
    // stored 0.
    for (const char* key : {"queue_id", "buffer_id", "queue_shutdown", "channel_index", "data_len", "sound_id", "was_stopped"}) {
        RValue name;
        Value_InitString(&name, key);
        if (const DS_MapEntry* entry = map->Find(&name)) event.numbers[key] = entry->value.real;
        Value_Free(&name);
    }
    // The map ends here, so the handle must not be used after this call.
    DS_DestroyMapByIndex(handle);
    return event;
}

// The engine on the dummy output, with script buffers and the engine's posted events collected.
class ScriptSoundsTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        PostedAudioEvents().clear();
        EndOfPlayback_SetPoster([](int32_t map, int32_t subtype) { PostedAudioEvents().push_back(ReadEvent(map, subtype)); });
        EndOfPlayback_SetBufferPoster([](int32_t map, int32_t buffer, int32_t subtype) {
            PostedAudioEvent event = ReadEvent(map, subtype);
            event.buffer = buffer;
            // The bytes are copied before Buffer_Free below, because the record outlives the
            // buffer.
            if (const IBuffer* bytes = Buffer_Get(buffer))
                event.bufferBytes.assign(bytes->data, bytes->data + bytes->usedSize);
            Buffer_Free(buffer);
            PostedAudioEvents().push_back(event);
        });
    }

    void TearDown() override {
        // The engine shuts down while the posters are still installed, so events posted during
        // shutdown still reach the list.
        AudioEngineTest::TearDown();
        EndOfPlayback_SetPoster(nullptr);
        EndOfPlayback_SetBufferPoster(nullptr);
        Buffer_FreeAll();
    }

    // A buffer of the type holding the bytes, all of them used.
    static int32_t MakeBuffer(const std::vector<uint8_t>& bytes, int32_t type = buffer_fixed) {
        const int32_t index = Buffer_Create(int(bytes.size()), type, 1);
        if (!bytes.empty()) Buffer_WriteArray(index, bytes.data(), int(bytes.size()));
        return index;
    }

    static std::vector<uint8_t> Ramp(size_t size) {
        std::vector<uint8_t> bytes(size);
        // The byte wraps modulo 256: index 36 gives 255 and index 37 gives 262, stored as 6. As 7
        // is odd, 256 neighbouring bytes all differ, which exposes shifted or swapped data.
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 3);
        return bytes;
    }

    static const MixerBuffer* MixerBufferOf(int32_t id) {
        ALCcontext* context = alcGetCurrentContext();
        for (const MixerBuffer* b = context ? context->bufferHead : nullptr; b; b = b->next) {
            if (b->id == id) return b;
        }
        return nullptr;
    }

    static std::vector<PostedAudioEvent> EventsOf(int32_t subtype) {
        std::vector<PostedAudioEvent> found;
        for (const PostedAudioEvent& event : PostedAudioEvents()) {
            if (event.subtype == subtype) found.push_back(event);
        }
        return found;
    }

    // Ticks every few milliseconds until the test holds or five seconds have passed.
    template <typename Done>
    static bool TickUntil(Done done) {
        // The condition is tested before each sleep, so one that already holds costs no tick. It
        // is evaluated once more for the result and must bear repeated calls.
        for (int32_t i = 0; i < 1000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Audio_Tick();
        }
        return done();
    }
};
