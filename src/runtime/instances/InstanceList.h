#pragma once

#include <cstdint>

class CInstance;
struct InstanceLinkList;

// An instance's membership of one runner-wide list. Outside every list both ends point at the
// instance itself; inside, they point at its neighbours (null at the ends).
struct InstanceLink {
    CInstance* next;
    CInstance* previous;
    InstanceLinkList* list = nullptr;
};

// A runner-wide doubly linked list of instances threaded through one of their links.
struct InstanceLinkList {
    InstanceLink CInstance::*link;
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;
    // Raised by every change of membership or order: copies of the order know when they are stale.
    uint64_t version = 0;

    explicit InstanceLinkList(InstanceLink CInstance::*instanceLink) : link(instanceLink) {}

    // Puts the instance at the tail, taking it out of the list it was in first.
    void Append(CInstance* instance);
    // Puts the instance at the head, taking it out of the list it was in first. Room lists only
    // append: the motion pass orders their instances by when they joined.
    void Prepend(CInstance* instance);
    // Answers whether the instance was in this list.
    bool Remove(CInstance* instance);
    void Clear();
};
