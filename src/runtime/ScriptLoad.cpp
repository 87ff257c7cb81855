/*
 * Fills the script table from a data-file chunk, ties it to the compiled code and takes it down
 * again. Script_Load and Script_SetGlobalCode must come before Script_Prepare, which turns each
 * stored code index into a table entry and then runs the queued top-level code. The code objects
 * made for that run stay in s_globalCode until Script_Free deletes them.
 */
#include "runtime/ScriptLoad.h"

#include "runtime/Code.h"
#include "runtime/CompiledCodeLinkTable.h"
#include "runtime/Console.h"
#include "runtime/ErrorReport.h"
#include "runtime/GameDataView.h"
#include "runtime/GlobalRoots.h"
#include "runtime/MemoryManager.h"
#include "runtime/Script.h"

namespace {

// Drops the constructor mark in bit 31, so 0x80000005 selects entry 5.
constexpr uint32_t kCodeIndexMask = 0x7fffffff;

std::vector<int32_t> s_globalCodeIndices;
std::vector<CCode*> s_globalCode;

void FreeScripts() {
    for (int32_t i = 0; i < Script_Main_number; ++i) delete Script_Main_items[i];
    MemoryManager_Free(Script_Main_items);
    // Pointer and count are reset together, because the lookups trust the count before they index
    // the array.
    Script_Main_items = nullptr;
    Script_Main_number = 0;
}

}  // namespace

void Script_Init() {
    if (!Script_Main_items) return;
    g_ReleaseConsole->Output("Script_Init called with Script_Main_number %d\n", Script_Main_number);
    FreeScripts();
}

bool Script_Load(GameDataChunk& chunk) {
    FreeScripts();
    const uint32_t count = chunk.TableCount(0);
    if (count == 0) return true;
    Script_Main_items =
        static_cast<CScript**>(MemoryManager_Alloc(sizeof(CScript*) * count, __FILE__, __LINE__, true));
    Script_Main_number = int32_t(count);
    GameDataView& file = *chunk.file;
    for (uint32_t i = 0; i < count; ++i) {
        // The count fills the first 4 bytes, so the offset for script 3 sits at 4 + 3 * 4 = 16.
        // The 64-bit sum cannot wrap.
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        if (record == 0) continue;
        const char* name = file.String(file.U32(record));
        const int32_t codeIndex = file.I32(uint64_t(record) + 4);
        // A failed read ends the loop before a script is built from it; scripts stored so far stay
        // in the table.
        if (file.Failed()) return true;
        auto* script = new CScript();
        script->name = name ? name : "";
        script->codeIndex = codeIndex;
        Script_Main_items[i] = script;
    }
    return true;
}

void Script_SetGlobalCode(std::vector<int32_t> codeIndices) { s_globalCodeIndices = std::move(codeIndices); }

bool Script_Prepare() {
    const int32_t tableLength = Code_LinkTable ? Code_LinkTable->scriptTableLength : 0;
    for (int32_t i = 0; i < Script_Main_number; ++i) {
        CScript* script = Script_Main_items[i];
        if (!script) continue;
        const int32_t entry = int32_t(uint32_t(script->codeIndex) & kCodeIndexMask);
        // The mask rules out negative values, so the upper bound is enough. Without a link table
        // the length is 0 and any script fails here.
        if (entry >= tableLength) {
            Error_Report("COMPILATION ERROR in Script: %s\n%s", script->name, "");
            return false;
        }
        script->compiledEntry = &Code_LinkTable->scriptTable[entry];
    }
    // Runs only after every script is bound, so top-level code can already find scripts by their
    // compiled function.
    for (int32_t codeIndex : s_globalCodeIndices) {
        CCode* code = new CCode(codeIndex, 0);
        // Recorded before it runs, so that Script_Free can delete it however the execution ends.
        s_globalCode.push_back(code);
        RValue result;
        Value_InitUnset(&result);
        Code_Execute(g_GlobalObject, g_GlobalObject, code, &result, 0);
        Value_Destroy(&result);
    }
    return true;
}

void Script_Free() {
    g_ReleaseConsole->Output("Script_Free called with %d and global %d\n", Script_Main_number,
                             int32_t(s_globalCode.size()));
    FreeScripts();
    for (CCode* code : s_globalCode) delete code;
    s_globalCode.clear();
    s_globalCodeIndices.clear();
}
