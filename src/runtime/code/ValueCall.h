#pragma once

struct RValue;
struct TVObjectBase;

// Calls a method value. Answers 1 without calling when the value holds no method object, else the
// status of the call (0, or 2 while an interpreter exception unwinds).
int Value_CallMethod(TVObjectBase* self, TVObjectBase* other, RValue* result, const RValue* method, int argc,
                     RValue* args);
// The same with self as other.
int Value_CallMethodOnSelf(TVObjectBase* self, RValue* result, const RValue* method, int argc, RValue* args);
