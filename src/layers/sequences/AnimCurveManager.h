#pragma once

#include <cstdint>

class CAnimCurve;
struct GameDataChunk;

// The curve table, one per process: a curve's id is its slot, and a null slot is free. A curve in
// the table is kept alive by the collector's global container until it leaves the table.
class CAnimCurveManager {
public:
    // A new curve in the first free slot (the table doubles when full), held by the global
    // container.
    CAnimCurve* CreateCurve();
    // Null for an id outside the table or a free slot.
    CAnimCurve* GetCurve(int32_t id) const {
        return id >= 0 && id < capacity ? curves[id] : nullptr;
    }
    // Empties the curve's slot and lets the container go of it, so that the collector frees it
    // once nothing else holds it. Nothing for null or a curve not in the table.
    void DestroyCurve(CAnimCurve* curve);
    bool ContainsCurve(const CAnimCurve* curve) const;
    // Empties the curve's slot only: for a curve being freed, which nothing holds any more.
    void ForgetCurve(const CAnimCurve* curve);
    // Game end: every curve leaves the container and the table is freed.
    void FreeAll();

    int32_t count = 0;
    int32_t capacity = 0;
    CAnimCurve** curves = nullptr;
    int32_t fromDataCount = 0;

private:
    int32_t SlotOf(const CAnimCurve* curve) const;
};

extern CAnimCurveManager g_AnimCurveManager;

// "ACRV": the curves of the data file, each in the slot of its record. False, with the load
// failed, for a record, count, point list or name that does not lie inside the file.
bool AnimCurve_Load(GameDataChunk& chunk);
