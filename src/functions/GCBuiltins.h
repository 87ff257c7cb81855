#pragma once

// Registers the builtins through which scripts steer and watch the collector (gc_*).
void Function_GC_Init();
