#pragma once

#include "runtime/threads/Mutex.h"

#include <cstddef>
#include <cstdint>

// A locked byte ring for one reader and one writer on different threads (the audio output feeds
// its device through one). One byte always stays empty so that equal indices mean "empty": a
// buffer of size s holds at most s - 1 bytes.
class RingBuffer {
public:
    // A size below 1 is taken as 1, a buffer that never holds anything.
    explicit RingBuffer(uint64_t size);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    size_t ReadAvailable();
    // Both answer the number of bytes actually moved, at most what is available or free.
    size_t Read(void* destination, size_t length);
    size_t Write(const void* source, size_t length);

private:
    // Moves up to length bytes at this side's index, as far as the other side's index allows less
    // the bytes to keep empty; copy(ring bytes, offset outside, count) moves one contiguous span.
    template <typename Copy>
    size_t Transfer(int32_t& own, const int32_t& other, uint64_t keep, size_t length, Copy copy);

    Mutex lock_;
    uint8_t* data_;
    uint64_t size_;
    int32_t read_ = 0;
    int32_t write_ = 0;
};
