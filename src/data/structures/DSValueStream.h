#pragma once

#include "runtime/values/Value.h"

#include <cstdint>

class CStream;

// How value records are laid out: the last digit of a text's header names the layout, and the
// legacy flag of the reads chooses the legacy layout whatever the header says.
enum DS_Layout : int32_t {
    DS_LAYOUT_LEGACY = 0,   // every record a kind, a double and a string; read as the string
    DS_LAYOUT_OLD = 1,      // arrays always of rows
    DS_LAYOUT_ROWS = 2,     // arrays of one row, or of rows
    DS_LAYOUT_CURRENT = 3,  // what is written
};

// Arrays nest at most this deep in a text: deeper ones are written as undefined, and a text that
// nests deeper is refused.
inline constexpr int32_t DS_MAX_ARRAY_DEPTH = 64;

// Writes the value's record in the current layout: the kind (its low 24 bits), then its payload.
// Kinds without a record log a line and write the kind alone.
void DS_WriteValue(CStream* stream, const RValue* value);

// Releases the value and reads one record of the layout into it. False when the record is not one
// this system writes: a negative count, or arrays nested past DS_MAX_ARRAY_DEPTH; the value is
// then undefined.
bool DS_ReadValue(CStream* stream, RValue* value, int32_t layout);

// The smallest number of bytes a record of the layout takes, to bound counts read from a text by
// the bytes that remain.
int32_t DS_MinRecordSize(int32_t layout);

// Decodes the hexadecimal digit pairs at the cursor up to the next ':' or ',' or the end into a new
// zero-terminated memory-manager text, and moves the cursor past them (the colon form of maps).
char* DS_HexToText(const char** cursor);
