#pragma once

#include "runtime/threads/Mutex.h"

#include <cstddef>
#include <cstdint>

// A fixed-size pool: elements of one size carved out of large pages, handed out from a free list
// linked through the first word of each free element, and from a stack of the batches that
// thread caches gave back. Pages are never given back while the
// program runs.
//
// Page layout (one allocation of page size + element size + 16 bytes from the memory manager):
// the link to the previous page, then (in the manager's own pools) a pointer to the owning pool,
// then the byte 'x' up to the end; the elements start at the first element-size boundary past
// those 16 bytes, page size / element size - 1 of them.
//
// Flag 1 pools are the memory manager's own: their pages are entered in the manager's page table,
// so that MemoryManager_Free finds the pool of any pointer. Flag 0 pools are used directly by
// their owners (value cells, interpreter stacks): Free checks that the element is one of theirs.
class CBucketBase {
public:
    // Virtual slots in their fixed order.

    // Empty lists, zero counts, creates the "BucketMutex". Called once before the first Alloc.
    virtual void Init();
    // Walks the free list and checks that each element lies inside one of the pool's pages;
    // returns the number of elements tested. An element outside every page means the pool is
    // corrupt: the process-wide corruption flag is set and the process stops.
    virtual int32_t CheckFreeList();
    virtual uint32_t GetElementSize() const = 0;
    // Returns the element to the free list. Flag 0 pools first check that it lies inside one of
    // their pages and answer false (changing nothing) when it does not.
    virtual bool Free(void* element);

    // Pops an element (adding a page when the free list is empty), zeroing all its bytes when
    // asked. Null when no page could be had; nothing is reported (the caller decides).
    void* Alloc(bool clear);

    // Moves up to `count` elements off the free list into `out` (adding pages as needed) and counts
    // them in use; how many were moved. For the per-thread caches, which trade in batches.
    int32_t TakeFree(void** out, int32_t count);
    // Puts elements of this pool back on the free list and counts them free.
    void PutFree(void* const* elements, int32_t count);

    // At most this many elements that came back in batches wait on the pool's stack of pointers;
    // the rest are linked into the free list.
    static constexpr int32_t kMaxStacked = 64 * 1024;

    // Makes a page without the pool's lock: allocated, filled, entered in the page table (flag 1)
    // and its elements chained in address order, not yet the pool's. Null when no page could be
    // had. Large pages are asked for before the first touch while the game loads; otherwise once
    // the page is touched, so that no thread stalls on a whole large page's fault.
    char* MakePage();

    // Whether the pointer lies inside the element area of one of the pool's pages.
    bool Contains(const void* pointer) const;

    // Statistics, each read under the pool's lock.
    int32_t ElementsInUse() const;
    int32_t FreeElements() const;
    int64_t FreeBytes() const;
    int32_t PageCount() const;

    // The element size without a virtual call, for the allocation fast path.
    uint32_t ElementSize() const { return m_elementSize; }
    uint32_t PageSize() const { return m_pageSize; }
    uint32_t ElementsPerPage() const { return m_pageSize / m_elementSize - 1; }
    int Flag() const { return m_flag; }

    // Bytes before the first possible element of a page: previous-page link and owning pool.
    static constexpr size_t kPageHeaderSize = 16;
    // The byte that fills a new page past its header.
    static constexpr unsigned char kPageFill = 'x';

protected:
    constexpr CBucketBase(uint32_t elementSize, uint32_t pageSize, int flag)
        : m_elementSize(elementSize), m_pageSize(pageSize), m_flag(flag) {}
    // Pools live in static storage for the whole run and are never deleted through the base.
    ~CBucketBase() = default;

private:
    bool AddPageLocked();
    void AdoptPageLocked(char* page);
    bool ContainsLocked(const void* pointer) const;
    char* FirstElement(char* page) const;
    bool GrowStackLocked(int32_t needed);

    // Fields in their fixed order.
    char* m_pages = nullptr;      // newest page; each page starts with the link to the previous
    void* m_freeList = nullptr;   // singly linked through the first word of each free element
    int32_t m_inUse = 0;
    int32_t m_free = 0;
    mutable Mutex m_lock;         // "BucketMutex"

    const uint32_t m_elementSize;
    const uint32_t m_pageSize;
    const int m_flag;

    // Free elements that the thread caches gave back in batches, newest last. Handing a batch out
    // again copies pointers instead of walking links through elements scattered over the pages,
    // a cache miss each. Taken from the system, never the manager, and kept for the whole run
    // like the pages.
    void** m_stacked = nullptr;
    int32_t m_stackedCount = 0;
    int32_t m_stackedCapacity = 0;
};

template <uint32_t ElementBytes, uint32_t PageBytes, int PoolFlag>
class CBucket final : public CBucketBase {
    static_assert(ElementBytes >= sizeof(void*), "a free element holds the free-list link");
    static_assert((ElementBytes & (ElementBytes - 1)) == 0, "elements are aligned to their size");
    static_assert(PageBytes / ElementBytes >= 2, "a page holds at least one element");
    static_assert(PoolFlag == 0 || PoolFlag == 1);

public:
    // Constant-initialised, so a pool may be a global that is usable before any constructor runs.
    constexpr CBucket() : CBucketBase(ElementBytes, PageBytes, PoolFlag) {}
    ~CBucket() = default;

    uint32_t GetElementSize() const override { return ElementBytes; }
};
