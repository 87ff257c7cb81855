/*
 * Creates the game's code entries and runs them. The CCode constructor fills an entry from the
 * linked compiled table or, when none is linked, from the bytecode records, and links it into
 * Code_List. Code_AddToTable files entries by position, and Code_Execute chooses the way to run
 * from what the constructor found.
 */
#include "runtime/code/Code.h"

#include "runtime/code/CompiledCode.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/code/ArgumentFrame.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/CodeRecords.h"
#include "runtime/interpreter/DebugSymbols.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/Method.h"

#include <algorithm>
#include <climits>
#include <cstring>

CodeList Code_List = {nullptr, 0};
CodeTable Code_Table = {nullptr, 0, 0};
int32_t Code_Count = 0;
bool Code_ExecutionEnabled = true;

namespace {
bool NameBegins(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }
}  // namespace

// The top bit of codeIndex is not part of the index: 0x80000005 names entry 5. The next pointer
// takes the old list head here, before the body makes this entry the new head.
CCode::CCode(int32_t codeIndex, int32_t kindSelector)
    : kind(kindSelector + 1),
      sourceText(""),
      name(nullptr),
      index(codeIndex & 0x7fffffff),
      compiledEntry(nullptr),
      keepInList(false),
      isScript(false),
      functionObject(nullptr),
      next(Code_List.head),
      bytecode(nullptr),
      debugCopy(nullptr),
      startOffset(0),
      localsCount(0),
      argumentCount(0),
      codeFlags(0) {
    Value_InitUnset(&constantValue);
    // An index past the script table names no compiled code; reading the entry would run off it.
    if (Code_LinkTable && index < Code_LinkTable->scriptTableLength) {
        compiledEntry = &Code_LinkTable->scriptTable[index];
        name = compiledEntry->name;
        // The name prefix decides the signature used later: scripts are called with a result and
        // arguments, events with self and other alone.
        isScript = NameBegins(name, "ovl_Script") || NameBegins(name, "ovl_GlobalScript");
    } else if (CodeRecord record; !Code_LinkTable && index < Code_Count && CodeRecords_Get(index, &record)) {
        name = record.name;
        sourceText = DebugInfo_GetSourceText(index);
        if (const uint8_t* debugRecord = DebugInfo_GetCodeRecord(index)) {
            // The record's first word counts the words of its table.
            debugCopy = new VMBuffer();
            debugCopy->bytes = debugRecord + 4;
            // The product is formed in 64 bits and capped: 0x40000000 words would wrap to 0 bytes
            // in 32 bits, but here give INT32_MAX.
            debugCopy->size = int32_t(std::min<uint64_t>(uint64_t(Bytecode_Load<uint32_t>(debugRecord)) * 4, INT32_MAX));
        }
        bytecode = new VMBuffer();
        bytecode->size = record.size;
        bytecode->localsWord = record.localsWord;
        bytecode->argumentWord = record.argumentWord;
        bytecode->bytes = record.bytes;
        startOffset = record.startOffset;
        localsCount = int32_t(record.localsWord);
        // The low 13 bits are the argument count and the bits above are flags: 0x4003 gives 3
        // arguments and flags of 2. The constructor flag comes from codeIndex instead.
        argumentCount = int32_t(record.argumentWord & 0x1fff);
        codeFlags = (record.argumentWord >> 13) | (uint32_t(codeIndex) & CODE_FLAG_CONSTRUCTOR);
    }
    Code_List.head = this;
    ++Code_List.count;
}

CCode::~CCode() {
    Value_Destroy(&constantValue);
    delete bytecode;
    delete debugCopy;
    if (keepInList) return;
    // Walking the links rather than the entries lets one assignment unlink the head and a middle
    // entry alike.
    for (CCode** link = &Code_List.head; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            --Code_List.count;
            break;
        }
    }
}

TVObjectBase* CCode::GetFunctionObject() {
    // Made on first request; later calls return the same object.
    if (!functionObject) functionObject = Method_NewFunctionObject();
    return functionObject;
}

int32_t Code_AddToTable(int32_t codeIndex, int32_t kindSelector) {
    if (Code_Table.count == Code_Table.capacity) {
        // The first size is the game's code count; a game without code still needs room for one.
        int32_t capacity = Code_Table.capacity == 0 ? Code_Count : (Code_Table.capacity * 3 + 1) / 2;
        // Later growth is by half, rounded up, so 5 becomes 8. This line covers a code count of 0,
        // where the first size becomes 1.
        if (capacity <= Code_Table.count) capacity = Code_Table.count + 1;
        Code_Table.entries = static_cast<CCode**>(
            MemoryManager_Realloc(Code_Table.entries, sizeof(CCode*) * capacity, __FILE__, __LINE__));
        Code_Table.capacity = capacity;
    }
    // Code that is not present still takes a position, held as null, so positions follow the order
    // of calls. Callers of Code_GetByIndex must therefore expect null inside the range too.
    const bool present = (Code_LinkTable || VM_CodeRecords.image) && codeIndex != -1;
    Code_Table.entries[Code_Table.count] = present ? new CCode(codeIndex, kindSelector) : nullptr;
    return Code_Table.count++;
}

CCode* Code_GetByIndex(int32_t position) {
    if (position < 0 || position >= Code_Table.count) return nullptr;
    return Code_Table.entries[position];
}

// Null tells the caller to run the code another way. Scripts are excluded because their functions
// take more parameters than an EventFunction.
EventFunction Code_EventFunction(const CCode* code) {
    if (code->kind == CCode::KIND_CONSTANT || !code->compiledEntry || code->isScript) return nullptr;
    return reinterpret_cast<EventFunction>(code->compiledEntry->function);
}

// A run that Code_BeginRun turns down also returns true and leaves the result untouched.
bool Code_Execute(TVObjectBase* self, TVObjectBase* other, CCode* code, RValue* result, int /*argc*/) {
    if (!Code_BeginRun()) return true;
    ProfilerScope profiled(PROFILER_CODE, uint32_t(code->index));
    if (code->kind == CCode::KIND_CONSTANT) {
        // The result must hold a live value on entry, since its old content is released before the
        // constant is copied in.
        Value_Free(result);
        Value_InitCopy(result, &code->constantValue);
    } else if (const EventFunction function = Code_EventFunction(code)) {
        function(self, other);
    } else if (code->compiledEntry) {
        // Compiled scripts started here receive no arguments, whereas bytecode below is given the
        // current argument frame.
        reinterpret_cast<ScriptFunction>(code->compiledEntry->function)(self, other, result, 0, nullptr);
    } else if (code->bytecode && code->bytecode->size > 0) {
        VM_Execute(code, self, other, result, nullptr, VM_Arguments.count, VM_Arguments.args);
    }
    return true;
}
