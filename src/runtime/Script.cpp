/*
 * Owns the script table and answers lookups in it by index, name, compiled function and code
 * index. Apart from the direct index, each lookup is a linear scan that skips null slots, and the
 * pointers handed out stay owned by the table.
 */
#include "runtime/Script.h"

#include "runtime/Code.h"
#include "runtime/CompiledCodeLinkTable.h"

#include <cstring>

CScript** Script_Main_items = nullptr;
int32_t Script_Main_number = 0;

CScript* Script_GetByIndex(int32_t index) {
    if (index < 0 || index >= Script_Main_number) return nullptr;
    return Script_Main_items[index];
}

int32_t Script_Find(const char* name) {
    // Walking down from the end makes the last duplicate win: with the same name at 2 and 5, the
    // answer is 5.
    for (int32_t i = Script_Main_number - 1; i >= 0; --i) {
        const CScript* script = Script_Main_items[i];
        if (script && std::strcmp(script->name, name) == 0) return i;
    }
    return -1;
}

CScript* Script_FindByFunction(ScriptFunction function) {
    const auto wanted = reinterpret_cast<CodeFunction>(function);
    for (int32_t i = 0; i < Script_Main_number; ++i) {
        CScript* script = Script_Main_items[i];
        if (script && script->compiledEntry && script->compiledEntry->function == wanted) return script;
    }
    return nullptr;
}

CScript* Script_FindByCodeIndex(int32_t codeIndex) {
    for (int32_t i = 0; i < Script_Main_number; ++i) {
        CScript* script = Script_Main_items[i];
        if (script && script->code && script->code->index == codeIndex) return script;
    }
    return nullptr;
}
