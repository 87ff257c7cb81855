#include "core/builtins/DrawControlBuiltins.h"

#include "core/services/Paths.h"
#include "core/variables/RunnerGlobals.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"

namespace {

void draw_enable_drawevent(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    g_GameState.drawEventsEnabled = Value_GetArgBool(args, 0);
}

// Paths are found by index; drawing their lines comes with the path assets.
void draw_path(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (!Path_Get(Value_GetArgInt32(args, 0))) Error_Report("Trying to drawn non-existing path.");
}

const BuiltinFunctionRecord kDrawControlBuiltins[] = {
    {"draw_enable_drawevent", draw_enable_drawevent, 1},
    {"draw_path", draw_path, 4},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Graphics_DrawControlBuiltins = kDrawControlBuiltins;
