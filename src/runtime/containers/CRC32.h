#pragma once

#include <cstdint>

// CRC-32 over the reflected polynomial 0xEDB88320, starting from 0xFFFFFFFF and without the final
// inversion (the bitwise complement of the common CRC-32: "abc" gives 0xCADBBE3D). Every call
// starts afresh; there is no continuation.

// Builds the table once; later calls return at once. Any thread may call it.
void CRC32_InitTable();

// A length of 0 or less gives 0xFFFFFFFF.
uint32_t CRC32_Calculate(const void* bytes, int64_t length);
// Feeds more bytes into a checksum taken so far, for ranges that come in pieces:
// CRC32_Continue(CRC32_Calculate(a), b) is the checksum of a followed by b.
uint32_t CRC32_Continue(uint32_t crc, const void* bytes, int64_t length);
// Over the bytes before the terminator; a null text gives 0xFFFFFFFF.
uint32_t CRC32_CalculateString(const char* text);
