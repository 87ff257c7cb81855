/*
 * Answers sequence lookups as not found: -1, false or null.
 */
#include "core/services/AssetNames.h"

int32_t Sequence_FindByName(const char*) { return -1; }
bool Sequence_Exists(int32_t) { return false; }
const char* Sequence_GetName(int32_t) { return nullptr; }
