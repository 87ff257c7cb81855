/*
 * Backs two drawing builtins: one stores its argument in the global switch
 * g_GameState.drawEventsEnabled, the other looks a path up by index and draws it, or reports an
 * error when there is none.
 */
#include "core/builtins/DrawControlBuiltins.h"

#include "simulation/paths/Path.h"
#include "simulation/paths/PathTable.h"
#include "core/variables/RunnerGlobals.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"

namespace {

void draw_enable_drawevent(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    g_GameState.drawEventsEnabled = Value_GetArgBool(args, 0);
}

// Absolute: where the points lie; otherwise the path's start moved to (x, y).
void draw_path(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CPath* path = Path_Get(Value_GetArgInt32(args, 0));
    if (!path) {
        Error_Report("Trying to drawn non-existing path.");
    } else if (Value_GetArgBool(args, 3)) {
        // With the absolute flag set, arguments 1 and 2 are not read, so an x and y passed along
        // with it have no effect.
        path->Draw(0, 0, true);
    } else {
        path->Draw(Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2), false);
    }
}

const BuiltinFunctionRecord kDrawControlBuiltins[] = {
    {"draw_enable_drawevent", draw_enable_drawevent, 1},
    {"draw_path", draw_path, 4},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Graphics_DrawControlBuiltins = kDrawControlBuiltins;
