#pragma once

#include "debug/profiling/Profiler.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

#include <cstdint>

struct ScriptTableEntry;
struct TVObjectBase;
struct VMBuffer;

// One piece of runnable code: a compiled function of the link table's script table, bytecode of
// the data file's code record of that index (when no compiled game is linked), or a constant.
class CCode {
public:
    // Kinds 1 and 2 are code (run the same way), 3 a constant value.
    static constexpr int32_t KIND_CONSTANT = 3;

    // kind = kindSelector + 1; the name and compiled entry come from the link table's script table,
    // or, without one, the name and bytecode from the code record. Joins the head of the global
    // code list.
    CCode(int32_t index, int32_t kindSelector);
    ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    // The "[[Method]]" struct of this code, made on first demand.
    TVObjectBase* GetFunctionObject();

    int32_t kind;
    const char* sourceText;
    RValue constantValue;  // unset until set; used by kind 3
    const char* name;
    int32_t index;  // low 31 bits of the code index
    ScriptTableEntry* compiledEntry;
    bool keepInList;  // destruction leaves it in the global code list
    bool isScript;    // called with the script signature (scripts and script assets' top-level code)
    TVObjectBase* functionObject;
    CCode* next;

    // Bytecode mode only.
    VMBuffer* bytecode;     // null without a code record
    VMBuffer* debugCopy;    // over the code's debug table in the debug-symbol file, or null
    int32_t startOffset;    // of this code's function within the bytecode
    int32_t localsCount;
    int32_t argumentCount;
    uint32_t codeFlags;     // the record's top 3 argument bits, the code index's top bit as bit 31
};

// Code flags: the code keeps no locals object of its own.
inline constexpr uint32_t CODE_FLAG_NO_LOCALS = 4;
// Code flags: a constructor.
inline constexpr uint32_t CODE_FLAG_CONSTRUCTOR = 0x80000000u;

// Every code object ever made, newest first.
struct CodeList {
    CCode* head;
    int32_t count;
};
extern CodeList Code_List;

// The code objects by table position, as objects, rooms and scripts refer to them.
struct CodeTable {
    CCode** entries;
    int32_t count;
    int32_t capacity;
};
extern CodeTable Code_Table;

// The number of pieces of code of the game (the script table's length), the code table's first size.
extern int32_t Code_Count;
// Off (-oldexec) makes Code_Execute run nothing.
extern bool Code_ExecutionEnabled;

// Appends a code object for that code index (null when no code is linked or the index is -1) and
// returns its table position.
int32_t Code_AddToTable(int32_t codeIndex, int32_t kindSelector);
// Null at or beyond the table's count.
CCode* Code_GetByIndex(int32_t position);
// Runs the code on self and other: a compiled script into result (with no arguments), a compiled
// event handler, bytecode (with the current interpreter arguments), or a copy of the constant into
// result. Always true.
bool Code_Execute(TVObjectBase* self, TVObjectBase* other, CCode* code, RValue* result, int argc);

// What every run of code does first: false while execution is off, else the last error is
// forgotten so that the caller sees only this run's.
inline bool Code_BeginRun() {
    if (!Code_ExecutionEnabled) return false;
    Error_Happened = false;
    return true;
}

// The compiled event function that Code_Execute calls for the code, which takes nothing but self
// and other; null for a constant, a script and code without a compiled entry. Lets a caller that
// runs the same handler many times resolve it once and call it directly.
EventFunction Code_EventFunction(const CCode* code);

// Code_Execute of code whose event function that is, without the result it leaves untouched.
inline void Code_RunEventFunction(EventFunction function, const CCode* code, TVObjectBase* self, TVObjectBase* other) {
    if (!Code_BeginRun()) return;
    ProfilerScope profiled(PROFILER_CODE, uint32_t(code->index));
    function(self, other);
}
