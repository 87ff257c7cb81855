/*
 * Owns the graph of buses and mixes it down once per block. The main thread adds, removes and
 * reroutes under the mixer mutex, and the mixer thread holds the same mutex around its block, so
 * it works on a graph that stands still. Script buses are mixed into the main bus, whose own chain
 * then runs over the sum before it reaches the output. The manager itself is published through an
 * atomic pointer, which shutdown clears under the mutex before it deletes the object.
 */
#include "audio/buses/AudioBusManager.h"

#include "audio/buses/AudioBus.h"
#include "audio/buses/AudioEffectStruct.h"
#include "audio/Emitter.h"
#include "audio/mixer/MixerContext.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/threads/Mutex.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<AudioBusManager*> s_manager{nullptr};

// Adds channels x frames samples of source into destination.
void AddInto(float* destination, const float* source, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) destination[i] += source[i];
}

// A bus's chain runs unless bypassed; a script bus also needs an emitter routed to it.
void RunChain(AudioBus* bus, bool isMain, uint64_t channels, uint64_t frames) {
    // Bypass skips the bus gain along with the effects, since RunEffects applies both. Posted
    // parameters stay in their mailboxes until the chain runs again.
    if (bus->bypass.load(std::memory_order_relaxed)) return;
    if (!isMain && bus->emitters.empty()) return;
    bus->RunEffects(channels, frames);
}

bool GetMainBus(CInstance*, int32_t, RValue* result) {
    AudioBusManager* manager = AudioBusManager_Get();
    // While audio is off there is no manager, and scripts read undefined.
    if (manager && manager->mainBus) {
        Value_SetObject(result, manager->mainBus);
    } else {
        Value_SetUndefined(result);
    }
    return true;
}

}  // namespace

Mutex* AudioMixerMutex() {
    struct Holder {
        Mutex mutex;
        Holder() { Mutex_Create(&mutex, "Audio Mixer Mutex"); }
    };
    // A function-local static is constructed once even if two threads arrive together. It also
    // outlives the manager, so buses freed after shutdown can still lock it.
    static Holder holder;
    return &holder.mutex;
}

AudioBusManager::AudioBusManager() {
    MutexLock lock(AudioMixerMutex());
    mainBus = new AudioBus;
    // As a global root the main bus survives collections even when no script refers to it.
    GC_AddToGlobalContainer(mainBus);
}

AudioBusManager::~AudioBusManager() {
    MutexLock lock(AudioMixerMutex());
    // No mixer source may keep a link to a bus of this graph once it is gone.
    for (AudioBus* bus : buses) {
        if (bus) Mixer_DetachBus(bus);
    }
    if (mainBus) {
        Mixer_DetachBus(mainBus);
        // The bus is not deleted here but left to the collector. AudioBusManager_Destroy has
        // cleared the published pointer by then, so the bus's PreFree finds no manager to call.
        GC_RemoveFromGlobalContainer(mainBus);
        mainBus = nullptr;
    }
    buses.clear();
}

AudioBus* AudioBusManager::CreateBus() {
    MutexLock lock(AudioMixerMutex());
    auto* bus = new AudioBus;
    // Reusing holes keeps the array from growing with each bus that comes and goes: in {A, null,
    // C} the new bus takes position 1.
    auto hole = std::find(buses.begin(), buses.end(), nullptr);
    if (hole != buses.end()) {
        *hole = bus;
    } else {
        buses.push_back(bus);
    }
    return bus;
}

void AudioBusManager::SetEmitterBus(CEmitter* emitter, AudioBus* bus) {
    // The link is read before locking, which works because it is rewritten on the main thread
    // only. A null bus is ignored, so this call cannot leave an emitter without a bus.
    if (!emitter || !bus || emitter->bus == bus) return;
    MutexLock lock(AudioMixerMutex());
    if (AudioBus* old = emitter->bus) {
        auto found = std::find(old->emitters.begin(), old->emitters.end(), emitter);
        if (found != old->emitters.end()) old->emitters.erase(found);
    }
    // An emitter may stand in a bus's list only once: rerouting erases a single entry, and a
    // second one would stay behind with the old bus.
    if (std::find(bus->emitters.begin(), bus->emitters.end(), emitter) == bus->emitters.end())
        bus->emitters.push_back(emitter);
    CEmitter::SetBus(emitter, bus);
}

void AudioBusManager::MoveEmitterToMainBus(CEmitter* emitter) {
    if (!emitter || !mainBus || emitter->bus == mainBus) return;
    SetEmitterBus(emitter, mainBus);
}

void AudioBusManager::RemoveBus(AudioBus* bus) {
    if (!bus) return;
    MutexLock lock(AudioMixerMutex());
    if (bus == mainBus) {
        for (CEmitter* emitter : bus->emitters) CEmitter::SetBus(emitter, nullptr);
        GC_RemoveFromGlobalContainer(mainBus);
        mainBus = nullptr;
    } else {
        // A second call for the same script bus finds no entry here; it then only clears an empty
        // list and detaches again.
        auto found = std::find(buses.begin(), buses.end(), bus);
        if (found != buses.end()) {
            *found = nullptr;
            for (CEmitter* emitter : bus->emitters) CEmitter::SetBus(emitter, mainBus);
        }
    }
    bus->emitters.clear();
    Mixer_DetachBus(bus);
}

void AudioBusManager::RemoveEffectFromBuses(AudioEffectStruct* s) {
    MutexLock lock(AudioMixerMutex());
    auto clear = [s](AudioBus* bus) {
        for (AudioBusSlot& slot : bus->slots) {
            // The search goes on after a match, because one struct may sit in several slots and on
            // several buses. RemoveInstance is not called: the struct's destructor is the caller
            // and empties its own list right afterwards.
            if (slot.effectStruct != s) continue;
            slot.effectStruct = nullptr;
            slot.effect.reset();
        }
    };
    if (mainBus) clear(mainBus);
    for (AudioBus* bus : buses) {
        if (bus) clear(bus);
    }
}

bool AudioBusManager::Lock() { return Mutex_Lock(AudioMixerMutex()); }

void AudioBusManager::Unlock() { Mutex_Unlock(AudioMixerMutex()); }

void AudioBusManager::ResizeBuffers(uint64_t sourceChannels, uint64_t outputChannels, uint64_t frames) {
    scratch.Resize(sourceChannels, frames);
    // All buses get the output's channel count, since Process adds them sample by sample; only the
    // scratch buffer follows the source's channels.
    if (mainBus) mainBus->buffer.Resize(outputChannels, frames);
    for (AudioBus* bus : buses) {
        if (bus) bus->buffer.Resize(outputChannels, frames);
    }
}

void AudioBusManager::Process(float* out, uint64_t channels, uint64_t frames) {
    if (!mainBus) return;
    // Buffers are interleaved, so 2 channels of 512 frames make 1024 samples to add.
    const uint64_t count = channels * frames;
    for (AudioBus* bus : buses) {
        if (!bus) continue;
        RunChain(bus, false, channels, frames);
        // A bus whose chain was skipped is still added, with its buffer unprocessed.
        AddInto(mainBus->buffer.data, bus->buffer.data, count);
    }
    // Has to follow the loop, so that the main chain and gain act on the sum of the script buses.
    RunChain(mainBus, true, channels, frames);
    AddInto(out, mainBus->buffer.data, count);
}

AudioBusManager* AudioBusManager_Get() { return s_manager.load(std::memory_order_acquire); }

void AudioBusManager_Create() {
    // The release store pairs with the acquire load in AudioBusManager_Get: a thread that sees the
    // pointer also sees the finished object.
    if (!AudioBusManager_Get()) s_manager.store(new AudioBusManager, std::memory_order_release);
}

void AudioBusManager_Destroy() {
    AudioBusManager* manager = s_manager.load(std::memory_order_acquire);
    if (!manager) return;
    {
        // The mixer thread checks for the graph before it takes the mutex: it must not find a
        // graph that is being destroyed.
        MutexLock lock(AudioMixerMutex());
        s_manager.store(nullptr, std::memory_order_release);
    }
    // Deleted outside the block above because the destructor takes the mutex itself.
    delete manager;
}

void AudioBus_RegisterVariables() { Variable_BuiltIn_Add("audio_bus_main", GetMainBus, nullptr); }
