#pragma once

#include <cstdint>

class CDS_Map;

// The render and sampler states as a `ds_map`: 18 render-state keys, then 10 sampler keys for each
// of the 8 stages ("magfilter0" .. "mipenable7"), integer states as unsigned numbers and float
// states as their values. Both run under the data-structure lock.

// A new map of the wanted states, keys in that order; its handle, or -1 when no map could be made.
int32_t GpuState_ExportMap();
// Sets every state the map names. Keys that are not strings, name no state, or name a stage outside
// 0..7 (digits too many for 32 bits included) are skipped.
void GpuState_ApplyMap(const CDS_Map& map);
