#pragma once

#include <cstdint>

// A singly linked list of values in the order they were appended, each in a node of its own, so
// that a walk may read a node's successor, then let the value leave the list.
template <typename T>
struct SLinkedList {
    struct Node {
        Node* next;
        T value;
    };

    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t count = 0;
    // Raised by every change: copies of the order know when they are stale.
    uint64_t version = 0;

    SLinkedList() = default;
    ~SLinkedList() { Clear(); }
    SLinkedList(const SLinkedList&) = delete;
    SLinkedList& operator=(const SLinkedList&) = delete;

    void Append(T value) {
        Node* node = new Node{nullptr, value};
        (tail ? tail->next : head) = node;
        tail = node;
        ++count;
        ++version;
    }

    // Removes the first node that holds the value; false when none does.
    bool Remove(T value) {
        for (Node **link = &head, *previous = nullptr; *link; previous = *link, link = &(*link)->next) {
            Node* node = *link;
            if (node->value != value) continue;
            *link = node->next;
            if (tail == node) tail = previous;
            delete node;
            --count;
            ++version;
            return true;
        }
        return false;
    }

    void Clear() {
        while (Node* node = head) {
            head = node->next;
            delete node;
        }
        tail = nullptr;
        count = 0;
        ++version;
    }
};
