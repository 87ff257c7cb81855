#pragma once

#include "runtime/code/CompiledCode.h"

#include <cstdint>

struct StackTraceFrame;

// A name that compiled code refers to and the id the runner gave it at load. Compiled code reads
// the id at every use.
struct NameIdRecord {
    const char* name;
    int32_t id;
};

// One compiled entry point: a script function, the top-level code of a script asset, an object
// event handler or a room's creation code, told apart by its name's prefix.
struct ScriptTableEntry {
    const char* name;
    CodeFunction function;
    NameIdRecord* record;
};

// Everything through which the runner finds the compiled game: slot counts, the variable and
// function references (each list ends with a null) and the script table.
struct CompiledCodeLinkTable {
    const void* embeddedImage;
    uint32_t embeddedImageSize;
    int32_t globalSlotCount;
    int32_t instanceSlotCount;
    int32_t scriptTableLength;
    NameIdRecord** variableReferences;
    NameIdRecord** functionReferences;
    ScriptTableEntry* scriptTable;
    StackTraceFrame** stackTraceHead;
};

// Set when the game is loaded; null while no compiled game is linked (code then is bytecode).
extern CompiledCodeLinkTable* Code_LinkTable;
