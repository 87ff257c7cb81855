#pragma once

#include <cstdint>

struct RValue;

// The arguments of the call being run, as the argument variables read them: a count and a
// contiguous array. The interpreter and the code-run path make a call's arguments current and put
// back the caller's when it returns.
struct ArgumentFrame {
    int32_t count;
    RValue* args;
};

// The current frame; no arguments outside any call.
extern ArgumentFrame VM_Arguments;
// Set while an event runs with its actions' relative flag; the event run clears it.
extern bool VM_ArgumentRelative;

// Makes the arguments current for the life of the scope.
class ArgumentFrameScope {
public:
    ArgumentFrameScope(int32_t count, RValue* args) : saved_(VM_Arguments) { VM_Arguments = {count, args}; }
    ~ArgumentFrameScope() { VM_Arguments = saved_; }
    ArgumentFrameScope(const ArgumentFrameScope&) = delete;
    ArgumentFrameScope& operator=(const ArgumentFrameScope&) = delete;

private:
    ArgumentFrame saved_;
};
