#pragma once

#include "runtime/objects/ObjectBase.h"

#include <cstdint>

struct EffectInfo;
struct RValue;

// What a layer carries and scripts hold (object kind 22): the host struct of one filter or effect,
// whose members are the parameters, and the info it was made from. Keeps the host alive.
class EffectInstance final : public TVObjectBase {
public:
    EffectInstance(TVObjectBase* host, EffectInfo* info, int32_t instanceId);

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;
    void PreFree() override;

    // Every parameter with a default written into the host.
    void SetDefaults();
    // One parameter from stored values (count of that type); nothing without a host, a name, a count
    // or values. values holds count values of the type: their bytes, or for samplers that many sprite names.
    void SetParameter(const char* name, int32_t type, int32_t count, const void* values);
    // An array of the parameter names in info order; result untouched when there are none.
    void GetParameterNames(RValue* result) const;
    // The host's value of a parameter of that name, null when the name is no parameter.
    RValue* GetParameter(const char* name) const;
    // A new "EffectParameterObject" struct holding a copy of every parameter's value; false, with
    // result untouched, when there are none.
    bool GetParameters(RValue* result) const;
    // The host member of that parameter set to value; false when the name is no parameter.
    bool SetParameterValue(const char* name, const RValue* value);
    // Every member of the struct named after a parameter copied into the host.
    bool SetParameters(TVObjectBase* values);
    // The host's member of that name, null when absent.
    RValue* GetMember(const char* name) const;

    TVObjectBase* host;
    EffectInfo* effectInfo;
    int32_t instanceId;
    int32_t stepStamp = -1;  // the manager's frame of the last step call

private:
    const struct EffectParameterInfo* FindParameter(const char* name) const;
};
