#pragma once

#include <cstdint>

struct RValue;
struct TVObjectBase;

// The self (instance or struct) of the running compiled code. Arrays also take it as the owner
// token that lets their owner write into them without copying first.
extern TVObjectBase* Code_CurrentSelf;

// One active compiled function, living in that function's own stack frame. Error reports,
// exceptions and the callstack builtins walk the list from the innermost frame outward.
struct StackTraceFrame {
    StackTraceFrame* previous;
    const char* name;  // the function's table name, e.g. "ovl_Script_scr_handle_keys"
    int32_t line;      // source line of the statement being run; 0 on entry
};

// The innermost frame; null while no compiled code runs.
extern StackTraceFrame* StackTrace_Head;

inline void StackTrace_Push(StackTraceFrame* frame, const char* name) {
    frame->previous = StackTrace_Head;
    frame->name = name;
    frame->line = 0;
    StackTrace_Head = frame;
}

inline void StackTrace_Pop(StackTraceFrame* frame) { StackTrace_Head = frame->previous; }

// Makes self the current self; returns the one to restore.
inline TVObjectBase* Code_SaveSelf(TVObjectBase* self) {
    TVObjectBase* saved = Code_CurrentSelf;
    Code_CurrentSelf = self;
    return saved;
}

inline void Code_RestoreSelf(TVObjectBase* saved) { Code_CurrentSelf = saved; }

// Entry and exit of a compiled function as one scoped object: the constructor makes self current
// and pushes the frame, the destructor pops the frame and restores the previous self, on return
// and while an exception unwinds alike. Declare it first in the function so that the function's
// locals and with-statements are released before it.
class CodeFrame {
public:
    CodeFrame(TVObjectBase* self, const char* name) : savedSelf_(Code_SaveSelf(self)) { StackTrace_Push(&frame_, name); }
    ~CodeFrame() {
        StackTrace_Pop(&frame_);
        Code_RestoreSelf(savedSelf_);
    }
    CodeFrame(const CodeFrame&) = delete;
    CodeFrame& operator=(const CodeFrame&) = delete;

    // Stored before each statement.
    void SetLine(int32_t line) { frame_.line = line; }

private:
    StackTraceFrame frame_;
    TVObjectBase* savedSelf_;
};

// The rest of a compiled script function's entry, after its CodeFrame: the result starts undefined
// (the caller's value is not released) and the script's function object is made or found. Struct
// constructors give the function object to the struct they build as its prototype.
TVObjectBase* Code_BeginScript(RValue* result, int32_t scriptId);
