/*
 * Gives scripts the runner-wide builtin variables: mouse, keyboard and cursor, the old score
 * captions, clocks and dates, the event being dispatched, the error state and a few display
 * values. Getters write the current value into result; setters convert the assigned value and
 * store it in the input layer or in the shared game state. The self and index arguments go unused,
 * because nothing here belongs to an instance. Caption and error texts pass through Store, which
 * owns the buffer behind each. The two functions at the end bind the names to these getters and
 * setters.
 */
#include "core/variables/BuiltinGlobals.h"
#include "debug/profiling/DebugTiming.h"
#include "core/frame/FrameLoop.h"
#include "core/variables/RunnerGlobals.h"
#include "functions/Date.h"
#include "graphics/device/Display.h"
#include "graphics/fonts/FontTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "input/InputState.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/values/Conversions.h"
#include "runtime/instances/EventContext.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/UTF8.h"
#include "runtime/values/ValueText.h"

namespace {

// Numbers for buttons, keys, the cursor and the show_ flags are rounded, not cut off: 2.7 gives 3.
int32_t Rounded(const RValue* value) { return Variable_RoundToInt32(Value_ToReal(value)); }

// The text a value stores as a caption or error text: a string's own text, any other kind's text
// form, so that a stored text is always a string.
char* StoredText(const RValue* value) {
    // A string value with no string object, or with no text in it, counts as empty, so StrDup is
    // not handed null.
    if (Value_Kind(value) == VALUE_STRING) {
        const char* text = value->str && value->str->text ? value->str->text : "";
        return MemoryManager_StrDup(text, __FILE__, __LINE__);
    }
    // The text form is built in a local output, so it must be duplicated before the function
    // returns. If nothing was appended, start may be null, and an empty text is copied instead.
    OwnedTextOutput output;
    Value_AppendText(&output.text, value);
    return MemoryManager_StrDup(output.text.start ? output.text.start : "", __FILE__, __LINE__);
}

// Replaces an owned text. The new copy is made before the old one is freed, so a value whose
// characters lie in the old buffer is still read whole. The old pointer must be one that
// MemoryManager_Free accepts, as the copies from StoredText are.
void Store(char** text, const RValue* value) {
    char* stored = StoredText(value);
    MemoryManager_Free(*text);
    *text = stored;
}

// Input, device 0.
bool GetMouseX(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, IO_GetMouseX(0)); }
bool GetMouseY(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, IO_GetMouseY(0)); }
bool GetMouseButton(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, IO_GetMouseButton(0)); }
bool SetMouseButton(CInstance*, int32_t, const RValue* value) {
    IO_SetMouseButton(0, Rounded(value));
    return true;
}
bool GetMouseLastButton(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, IO_GetLastButton(0)); }
bool SetMouseLastButton(CInstance*, int32_t, const RValue* value) {
    IO_SetLastButton(0, Rounded(value));
    return true;
}
bool GetKey(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, IO_GetKey()); }
// The rounding is signed and the cast comes after it, so a negative number wraps: -1 is passed on
// as 4294967295.
bool SetKey(CInstance*, int32_t, const RValue* value) {
    IO_SetKey(uint32_t(Rounded(value)));
    return true;
}
bool GetLastKey(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, IO_GetLastKey()); }
bool SetLastKey(CInstance*, int32_t, const RValue* value) {
    IO_SetLastKey(uint32_t(Rounded(value)));
    return true;
}

// Five bytes hold the longest UTF-8 sequence, four bytes, and the terminator, which the zero fill
// supplies. The encoder gets end, so text still names the first byte afterwards. U+00E9, for
// example, becomes the bytes C3 A9 followed by zeros.
bool GetLastChar(CInstance*, int32_t, RValue* result) {
    char text[5] = {};
    char* end = text;
    UTF8_EncodeChar(end, uint32_t(IO_GetLastChar()));
    return Variable_ResultText(result, text);
}
// Takes the first byte of a string; an empty string stores 0. Other kinds are ignored, and the
// setter still returns true.
bool SetLastChar(CInstance*, int32_t, const RValue* value) {
    if (Value_Kind(value) == VALUE_STRING && value->str && value->str->text) IO_SetLastChar(int8_t(value->str->text[0]));
    return true;
}

bool GetKeyboardString(CInstance*, int32_t, RValue* result) { return Variable_ResultText(result, IO_GetKeyString()); }
// Only a string is taken. Unlike the captions, a number is not turned into text here, and the old
// string stays.
bool SetKeyboardString(CInstance*, int32_t, const RValue* value) {
    if (Value_Kind(value) == VALUE_STRING) IO_SetKeyString(value->str ? value->str->text : nullptr);
    return true;
}

bool GetCursorSprite(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_GameState.cursorSprite); }
bool SetCursorSprite(CInstance*, int32_t, const RValue* value) {
    g_GameState.cursorSprite = Rounded(value);
    return true;
}

// Legacy score display.
bool Flag(const RValue* value) { return Rounded(value) >= 1; }
bool GetShowScore(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_GameState.showScore); }
// The changed mark is set on each assignment, even one that repeats the current value; lives and
// health have no such mark. Flag rounds first, so 0.6 turns the display on, while 0.4 and -2 turn
// it off.
bool SetShowScore(CInstance*, int32_t, const RValue* value) {
    g_GameState.showScore = Flag(value);
    g_GameState.showScoreChanged = true;
    return true;
}
bool GetShowLives(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_GameState.showLives); }
bool SetShowLives(CInstance*, int32_t, const RValue* value) {
    g_GameState.showLives = Flag(value);
    return true;
}
bool GetShowHealth(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_GameState.showHealth); }
bool SetShowHealth(CInstance*, int32_t, const RValue* value) {
    g_GameState.showHealth = Flag(value);
    return true;
}
bool GetCaptionScore(CInstance*, int32_t, RValue* result) { return Variable_ResultText(result, g_GameState.captionScore); }
// Assigning the number 5 stores its text form, so the getter answers with a text afterwards, not
// with a number.
bool SetCaptionScore(CInstance*, int32_t, const RValue* value) {
    Store(&g_GameState.captionScore, value);
    return true;
}
bool GetCaptionLives(CInstance*, int32_t, RValue* result) { return Variable_ResultText(result, g_GameState.captionLives); }
bool SetCaptionLives(CInstance*, int32_t, const RValue* value) {
    Store(&g_GameState.captionLives, value);
    return true;
}
bool GetCaptionHealth(CInstance*, int32_t, RValue* result) { return Variable_ResultText(result, g_GameState.captionHealth); }
bool SetCaptionHealth(CInstance*, int32_t, const RValue* value) {
    Store(&g_GameState.captionHealth, value);
    return true;
}

// Time.
bool GetFps(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Run_FrameClock.fps); }
// Comes from the debug overlay's measurement, not from the frame clock behind fps, so the two need
// not agree.
bool GetFpsReal(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, DebugOverlay_FrameRate()); }
bool GetDeltaTime(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, double(Run_FrameClock.deltaTime)); }
bool GetCurrentTime(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, double(Timing_Now() / 1000)); }

// The current_* rows read one field of the calendar time each.
struct DateField {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    int (*read)(const std::tm&);
};
// std::tm counts years from 1900 and months from 0, so both are shifted: tm_year 124 and tm_mon 0
// read as 2024 and 1. The weekday stays as tm has it, with 0 for Sunday.
constexpr DateField kDateFields[] = {
    {"current_year", [](const std::tm& t) { return t.tm_year + 1900; }},
    {"current_month", [](const std::tm& t) { return t.tm_mon + 1; }},
    {"current_day", [](const std::tm& t) { return t.tm_mday; }},
    {"current_weekday", [](const std::tm& t) { return t.tm_wday; }},
    {"current_hour", [](const std::tm& t) { return t.tm_hour; }},
    {"current_minute", [](const std::tm& t) { return t.tm_min; }},
    {"current_second", [](const std::tm& t) { return t.tm_sec; }},
};
template <size_t I>
bool GetDateField(CInstance*, int32_t, RValue* result) {
    return Variable_ResultReal(result, kDateFields[I].read(Date_GetCurrentTm()));
}
// Entry i must be GetDateField<i>, since registration pairs it with the name at index i. A new row
// in kDateFields needs its getter here too.
constexpr BuiltinVariableGetter kDateGetters[] = {GetDateField<0>, GetDateField<1>, GetDateField<2>, GetDateField<3>,
                                                  GetDateField<4>, GetDateField<5>, GetDateField<6>};
// Catches a row added to only one of the arrays. It compares the counts, not the order.
static_assert(std::size(kDateGetters) == std::size(kDateFields));

// The event being dispatched.
bool GetEventType(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Event_Context.type); }
bool GetEventNumber(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Event_Context.number); }
bool GetEventObject(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Event_Context.objectIndex); }
bool GetEventAction(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Event_Context.actionIndex); }

// Errors.
bool GetErrorOccurred(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_GameState.errorOccurred); }
// Compares the number itself with 0.5 instead of rounding it as Flag does: 0.5 counts as true
// here, while Flag rounds it to 0. NaN fails the comparison and clears the flag.
bool SetErrorOccurred(CInstance*, int32_t, const RValue* value) {
    g_GameState.errorOccurred = Value_ToReal(value) >= 0.5;
    return true;
}
bool GetErrorLast(CInstance*, int32_t, RValue* result) { return Variable_ResultText(result, g_GameState.errorLast); }
bool SetErrorLast(CInstance*, int32_t, const RValue* value) {
    Store(&g_GameState.errorLast, value);
    return true;
}

bool GetApplicationSurface(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_ApplicationSurface.id); }

// Answers with an int64, not a real, so it frees what result held and writes the new value itself.
bool GetFontTexturePageSize(CInstance*, int32_t, RValue* result) {
    Value_Free(result);
    Value_InitInt64(result, g_FontTexturePageSize);
    return true;
}
// The value is passed as an argument list of one entry, hence the index 0.
bool SetFontTexturePageSize(CInstance*, int32_t, const RValue* value) {
    g_FontTexturePageSize = Value_GetArgInt32(value, 0);
    return true;
}

// A constant: no state is consulted.
bool GetWebGLEnabled(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, 1); }

bool GetDisplayAA(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_Display.multisampleMask); }

// These three are registered as a block, apart from the names added one by one below, and none of
// them has a setter.
constexpr BuiltinVariableRow kFrameValuesRows[] = {
    {"display_aa", GetDisplayAA, nullptr},
    {"delta_time", GetDeltaTime, nullptr},
    {"webgl_enabled", GetWebGLEnabled, nullptr},
};

}  // namespace

void Variable_RegisterFrameValues() { Variable_BuiltIn_AddRows(kFrameValuesRows); }

void Variable_RegisterInputTimeEvents() {
    Variable_BuiltIn_Add("mouse_x", GetMouseX, nullptr);
    Variable_BuiltIn_Add("mouse_y", GetMouseY, nullptr);
    Variable_BuiltIn_Add("mouse_button", GetMouseButton, SetMouseButton);
    Variable_BuiltIn_Add("mouse_lastbutton", GetMouseLastButton, SetMouseLastButton);
    Variable_BuiltIn_Add("keyboard_key", GetKey, SetKey);
    Variable_BuiltIn_Add("keyboard_lastkey", GetLastKey, SetLastKey);
    Variable_BuiltIn_Add("keyboard_lastchar", GetLastChar, SetLastChar);
    Variable_BuiltIn_Add("keyboard_string", GetKeyboardString, SetKeyboardString);
    Variable_BuiltIn_Add("cursor_sprite", GetCursorSprite, SetCursorSprite);
    Variable_BuiltIn_Add("show_score", GetShowScore, SetShowScore);
    Variable_BuiltIn_Add("show_lives", GetShowLives, SetShowLives);
    Variable_BuiltIn_Add("show_health", GetShowHealth, SetShowHealth);
    Variable_BuiltIn_Add("caption_score", GetCaptionScore, SetCaptionScore);
    Variable_BuiltIn_Add("caption_lives", GetCaptionLives, SetCaptionLives);
    Variable_BuiltIn_Add("caption_health", GetCaptionHealth, SetCaptionHealth);
    Variable_BuiltIn_Add("fps", GetFps, nullptr);
    Variable_BuiltIn_Add("fps_real", GetFpsReal, nullptr);
    Variable_BuiltIn_Add("current_time", GetCurrentTime, nullptr);
    // Name and getter share the index: i = 1 binds current_month to GetDateField<1>, which reads
    // kDateFields[1].
    for (size_t i = 0; i < std::size(kDateFields); ++i) Variable_BuiltIn_Add(kDateFields[i].name, kDateGetters[i], nullptr);
    Variable_BuiltIn_Add("event_type", GetEventType, nullptr);
    Variable_BuiltIn_Add("event_number", GetEventNumber, nullptr);
    Variable_BuiltIn_Add("event_object", GetEventObject, nullptr);
    Variable_BuiltIn_Add("event_action", GetEventAction, nullptr);
    Variable_BuiltIn_Add("error_occurred", GetErrorOccurred, SetErrorOccurred);
    Variable_BuiltIn_Add("error_last", GetErrorLast, SetErrorLast);
    Variable_BuiltIn_Add("application_surface", GetApplicationSurface, nullptr);
    Variable_BuiltIn_Add("font_texture_page_size", GetFontTexturePageSize, SetFontTexturePageSize);
}
