/*
 * Holds the comparison precision shared by the structures and resizes the slot arrays that store
 * their values.
 */
#include "data/structures/DSValue.h"

#include "runtime/memory/MemoryManager.h"

#include <cmath>

namespace {

double s_precision = 1e-8;

}  // namespace

double DS_GetPrecision() { return s_precision; }

void DS_SetPrecision(double x) { s_precision = std::fabs(x); }

bool DS_ResizeSlots(RValue** items, int32_t* capacity, int64_t wanted) {
    if (wanted < 0 || wanted > DS_MAX_ELEMENTS) return false;
    // Zero slots are freed here, so that a null from the realloc below can only mean failure.
    if (wanted == 0) {
        MemoryManager_Free(*items);
        *items = nullptr;
        *capacity = 0;
        return true;
    }
    void* grown = MemoryManager_Realloc(*items, static_cast<size_t>(wanted) * sizeof(RValue), __FILE__, __LINE__);
    if (!grown) return false;
    *items = static_cast<RValue*>(grown);
    *capacity = static_cast<int32_t>(wanted);
    return true;
}
