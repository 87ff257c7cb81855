#pragma once

struct TVObjectBase;

// Filled by the collector: records that `container` now references `object`.
inline void GC_WriteBarrier(TVObjectBase* /*container*/, const void* /*object*/) {}

// Filled by the collector: the object that compiled code is currently storing into, or null.
inline TVObjectBase* GC_GetTopContainer() { return nullptr; }
