#pragma once

#include <cstdint>

// The name lookups of asset kinds owned outside the runner core, which the resource module asks by
// name and by index: -1 when no asset has the name, null names for missing ones.

// The sequence table's (layers/sequences): the first sequence in slot order with exactly that name.
int32_t Sequence_FindByName(const char* name);  // the sequence's index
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
