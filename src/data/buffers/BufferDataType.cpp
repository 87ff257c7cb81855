/*
 * Converts script values to the bytes of a buffer element type and back. One table, indexed by the
 * type number, gives each type its byte size, the way a write reads the script value and the kind
 * of value a read returns. Encoding reads the value at full width and then keeps as many low bytes
 * as the type needs; decoding widens the bytes again. Text types are only encoded here, and half
 * floats go through the two conversion functions at the end.
 */
#include "data/buffers/BufferDataType.h"

#include "runtime/values/Value.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

// Narrow types are stored by taking the first bytes of a wider integer, which are its low bytes
// only in this byte order.
static_assert(std::endian::native == std::endian::little, "buffer values are stored little-endian");

namespace {

// How a write takes its value from the script's value.
enum class Reading : uint8_t { None, Integer, Unsigned, Int64, Boolean, Half, Single, Number, Text };

// What a read gives back.
enum class Result : uint8_t { None, UnsignedInt32, SignedInt32, UnsignedInt64, SignedInt64, Half, Single, Double };

// A size of 0 marks a type without a fixed width, such as the texts, whose length comes from the
// value.
struct TypeInfo {
    uint8_t size;
    Reading reading;
    Result result;
};

// The type number is the index, so the rows must stay in the order of the type constants. An
// unsigned 32-bit value is returned as a 64-bit integer because 4294967295 does not fit a signed
// 32-bit one. buffer_u64 comes back signed, so values from 2^63 up read as negative.
constexpr TypeInfo kTypes[] = {
    {0, Reading::None, Result::None},                   // 0: no type
    {1, Reading::Integer, Result::UnsignedInt32},       // buffer_u8
    {1, Reading::Integer, Result::SignedInt32},         // buffer_s8
    {2, Reading::Unsigned, Result::UnsignedInt32},      // buffer_u16
    {2, Reading::Integer, Result::SignedInt32},         // buffer_s16
    {4, Reading::Unsigned, Result::UnsignedInt64},      // buffer_u32
    {4, Reading::Integer, Result::SignedInt32},         // buffer_s32
    {2, Reading::Half, Result::Half},                   // buffer_f16
    {4, Reading::Single, Result::Single},               // buffer_f32
    {8, Reading::Number, Result::Double},               // buffer_f64
    {1, Reading::Boolean, Result::UnsignedInt32},       // buffer_bool
    {0, Reading::Text, Result::None},                   // buffer_string
    {8, Reading::Int64, Result::SignedInt64},           // buffer_u64
    {0, Reading::Text, Result::None},                   // buffer_text
};

// The kinds that scripts hand to buffer writes, read by the runtime's conversion rules: numbers
// as they are, integer kinds converted, strings parsed; anything else counts as 0.
double ReadNumber(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value->real;
    case VALUE_INT32:
    case VALUE_REF:
        return value->v32;
    case VALUE_INT64:
        return double(value->v64);
    // strtod takes the leading number and ignores what follows: "12abc" gives 12 and "abc" gives
    // 0.
    case VALUE_STRING:
        return value->str && value->str->text ? std::strtod(value->str->text, nullptr) : 0.0;
    default:
        return 0.0;
    }
}

// Truncates toward zero; NaN gives 0 and values beyond the range saturate, since a plain cast
// of those is undefined.
int64_t ReadInt64(const RValue* value) {
    // Integer kinds skip the detour through double, which has 53 bits of precision and would turn
    // 9007199254740993 into 9007199254740992.
    switch (Value_Kind(value)) {
    case VALUE_INT32:
    case VALUE_REF:
        return value->v32;
    case VALUE_INT64:
        return value->v64;
    default:
        break;
    }
    double number = ReadNumber(value);
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (std::isnan(number)) return 0;
    // The two tests differ on purpose: 2^63 is one too large for the type, while -2^63 is its
    // smallest value and converts normally.
    if (number >= kLimit) return std::numeric_limits<int64_t>::max();
    if (number < -kLimit) return std::numeric_limits<int64_t>::min();
    return int64_t(number);
}

// Integer readings keep the low 32 bits, so 4294967295 stores as FF FF FF FF.
uint32_t ReadInt32Bits(const RValue* value) { return uint32_t(uint64_t(ReadInt64(value))); }

// Casting a double outside the float range is undefined, so such values become infinity first.
// This includes a double only just above the largest float, which rounding would have brought back
// to it.
float ToSingle(double number) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (number > kMax) return std::numeric_limits<float>::infinity();
    if (number < -kMax) return -std::numeric_limits<float>::infinity();
    return float(number);  // NaN and in-range values convert as they are
}

// Null means the value is not a string, which makes the encoding fail; numbers are not turned into
// text. A string without a text counts as empty.
const char* ReadText(const RValue* value) {
    if (Value_Kind(value) != VALUE_STRING) return nullptr;
    return value->str && value->str->text ? value->str->text : "";
}

// The whole scalar is copied, but only the first `size` bytes count. The bytes pointer refers to
// storage reached through `out`, so the result is usable only as long as that storage stays in
// place.
template <typename T>
void StoreScalar(BufferEncodedValue* out, T scalar, int size) {
    std::memcpy(out->scalar, &scalar, sizeof scalar);
    out->bytes = out->scalar;
    out->length = size;
}

// Copying instead of casting the pointer allows values at unaligned buffer positions. The caller
// must have sizeof(T) bytes available.
template <typename T>
T LoadScalar(const uint8_t* bytes) {
    T scalar;
    std::memcpy(&scalar, bytes, sizeof scalar);
    return scalar;
}

void SetInt32(RValue* result, int32_t number) {
    Value_Free(result);
    // Clears the whole payload, since the next line sets only its 32-bit part.
    result->v64 = 0;
    result->v32 = number;
    result->flags = 0;
    result->kind = VALUE_INT32;
}

void SetInt64(RValue* result, int64_t number) {
    Value_Free(result);
    Value_InitInt64(result, number);
}

}  // namespace

// 0 stands both for an invalid type and for one without a fixed size, so it does not tell them
// apart.
int BufferDataType_Size(int type) { return BufferDataType_IsValid(type) ? kTypes[type].size : 0; }

// Returns false, with `out` untouched, for an invalid type, a type without a reading, or a text
// type given something other than a string.
bool BufferDataType_Encode(int type, const RValue* value, BufferEncodedValue* out) {
    if (!BufferDataType_IsValid(type)) return false;
    const TypeInfo& info = kTypes[type];
    switch (info.reading) {
    case Reading::Integer:
    case Reading::Unsigned:
        // Values too large for the type lose their high bits rather than saturate: 300 is 0x12C,
        // so buffer_u8 stores 0x2C, which is 44. Signed and unsigned types share this path because
        // their low bytes are the same.
        StoreScalar(out, ReadInt32Bits(value), info.size);
        return true;
    case Reading::Int64:
        StoreScalar(out, ReadInt64(value), info.size);
        return true;
    case Reading::Boolean:
        // Exactly 0.5, negative numbers and NaN all store 0.
        StoreScalar(out, uint8_t(ReadNumber(value) > 0.5 ? 1 : 0), info.size);
        return true;
    case Reading::Half:
        StoreScalar(out, Float_ToHalf(ReadNumber(value)), info.size);
        return true;
    case Reading::Single:
        StoreScalar(out, ToSingle(ReadNumber(value)), info.size);
        return true;
    case Reading::Number:
        StoreScalar(out, ReadNumber(value), info.size);
        return true;
    case Reading::Text: {
        const char* text = ReadText(value);
        if (!text) return false;
        // The text is not copied: the result points into the value's own string and is valid only
        // while that string lives.
        out->bytes = reinterpret_cast<const uint8_t*>(text);
        // buffer_string includes the terminating zero and buffer_text does not: "abc" takes 4
        // bytes or 3.
        out->length = int64_t(std::strlen(text)) + (type == buffer_string ? 1 : 0);
        return true;
    }
    case Reading::None:
        break;
    }
    return false;
}

// The caller must supply at least as many bytes as the type's size. For an invalid type or a text
// type the result keeps its old value.
void BufferDataType_Decode(int type, const uint8_t* bytes, RValue* result) {
    if (!BufferDataType_IsValid(type)) return;
    const TypeInfo& info = kTypes[type];
    switch (info.result) {
    case Result::UnsignedInt32:
        // Only one-byte and two-byte types come here; the four-byte unsigned type has its own
        // case.
        SetInt32(result, info.size == 1 ? bytes[0] : LoadScalar<uint16_t>(bytes));
        break;
    case Result::SignedInt32:
        // The signed load extends the sign: the byte FF gives -1 here, but 255 as buffer_u8.
        SetInt32(result, info.size == 1   ? LoadScalar<int8_t>(bytes)
                         : info.size == 2 ? LoadScalar<int16_t>(bytes)
                                          : LoadScalar<int32_t>(bytes));
        break;
    case Result::UnsignedInt64:
        SetInt64(result, LoadScalar<uint32_t>(bytes));
        break;
    case Result::SignedInt64:
        SetInt64(result, LoadScalar<int64_t>(bytes));
        break;
    case Result::Half:
        Value_SetReal(result, Half_ToFloat(LoadScalar<uint16_t>(bytes)));
        break;
    case Result::Single:
        Value_SetReal(result, LoadScalar<float>(bytes));
        break;
    case Result::Double:
        Value_SetReal(result, LoadScalar<double>(bytes));
        break;
    case Result::None:
        break;
    }
}

// Narrows to a float first and then repacks its bits as 1 sign, 5 exponent and 10 mantissa bits.
// The sign is set aside and put back on every path, so negative zero survives.
uint16_t Float_ToHalf(double value) {
    uint32_t bits = std::bit_cast<uint32_t>(ToSingle(value));
    uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    float magnitude = std::bit_cast<float>(bits & 0x7FFFFFFFu);
    // Every NaN becomes the same quiet NaN apart from its sign.
    if (std::isnan(magnitude)) return sign | 0x7E00;
    // Keeps the exponent below within 5 bits. Values from 65520 up to this limit also end as
    // infinity, through the rounding carry.
    if (magnitude >= 65536.0f) return sign | 0x7C00;
    // 2^-14 is the smallest normal half; anything smaller is stored without an implied leading
    // bit.
    if (magnitude >= 0x1p-14f) {
        // Changes the exponent bias from 127 to 15. For 1.5 the exponent becomes 15 and the
        // mantissa 0x400000 shifts down to 0x200, giving 0x3E00.
        uint32_t exponent = ((bits >> 23) & 0xFF) - 127 + 15;
        uint32_t mantissa = bits & 0x7FFFFF;
        // Adding the highest dropped bit rounds half away from zero; a carry out of the
        // mantissa raises the exponent, up to infinity.
        uint32_t half = (exponent << 10) + (mantissa >> 13) + ((mantissa >> 12) & 1);
        return sign | uint16_t(half);
    }
    // Subnormal: a whole number of 2^-24 steps, below 1024, truncated.
    return sign | uint16_t(magnitude * 0x1p24f);
}

// Each finite half has an exact float, so nothing is rounded in this direction.
float Half_ToFloat(uint16_t half) {
    uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    // Covers zero and the subnormals, which count steps of 2^-24: 0x0001 gives 2^-24. Adding the
    // sign as a bit lets 0x8000 come back as negative zero.
    if (exponent == 0) {
        float magnitude = float(mantissa) * 0x1p-24f;
        return std::bit_cast<float>(sign | std::bit_cast<uint32_t>(magnitude));
    }
    // Exponent 31 marks infinity and NaN and must become the float's own all-ones exponent; others
    // only change bias. 0x3E00 has exponent 15, which becomes 127, and gives 1.5 again.
    uint32_t singleExponent = exponent == 31 ? 0xFF : exponent - 15 + 127;
    return std::bit_cast<float>(sign | (singleExponent << 23) | (mantissa << 13));
}
