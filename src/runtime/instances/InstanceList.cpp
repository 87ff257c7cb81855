/*
 * Threads instances into lists through a link stored in each one, so joining and leaving allocate
 * nothing and need no search. The list field of that link names the owner: joining first leaves
 * the owner, and Remove refuses an instance that this list does not own. Each change raises
 * version, so that a copied order can be seen to be stale.
 */
#include "runtime/instances/InstanceList.h"

#include "runtime/instances/Instance.h"

void InstanceLinkList::Append(CInstance* instance) {
    InstanceLink& entry = instance->*link;
    // Appending a member again moves it to the tail: count ends unchanged, while version rises by
    // two.
    if (entry.list) entry.list->Remove(instance);
    entry.previous = tail;
    entry.next = nullptr;
    entry.list = this;
    if (tail) {
        (tail->*link).next = instance;
    } else {
        head = instance;
    }
    tail = instance;
    ++count;
    ++version;
    // Only a room list numbers its new member, which gives the motion pass its order; Prepend
    // assigns no number.
    if (link == &CInstance::roomLink) instance->JoinedRoomList();
}

void InstanceLinkList::Prepend(CInstance* instance) {
    InstanceLink& entry = instance->*link;
    if (entry.list) entry.list->Remove(instance);
    entry.previous = nullptr;
    entry.next = head;
    entry.list = this;
    if (head) {
        (head->*link).previous = instance;
    } else {
        tail = instance;
    }
    head = instance;
    ++count;
    ++version;
}

bool InstanceLinkList::Remove(CInstance* instance) {
    InstanceLink& entry = instance->*link;
    if (entry.list != this) return false;
    if (entry.previous) {
        (entry.previous->*link).next = entry.next;
    } else {
        head = entry.next;
    }
    if (entry.next) {
        (entry.next->*link).previous = entry.previous;
    } else {
        tail = entry.previous;
    }
    entry.next = entry.previous = instance;
    entry.list = nullptr;
    --count;
    ++version;
    return true;
}

void InstanceLinkList::Clear() {
    while (head) Remove(head);
}
