/*
 * Turns a runtime error into text and either throws it to the script or reports it. Error_Show
 * gathers the place of the error from the event context, the interpreter and the stack of compiled
 * functions, and builds a header and a longer text. With the script runtime up, and unless the
 * caller forbids it, these go into an error struct that is thrown. Otherwise Error_ShowText shows
 * a dialog if enabled, records the text, logs it and may abort the game. The services it asks are
 * optional hooks, tested before each call.
 */
#include "runtime/diagnostics/Error.h"

#include "runtime/code/CodeFrame.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorDialog.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/diagnostics/ErrorServices.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/EventNames.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// While this is false, Error_Show reports errors directly instead of throwing them.
bool Error_ScriptRuntimeUp = false;
// Set by each error that Error_ShowText reports; a thrown one leaves it alone.
bool Error_Occurred = false;
bool Error_AbortInProgress = false;

namespace {

// Error texts are cut at this length.
constexpr size_t kTextLimit = 32767;
constexpr const char* kUndefinedName = "<undefined>";

// Starts undefined, which Error_GetLastText answers as null.
RValue s_lastText = {{0}, 0, VALUE_UNDEFINED};

const char* Or(const char* text, const char* fallback) { return text ? text : fallback; }

void AppendFormat(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // The first pass only measures. It works on a copy of the argument list because the second
    // pass needs the list unused.
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed > 0) {
        const size_t used = text->size();
        text->resize(used + size_t(needed));
        // The size counts one byte more than was added, so that vsnprintf's terminator lands on
        // the string's own.
        std::vsnprintf(text->data() + used, size_t(needed) + 1, format, args);
    }
    va_end(args);
    // The cut applies to the whole text, not to the piece: at 32760 bytes, a piece of 20 keeps its
    // first 7, and later pieces add nothing.
    if (text->size() > kTextLimit) text->resize(kTextLimit);
}

const char* RoomName() {
    // The name has two ways to be missing, a hook that is not installed and a hook that answers
    // null; both give the placeholder.
    return g_ErrorServices.currentRoomName ? Or(g_ErrorServices.currentRoomName(), kUndefinedName) : kUndefinedName;
}

const char* TimeLineName(int32_t index) {
    return g_ErrorServices.timeLineName ? Or(g_ErrorServices.timeLineName(index), kUndefinedName) : kUndefinedName;
}

const char* ObjectName(int32_t index) { return Or(Instance_Lists.objectName(index), kUndefinedName); }

// An event handler's function name ends in the action's number.
int32_t TrailingNumber(const char* name) {
    const char* end = name + std::strlen(name);
    const char* digits = end;
    while (digits > name && std::isdigit(static_cast<unsigned char>(digits[-1]))) --digits;
    int32_t number = 0;
    // Digits are taken from left to right: "12" gives 1, then 1 * 10 + 2 = 12. A name without
    // digits at its end gives 0.
    for (const char* c = digits; c < end; ++c) number = number * 10 + (*c - '0');
    return number;
}

std::string Header(const EventContext& context, int32_t actionNumber, const char* message) {
    std::string header;
    // The context's fields change meaning with the type: for a time line, number is the time step
    // and objectIndex the time line; otherwise they select the event description and the object.
    // The message comes after the location, so a text that is too long loses the end of the
    // message first.
    switch (context.type) {
    case EVENT_TYPE_ROOM_CREATION:
        AppendFormat(&header, "FATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", RoomName(), message);
        break;
    case EVENT_TYPE_SHADER_COMPILE:
        header = context.fragmentStageFailed ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                             : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
        AppendFormat(&header, "%s\n\n\n%s\n", Or(context.shaderName, ""), message);
        break;
    case EVENT_TYPE_TIMELINE_MOMENT:
        AppendFormat(&header, "ERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", actionNumber,
                     context.number, TimeLineName(context.objectIndex), message);
        break;
    default:
        AppendFormat(&header, "ERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", actionNumber,
                     Event_GetDescription(context.type, context.number), ObjectName(context.objectIndex), message);
        break;
    }
    return header;
}

// One text per compiled function on the stack, innermost first, each in a block of its own that
// the error struct takes over.
std::vector<char*> FrameTexts() {
    std::vector<char*> frames;
    for (const StackTraceFrame* frame = StackTrace_Head; frame; frame = frame->previous) {
        std::string text(Or(frame->name, ""));
        // A negative line leaves just the function's name.
        if (frame->line >= 0) AppendFormat(&text, " (line %d)", frame->line);
        frames.push_back(MemoryManager_StrDup(text.c_str(), __FILE__, __LINE__));
    }
    return frames;
}

}  // namespace

void Error_Show(const char* message, bool abort, bool noThrow) {
    message = Or(message, "");
    const EventContext& context = Event_Context;
    // The action index counts from 0 and the text from 1.
    int32_t actionNumber = context.actionIndex + 1;
    InterpretedLocation location = {};
    const bool interpreted = g_ErrorServices.interpretedLocation && g_ErrorServices.interpretedLocation(&location);
    const char* interpretedName = Or(location.functionName, "");
    int32_t line = 0;
    if (interpreted && location.hasDebugInfo) {
        line = location.line;
        // For object event code the number in the source name replaces the one from the event
        // context. The 10 is the length of the prefix, so anything may follow it.
        if (location.sourceName && std::strncmp(location.sourceName, "ovl_Object", 10) == 0)
            actionNumber = TrailingNumber(location.sourceName);
    }
    const char* scriptName = StackTrace_Head ? StackTrace_Head->name : nullptr;

    const std::string header = Header(context, actionNumber, message);
    std::string longText = header;
    AppendFormat(&longText, "\n");
    if (interpreted && location.hasDebugInfo)
        AppendFormat(&longText, " at %s (line %d) - %s\n", Or(scriptName, interpretedName), line,
                     Or(location.sourceLine, ""));
    else if (interpreted)
        AppendFormat(&longText, "at %s\n", interpretedName);

    // On this path the abort argument has no effect and nothing is shown, logged or recorded here;
    // that is left to whoever catches the exception.
    if (!noThrow && Error_ScriptRuntimeUp) {
        std::vector<char*> frames = FrameTexts();
        // The innermost compiled function is preferred, then the interpreted one. The line stays 0
        // unless the interpreter has debug information.
        const char* script = scriptName ? scriptName : interpreted ? interpretedName : "unknown";
        RValue error;
        Exception_MakeErrorStruct(&error, message, (interpreted ? longText : header).c_str(), script, line,
                                  frames.data(), int32_t(frames.size()));
        throw TVOVLException(error);
    }
    // Reached when the caller forbids throwing or the script runtime is not up yet.
    Error_ShowText(longText.c_str(), abort);
}

void Error_ShowText(const char* text, bool abort) {
    // Errors raised while the game is already aborting are dropped, so that they cannot open
    // further dialogs or start the abort again.
    if (Error_AbortInProgress) return;
    if (g_ErrorServices.abortOnAllErrors && g_ErrorServices.abortOnAllErrors()) abort = true;
    if (g_ErrorServices.dialogsEnabled && g_ErrorServices.dialogsEnabled()) {
        // When the abort is already decided the dialog's answer is ignored; otherwise the answer
        // decides it. With dialogs disabled, abort stays as the caller or the abort-on-all-errors
        // setting left it.
        if (abort)
            ErrorDialog_Show(text, false);
        else
            abort = ErrorDialog_Show(text, true);
    }
    if (g_ErrorServices.clearInput) g_ErrorServices.clearInput();
    Value_SetString(&s_lastText, text);
    // Suppression silences just this log line: the dialog, the recorded text, the flag and the
    // abort are not affected.
    if (!Error_Suppress) g_ReleaseConsole->Output("ERROR!!! :: %s\n", text);
    Error_Occurred = true;
    if (abort) {
        // Set before the hook is called, so that an error raised during the abort returns at the
        // top of this function.
        Error_AbortInProgress = true;
        if (g_ErrorServices.abortGame) g_ErrorServices.abortGame();
    }
}

// Answers the stored record itself, not a copy, so a later error may replace it.
CountedString* Error_GetLastText() { return Value_Kind(&s_lastText) == VALUE_STRING ? s_lastText.str : nullptr; }

// Changes what Error_GetLastText answers without showing or logging anything or setting
// Error_Occurred.
void Error_SetLastText(CountedString* record) { Value_SetStringFromRecord(&s_lastText, record); }
