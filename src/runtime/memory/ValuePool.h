#pragma once

#include <cstdint>

struct RValue;

// The pool of 16-byte cells that hold the members kept in member maps. A cell's address stays
// fixed while its member exists, so it may be handed out as a reference.

// Sets up the pool and its "BucketMutex" and enters its free bytes in the memory statistics;
// runs with the first object made.
void ValuePool_Init();
// From now on the pool's next page is made ahead (see MemoryManager_PreparePagesAhead).
void ValuePool_PreparePagesAhead();
// A cell with undefined contents. Main thread.
RValue* ValuePool_Alloc();
// Gives a cell back; its payload must already be released. Main thread.
void ValuePool_Release(RValue* cell);
// Gives back a chain of count cells linked through their payload word, released on another
// thread and handed over. Main thread.
void ValuePool_ReleaseChain(RValue* head, RValue* tail, int32_t count);
// Bytes of the cells that are free in the pool or waiting in the return list; any thread.
int64_t ValuePool_FreeBytes();
