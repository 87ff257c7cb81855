/*
 * Keeps the process-wide table of curves and answers lookups by id or name, where a curve's id is
 * the slot that Add returned for it.
 */
#include "layers/sequences/AnimCurveManager.h"

#include "core/services/AssetNames.h"
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/SequenceManager.h"

#include <cstring>

CAnimCurveManager g_AnimCurveManager;

CAnimCurve* CAnimCurveManager::CreateCurve() {
    auto* curve = new CAnimCurve();
    curve->id = curves.Add(curve);
    return curve;
}

void CAnimCurveManager::DestroyCurve(CAnimCurve* curve) {
    // Forget reports whether the curve had a slot, so the container is asked to let go only of a
    // curve that was listed.
    if (curves.Forget(curve)) GC_RemoveFromGlobalContainer(curve);
}

void CAnimCurveManager::FreeAll() {
    g_SequenceManager.Clear();
    curves.Clear();
    fromDataCount = 0;
}

bool AnimCurve_Exists(int32_t id) { return g_AnimCurveManager.GetCurve(id) != nullptr; }

const char* AnimCurve_GetName(int32_t id) {
    const CAnimCurve* curve = g_AnimCurveManager.GetCurve(id);
    return curve ? curve->name : nullptr;
}

int32_t AnimCurve_Find(const char* name) {
    if (!name) return -1;
    const SequenceObjectTable<CAnimCurve>& table = g_AnimCurveManager.curves;
    for (int32_t i = 0; i < table.capacity; ++i) {
        const CAnimCurve* curve = table.items[i];
        // The comparison is case-sensitive, and of two equal names the lower slot wins.
        if (curve && curve->name && std::strcmp(curve->name, name) == 0) return curve->id;
    }
    return -1;
}
