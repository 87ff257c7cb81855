#pragma once

#include "data/structures/DSGCProxy.h"
#include "data/structures/DSValue.h"
#include "runtime/values/Value.h"

#include <cstdint>

// The container behind `ds_queue_*`: elements items[head .. tail-1], the oldest at head. The other
// slots hold real 0 or undefined; the text form writes them too.
class CDS_Queue {
public:
    int32_t tail = 0;  // next slot to write
    int32_t head = 0;  // next value to read
    int32_t capacity = 0;
    RValue* items = nullptr;
    DS_ProxyLink proxy{DS_TYPE_QUEUE, this};

    CDS_Queue() = default;
    ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const RValue* value);
    // Moves the head value, with its reference, into out (whose old content is overwritten, not
    // released); false when empty.
    bool Dequeue(RValue* out);
    RValue* Head() const { return head != tail ? &items[head] : nullptr; }
    RValue* Tail() const { return head != tail ? &items[tail - 1] : nullptr; }
    int32_t Size() const { return tail - head; }
    bool Empty() const { return head == tail; }
    // Releases every slot; the storage block stays for the next enqueue.
    void Clear();
    // Head, tail and every slot up to the source's capacity; the queue itself as the source leaves
    // it as it is.
    void Assign(const CDS_Queue* source);

    bool ReadFromString(const char* text, bool legacy);
    char* WriteToString() const;
};
