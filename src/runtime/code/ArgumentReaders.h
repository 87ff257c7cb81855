#pragma once

#include "runtime/values/Double.h"
#include "runtime/values/Value.h"

#include <cstdint>

struct TVObjectBase;

// How builtins read argument `index` of their argument array. A kind that a reader refuses is
// reported with the running builtin's name (Builtin_Current), the 1-based argument number and the
// kind's name, and reads as the fallback named below. The common kinds are read inline.

namespace argument_detail {
// The kinds that the inline paths leave over.
double ReadReal(const RValue* args, int index);
float ReadFloat(const RValue* args, int index);
int32_t ReadInt32(const RValue* args, int index);
uint32_t ReadUInt32(const RValue* args, int index);
int64_t ReadInt64(const RValue* args, int index);
bool ReadBool(const RValue* args, int index);
}  // namespace argument_detail

// Reals and bools; other numbers converted; texts beginning with a digit, and structs, through
// their number. Otherwise 0.
inline double Value_GetArgReal(const RValue* args, int index) {
    if (Value_Kind(&args[index]) == VALUE_REAL) [[likely]]
        return args[index].real;
    return argument_detail::ReadReal(args, index);
}

// As Value_GetArgReal, also accepting texts that begin with '-' and a digit; narrowed to float.
inline float Value_GetArgFloat(const RValue* args, int index) {
    if (Value_Kind(&args[index]) == VALUE_REAL) [[likely]]
        return static_cast<float>(args[index].real);
    return argument_detail::ReadFloat(args, index);
}

// Reals truncated toward zero to 64 bits, then their low 32 bits (4294967295.0 reads as -1); wider
// integers cut to their low 32 bits. Otherwise 0.
inline int32_t Value_GetArgInt32(const RValue* args, int index) {
    if (Value_Kind(&args[index]) == VALUE_REAL) [[likely]]
        return static_cast<int32_t>(Double_TruncToInt64(args[index].real));
    return argument_detail::ReadInt32(args, index);
}

// As Value_GetArgInt32, but negative reals are truncated in 32 bits. Otherwise 0.
inline uint32_t Value_GetArgUInt32(const RValue* args, int index) {
    if (Value_Kind(&args[index]) == VALUE_REAL) [[likely]] {
        const double real = args[index].real;
        return real < 0.0 ? static_cast<uint32_t>(Double_TruncToInt32(real))
                          : static_cast<uint32_t>(Double_TruncToInt64(real));
    }
    return argument_detail::ReadUInt32(args, index);
}

// Reals truncated; int32 and ref sign-extended; texts and structs keep a 64-bit result. Otherwise 0.
inline int64_t Value_GetArgInt64(const RValue* args, int index) {
    if (Value_Kind(&args[index]) == VALUE_REAL) [[likely]]
        return Double_TruncToInt64(args[index].real);
    return argument_detail::ReadInt64(args, index);
}

// Reals above 0.5, integers above 0, pointers and structs when not null, undefined false. Texts
// are refused. Otherwise false.
inline bool Value_GetArgBool(const RValue* args, int index) {
    const RValue& arg = args[index];
    if (Value_Kind(&arg) == VALUE_REAL) [[likely]]
        return arg.real > 0.5;
    if (Value_Kind(&arg) == VALUE_BOOL) [[likely]]
        return arg.real != 0.0;
    return argument_detail::ReadBool(args, index);
}

// A number or a pointer as a pointer-sized integer (texture and other handles). Otherwise -1.
intptr_t Value_GetArgPointer(const RValue* args, int index);
// Pointers only. Otherwise null.
void* Value_GetArgPtr(const RValue* args, int index);

// A struct that is not an instance. Otherwise null.
TVObjectBase* Value_GetArgStruct(const RValue* args, int index);

// The text of a string (empty for a null string), or the text form of a real, array, pointer,
// undefined, struct, integer, bool or ref, valid until the end of the frame. Otherwise "".
const char* Value_GetArgString(const RValue* args, int index);

// An array; with mutableArray, one that is not immutable. Otherwise null, reported with the 0-based
// argument number.
RefDynamicArrayOfRValue* Value_GetArgArray(const RValue* args, int index, bool mutableArray);

// A method value as it is, or the method that the builtin `method` makes (unbound, valid until the end
// of the frame) for a number naming a builtin or an existing script. Otherwise null, reported with the
// 0-based argument number.
const RValue* Value_GetArgMethod(const RValue* args, int index, TVObjectBase* self, TVObjectBase* other);
