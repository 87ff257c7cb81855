#pragma once

#include <cstdint>

// Whether a code index read from the data file names code the game has: -1 (no code), or an entry
// of the compiled script table. Any other index is a damaged file.
bool Code_IsValidReference(int32_t codeIndex);
