#pragma once

#include "runtime/gc/GarbageCollector.h"
#include "runtime/values/Value.h"

#include <cstdint>

// A script exception: what a throw statement and every run-time error of the running game raise
// through the native frames to the runner's entry points. It carries a copy of the thrown value,
// holding references of its own. Compiled code raises one with `throw TVOVLException(value)`; it
// never catches one itself, but code that does catches this type and reads `value`.
class TVOVLException {
public:
    explicit TVOVLException(const RValue& thrown) { Value_InitCopy(&value, &thrown); }
    TVOVLException(const TVOVLException& other) noexcept { Value_InitCopy(&value, &other.value); }
    TVOVLException& operator=(const TVOVLException&) = delete;
    ~TVOVLException() { Value_Destroy(&value); }

    RValue value;
};

// Builds the struct that a run-time error throws into result (overwritten, not released): class
// "TVOVLException" with the members "message", "longMessage", "script", "line" and "stacktrace"
// (an array of the frame texts, innermost first), over a prototype of its own that gives it
// toString. Each frame text is a memory-manager block that is freed, and its pointer cleared, once
// copied: the caller owns none of them afterwards.
void Exception_MakeErrorStruct(RValue* result, const char* message, const char* longMessage, const char* script,
                               int32_t line, char** frames, int32_t count);

// The end of a script exception that no one caught: the game's own handler (set with
// exception_unhandled_handler) decides the exit code when there is one; otherwise the report of the
// exception is shown and the exit code is 1. Then the process ends at once; no game event runs.
[[noreturn]] void Exception_HandleUncaught(const TVOVLException& exception);

// The builtin exception_unhandled_handler(handler): the result is the handler in place until now.
// The handler is a method, a number naming a builtin or a script, or undefined for none.
void Exception_UnhandledHandlerBuiltin(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc,
                                       RValue* args);

// Interpreted code's own exceptions. An interpreted throw keeps its value pending until a catch
// or finally block has finished with it; raising looks for an interpreted try record to take it
// and, when none does, passes an error struct on as a TVOVLException and reports anything else as
// "Unable to find a handler for exception ...".
void Exception_Throw(const RValue* value);
// Makes a copy of the value the pending one, as a catch or finally block of interpreted code
// receives it.
void Exception_SetPending(const RValue* value);
void Exception_Raise();

// Lets go of the game's handler of uncaught exceptions and of a pending thrown value at the game's
// end: the objects they may point at are freed with the game's last collection.
void Exception_ForgetGameState();

// Registers the builtins of the exceptions module: the try, throw, catch and finally steps of
// interpreted code and exception_unhandled_handler.
void Exception_RegisterBuiltins();

// Runs one entry of the runner into script code (an event, the frame's game work, a set-up or
// shutdown stage): a script exception that leaves it ends in Exception_HandleUncaught. The stores
// that the exception interrupted never popped their containers, so the collector's owner stack is
// put back as it was at entry first.
template <typename Body>
decltype(auto) Exception_GuardEntry(Body&& body) {
    const int32_t owners = g_GCOwnerStack.count;
    try {
        return body();
    } catch (const TVOVLException& exception) {
        GC_PopOwners(g_GCOwnerStack.count - owners);
        Exception_HandleUncaught(exception);
    }
}
