#pragma once

class IBuffer;
struct RValue;

// The byte form in which values are saved into buffers (the game's save state): the whole kind word
// as u32, then by kind: reals and bools as f64; strings as zero-terminated texts; arrays as an s32
// length and their elements in this same form; pointers, int64 and refs as u64; int32 as s32; other
// kinds nothing more. Every field goes through the buffer's typed writes and reads.

void Value_Serialise(const RValue* value, IBuffer* buffer);

// Reads a value written by Value_Serialise into value (a live value, released first): strings and
// arrays come back as new copies; kinds whose pointer is not saved (structs and the like) come back
// undefined. A negative array length reads as an empty array. False, and value undefined, for data
// that cannot be a saved value: the buffer runs out, a kind word names no kind, an array is longer
// than the rest of the buffer could hold or nested too deep.
bool Value_Deserialise(RValue* value, IBuffer* buffer);
