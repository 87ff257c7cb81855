// The owned data of layers: scripts, effect values with the collector proxy that keeps them
// alive, and the effect description of the room data.
#include "core/datafile/GameData.h"
#include "layers/LayerGCProxy.h"
#include "layers/Layers.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Conversions.h"

#include <cstring>
#include <new>

namespace {

// A null object or array does not count, so StoreValue never makes a proxy for it.
bool IsCollectable(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    return (kind == VALUE_OBJECT && value->object) || (kind == VALUE_ARRAY && value->array);
}

// A script reference is a number of some kind or a method; anything else is reported.
void CheckScriptRef(const RValue* value, const char* builtin) {
    const uint32_t kind = Value_Kind(value);
    const bool valid = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
                       (kind == VALUE_OBJECT && value->object && TVObjectBase::IsMethod(value->object));
    if (!valid) Error_Report("%s :: invalid script reference", builtin);
}

// Stores a value of the layer under the proxy as the collector's owner, making the proxy for the
// first object value.
void StoreValue(CLayer* layer, RValue* slot, const RValue* value) {
    // The proxy has to exist before the assignment, so that the owner scope below already names
    // it. A layer that has only held numbers passes a null owner.
    if (IsCollectable(value) && !layer->gcProxy) {
        layer->gcProxy = new Layer_GCProxy(layer);
        // Sitting in the global container keeps the proxy reachable, and Mark carries that on to
        // the layer's values. The destructor of the layer takes it out again.
        GC_AddToGlobalContainer(layer->gcProxy);
    }
    GCOwnerScope owner(layer->gcProxy);
    Value_Assign(slot, value);
}

// Numbers count from 0 up: 0 is a script, while the -1 set by the constructor is none. An object
// counts only when it is a method.
bool HasScript(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    if (kind == VALUE_OBJECT) return value->object && TVObjectBase::IsMethod(value->object);
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    return number && Value_ToInt32(value) >= 0;
}

char* CopyText(const char* text) { return text ? MemoryManager_StrDup(text, __FILE__, __LINE__) : nullptr; }

// For text the array holds owned strings, so each goes before the array does. The type must still
// be the one the values were stored under. Afterwards count is 0, so a second call finds no
// strings.
void FreeParamValues(LayerEffectParam& param) {
    if (param.type == LAYER_EFFECT_TEXT && param.values) {
        auto** texts = static_cast<char**>(param.values);
        for (int32_t i = 0; i < param.count; ++i) MemoryManager_Free(texts[i]);
    }
    MemoryManager_Free(param.values);
    param.values = nullptr;
    param.count = 0;
}

}  // namespace

// The pointer to the layer is a plain back reference: the layer clears it on its way out, as the
// proxy may live on until the collector frees it.
Layer_GCProxy::Layer_GCProxy(CLayer* owner) : TVObjectBase(0, VALUE_UNSET), layer(owner) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_CONTAINER;
}

bool Layer_GCProxy::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    // A proxy whose layer is gone still counts as marked; it just has nothing to pass on.
    if (!layer) return true;
    GCOwnerScope owner(this);
    // Any further value stored on a layer through StoreValue must be queued here too, or the
    // collector could free it while in use.
    Value_QueueMark(&layer->beginScript);
    Value_QueueMark(&layer->endScript);
    Value_QueueMark(&layer->effect);
    return true;
}

void Layer_GCProxy::Free(bool keepSmallMap) { FreeAndDelete(keepSmallMap, nullptr); }

void Layer_GCProxy::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

// Text is stored as pointers, so its size follows the platform: 8 bytes on a 64-bit one.
int32_t LayerEffectParam::ValueSize(int32_t type) {
    switch (type) {
        case LAYER_EFFECT_BYTE: return 1;
        case LAYER_EFFECT_TEXT: return int32_t(sizeof(char*));
        default: return 4;
    }
}

// A deep copy: names, arrays and texts are all duplicated, so either side can be destroyed first.
LayerEffectInfo::LayerEffectInfo(const LayerEffectInfo& source)
    : typeName(CopyText(source.typeName)), affectsSingleLayer(source.affectsSingleLayer) {
    for (int32_t i = 0; i < source.paramCount; ++i) {
        const LayerEffectParam& from = source.params[i];
        LayerEffectParam* to = AddParam(from.name, from.type);
        const size_t bytes = size_t(from.count) * size_t(LayerEffectParam::ValueSize(from.type));
        // A parameter without values keeps the null array and zero count that AddParam gave it.
        if (bytes == 0) continue;
        to->values = MemoryManager_Alloc(bytes, __FILE__, __LINE__, true);
        to->count = from.count;
        if (from.type == LAYER_EFFECT_TEXT) {
            for (int32_t v = 0; v < from.count; ++v)
                static_cast<char**>(to->values)[v] = CopyText(static_cast<char**>(from.values)[v]);
        } else {
            std::memcpy(to->values, from.values, bytes);
        }
    }
}

LayerEffectInfo::~LayerEffectInfo() {
    MemoryManager_Free(typeName);
    for (int32_t i = 0; i < paramCount; ++i) {
        FreeParamValues(params[i]);
        MemoryManager_Free(params[i].name);
    }
    MemoryManager_Free(params);
}

LayerEffectParam* LayerEffectInfo::AddParam(const char* name, int32_t type) {
    // The array grows by one record and may move, so a pointer returned by an earlier call must
    // not be used after this one. With two parameters it grows to three and the new one is at
    // index 2.
    params = static_cast<LayerEffectParam*>(
        MemoryManager_Realloc(params, size_t(paramCount + 1) * sizeof(LayerEffectParam), __FILE__, __LINE__));
    LayerEffectParam* param = &params[paramCount++];
    *param = LayerEffectParam();
    param->name = CopyText(name);
    param->type = type;
    return param;
}

CLayer::CLayer() {
    Value_InitReal(&beginScript, -1);
    Value_InitReal(&endScript, -1);
    Value_InitUnset(&effect);
    Value_SetUndefined(&effect);
}

CLayer::~CLayer() {
    // A name read from the room data points into that data and is not the layer's to free; one
    // made by MemoryManager_StrDup is.
    if (name && !GameData_Contains(name)) MemoryManager_Free(const_cast<char*>(name));
    name = nullptr;
    delete effectInfo;
    effectInfo = nullptr;
    Value_Destroy(&beginScript);
    Value_Destroy(&endScript);
    Value_Destroy(&effect);
    if (gcProxy) {
        // Cleared before the proxy leaves the container, so that a later Mark does not reach into
        // a dead layer. The proxy itself is left to the collector.
        gcProxy->layer = nullptr;
        GC_RemoveFromGlobalContainer(gcProxy);
        gcProxy = nullptr;
    }
}

void CLayer::Reset() {
    // Destroying and constructing in place keeps the address, so the same storage serves again
    // with fresh fields.
    this->~CLayer();
    new (this) CLayer();
}

void CLayer::SetBeginScript(const RValue* value) {
    CheckScriptRef(value, "layer_script_begin");
    StoreValue(this, &beginScript, value);
}

void CLayer::SetEndScript(const RValue* value) {
    CheckScriptRef(value, "layer_script_end");
    StoreValue(this, &endScript, value);
}

bool CLayer::HasBeginScript() const { return HasScript(&beginScript); }

bool CLayer::HasEndScript() const { return HasScript(&endScript); }

void Layer_SetEffect(CLayer* layer, const RValue* value) {
    if (!layer || !value) return;
    StoreValue(layer, &layer->effect, value);
}
