#include "support/ProbeGame.h"

#include "core/CompiledGame.h"
#include "runtime/CodeFrame.h"
#include "runtime/CompiledCodeLinkTable.h"
#include "runtime/Console.h"
#include "runtime/GlobalRoots.h"
#include "runtime/Value.h"

namespace {

NameIdRecord s_counter{probe::GLOBAL_VARIABLE, -1};
NameIdRecord s_builtinX{"x", -1};
NameIdRecord* s_variables[] = {&s_counter, &s_builtinX, nullptr};

NameIdRecord s_helloRef{probe::HELLO_SCRIPT, 0};
NameIdRecord* s_functions[] = {&s_helloRef, nullptr};

NameIdRecord s_initRecord{"ovl_GlobalScript_probe_init", 100000 + probe::GLOBAL_SCRIPT};
NameIdRecord s_helloRecord{probe::HELLO_SCRIPT, 100000 + probe::SCRIPT_HELLO};

RValue* GlobalScript(TVObjectBase* self, TVObjectBase* other, RValue* result, int argc, RValue** /*args*/) {
    CodeFrame frame(self, "ovl_GlobalScript_probe_init");
    g_DebugConsole->Output("probe: global script self=%s other=%s argc=%d\n",
                           self && self == g_GlobalObject ? "global" : "other",
                           other && other == g_GlobalObject ? "global" : "other", argc);
    g_DebugConsole->Output("probe: variable %s id=%d, function %s id=%d\n", s_counter.name, s_counter.id,
                           s_helloRef.name, s_helloRef.id);
    return result;
}

RValue* HelloScript(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, probe::HELLO_SCRIPT);
    g_DebugConsole->Output("probe: hello\n");
    return result;
}

void ObjectCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_probe_Create_0");
    g_DebugConsole->Output("probe: object create\n");
}

void RoomCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_RoomCC_rm_probe_0_Create");
    g_DebugConsole->Output("probe: room create\n");
}

ScriptTableEntry s_scriptTable[probe::CODE_COUNT] = {
    {"ovl_GlobalScript_probe_init", reinterpret_cast<CodeFunction>(GlobalScript), &s_initRecord},
    {probe::HELLO_SCRIPT, reinterpret_cast<CodeFunction>(HelloScript), &s_helloRecord},
    {"ovl_Object_obj_probe_Create_0", reinterpret_cast<CodeFunction>(ObjectCreate), nullptr},
    {"ovl_RoomCC_rm_probe_0_Create", reinterpret_cast<CodeFunction>(RoomCreate), nullptr},
};

}  // namespace

void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) {
    table->globalSlotCount = 1;
    table->instanceSlotCount = 1;
    table->scriptTableLength = probe::CODE_COUNT;
    table->variableReferences = s_variables;
    table->functionReferences = s_functions;
    table->scriptTable = s_scriptTable;
    table->stackTraceHead = &StackTrace_Head;
}
