#include "layers/sequences/AnimCurveManager.h"

#include "core/services/AssetNames.h"
#include "layers/sequences/AnimCurve.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

CAnimCurveManager g_AnimCurveManager;

CAnimCurve* CAnimCurveManager::CreateCurve() {
    CAnimCurve* curve = new CAnimCurve();
    if (count == capacity) {
        const int32_t grown = capacity ? capacity * 2 : 1;
        MemoryManager_ReallocPtr(reinterpret_cast<void**>(&curves), sizeof(CAnimCurve*) * size_t(grown), __FILE__, __LINE__);
        capacity = grown;
    }
    const int32_t slot = SlotOf(nullptr);
    if (slot < 0) {
        delete curve;
        return nullptr;
    }
    curves[slot] = curve;
    curve->id = slot;
    ++count;
    GC_AddToGlobalContainer(curve);
    return curve;
}

int32_t CAnimCurveManager::SlotOf(const CAnimCurve* curve) const {
    for (int32_t i = 0; i < capacity; ++i) {
        if (curves[i] == curve) return i;
    }
    return -1;
}

void CAnimCurveManager::ForgetCurve(const CAnimCurve* curve) {
    if (!curve) return;
    const int32_t slot = SlotOf(curve);
    if (slot < 0) return;
    curves[slot] = nullptr;
    --count;
}

void CAnimCurveManager::DestroyCurve(CAnimCurve* curve) {
    if (!ContainsCurve(curve)) return;
    ForgetCurve(curve);
    GC_RemoveFromGlobalContainer(curve);
}

bool CAnimCurveManager::ContainsCurve(const CAnimCurve* curve) const { return curve && SlotOf(curve) >= 0; }

void CAnimCurveManager::FreeAll() {
    for (int32_t i = 0; i < capacity; ++i) {
        if (curves[i]) GC_RemoveFromGlobalContainer(curves[i]);
    }
    MemoryManager_Free(curves);
    curves = nullptr;
    count = 0;
    capacity = 0;
    fromDataCount = 0;
}

bool AnimCurve_Exists(int32_t id) { return g_AnimCurveManager.GetCurve(id) != nullptr; }

const char* AnimCurve_GetName(int32_t id) {
    const CAnimCurve* curve = g_AnimCurveManager.GetCurve(id);
    return curve ? curve->name : nullptr;
}

int32_t AnimCurve_Find(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < g_AnimCurveManager.capacity; ++i) {
        const CAnimCurve* curve = g_AnimCurveManager.curves[i];
        if (curve && curve->name && std::strcmp(curve->name, name) == 0) return curve->id;
    }
    return -1;
}
