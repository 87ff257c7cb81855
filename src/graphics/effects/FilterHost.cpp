/*
 * Builds a filter's host object and the native methods that are called on it by name. The
 * constructor puts those methods on one prototype shared by the hosts and looks up the shader's
 * handles once, so that a pass can send its values by index. Each method first checks what self
 * is, then updates the host's timing or pass surface, or hands over to LayerBegin and LayerEnd.
 */
#include "graphics/effects/FilterHost.h"

#include "graphics/effects/EffectInfo.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Value.h"

#include <iterator>
#include <string>

namespace {

TVObjectBase* s_prototype = nullptr;

// Null for a null self or an object of another kind, which turns the methods below into no-ops
// instead of a bad cast.
FilterHost* Self(TVObjectBase* self) {
    return self && self->objectKind == OBJECT_KIND_FILTER_HOST ? static_cast<FilterHost*>(self) : nullptr;
}

void Cleanup(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    if (FilterHost* host = Self(self)) host->passSurface = -1;
}

// The first step only records the start and leaves elapsed at 0; with a start of 1000, a step at
// 1600 gives 600.
void Step(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    FilterHost* host = Self(self);
    if (!host) return;
    const int64_t now = Timing_Now();
    if (host->startTime < 0) {
        host->startTime = now;
    } else {
        host->elapsed = now - host->startTime;
    }
}

void RoomStart(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {}

// The pool still lists a surface freed here; its next sweep drops the entry because the surface no
// longer exists.
void RoomEnd(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    FilterHost* host = Self(self);
    if (!host) return;
    if (host->passSurface >= 0) GR_Surface_Free(host->passSurface, false);
    host->passSurface = -1;
}

void LayerBegin(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    if (FilterHost* host = Self(self)) host->LayerBegin();
}

void LayerEnd(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    if (FilterHost* host = Self(self)) host->LayerEnd();
}

struct MethodEntry {
    const char* name;
    BuiltinFunction function;
    int32_t argc;
};

constexpr MethodEntry kMethods[] = {
    {"cleanup", Cleanup, 0},     {"step", Step, 0},          {"room_start", RoomStart, 0},
    {"room_end", RoomEnd, 0},    {"layer_begin", LayerBegin, 1}, {"layer_end", LayerEnd, 1},
    {"@@Dispose@@", Cleanup, 0},
};

// Same order as FilterHost::Uniform, whose values index the handles looked up from these names.
constexpr const char* kUniformNames[FilterHost::kUniforms] = {
    "ov_vTime", "ov_pTime", "ov_pSurfaceDimensions", "ov_pSurfaceTexelSize", "ov_pCamOffset", "ov_pPreMultiplyAlpha",
};

}  // namespace

FilterHost::FilterHost(Shader* shader, EffectInfo* info)
    : TVObjectBase(0, VALUE_UNSET), filterShader(shader), effectInfo(info) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_FILTER_HOST;
    // The methods live on the shared prototype, made with it once a game.
    const bool fresh = !s_prototype;
    // Sets s_prototype when it is still null, so fresh has to be read before this call.
    InitWithPrototype(&s_prototype, "FilterHost", "FilterHostPrototype", nullptr, 0);
    if (fresh) {
        for (const MethodEntry& m : kMethods) s_prototype->AddObject(m.name, Method_CreateNative(m.function, m.argc, false), 6);
    }
    for (int32_t i = 0; i < kUniforms; ++i) uniforms[i] = shader ? GR_Shader_GetUniform(shader, kUniformNames[i]) : -1;
    if (!shader || !info) return;
    // Both branches push to all three vectors, so index i means the same parameter in each, in
    // info order. A sampler "tex" also looks up "texDimensions" and "texTexelSize".
    for (const EffectParameterInfo& p : info->parameters) {
        if (p.type == EFFECT_PARAMETER_SAMPLER) {
            parameterHandles.push_back(GR_Shader_GetSamplerIndex(shader, p.name.c_str()));
            dimensionHandles.push_back(GR_Shader_GetUniform(shader, (p.name + "Dimensions").c_str()));
            texelSizeHandles.push_back(GR_Shader_GetUniform(shader, (p.name + "TexelSize").c_str()));
        } else {
            parameterHandles.push_back(GR_Shader_GetUniform(shader, p.name.c_str()));
            dimensionHandles.push_back(-1);
            texelSizeHandles.push_back(-1);
        }
    }
}

void FilterHost::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

void FilterHost::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }
