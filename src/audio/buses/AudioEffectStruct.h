#pragma once

#include "audio/buses/AudioEffect.h"
#include "runtime/objects/ObjectBase.h"

#include <memory>
#include <vector>

// The script half of an audio effect: a struct (object kind 27) whose members are the effect's
// parameters. Writing a parameter clamps it to its row, stores it and posts it to every DSP
// instance that the struct has made, one per bus slot that shows it. Main thread.
class AudioEffectStruct : public TVObjectBase {
public:
    explicit AudioEffectStruct(uint32_t type);
    ~AudioEffectStruct() override;

    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;

    // A new instance from the stored values, listed in the instance list; called with the bus
    // graph's mutex held.
    virtual std::shared_ptr<AudioEffect> CreateEffect();
    // Clamps, stores and forwards one parameter.
    virtual void ParameterChanged(uint64_t index, float value);
    virtual EffectParameterTable GetParameterInfo() const;

    // Takes the instance out of the list; nothing when it is not there.
    void RemoveInstance(AudioEffect* instance);
    // Calls SetParameter on every instance, in list order.
    void UpdateInstances(uint64_t index, float value);
    // The member of params of that name as a float, or the default when params or the member is
    // missing.
    static float ReadInitialParameter(TVObjectBase* params, const char* name, float defaultValue);

    int32_t type;
    std::vector<float> parameters;
    std::vector<std::shared_ptr<AudioEffect>> instances;

protected:
    // For a type whose struct has further members after its parameter rows.
    AudioEffectStruct(uint32_t type, const PropertyTableEntry* extraMembers, int32_t extraCount);
};

// A new struct of the type with initial values from params (which may be null), or null for a
// number that is no type.
AudioEffectStruct* AudioEffectStruct_Create(uint32_t type, TVObjectBase* params);
