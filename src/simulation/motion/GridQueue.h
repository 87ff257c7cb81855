#pragma once

#include <cstddef>
#include <cstdint>

// The queue of cell indices that every grid search shares: a ring whose capacity is a power of
// two, made with 4096 entries on the first push and doubled whenever a push would make the tail
// reach the head (one entry always stays free). It lives for the whole run, so that searches
// allocate nothing once it has grown to their size. Main thread only; searches do not nest.
void GridQueue_Clear();
// False, with the queue as it was, when it had to grow and memory ran out.
bool GridQueue_Push(int32_t cell);
// False when the queue is empty.
bool GridQueue_Pop(int32_t* cell);
// The entries the ring holds now (0 before the first push).
size_t GridQueue_Capacity();
