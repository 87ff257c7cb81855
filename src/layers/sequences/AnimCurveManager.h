#pragma once

#include "layers/sequences/SequenceObjectTable.h"

#include <cstdint>

class CAnimCurve;
struct GameDataChunk;

// The curve table, one per process: a curve's id is its slot. A curve in the table is kept alive
// by the collector's global container until it leaves the table.
class CAnimCurveManager {
public:
    // A new curve in the first free slot, its id that slot.
    CAnimCurve* CreateCurve();
    // Null for an id outside the table or a free slot.
    CAnimCurve* GetCurve(int32_t id) const { return curves.Get(id); }
    // Empties the curve's slot and lets the container go of it, so that the collector frees it
    // once nothing else holds it. Nothing for null or a curve not in the table.
    void DestroyCurve(CAnimCurve* curve);
    bool ContainsCurve(const CAnimCurve* curve) const { return curve && curves.SlotOf(curve) >= 0; }
    // Empties the curve's slot only: for a curve being freed, which nothing holds any more.
    void ForgetCurve(const CAnimCurve* curve) { curves.Forget(curve); }
    // Game end: the sequence tables are cleared, every curve leaves the container and the table
    // is freed.
    void FreeAll();

    SequenceObjectTable<CAnimCurve> curves;
    int32_t fromDataCount = 0;  // curves read from the data file
};

extern CAnimCurveManager g_AnimCurveManager;

// "ACRV": the curves of the data file, each in the slot of its record. False, with the load
// failed, for a record, count, point list or name that does not lie inside the file.
bool AnimCurve_Load(GameDataChunk& chunk);
