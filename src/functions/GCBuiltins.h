#pragma once

// Registers the builtins through which scripts steer and watch the collector (gc_*) and make and
// test weak references (weak_ref_*).
void Function_GC_Init();
