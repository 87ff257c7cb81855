/*
 * Links an effect's host struct with the info that describes its parameters. Parameter values live
 * as members of the host, not in the instance, so setters write there and getters read there, with
 * the info deciding which names count as parameters. Stored bytes and sprite names pass through
 * WriteStored, which converts them to script values, while values coming from scripts are added as
 * given. The host pointer becomes null once PreFree has run, so the parameter methods test it
 * first.
 */
#include "graphics/effects/EffectInstance.h"

#include "graphics/effects/EffectInfo.h"
#include "runtime/code/VariableNames.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Array.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/Value.h"
#include "sprites/SpriteTable.h"

#include <cstring>

namespace {

constexpr const char* kParameterObjectClass = "[[EffectParameterObject]]";
TVObjectBase* s_parameterPrototype = nullptr;

// Overwrites the fields without releasing what the value held, so it is meant for a slot that
// holds nothing yet.
void InitInt32(RValue* value, int32_t number) {
    value->v32 = number;
    value->flags = 0;
    value->kind = VALUE_INT32;
}

// Value i of stored parameter bytes, as the host holds it: a float as a real, an int or a bool as an
// int32, a sampler as the int32 index of the sprite it names (-1 when none).
void InitStored(RValue* out, int32_t type, const uint8_t* bytes, const char* const* texts, int32_t i) {
    // The byte offset follows from the type: int number 3 starts at byte 12, bool number 3 is byte
    // 3. Samplers read only texts and the other types only bytes, so the unused pointer may be
    // null.
    switch (type) {
    case EFFECT_PARAMETER_FLOAT: {
        float f;
        std::memcpy(&f, bytes + size_t(i) * 4, 4);
        Value_InitReal(out, f);
        break;
    }
    case EFFECT_PARAMETER_INT: {
        int32_t n;
        std::memcpy(&n, bytes + size_t(i) * 4, 4);
        InitInt32(out, n);
        break;
    }
    case EFFECT_PARAMETER_BOOL: InitInt32(out, bytes[i] ? 1 : 0); break;
    case EFFECT_PARAMETER_SAMPLER: InitInt32(out, texts[i] ? Sprite_Find(texts[i]) : -1); break;
    default: Value_InitReal(out, 0); break;
    }
}

// A new array of count values, owned by host.
void InitStoredArray(RValue* out, TVObjectBase* host, int32_t type, const uint8_t* bytes, const char* const* texts,
                     int32_t count) {
    RefDynamicArrayOfRValue* array = Array_Create();
    array->items =
        static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
    array->length = count;
    array->owner = host;
    for (int32_t i = 0; i < count; ++i) InitStored(&array->items[i], type, bytes, texts, i);
    Value_InitUnset(out);
    Value_SetArray(out, array);
}

// Writes count stored values into the host's member of that name: one value as itself, more as an
// array linked to the host.
void WriteStored(TVObjectBase* host, const char* name, int32_t type, int32_t count, const uint8_t* bytes,
                 const char* const* texts) {
    ScopedValue value;
    // Counts of 0 and 1 both read value 0, so the caller must supply at least one value even for
    // an empty parameter.
    if (count < 2) {
        InitStored(value.get(), type, bytes, texts, 0);
    } else {
        InitStoredArray(value.get(), host, type, bytes, texts, count);
    }
    // The new value is complete before the member is touched. The member is created if the host
    // lacks it, and its former value is cleared before the new one is added.
    if (RValue* member = host->GetOrAddMemberByName(name)) Value_SetUndefined(member);
    host->AddValue(name, value.get(), 0);
}

void ParameterObjectToString(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_InitUnset(&result);
    Value_SetString(&result, kParameterObjectClass);
}

// Makes the struct an "EffectParameterObject", whose shared prototype (made once a game) gives its
// class text through "toString".
void InitParameterObject(TVObjectBase* object) {
    // Has to be noted before the call below, which fills in the shared pointer; tested afterwards,
    // it would never be null and "toString" would not be added.
    const bool fresh = !s_parameterPrototype;
    object->InitWithPrototype(&s_parameterPrototype, "EffectParameterObject", kParameterObjectClass, nullptr, 0);
    if (fresh) s_parameterPrototype->AddObject("toString", Method_CreateNative(ParameterObjectToString, 0, false), 6);
}

}  // namespace

// The info is kept as a plain pointer and never freed by this class, so it must outlive the
// instance.
EffectInstance::EffectInstance(TVObjectBase* host_, EffectInfo* info, int32_t id)
    : TVObjectBase(0, VALUE_UNSET), host(host_), effectInfo(info), instanceId(id) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_EFFECT_INSTANCE;
    InitWithPrototype(nullptr, "EffectInstance", nullptr, nullptr, 0);
    // Tells the collector about the new reference from this object to the host; without a host
    // there is nothing to record.
    if (host) GC_WriteBarrier(this, host);
}

bool EffectInstance::Mark(uint32_t* bitmap, int32_t bits) {
    // When the base class answers false the host is not visited from here either.
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    if (host) host->Mark(bitmap, bits);
    return true;
}

void EffectInstance::PreFree() {
    // Only the reference is dropped; the host is not freed here, as it is an object in its own
    // right.
    host = nullptr;
    TVObjectBase::PreFree();
}

void EffectInstance::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

// Unlike Free, this does not run PreFree itself, and it passes the deferred list on instead of
// null.
void EffectInstance::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

// Compares names in info order, so the first of two equal names wins. The pointer leads into the
// info's parameter list and holds only while that list is unchanged.
const EffectParameterInfo* EffectInstance::FindParameter(const char* name) const {
    if (!effectInfo || !name) return nullptr;
    for (const EffectParameterInfo& p : effectInfo->parameters) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

void EffectInstance::SetDefaults() {
    if (!host || !effectInfo) return;
    for (const EffectParameterInfo& p : effectInfo->parameters) {
        if (p.name.empty()) continue;
        const int32_t count = p.ValueCount();
        if (p.type == EFFECT_PARAMETER_SAMPLER) {
            if (p.samplerDefaults.empty()) continue;
            // At least one slot is made because WriteStored reads the first even for a count of 0.
            // Slots without a default stay null and become sprite index -1. The pointers borrow
            // the info's strings, which is enough since they are used only during the call below.
            std::vector<const char*> texts(size_t(count > 0 ? count : 1), nullptr);
            for (size_t i = 0; i < texts.size() && i < p.samplerDefaults.size(); ++i) texts[i] = p.samplerDefaults[i].c_str();
            WriteStored(host, p.name.c_str(), p.type, count, nullptr, texts.data());
        } else if (!p.defaults.empty()) {
            WriteStored(host, p.name.c_str(), p.type, count, p.defaults.data(), nullptr);
        }
    }
}

// The name is not looked up in the info, so a member that is no parameter can be written too. The
// type given here, not the one in the info, decides how values is read.
void EffectInstance::SetParameter(const char* name, int32_t type, int32_t count, const void* values) {
    if (!host || !name || !values || count < 1) return;
    const bool texts = type == EFFECT_PARAMETER_SAMPLER;
    WriteStored(host, name, type, count, texts ? nullptr : static_cast<const uint8_t*>(values),
                texts ? static_cast<const char* const*>(values) : nullptr);
}

void EffectInstance::GetParameterNames(RValue* result) const {
    if (!host || !effectInfo || effectInfo->parameters.empty()) return;
    const int32_t count = int32_t(effectInfo->parameters.size());
    RefDynamicArrayOfRValue* array = Array_Create();
    array->items = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
    array->length = count;
    for (int32_t i = 0; i < count; ++i) {
        Value_InitUnset(&array->items[i]);
        Value_SetString(&array->items[i], effectInfo->parameters[size_t(i)].name.c_str());
    }
    Value_SetArray(result, array);
    // The array has no host as owner, so the collector is told of it through its current top
    // container.
    GC_WriteBarrier(GC_GetTopContainer(), array);
}

RValue* EffectInstance::GetMember(const char* name) const {
    if (!host || !name) return nullptr;
    // A negative id means no variable of that name is known, so the host cannot be asked for it. A
    // member that exists but is unset is also treated as absent.
    const int id = Variable_Find(name);
    if (id < 0) return nullptr;
    RValue* member = host->FindMember(id);
    return member && Value_Kind(member) != VALUE_UNSET ? member : nullptr;
}

// The check against the info keeps other host members, such as ones a script added, out of reach;
// GetMember itself finds those as well.
RValue* EffectInstance::GetParameter(const char* name) const { return FindParameter(name) ? GetMember(name) : nullptr; }

bool EffectInstance::GetParameters(RValue* result) const {
    if (!host || !effectInfo || effectInfo->parameters.empty()) return false;
    // The struct is built in a scoped value and handed to result only at the end. Parameters the
    // host has no value for are left out, so it can hold fewer members than the info lists.
    ScopedValue made;
    Struct_Create(made.get());
    TVObjectBase* object = made.get()->object;
    InitParameterObject(object);
    for (const EffectParameterInfo& p : effectInfo->parameters) {
        if (const RValue* value = GetMember(p.name.c_str())) object->AddValue(p.name.c_str(), value, 0);
    }
    Value_Assign(result, made.get());
    return true;
}

// The value goes to the host as given, with no conversion to the parameter's type and no clamping
// to its min and max.
bool EffectInstance::SetParameterValue(const char* name, const RValue* value) {
    if (!host || !FindParameter(name)) return false;
    host->AddValue(name, value, 0);
    return true;
}

bool EffectInstance::SetParameters(TVObjectBase* values) {
    if (!host || !effectInfo || !values) return false;
    for (const EffectParameterInfo& p : effectInfo->parameters) {
        const int id = Variable_Find(p.name.c_str());
        if (id < 0) continue;
        const RValue* value = values->FindMember(id);
        // Parameters the struct does not set keep their present value in the host. The answer is
        // true even when nothing was copied.
        if (value && Value_Kind(value) != VALUE_UNSET) host->AddValue(p.name.c_str(), value, 0);
    }
    return true;
}
