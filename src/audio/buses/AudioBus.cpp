/*
 * Gives scripts a bus as a struct and runs that bus's effect chain for the mixer. Property reads
 * and writes arrive through the accessor table; a write to an effects element ends in SetEffect or
 * ClearEffect, which change the slot under the mixer mutex. The mixer thread then finds struct and
 * instance of a slot changed together when RunEffects walks the chain. Teardown has two steps:
 * PreFree takes the bus out of the graph, and only then may the object be deleted and its slots
 * released.
 */
#include "audio/buses/AudioBus.h"

#include "audio/buses/AudioBusManager.h"
#include "audio/buses/AudioEffectStruct.h"
#include "audio/mixer/AudioOutput.h"
#include "functions/BuiltinResults.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/threads/Mutex.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

namespace {

TVObjectBase* s_prototype = nullptr;

constexpr const char* kIndexError = "Invalid index %d for array of size %d.";

AudioBus* Self(TVObjectBase* self) { return static_cast<AudioBus*>(self); }

void GetBypass(TVObjectBase* self, RValue* value, int32_t) { Value_InitBool(value, Self(self)->bypass.load()); }

void SetBypass(TVObjectBase* self, RValue* value, int32_t) { Self(self)->bypass.store(Value_ToBool(value)); }

void GetGain(TVObjectBase* self, RValue* value, int32_t) { Value_InitReal(value, Self(self)->GetGain()); }

void SetGain(TVObjectBase* self, RValue* value, int32_t) {
    // Audio_ToFloat limits the double to the float range, so 1e39 arrives as 3.4028235e38 and not
    // as infinity.
    Self(self)->SetGain(Audio_ToFloat(Value_Kind(value) == VALUE_REAL ? value->real : Value_ToReal(value)));
}

void InitSlotValue(RValue* value, const AudioBusSlot& slot) {
    // The struct decides what scripts see, not the DSP instance; a slot without a struct reads as
    // undefined.
    if (slot.effectStruct) {
        Value_InitObject(value, slot.effectStruct);
    } else {
        value->v64 = 0;
        value->flags = 0;
        value->kind = VALUE_UNDEFINED;
    }
}

void GetEffects(TVObjectBase* self, RValue* value, int32_t index) {
    AudioBus* bus = Self(self);
    // A read without an index fills an array made for this read with all eight slots. Elements are
    // set through the indexed form below, since SetEffects refuses to replace the whole array.
    if (index == PROPERTY_NO_INDEX) {
        RValue* items = Result_NewArray(*value, int32_t(AUDIO_BUS_SLOT_COUNT));
        for (uint64_t i = 0; i < AUDIO_BUS_SLOT_COUNT; ++i) InitSlotValue(&items[i], bus->slots[i]);
        return;
    }
    // The unsigned cast lets one comparison reject both ends: 8 is too large, and -2 turns into
    // 4294967294.
    if (uint32_t(index) >= AUDIO_BUS_SLOT_COUNT) {
        Error_Report(kIndexError, index, int32_t(AUDIO_BUS_SLOT_COUNT));
        return;
    }
    InitSlotValue(value, bus->slots[index]);
}

void SetEffects(TVObjectBase* self, RValue* value, int32_t index) {
    AudioBus* bus = Self(self);
    if (index == PROPERTY_NO_INDEX) {
        Error_Report("Cannot overwrite AudioBus.effects - access elements by index.");
        return;
    }
    if (uint32_t(index) >= AUDIO_BUS_SLOT_COUNT) {
        Error_Report(kIndexError, index, int32_t(AUDIO_BUS_SLOT_COUNT));
        return;
    }
    // The object kind must be checked before the static_cast, which does no check of its own; a
    // struct of another kind falls through to the error.
    if (Value_Kind(value) == VALUE_OBJECT && value->object && value->object->objectKind == OBJECT_KIND_AUDIO_EFFECT) {
        bus->SetEffect(uint64_t(index), static_cast<AudioEffectStruct*>(value->object));
    } else if (Value_Kind(value) == VALUE_UNDEFINED) {
        bus->ClearEffect(uint64_t(index));
    } else {
        Error_Report("Elements in AudioBus.effects must be either an AudioEffect struct or undefined.");
    }
}

constexpr PropertyTableEntry kMembers[] = {
    {"bypass", GetBypass, SetBypass},
    {"gain", GetGain, SetGain},
    {"effects", GetEffects, SetEffects},
};

// Gives up the slot's instance; with forget, the struct's list lets it go too. Mutex held.
void ReleaseSlot(AudioBusSlot& slot, bool forget) {
    // Must come before the reset: RemoveInstance finds its list entry by the raw pointer, which
    // the slot no longer has afterwards.
    if (forget && slot.effectStruct && slot.effect) slot.effectStruct->RemoveInstance(slot.effect.get());
    slot.effect.reset();
    slot.effectStruct = nullptr;
}

}  // namespace

AudioBus::AudioBus() : TVObjectBase(0, VALUE_UNSET) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_AUDIO_BUS;
    InitWithPrototype(&s_prototype, "AudioBus", "AudioBusPrototype", kMembers, int32_t(std::size(kMembers)));
}

AudioBus::~AudioBus() {
    emitters.clear();
    MutexLock lock(AudioMixerMutex());
    // Once the bus has left the graph, RemoveEffectFromBuses no longer reaches its slots, so
    // effectStruct may point to a struct that is already destroyed. Passing false keeps that
    // pointer from being followed.
    for (AudioBusSlot& slot : slots) ReleaseSlot(slot, false);
}

bool AudioBus::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    // A slot holds its struct by a plain pointer, so marking it here is what keeps alive a struct
    // that scripts reach only through the bus.
    for (const AudioBusSlot& slot : slots) {
        if (slot.effectStruct) slot.effectStruct->Mark(bitmap, bits);
    }
    return true;
}

void AudioBus::PreFree() {
    // After audio shutdown there is no manager, hence no graph to leave.
    if (AudioBusManager* manager = AudioBusManager_Get()) manager->RemoveBus(this);
    TVObjectBase::PreFree();
}

void AudioBus::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

// The bus left the graph in PreFree, on the main thread, before the collector handed it over.
void AudioBus::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

void AudioBus::SetEffect(uint64_t index, AudioEffectStruct* s) {
    if (index >= AUDIO_BUS_SLOT_COUNT) return;
    MutexLock lock(AudioMixerMutex());
    AudioBusSlot& slot = slots[index];
    // The old instance goes first, even when s is the struct already there: the slot then gets a
    // fresh instance with new DSP state, and the list of s drops one entry and gains one.
    ReleaseSlot(slot, true);
    slot.effectStruct = s;
    if (!s) return;
    slot.effect = s->CreateEffect();
    // Tells the collector about the new reference from the bus to the struct.
    GC_WriteBarrier(this, s);
}

void AudioBus::ClearEffect(uint64_t index) {
    if (index >= AUDIO_BUS_SLOT_COUNT) return;
    MutexLock lock(AudioMixerMutex());
    ReleaseSlot(slots[index], true);
}

void AudioBus::SetGain(float value) {
    // The negated test catches NaN as well as negative values: both -0.5 and NaN become 0. The
    // limited value is kept for GetGain, so scripts read back 0 too.
    gainValue = !(value >= 0.0f) ? 0.0f : value;
    gain.SetParameter(1, gainValue);
}

// Slots run in order from 0 to 7, in place, so each effect hears the output of the one before it,
// and the bus gain comes last.
void AudioBus::RunEffects(uint64_t channels, uint64_t frames) {
    for (const AudioBusSlot& slot : slots) {
        if (!slot.effect) continue;
        // The slot may be cleared while the block runs only under the mutex, which is held here;
        // the extra reference keeps the instance for its whole run all the same.
        std::shared_ptr<AudioEffect> effect = slot.effect;
        // Draining first makes values posted since the last run count for this whole block.
        effect->DrainParameters();
        effect->Process(buffer.data, channels, frames);
    }
    gain.DrainParameters();
    gain.Process(buffer.data, channels, frames);
}
