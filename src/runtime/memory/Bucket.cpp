/*
 * Hands out fixed-size elements from two stores of free ones: a list linked through the elements
 * and a stack of pointers returned in batches. Alloc prefers the list and TakeFree the stack; when
 * both are empty, a new page is spliced into the list. m_free counts both stores, so taking or
 * returning an element shifts one between m_free and m_inUse. Methods whose names end in Locked
 * need the caller to hold m_lock.
 */
#include "runtime/memory/Bucket.h"

#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManagerInternal.h"
#include "runtime/memory/PagePreparer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

char* PreviousPage(char* page) {
    char* previous;
    std::memcpy(&previous, page, sizeof previous);
    return previous;
}

}  // namespace

void CBucketBase::Init() {
    m_pages = nullptr;
    m_freeList = nullptr;
    m_inUse = 0;
    m_free = 0;
    m_stackedCount = 0;
    if (!m_lock.section) Mutex_Create(&m_lock, "BucketMutex");
}

char* CBucketBase::FirstElement(char* page) const {
    const uintptr_t start = reinterpret_cast<uintptr_t>(page) + kPageHeaderSize;
    // Rounds up to a multiple of the element size, which must be a power of two for the mask: with
    // 64-byte elements and a page at 0x1000, 0x1010 becomes 0x1040.
    const uintptr_t aligned = (start + m_elementSize - 1) & ~uintptr_t(m_elementSize - 1);
    return page + (aligned - reinterpret_cast<uintptr_t>(page));
}

char* CBucketBase::MakePage() {
    // The extra element size covers the most that alignment can skip, so the last element still
    // ends inside the allocation.
    const size_t total = size_t(m_pageSize) + m_elementSize + kPageHeaderSize;
    char* page = static_cast<char*>(MemoryManager_AllocPage(total));
    if (!page) return nullptr;
    const bool largePagesFirst = MemoryManager_PreferLargePagesAhead(page, total);

    std::memset(page, 0, kPageHeaderSize);
    std::memset(page + kPageHeaderSize, kPageFill, total - kPageHeaderSize);
    if (!largePagesFirst) MemoryManager_PreferLargePages(page, total);
    if (m_flag == 1) {
        CBucketBase* self = this;
        std::memcpy(page + sizeof(char*), &self, sizeof self);
        if (!MemoryManager_RegisterPage(page, page + total - 1)) {
            MemoryManager_FreePage(page);
            return nullptr;
        }
    }

    // Chained from the last element down, so the list hands them out in address order; the last
    // one ends the chain until the page is adopted.
    char* first = FirstElement(page);
    void* head = nullptr;
    // A 4096-byte page of 64-byte elements holds 63: the loop starts at index 62, whose link is
    // null, and ends with index 0 as head.
    for (uint32_t i = ElementsPerPage(); i-- > 0;) {
        char* element = first + size_t(i) * m_elementSize;
        std::memcpy(element, &head, sizeof head);
        head = element;
    }
    return page;
}

void CBucketBase::AdoptPageLocked(char* page) {
    std::memcpy(page, &m_pages, sizeof m_pages);
    m_pages = page;
    char* first = FirstElement(page);
    const uint32_t count = ElementsPerPage();
    // Overwrites the page's last link with the old free list, so elements that were already free
    // follow the new ones. CBucket's static assertion keeps count at 1 or more, so count - 1 can't
    // wrap.
    std::memcpy(first + size_t(count - 1) * m_elementSize, &m_freeList, sizeof m_freeList);
    m_freeList = first;
    m_free += int32_t(count);
}

bool CBucketBase::AddPageLocked() {
    // A page taken here is only linked in, so it must already be laid out and chained as MakePage
    // leaves it.
    char* page = PagePreparer_Take(this);
    if (!page) page = MakePage();
    if (!page) return false;
    AdoptPageLocked(page);
    return true;
}

void* CBucketBase::Alloc(bool clear) {
    void* element;
    {
        MutexLock lock(&m_lock);
        if (!m_freeList && m_stackedCount > 0) {
            element = m_stacked[--m_stackedCount];
        } else {
            if (!m_freeList && !AddPageLocked()) return nullptr;
            element = m_freeList;
            std::memcpy(&m_freeList, element, sizeof m_freeList);
        }
        ++m_inUse;
        --m_free;
    }
    // Cleared outside the lock: the element has left the pool, so no other thread can be handed it
    // meanwhile.
    if (clear) std::memset(element, 0, m_elementSize);
    return element;
}

int32_t CBucketBase::TakeFree(void** out, int32_t count) {
    MutexLock lock(&m_lock);
    int32_t taken = std::min(count, m_stackedCount);
    // Newest first: with 5 stacked and a count of 3, out receives entries 4, 3 and 2, and 2
    // remain.
    for (int32_t i = 0; i < taken; ++i) out[i] = m_stacked[m_stackedCount - 1 - i];
    m_stackedCount -= taken;
    for (; taken < count; ++taken) {
        if (!m_freeList && !AddPageLocked()) break;
        out[taken] = m_freeList;
        std::memcpy(&m_freeList, m_freeList, sizeof m_freeList);
    }
    m_inUse += taken;
    m_free -= taken;
    return taken;
}

bool CBucketBase::GrowStackLocked(int32_t needed) {
    if (needed <= m_stackedCapacity) return true;
    if (needed > kMaxStacked) return false;
    // Doubles, but to no less than 256: an empty stack that needs 32 gets 256, and a later need of
    // 300 gets 512. If realloc fails, the old block and capacity stay valid.
    const int32_t capacity = std::clamp(m_stackedCapacity * 2, std::max(needed, 256), kMaxStacked);
    void* grown = std::realloc(m_stacked, size_t(capacity) * sizeof *m_stacked);
    if (!grown) return false;
    m_stacked = static_cast<void**>(grown);
    m_stackedCapacity = capacity;
    return true;
}

void CBucketBase::PutFree(void* const* elements, int32_t count) {
    MutexLock lock(&m_lock);
    m_inUse -= count;
    m_free += count;
    if (GrowStackLocked(m_stackedCount + count)) {
        std::memcpy(m_stacked + m_stackedCount, elements, size_t(count) * sizeof *elements);
        m_stackedCount += count;
        return;
    }
    // The stack couldn't take the batch, so the whole of it is linked into the list, which needs
    // no memory.
    for (int32_t i = 0; i < count; ++i) {
        std::memcpy(elements[i], &m_freeList, sizeof m_freeList);
        m_freeList = elements[i];
    }
}

bool CBucketBase::Free(void* element) {
    MutexLock lock(&m_lock);
    if (m_flag == 0 && !ContainsLocked(element)) return false;
    std::memcpy(element, &m_freeList, sizeof m_freeList);
    m_freeList = element;
    --m_inUse;
    ++m_free;
    return true;
}

bool CBucketBase::ContainsLocked(const void* pointer) const {
    const char* p = static_cast<const char*>(pointer);
    for (char* page = m_pages; page; page = PreviousPage(page)) {
        const char* first = FirstElement(page);
        if (p >= first && p < first + size_t(ElementsPerPage()) * m_elementSize) return true;
    }
    return false;
}

bool CBucketBase::Contains(const void* pointer) const {
    MutexLock lock(&m_lock);
    return ContainsLocked(pointer);
}

int32_t CBucketBase::CheckFreeList() {
    int32_t tested = 0;
    const void* bad = nullptr;
    {
        MutexLock lock(&m_lock);
        for (int32_t i = 0; i < m_stackedCount && !bad; ++i) {
            if (!ContainsLocked(m_stacked[i])) bad = m_stacked[i];
            ++tested;
        }
        // tested already includes the stacked elements, to match m_free. Each pointer is checked
        // against the pages before its link is read, so a stray one is not followed.
        for (void* element = bad ? nullptr : m_freeList; element;) {
            // More elements than the pool counts as free can only be a cycle in the list.
            if (!ContainsLocked(element) || tested >= m_free) {
                bad = element;
                break;
            }
            ++tested;
            std::memcpy(&element, element, sizeof element);
        }
        if (bad) MemoryManager_SetCorrupt();
    }
    if (bad) {
        g_ReleaseConsole->Output("Memory pool corrupt: free element %p of the %u-byte pool lies outside its pages\n",
                                 bad, m_elementSize);
        MemoryManager_StopProcess();
    }
    return tested;
}

int32_t CBucketBase::ElementsInUse() const {
    MutexLock lock(&m_lock);
    return m_inUse;
}

int32_t CBucketBase::FreeElements() const {
    MutexLock lock(&m_lock);
    return m_free;
}

int64_t CBucketBase::FreeBytes() const {
    MutexLock lock(&m_lock);
    // Widened before multiplying: 10,000,000 free elements of 512 bytes make 5,120,000,000 bytes,
    // more than 32 bits hold.
    return int64_t(m_free) * m_elementSize;
}

int32_t CBucketBase::PageCount() const {
    MutexLock lock(&m_lock);
    int32_t pages = 0;
    for (char* page = m_pages; page; page = PreviousPage(page)) ++pages;
    return pages;
}
