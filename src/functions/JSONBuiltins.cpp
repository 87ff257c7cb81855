/*
 * Connects the script's JSON calls to the conversion code, in two pairs. The encode and decode
 * pair works with map indices, the stringify and parse pair with plain values. Bad arguments to
 * the second pair are reported, while json_decode answers -1 for an empty string.
 */
#include "functions/JSONBuiltins.h"

#include "data/encodings/JSONConversion.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

#include <cstdio>
#include <string>

namespace {

// Reads the string member, so the caller must have checked that the value is a string.
bool HasText(const RValue* value) { return value->str && value->str->text && value->str->text[0]; }

// The count is tested first, because without a second argument there is no args[1] to read.
bool PrettyArgument(int argc, RValue* args) { return argc > 1 && Value_GetArgBool(args, 1); }

void json_encode(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    std::string text;
    JSON_EncodeDsMap(Value_GetArgInt32(args, 0), PrettyArgument(argc, args), &text);
    Value_SetString(&result, text.c_str());
}

void json_decode(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1.0);
    const RValue* argument = &args[0];
    if (Value_Kind(argument) == VALUE_STRING) {
        if (HasText(argument)) Value_SetReal(&result, JSON_DecodeToDsMap(argument->str->text));
        return;
    }
    // A value that is no string is wrapped as a one-entry object, so 3 is decoded from { "default"
    // : "3.00" } and also yields a map.
    const double number = Value_ToReal(argument);
    const int length = std::snprintf(nullptr, 0, "{ \"default\" : \"%.2f\" }", number);
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "{ \"default\" : \"%.2f\" }", number);
    Value_SetReal(&result, JSON_DecodeToDsMap(text.c_str()));
}

void json_stringify(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Registered with count -1, so a call without arguments gets this far and must be stopped
    // before args[0] is read.
    if (argc < 1) return Error_ReportText("json_stringify expects a parameter");
    Value_SetString(&result, JSON_StringifyValue(&args[0], PrettyArgument(argc, args)).c_str());
}

void json_parse(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const RValue* argument = &args[0];
    if (Value_Kind(argument) != VALUE_STRING) return Error_ReportText("json_parse : expects a string argument");
    if (!HasText(argument)) return;
    // Parsing goes into a local value, so a failed parse leaves the result alone. On success the
    // old result is freed and the new content handed over, which is why parsed is not freed here.
    RValue parsed;
    if (!JSON_ParseToValue(&parsed, argument->str->text)) return Error_ReportText("JSON parse error");
    Value_Free(&result);
    result = parsed;
}

constexpr BuiltinFunctionRecord kJSONBuiltins[] = {
    {"json_encode", json_encode, -1},
    {"json_decode", json_decode, 1},
    {"json_stringify", json_stringify, -1},
    {"json_parse", json_parse, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> JSON_Builtins{kJSONBuiltins};
