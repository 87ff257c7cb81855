/*
 * Connects script calls to the functions that build strings. Simple signatures go through the
 * TextBuiltin adapter straight from the table, while handlers written out here deal with varying
 * argument counts, arrays and error reports. A handler checks its arguments, turns them into C++
 * strings or numbers, lets the text function do the work and stores the answer in result. Array
 * elements reach the joining and formatting functions as a vector of texts, made by walking a
 * range of the array.
 */
#include "functions/ArrayRange.h"
#include "functions/BuiltinResults.h"
#include "functions/MathBuiltins.h"
#include "functions/StringBuild.h"
#include "functions/TextBuiltin.h"
#include "functions/ValueTexts.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/UTF8.h"
#include "runtime/values/ValueOperators.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives the empty text when the value has no string object or that object has no characters. The
// caller must have checked that the kind is VALUE_STRING, since the union-like member str is read
// without a test.
const char* OwnText(const RValue& value) { return value.str && value.str->text ? value.str->text : ""; }

// The kind alone is not enough: an array value may still carry a null pointer, and the callers
// read the array's length next.
bool HoldsArray(const RValue& value) { return Value_Kind(&value) == VALUE_ARRAY && value.array; }

// `string`: the text form of a value or, for a string followed by values, the string as a format.
void string(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc == 0) return Result_SetText(result, {});
    // A lone string is not read as a format, so its braces stay as they are. When the first
    // argument is not a string, the arguments after it are ignored.
    if (argc == 1 || Value_Kind(&args[0]) != VALUE_STRING) return Result_SetText(result, ValueTexts_Of(&args[0]));
    std::vector<std::string> values;
    for (int i = 1; i < argc; ++i) values.push_back(ValueTexts_Of(&args[i]));
    Result_SetText(result, String_FormatPlaceholders(OwnText(args[0]), values));
}

void string_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (Value_Kind(&args[0]) != VALUE_STRING) return Error_ReportText("string_ext :: argument 0 is not a string");
    if (!HoldsArray(args[1])) return Error_ReportText("string_ext :: argument 1 is not an array");
    // The walk starts at element 0 and takes all elements one step at a time, so element i becomes
    // the value for "{i}".
    const std::vector<std::string> values = ValueTexts_OfWalk(args[1].array, {0, args[1].array->length, 1});
    Result_SetText(result, String_FormatPlaceholders(OwnText(args[0]), values));
}

void string_format(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // A string comes back as it is, with the total and the decimals left unread.
    if (Value_Kind(&args[0]) == VALUE_STRING) return Value_Assign(&result, &args[0]);
    const double value = Value_GetArgReal(args, 0);
    const int32_t total = Value_GetArgInt32(args, 1);
    const int32_t decimals = Value_GetArgInt32(args, 2);
    Result_SetText(result, String_FormatNumber(value, total, decimals));
}

void string_set_byte_at(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The std::string is a copy, so the change does not reach the argument's own text.
    std::string text = Value_GetArgString(args, 0);
    const int32_t position = Value_GetArgInt32(args, 1);
    // The cast keeps the low eight bits: 321 is stored as 65, the letter 'A'.
    const auto byte = static_cast<uint8_t>(Value_GetArgInt32(args, 2));
    const bool set = String_SetByteAt(text, position, byte);
    // The result is stored before a bad position is reported, so it then holds the unchanged text.
    Result_SetText(result, text);
    if (!set) Error_ReportText("string_set_byte_at : index beyond end of string");
}

void string_repeat(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    ScopedValue pattern;
    Value_SetConstString(pattern.get(), Value_GetArgString(args, 0));
    // The count travels in result itself: Value_RepeatString takes it from there and leaves the
    // repeated text in its place, so this line has to come first.
    Value_SetReal(&result, Value_GetArgInt32(args, 1));
    Value_RepeatString(&result, pattern.get());
}

void string_concat(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc == 0) return Error_ReportText("string_concat :: needs at least 1 argument to operate on");
    std::string joined;
    // Each text is appended before the next argument is read, so no pointer from
    // Value_GetArgString is held across calls.
    for (int i = 0; i < argc; ++i) joined += Value_GetArgString(args, i);
    Result_SetText(result, joined);
}

// The texts of the elements that the optional offset and length (arguments first and first + 1)
// walk over.
std::vector<std::string> WalkedTexts(const RValue* args, int argc, int first) {
    // The array sits right before the offset: with first = 1 the arguments 0, 1 and 2 are array,
    // offset and length, with first = 2 they are 1, 2 and 3. The array is not checked here, so
    // callers must run HoldsArray on it first.
    RefDynamicArrayOfRValue* array = args[first - 1].array;
    const double offset = argc > first ? Value_GetArgReal(args, first) : 0.0;
    // Without an offset and length the range covers the whole array.
    const double length = argc > first + 1 ? Value_GetArgReal(args, first + 1) : array->length;
    return ValueTexts_OfWalk(array, ArrayRange_Make(offset, length, array->length));
}

void string_concat_ext(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // argc is tested first because args[0] may only be read when an argument was passed.
    if (argc < 1 || !HoldsArray(args[0])) return Error_ReportText("string_build_ext :: argument 0 is not an array");
    Result_SetText(result, String_Join({}, WalkedTexts(args, argc, 1)));
}

void string_join(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // A delimiter alone has nothing to join, so the answer is the empty text and no error.
    if (argc < 2) return Result_SetText(result, {});
    const std::string delimiter = Value_GetArgString(args, 0);
    std::vector<std::string> texts;
    for (int i = 1; i < argc; ++i) texts.emplace_back(Value_GetArgString(args, i));
    Result_SetText(result, String_Join(delimiter, texts));
}

void string_join_ext(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 2) return Result_SetText(result, {});
    if (!HoldsArray(args[1])) return Error_ReportText("string_build_ext :: argument 1 is not an array");
    const std::string delimiter = Value_GetArgString(args, 0);
    Result_SetText(result, String_Join(delimiter, WalkedTexts(args, argc, 2)));
}

// The handlers registered with -1 look at argc themselves. Those written out here with a fixed
// count read that many arguments without a check, so a handler and its record must change
// together.
constexpr BuiltinFunctionRecord kStringBuiltins[] = {
    {"string", string, -1},
    {"string_ext", string_ext, 2},
    {"string_format", string_format, 3},
    {"chr", TextBuiltin<+[](int32_t codePoint) { return String_FromCodePoint(static_cast<uint32_t>(codePoint)); }>, 1},
    {"ansi_char", TextBuiltin<+[](int32_t byte) { return std::string(1, static_cast<char>(byte)); }>, 1},
    {"ord", TextBuiltin<UTF8_PeekChar>, 1},
    {"string_length", TextBuiltin<UTF8_Length>, 1},
    {"string_byte_length", TextBuiltin<+[](const char* text) { return std::strlen(text); }>, 1},
    {"string_byte_at", TextBuiltin<String_ByteAt>, 2},
    {"string_set_byte_at", string_set_byte_at, 3},
    {"string_repeat", string_repeat, 2},
    {"string_concat", string_concat, -1},
    {"string_concat_ext", string_concat_ext, -1},
    {"string_join", string_join, -1},
    {"string_join_ext", string_join_ext, -1},
    {"string_hash_to_newline", TextBuiltin<String_HashToNewline>, 1},
    {"string_lower", TextBuiltin<String_Lower>, 1},
    {"string_upper", TextBuiltin<String_Upper>, 1},
    {"string_letters", TextBuiltin<String_Letters>, 1},
    {"string_digits", TextBuiltin<String_Digits>, 1},
    {"string_lettersdigits", TextBuiltin<String_LettersDigits>, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Math_StringBuiltins{kStringBuiltins};
