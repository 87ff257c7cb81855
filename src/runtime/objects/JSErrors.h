#pragma once

struct RValue;
struct TVObjectBase;

// Error objects of the object layer.

// out (a live value) becomes a new error struct: class "Error", the given prototype (none when
// null), members "message" (the first argument's text, else empty), "name" and "callstack" (empty),
// and in its slot 0 a struct over the shared Object prototype whose "constructor" is the error.
void Error_CreateObject(const char* name, TVObjectBase* prototype, RValue* out, int argc, const RValue* args);

// Raises a ReferenceError (an error struct without prototype) with the message as a script
// exception. Before the script runtime is up, when nothing could catch it, the message is reported
// instead.
void JS_ThrowReferenceError(const char* message);
