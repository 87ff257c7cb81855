#pragma once

// The first pointer-sized field of a record: one shared body behind the runner's trivial getters.
void* Util_GetFirstField(const void* record);
