#pragma once

// Text blocks of the script runtime, all from the memory manager and returned with `VM_Free`.

// A copy of the text; null stays null.
char* VM_StrDup(const char* text);
// A new block holding `a` then `b`; a null side counts as empty, and both null give null.
char* VM_StrConcat(const char* a, const char* b);
void VM_Free(void* block);
