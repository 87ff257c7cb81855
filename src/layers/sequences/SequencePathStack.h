#pragma once

#include <cstdint>

struct TVObjectBase;

// The objects a walk over a sequence stands in, from the root sequence down to the key it is at:
// their path keys a sequence instance's sound and instance records. One global stack, main
// thread only.
struct SequencePathStack {
    TVObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

extern SequencePathStack g_SequencePathStack;

// Pushes the object (the capacity doubles when full) and returns result unchanged.
void* SequencePathStack_Push(void* result, TVObjectBase* object);
// Drops the top entry; an empty stack stays empty.
void SequencePathStack_Pop();
// Whether the object stands anywhere on the stack: a sequence met again leads back into itself.
bool SequencePathStack_Contains(const TVObjectBase* object);

// Keeps an object on the stack for a scope.
class SequencePathEntry {
public:
    explicit SequencePathEntry(TVObjectBase* object) { SequencePathStack_Push(nullptr, object); }
    ~SequencePathEntry() { SequencePathStack_Pop(); }
    SequencePathEntry(const SequencePathEntry&) = delete;
    SequencePathEntry& operator=(const SequencePathEntry&) = delete;
};

// The 31-bit identity of the path the stack holds now: each entry's low 32 address bits turned by
// its place. Paths of equal hash are told apart by comparing them; the hash only finds the bucket.
uint32_t SequencePathHash();
