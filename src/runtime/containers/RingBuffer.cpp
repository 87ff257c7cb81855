/*
 * Moves bytes through a circular block. Read and Write share Transfer and differ in the index they
 * advance, the direction of the copy and the byte a writer keeps free. A transfer works out how
 * much can move, copies up to the end of the block, continues at its start and moves its own index
 * last.
 */
#include "runtime/containers/RingBuffer.h"

#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

RingBuffer::RingBuffer(uint64_t size) : size_(std::max<uint64_t>(size, 1)) {
    Mutex_Create(&lock_, "TVRingBufferMutex");
    data_ = static_cast<uint8_t*>(MemoryManager_Alloc(size_, __FILE__, __LINE__, true));
}

RingBuffer::~RingBuffer() {
    MemoryManager_Free(data_);
    Mutex_Destroy(&lock_);
}

size_t RingBuffer::ReadAvailable() {
    MutexLock hold(&lock_);
    return (size_ + write_ - read_) % size_;
}

template <typename Copy>
size_t RingBuffer::Transfer(int32_t& own, const int32_t& other, uint64_t keep, size_t length, Copy copy) {
    uint64_t start;
    size_t n;
    {
        MutexLock hold(&lock_);
        start = static_cast<uint64_t>(own);
        // Adding size_ first keeps the unsigned sum from wrapping. With size 8, read 6 and write
        // 2, a reader finds (8 + 2 - 6) % 8 = 4 bytes and a writer (8 + 6 - 2 - 1) % 8 = 3.
        n = std::min<uint64_t>((size_ + other - start - keep) % size_, length);
    }
    // The amount still holds after the lock was let go: with one reader and one writer, the other
    // side can only have raised it.
    MutexLock hold(&lock_);
    // Four bytes from index 6 of 8 go as two at 6 and two at 0.
    const size_t first = std::min<uint64_t>(n, size_ - start);
    copy(data_ + start, 0, first);
    copy(data_, first, n - first);
    own = static_cast<int32_t>((start + n) % size_);
    return n;
}

size_t RingBuffer::Read(void* destination, size_t length) {
    auto* out = static_cast<uint8_t*>(destination);
    return Transfer(read_, write_, 0, length,
                    [out](const uint8_t* ring, size_t offset, size_t n) { std::memcpy(out + offset, ring, n); });
}

size_t RingBuffer::Write(const void* source, size_t length) {
    const auto* in = static_cast<const uint8_t*>(source);
    return Transfer(write_, read_, 1, length,
                    [in](uint8_t* ring, size_t offset, size_t n) { std::memcpy(ring, in + offset, n); });
}
