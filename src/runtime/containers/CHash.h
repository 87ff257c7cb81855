#pragma once

#include "runtime/memory/MemoryManager.h"

#include <cstdint>

// Chained hash keyed by a 32-bit integer that is already well spread (instance ids, object
// indices, or a hash the owner computed). Nodes are doubly linked within their bucket and new
// ones go to the tail, so a bucket lists its keys in insertion order. The bucket count is fixed at
// creation. Not locked; each owner guards its own.
template <typename T>
class CHash {
public:
    struct Node {
        Node* previous;
        Node* next;
        int32_t key;
        T* value;
    };
    struct Bucket {
        Node* head;
        Node* tail;
    };

    Bucket* buckets = nullptr;
    int32_t mask = 0;
    int32_t count = 0;

    // Bucket counts that are not powers of two leave the buckets unused whose index has a bit
    // outside bucketCount - 1; fewer than one bucket is taken as one.
    explicit CHash(int32_t bucketCount) {
        const int32_t n = bucketCount > 1 ? bucketCount : 1;
        mask = n - 1;
        buckets = static_cast<Bucket*>(
            MemoryManager_Alloc(static_cast<size_t>(n) * sizeof(Bucket), __FILE__, __LINE__, true));
    }
    // Frees the nodes, not the values they point to.
    ~CHash() {
        Clear([](T*) {});
        MemoryManager_Free(buckets);
    }
    CHash(const CHash&) = delete;
    CHash& operator=(const CHash&) = delete;

    Bucket& BucketOf(int32_t key) const { return buckets[key & mask]; }

    void Insert(int32_t key, T* value) {
        Bucket& bucket = BucketOf(key);
        auto* node = static_cast<Node*>(MemoryManager_Alloc(sizeof(Node), __FILE__, __LINE__, false));
        *node = Node{bucket.tail, nullptr, key, value};
        if (bucket.tail) bucket.tail->next = node;
        else bucket.head = node;
        bucket.tail = node;
        ++count;
    }

    // The first node of the key's bucket that holds the key, or null.
    Node* FindNode(int32_t key) const {
        for (Node* node = BucketOf(key).head; node; node = node->next) {
            if (node->key == key) return node;
        }
        return nullptr;
    }

    T* Find(int32_t key) const {
        const Node* node = FindNode(key);
        return node ? node->value : nullptr;
    }

    // Unlinks and frees a node of this table; its value stays with the caller.
    void Remove(Node* node) {
        Unlink(node);
        MemoryManager_Free(node);
    }

    // Removes the first node holding the key and answers its value, or null when there is none.
    T* Delete(int32_t key) {
        Node* node = FindNode(key);
        if (!node) return nullptr;
        T* value = node->value;
        Remove(node);
        return value;
    }

    // Empties the table from the last bucket to the first, each bucket head first, handing every
    // value to release. A node is unlinked before its value is released, so a release that
    // removes other nodes of the table (a destructor leaving the id table) is safe.
    template <typename Release>
    void Clear(Release&& release) {
        for (int32_t i = mask; i >= 0; --i) {
            while (Node* node = buckets[i].head) {
                Unlink(node);
                release(node->value);
                MemoryManager_Free(node);
            }
        }
    }

    // Visits every value bucket by bucket, each bucket in insertion order; the visitor must not
    // change the table.
    template <typename Visitor>
    void ForEach(Visitor&& visit) const {
        for (int32_t i = 0; i <= mask; ++i) {
            for (Node* node = buckets[i].head; node; node = node->next) visit(node->key, node->value);
        }
    }

private:
    void Unlink(Node* node) {
        Bucket& bucket = BucketOf(node->key);
        (node->previous ? node->previous->next : bucket.head) = node->next;
        (node->next ? node->next->previous : bucket.tail) = node->previous;
        --count;
    }
};
