/*
 * Keeps the table of script assets and runs a script by index, through either its compiled
 * function or a code object for the interpreter. Script_Load fills the table, Script_Prepare binds
 * each entry to its code and then runs the global code, and Script_Free takes everything down; a
 * script that is loaded but not yet prepared cannot run. Searches by function or code index go
 * through two caches, built on demand, that hold plain pointers to the scripts, so they have to be
 * dropped whenever the table or its bindings change.
 */
#include "runtime/code/Script.h"

#include "runtime/code/ArgumentFrame.h"
#include "runtime/code/Code.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/interpreter/CodeRecords.h"
#include "runtime/interpreter/VMBuffer.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/containers/Hash.h"
#include "runtime/containers/HashMap.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"

#include <cstdio>
#include <cstring>

CScript** Script_Main_items = nullptr;
int32_t Script_Main_number = 0;

namespace {

constexpr const char kCompiledPrefix[] = "ovl_Script_";
// Without the - 1 the terminator would be compared as well, and only a name equal to the bare
// prefix would match.
constexpr size_t kCompiledPrefixLength = sizeof kCompiledPrefix - 1;
// Drops bit 31, the constructor mark: code index 0x80000005 selects entry 5 of the compiled table.
constexpr uint32_t kCodeIndexMask = 0x7fffffff;

struct CodeFunctionTraits {
    static uint32_t Hash(CodeFunction function) { return Hash_Int64(int64_t(reinterpret_cast<intptr_t>(function))); }
    static bool Equals(CodeFunction a, CodeFunction b) { return a == b; }
};
using ScriptsByFunction = HashMap<CodeFunction, CScript*, CodeFunctionTraits>;
using ScriptsByCodeIndex = HashMap<int, CScript*>;

ScriptsByFunction* s_byFunction = nullptr;
ScriptsByCodeIndex* s_byCodeIndex = nullptr;

std::vector<int32_t> s_globalCodeIndices;
std::vector<CCode*> s_globalCode;

// Empty slots need no test, as deleting null does nothing. The caches go too, since their values
// point at the scripts just deleted.
void FreeTable() {
    for (int32_t i = 0; i < Script_Main_number; ++i) delete Script_Main_items[i];
    MemoryManager_Free(Script_Main_items);
    Script_Main_items = nullptr;
    Script_Main_number = 0;
    Script_ClearLookupCaches();
}

// Takes both forms of an index: 100003 and 3 give 3. A negative index passes through unchanged and
// is refused by Script_GetByIndex.
int32_t ScriptIndex(int32_t index) { return index >= CALLABLE_SCRIPT_BASE ? index - CALLABLE_SCRIPT_BASE : index; }

bool HasCompiledPrefix(const char* name) { return std::strncmp(name, kCompiledPrefix, kCompiledPrefixLength) == 0; }

// The map is taken by reference so that the first search can create it in the caller's static
// pointer. A miss is stored as null, which spares a second scan. The lowest matching slot wins,
// unlike in the name searches, which return the highest.
template <typename Map, typename Key, typename Matches>
CScript* CachedSearch(Map*& map, Key key, Matches matches) {
    if (!map) map = new Map(8);
    if (const auto* known = map->Find(key)) return known->value;
    CScript* found = nullptr;
    for (int32_t i = 0; i < Script_Main_number && !found; ++i) {
        CScript* script = Script_Main_items[i];
        if (script && matches(script)) found = script;
    }
    map->Insert(key, found);
    return found;
}

}  // namespace

// The fields are set only once both checks have passed. The name is kept as a pointer and not
// copied, so the file data must outlive the script.
bool CScript::LoadFromChunk(GameDataView& file, uint32_t record) {
    if (!file.Require(record, 8)) return false;
    const char* text = file.String(file.U32(record));
    if (!text) return false;
    name = text;
    codeIndex = file.I32(uint64_t(record) + 4);
    return true;
}

// Only the code object is owned; compiledEntry points into the link table.
CScript::~CScript() { delete code; }

bool CScript::Prepare() {
    if (!Code_LinkTable) {
        if (!VM_CodeRecords.image) return false;
        // Lets a script be prepared again without leaking its earlier code object.
        delete code;
        code = new CCode(codeIndex, 0);
        return true;
    }
    const uint32_t entry = uint32_t(codeIndex) & kCodeIndexMask;
    // A code index of -1 has become 0x7fffffff here and is refused as out of range.
    if (entry >= uint32_t(Code_LinkTable->scriptTableLength)) return false;
    compiledEntry = &Code_LinkTable->scriptTable[entry];
    return true;
}

void Script_Init() {
    if (!Script_Main_items) return;
    g_ReleaseConsole->Output("Script_Init called with Script_Main_number %d\n", Script_Main_number);
    FreeTable();
}

bool Script_Load(GameDataChunk& chunk) {
    FreeTable();
    const uint32_t count = chunk.TableCount(0);
    // Slots skipped below are never written and must read as null, so the block has to start
    // zeroed. An empty table still asks for one slot, because Script_Init takes a null pointer to
    // mean that nothing was loaded.
    Script_Main_items =
        static_cast<CScript**>(MemoryManager_Alloc(sizeof(CScript*) * size_t(count ? count : 1), __FILE__, __LINE__, true));
    Script_Main_number = int32_t(count);
    // Starts from the view's state, so damage met while counting is reported even when no record
    // follows.
    bool whole = !chunk.file->Failed();
    for (uint32_t i = 0; i < count; ++i) {
        // The count fills the first 4 bytes, so the offset for script 2 is read at 4 + 2 * 4 = 12.
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        if (record == 0) continue;
        auto* script = new CScript();
        if (!script->LoadFromChunk(*chunk.file, record)) {
            delete script;
            whole = false;
            continue;
        }
        Script_Main_items[i] = script;
    }
    return whole;
}

void Script_SetGlobalCode(std::vector<int32_t> codeIndices) { s_globalCodeIndices = std::move(codeIndices); }

bool Script_Prepare() {
    CScriptRef_GetPrototype();
    for (int32_t i = 0; i < Script_Main_number; ++i) {
        CScript* script = Script_Main_items[i];
        if (!script || script->Prepare()) continue;
        // No interpreter runs here, so there is no compiler error text to add.
        char message[1024];
        std::snprintf(message, sizeof message, "COMPILATION ERROR in Script: %s\n%s", script->name, "");
        Error_ReportText(message);
        return false;
    }
    // Lookups made before the scripts had their code cached misses.
    Script_ClearLookupCaches();
    // Global code runs only after the loop above has bound every script, so it can call any of
    // them.
    s_globalCode.reserve(s_globalCodeIndices.size());
    for (const int32_t codeIndex : s_globalCodeIndices) {
        // Tested before each entry, so a game end requested before this loop runs none of them.
        if (NewRoom == NEW_ROOM_GAME_END) break;
        CCode* code = new CCode(codeIndex, 0);
        // Listed before it runs, so that Script_Free finds and deletes it.
        s_globalCode.push_back(code);
        ScopedValue result;
        Code_Execute(g_GlobalObject, g_GlobalObject, code, result.get(), 0);
    }
    return true;
}

void Script_Free() {
    // Logged first, because the steps below reset both counts.
    g_ReleaseConsole->Output("Script_Free called with %d and global %d\n", Script_Main_number,
                             int32_t(s_globalCode.size()));
    FreeTable();
    for (CCode* code : s_globalCode) delete code;
    s_globalCode.clear();
    s_globalCodeIndices.clear();
}

// True means that a bound script was found, not that code ran: an interpreted script with empty
// bytecode returns true and leaves the result and arguments untouched.
bool Script_Run(int32_t index, TVObjectBase* self, TVObjectBase* other, int argc, RValue* result, RValue* args) {
    const CScript* script = Script_GetByIndex(ScriptIndex(index));
    if (!script) return false;
    if (CCode* code = script->code) {
        if (code->compiledEntry || !code->bytecode || code->bytecode->size == 0) return true;
        {
            ArgumentFrameScope arguments(argc, args);
            Code_Execute(self, other, code, result, argc);
        }
        // Done after the argument scope has ended. The caller's arguments come back undefined on
        // this path only; the compiled path below does not reset them.
        for (int i = 0; i < argc; ++i) Value_SetUndefined(&args[i]);
        return true;
    }
    if (!script->compiledEntry) return false;
    // At least one element, since an array sized at run time must not have length 0. The pointers
    // lead to the caller's own values, so what the function writes through them reaches the
    // caller.
    RValue* pointers[argc > 0 ? argc : 1];
    for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
    reinterpret_cast<ScriptFunction>(script->compiledEntry->function)(self, other, result, argc, pointers);
    return true;
}

CScript* Script_GetByIndex(int32_t index) {
    if (index < 0 || index >= Script_Main_number) return nullptr;
    return Script_Main_items[index];
}

bool Script_Exists(int32_t index) { return Script_GetByIndex(ScriptIndex(index)) != nullptr; }

int32_t Script_Find(const char* name) {
    for (int32_t i = Script_Main_number - 1; i >= 0; --i) {
        const CScript* script = Script_Main_items[i];
        if (script && std::strcmp(script->name, name) == 0) return i;
    }
    return -1;
}

int32_t Script_FindWithPrefix(const char* name) {
    for (int32_t i = Script_Main_number - 1; i >= 0; --i) {
        const CScript* script = Script_Main_items[i];
        if (!script) continue;
        // With "ovl_Script_foo" in slot 4 and "foo" in slot 7, a search for "foo" gives 100007:
        // the higher slot wins, whichever form its name has.
        const bool prefixed = HasCompiledPrefix(script->name) && std::strcmp(script->name + kCompiledPrefixLength, name) == 0;
        if (prefixed || std::strcmp(script->name, name) == 0) return CALLABLE_SCRIPT_BASE + i;
    }
    return -1;
}

const char* Script_GetName(int32_t index) {
    const CScript* script = Script_GetByIndex(ScriptIndex(index));
    if (!script) return "<undefined>";
    // Points into the stored name, past the prefix, so nothing is allocated and the caller must
    // not free it.
    return HasCompiledPrefix(script->name) ? script->name + kCompiledPrefixLength : script->name;
}

CScript* Script_FindByFunction(ScriptFunction function) {
    const auto wanted = reinterpret_cast<CodeFunction>(function);
    return CachedSearch(s_byFunction, wanted, [wanted](const CScript* script) {
        return script->compiledEntry && script->compiledEntry->function == wanted;
    });
}

// Compares the index held by the code object, not the script's codeIndex field, so a script
// without a code object is never found here.
CScript* Script_FindByCodeIndex(int32_t codeIndex) {
    return CachedSearch(s_byCodeIndex, codeIndex,
                        [codeIndex](const CScript* script) { return script->code && script->code->index == codeIndex; });
}

// The maps do not own the scripts, so only the maps go; the next search builds a new one.
void Script_ClearLookupCaches() {
    delete s_byFunction;
    s_byFunction = nullptr;
    delete s_byCodeIndex;
    s_byCodeIndex = nullptr;
}
