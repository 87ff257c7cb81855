#pragma once

// debug_get_callstack([maximum]): the texts of the running stack-trace frames (compiled functions,
// and the builtins interpreted code calls), innermost first, at most maximum (100 when not given)
// of them, followed by the real 0. A negative maximum lists none.
void Function_CallStack_Init();
