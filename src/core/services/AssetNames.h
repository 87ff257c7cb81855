#pragma once

#include <cstdint>

// The name lookups of the asset kinds that this build does not load yet, which the resource module
// asks by name and by index: each finds nothing (-1), no index exists, and names are null. Each
// kind's owner replaces its three with the real ones.

int32_t Sequence_FindByName(const char* name);  // the sequence's id
bool Sequence_Exists(int32_t id);
const char* Sequence_GetName(int32_t id);  // null when none

// The curve table's (layers/sequences): the first curve in slot order with exactly that name.
int32_t AnimCurve_Find(const char* name);  // the curve's id
bool AnimCurve_Exists(int32_t id);
const char* AnimCurve_GetName(int32_t id);  // null when none

// The particle-system assets of the data file, in index order (the particle module's own).
int32_t ParticleSystemAsset_Find(const char* name);
bool ParticleSystemAsset_Exists(int32_t index);
const char* ParticleSystemAsset_GetName(int32_t index);  // null when none
