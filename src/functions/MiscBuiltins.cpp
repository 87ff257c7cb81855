/*
 * Adds the miscellaneous builtins to the function table, mixing families supplied through
 * Misc_RunnerFamilies with modules that have their own init functions.
 */
#include "functions/MiscBuiltins.h"

#include "functions/CallStackBuiltins.h"
#include "functions/ClipboardBuiltins.h"
#include "functions/DateBuiltins.h"
#include "functions/DebugOutput.h"
#include "functions/GCBuiltins.h"
#include "functions/VariableBuiltins.h"

MiscRunnerFamilies Misc_RunnerFamilies;

// The spans are read during this call, so a family assigned afterwards is not registered by it;
// one left empty contributes no entries.
void Function_Misc_Init() {
    Code_Function_AddAll(Misc_RunnerFamilies.events);
    Code_Function_AddAll(Misc_RunnerFamilies.externalCalls);
    Code_Function_AddAll(Misc_RunnerFamilies.windowHandles);
    Function_DebugOutput_Init();
    Code_Function_AddAll(Misc_RunnerFamilies.debugEvents);
    Function_CallStack_Init();
    Code_Function_AddAll(Misc_RunnerFamilies.gif);
    Code_Function_AddAll(Misc_RunnerFamilies.alarms);
    Function_Variable_Init();
    Function_GC_Init();
    Function_Clipboard_Init();
    Function_Date_Init();
    Code_Function_AddAll(Misc_RunnerFamilies.gameSpeed);
    Code_Function_AddAll(Misc_RunnerFamilies.extensions);
}
