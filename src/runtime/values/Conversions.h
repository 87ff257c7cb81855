#pragma once

#include "runtime/values/Double.h"
#include "runtime/values/StringParse.h"
#include "runtime/values/Value.h"

#include <cstdint>

// A value as a plain C value. Kinds without a reading of the asked kind are reported through
// Error_Report and give the fallback (0, false or null) when the report returns. Strings are parsed;
// structs and methods are turned into numbers by JS_ToNumber first.

double Value_ToReal(const RValue* value);
// Reals truncated toward zero (NaN and out of range: the most negative int32); wider integers and
// pointers cut to their low 32 bits.
int32_t Value_ToInt32(const RValue* value);
// Reals truncated toward zero: NaN 0, the infinities the extremes, other out-of-range values the most
// negative int64.
int64_t Value_ToInt64(const RValue* value);
// Reals above 0.5, integers above 0, pointers and objects when not null, strings parsed.
bool Value_ToBool(const RValue* value);
// Reals truncated, integers sign-extended, strings read as hexadecimal.
void* Value_ToPointer(const RValue* value);

// The set key of a value: reals truncated to int32, strings by CRC-32 of their text, arrays by their
// item storage, undefined 1, other kinds the low 32 bits of the payload. Unset is reported.
int32_t Value_Hash(const RValue* value);

inline double Value_GetRealInline(const RValue* value) {
    if (Value_Kind(value) == VALUE_REAL) [[likely]]
        return value->real;
    return Value_ToReal(value);
}

inline bool Value_GetBoolInline(const RValue* value) { return Value_ToBool(value); }

// Reads one typed field of the interpreter's stack into value (fresh storage, nothing released) and
// answers the position after it. Types: 0 double; 1 float, 2 int32 and 3 int64, each as a real;
// 4 int32 as a bool; 5 a whole value, copied as it stands; 6 a string record pointer, shared without
// a new reference; 9 undefined, no bytes. Other types write nothing and take no bytes.
const unsigned char* Value_FromTypedSlot(RValue* value, int type, const unsigned char* data);
