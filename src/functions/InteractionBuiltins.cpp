/*
 * Registers the interaction builtins and implements those of the high-score table, which pass
 * their arguments on to the HighScore functions. The other families come from the runner in one
 * shared structure, which has to be filled before registration runs.
 */
#include "functions/InteractionBuiltins.h"

#include "functions/HighScore.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/Value.h"

namespace {

void HighScoreClear(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { HighScore_Clear(); }

void HighScoreAdd(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    HighScore_Add(Value_GetArgString(args, 0), Value_GetArgInt32(args, 1));
}

// Places outside 1 to 10 read 0 and the empty string.
void HighScoreValue(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const HighScoreEntry* entry = HighScore_Get(Value_GetArgInt32(args, 0));
    // The null test covers a place outside the table.
    Value_SetReal(&result, entry ? entry->value : 0);
}

void HighScoreName(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const HighScoreEntry* entry = HighScore_Get(Value_GetArgInt32(args, 0));
    // Two cases read as "": no such place, and an entry that has no name.
    Value_SetString(&result, entry && entry->name ? entry->name : "");
}

constexpr BuiltinFunctionRecord kHighScoreBuiltins[] = {
    {"highscore_clear", HighScoreClear, 0},
    {"highscore_add", HighScoreAdd, 2},
    {"highscore_value", HighScoreValue, 1},
    {"highscore_name", HighScoreName, 1},
};

}  // namespace

InteractionRunnerFamilies Interaction_RunnerFamilies;

// The families are read once, here; spans filled in later are not registered. The order of the
// calls is the registration order, and a family left empty adds nothing.
void Function_Interaction_Init() {
    const InteractionRunnerFamilies& families = Interaction_RunnerFamilies;
    Code_Function_AddAll(families.messages);
    Code_Function_AddAll(kHighScoreBuiltins);
    Code_Function_AddAll(families.highScoreDrawing);
    Code_Function_AddAll(families.prompts);
    Code_Function_AddAll(families.checks);
    if (families.version2Header) Code_Function_AddAll(families.virtualKeyboard);
    Code_Function_AddAll(families.clearing);
    if (families.version2Header) Code_Function_AddAll(families.gestures);
}
