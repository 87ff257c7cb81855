#pragma once

// Pages made ahead for pools, on a thread of their own; internal to the memory manager.
//
// A pool that runs out of elements in the middle of a frame would otherwise pay for a whole new
// page there: the first touch of fresh memory, which faults every small page in (or a 2 MiB page
// at once), and the fill. A pool taken in here finds its next page ready instead. The thread
// touches a page at once, in small pages, and asks for large pages behind it afterwards: faulting
// a whole large page in took milliseconds of its processor time, which counts against the frames
// it ran beside. It starts on the next page as soon as a pool takes one: where frames come quickly a pool
// uses a page up within a few milliseconds.

class CBucketBase;

// From now on the pool's next page is made ahead. Pools taken in here must live to the end of
// the process (the manager's own pools and the value cells do).
void PagePreparer_Add(CBucketBase* pool);
// The page made ahead for the pool, adopted by the caller; null when the pool is not taken in or
// its page is not ready yet. Either way the next one is asked for. Called under the pool's lock.
char* PagePreparer_Take(CBucketBase* pool);
// Whether the pool's next page is ready, for a caller that must know nothing is being made.
bool PagePreparer_HasPage(const CBucketBase* pool);
