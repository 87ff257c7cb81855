/*
 * Connects script calls to the functions that search, trim and split text, and runs a script
 * function over characters. Most records adapt a text function directly; trimming, splitting and
 * the character walk have handlers here because they take optional arguments, arrays or a method.
 * Both split handlers check their arguments and share one routine that reads the options and fills
 * the result array. Pieces and characters are views into the argument's text until they are turned
 * into script values.
 */
#include "functions/ArrayRange.h"
#include "functions/BuiltinResults.h"
#include "functions/MathBuiltins.h"
#include "functions/StringSearch.h"
#include "functions/TextBuiltin.h"
#include "functions/ValueTexts.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/UTF8.h"
#include "runtime/code/ValueCall.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// What a trim reports, by builtin.
struct TrimMessages {
    // Both messages belong to one builtin, so the shared trim code reports errors under the name
    // that the script called.
    const char* argumentCount;
    const char* notStrings;
};

// These objects are template arguments by reference, which requires static storage; a local object
// could not be used.
constexpr TrimMessages kTrimMessages = {"string_trim :: function expects either 1 or 2 arguments",
                                        "string_trim :: argument1 should be an array of strings"};
constexpr TrimMessages kTrimStartMessages = {"string_trim_start:: function expects either 1 or 2 arguments",
                                             "string_trim_start :: argument1 should be an array of strings"};
constexpr TrimMessages kTrimEndMessages = {"string_trim_end :: function expects either 1 or 2 arguments",
                                           "string_trim_end :: argument1 should be an array of strings"};

// One body serves the three trim builtins: Ends selects the side and Messages the error texts,
// both fixed at compile time. On an error it returns before result is set.
template <StringTrimEnds Ends, const TrimMessages& Messages>
void Trim(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc != 1 && argc != 2) return Error_ReportText(Messages.argumentCount);
    const char* text = Value_GetArgString(args, 0);
    if (argc == 1) return Result_SetText(result, String_TrimWhitespace(text, Ends));
    const RefDynamicArrayOfRValue* array = Value_GetArgArray(args, 1, false);
    // A null array ends the call without setting the result.
    if (!array) return;
    std::vector<std::string> strings;
    for (int32_t i = 0; i < array->length; ++i) {
        const RValue& item = array->items[i];
        // Elements are not converted: a single one that is not a string refuses the whole trim,
        // whatever came before it.
        if (Value_Kind(&item) != VALUE_STRING) return Error_ReportText(Messages.notStrings);
        strings.emplace_back(item.str && item.str->text ? item.str->text : "");
    }
    Result_SetText(result, String_TrimStrings(text, strings, Ends));
}

// A new array holding argument 0 as it is, of whatever kind, or nothing when there is none.
void ArgumentAlone(RValue& result, int argc, const RValue* args) {
    // Without arguments the new array has no items, so items must not be written to.
    RValue* items = Result_NewArray(result, argc > 0 ? 1 : 0);
    if (argc > 0) Value_InitCopy(&items[0], &args[0]);
}

// Splits argument 0 with the delimiters, reading the optional flag and maximum after them. A
// maximum of 0 or below gives argument 0 alone.
void SplitWith(RValue& result, int argc, const RValue* args, const char* text,
               std::span<const std::string> delimiters) {
    // args holds argc values, so each option is read only after its presence is checked. Empty
    // pieces are kept by default, and the default maximum, the largest int32_t, is in practice no
    // limit.
    const bool removeEmpty = argc > 2 && Value_GetArgBool(args, 2);
    const double maximum = argc > 3 ? Value_GetArgReal(args, 3) : 2147483647.0;
    // A NaN passes this test and then sets no limit. Fractions act as if rounded up: 0.5 still
    // allows one split, because 0 splits are below it and 1 is not.
    if (maximum <= 0.0) return ArgumentAlone(result, argc, args);
    const std::vector<std::string_view> pieces = String_Split(text, delimiters, removeEmpty, maximum);
    RValue* items = Result_NewArray(result, static_cast<int32_t>(pieces.size()));
    // The pieces point into text, so each is made into a value while text is still valid.
    for (size_t i = 0; i < pieces.size(); ++i) Result_InitText(&items[i], pieces[i]);
}

void string_split(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 2) return ArgumentAlone(result, argc, args);
    const char* text = Value_GetArgString(args, 0);
    // An array of one element, so that it converts to the span that SplitWith expects.
    const std::string delimiter[] = {Value_GetArgString(args, 1)};
    // Returning here keeps the kind of argument 0: a number split with an empty delimiter stays a
    // number in the array, where String_Split would have made it text.
    if (delimiter[0].empty()) return ArgumentAlone(result, argc, args);
    SplitWith(result, argc, args, text, delimiter);
}

void string_split_ext(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 2 || Value_Kind(&args[1]) != VALUE_ARRAY || !args[1].array) {
        // The empty array is stored before the error is reported, so the result is an array in
        // this case as well.
        Result_NewArray(result, 0);
        return Error_ReportText("string_split_ext :: argument 1 is not an array");
    }
    const char* text = Value_GetArgString(args, 0);
    const RefDynamicArrayOfRValue* array = args[1].array;
    // The temporary vector lives until the whole call has ended, so the span made from it stays
    // valid inside SplitWith.
    SplitWith(result, argc, args, text, ValueTexts_OfWalk(array, {0, array->length, 1}));
}

// The two arguments of one call of a string_foreach function: a character and its position.
class CharacterArguments {
public:
    CharacterArguments(std::string_view character, int64_t position) {
        Result_InitText(&values_[0], character);
        Value_InitReal(&values_[1], static_cast<double>(position));
    }
    // Only the text needs releasing; the position is a plain real.
    ~CharacterArguments() { Value_Destroy(&values_[0]); }
    // A copy would hold the same text value and destroy it a second time.
    CharacterArguments(const CharacterArguments&) = delete;
    CharacterArguments& operator=(const CharacterArguments&) = delete;

    RValue* values() { return values_; }

private:
    RValue values_[2];
};

void string_foreach(RValue&, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    if (argc < 2) return;
    const char* text = Value_GetArgString(args, 0);
    // self and other are passed along so that the method is resolved in the caller's context, and
    // the same pair goes into each call below.
    const RValue* function = Value_GetArgMethod(args, 1, self, other);
    if (!function) return;
    const auto length = static_cast<int32_t>(UTF8_Length(text));
    // Position 1 is offset 0, and so is 0; negative positions count from the end as they are.
    const double position = argc > 2 ? Value_GetArgReal(args, 2) : 1.0;
    const double count = argc > 3 ? Value_GetArgReal(args, 3) : length;
    const ArrayRange range = ArrayRange_Make(position > 0.0 ? position - 1.0 : position, count, length);
    // Where each character starts, and the end of the text: the place one past the last character
    // holds the empty text.
    std::vector<const char*> starts{text};
    // Fills length + 1 entries: for "aé" the byte offsets are 0, 1 and 3. The table lets the walk
    // below go in either direction without stepping through the text again.
    for (int32_t i = 0; i < length; ++i) starts.push_back(UTF8_SkipChars(starts.back(), 1));
    for (int64_t k = 0, index = range.start; k < range.count; ++k, index += range.step) {
        const char* first = starts[index];
        const char* last = index < length ? starts[index + 1] : first;
        // Arguments and answer are made anew for each call, so nothing carries over to the next
        // one, and the function's return value is dropped. The offset index becomes a 1-based
        // position again by adding 1.
        CharacterArguments arguments({first, size_t(last - first)}, index + 1);
        ScopedValue answer;
        Value_CallMethod(self, other, answer.get(), function, 2, arguments.values());
    }
}

// Fixing All in the template leaves a function of three texts, matching the three arguments of the
// two replace builtins.
template <bool All>
std::string Replace(const char* text, const char* sub, const char* with) {
    return String_Replace(text, sub, with, All);
}

// The lambdas supply the start position that the short forms lack: 1 for string_pos, and the
// text's length for string_last_pos, so that the search covers the whole text. Handlers registered
// with -1 check argc themselves.
constexpr BuiltinFunctionRecord kStringSearchBuiltins[] = {
    {"string_pos", TextBuiltin<+[](const char* sub, const char* text) { return String_Pos(sub, text, 1); }>, 2},
    {"string_pos_ext", TextBuiltin<String_Pos>, 3},
    {"string_last_pos",
     TextBuiltin<+[](const char* sub, const char* text) {
         return String_LastPos(sub, text, static_cast<int32_t>(UTF8_Length(text)));
     }>,
     2},
    {"string_last_pos_ext", TextBuiltin<String_LastPos>, 3},
    {"string_count", TextBuiltin<String_Count>, 2},
    {"string_copy", TextBuiltin<String_Copy>, 3},
    {"string_char_at", TextBuiltin<String_CharAt>, 2},
    {"string_ord_at", TextBuiltin<String_OrdAt>, 2},
    {"string_delete", TextBuiltin<String_Delete>, 3},
    {"string_insert", TextBuiltin<String_Insert>, 3},
    {"string_replace", TextBuiltin<Replace<false>>, 3},
    {"string_replace_all", TextBuiltin<Replace<true>>, 3},
    {"string_starts_with", TextBuiltin<String_StartsWith>, 2},
    {"string_ends_with", TextBuiltin<String_EndsWith>, 2},
    {"string_trim", Trim<STRING_TRIM_BOTH, kTrimMessages>, 1},
    {"string_trim_start", Trim<STRING_TRIM_START, kTrimStartMessages>, 1},
    {"string_trim_end", Trim<STRING_TRIM_END, kTrimEndMessages>, 1},
    {"string_split", string_split, -1},
    {"string_split_ext", string_split_ext, -1},
    {"string_foreach", string_foreach, -1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Math_StringSearchBuiltins{kStringSearchBuiltins};
