#pragma once

#include <cstddef>
#include <cstdint>

// With network debug on (-networkdebug), what is read and written is dumped on the debug console:
// a row per 16 bytes with its offset, the bytes in hexadecimal, and the letters and digits among
// them (every other byte as a full stop).
void Network_HexDump(const uint8_t* bytes, size_t size);
// The label line ("RCV : ", "WRI : ") and the dump, when network debug is on.
void Network_DebugDump(const char* label, const uint8_t* bytes, size_t size);
