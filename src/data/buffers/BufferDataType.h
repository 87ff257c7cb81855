#pragma once

#include <cstdint>

struct RValue;

// How a buffer behaves at its end; the type given to buffer_create.
enum BufferType : int32_t {
    buffer_fixed = 0,    // writes that do not fit are refused, reads past the end fail
    buffer_grow = 1,     // writes enlarge the buffer
    buffer_wrap = 2,     // positions wrap to 0 and values are split across the end
    buffer_fast = 3,     // bytes only: no alignment, wrap or growth
    buffer_vbuffer = 4,  // behaves exactly as buffer_fixed
};

// The value types that buffers read and write, all little-endian.
enum BufferDataType : int32_t {
    buffer_u8 = 1,
    buffer_s8 = 2,
    buffer_u16 = 3,
    buffer_s16 = 4,
    buffer_u32 = 5,
    buffer_s32 = 6,
    buffer_f16 = 7,
    buffer_f32 = 8,
    buffer_f64 = 9,
    buffer_bool = 10,
    buffer_string = 11,  // the text and its zero terminator
    buffer_u64 = 12,
    buffer_text = 13,    // the text without terminator
};

// Bytes of one value of the type; 0 for the two texts and for codes outside 1..13.
int BufferDataType_Size(int type);

inline bool BufferDataType_IsValid(int type) { return type >= buffer_u8 && type <= buffer_text; }
inline bool BufferDataType_IsText(int type) { return type == buffer_string || type == buffer_text; }

// A value turned into the bytes a buffer stores. Scalars live in `scalar`; texts point into the
// value they came from, which must outlive this record.
struct BufferEncodedValue {
    const uint8_t* bytes;
    int64_t length;
    uint8_t scalar[8];
};

// Converts a value for a write of the type. False for a type outside 1..13 and for a text type
// whose value gives no text.
bool BufferDataType_Encode(int type, const RValue* value, BufferEncodedValue* out);

// Sets the result to the value that the type's bytes stand for: int32, int64 or a number. The
// text types are read by the buffer itself, since their length is found in the data.
void BufferDataType_Decode(int type, const uint8_t* bytes, RValue* result);

// Half precision for buffer_f16: the double is first rounded to single precision; normal results
// round half away from zero, subnormal ones are truncated.
uint16_t Float_ToHalf(double value);
// Exact for all 65536 patterns.
float Half_ToFloat(uint16_t half);
