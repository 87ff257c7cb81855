#pragma once

#include <cstdint>

// The built-in image table (particle shapes, the "debug" font's glyphs), registered once at
// start-up and kept for the whole run. Entries are checked against the table when it is set: one
// that does not lie inside it ends the usable entries.

// Remembers the table and the total of its usable entries' sizes.
void EmbeddedImages_Set(const uint8_t* table, uint32_t tableSize);
// The number of usable entries (0 before EmbeddedImages_Set).
int32_t EmbeddedImages_Count();
// Entry n's bytes and size; null when n is not an entry.
const uint8_t* EmbeddedImages_Get(int32_t n, uint32_t* size);
// The pointer lies in the table's image bytes (from the table start to the start plus the total
// of the entries' sizes): device textures leave such bytes unfreed.
bool EmbeddedImages_Contains(const void* pointer);
