#pragma once

#include <poll.h>

#include <array>
#include <cstddef>
#include <vector>

class tvSocket;

// The records a server watches and the readiness set of their handles: up to 1024 of each. A
// record goes into the first empty slot; its handle joins the readiness set once.
class ClientSet {
public:
    static constexpr size_t kCapacity = 1024;

    void Add(tvSocket* record);
    // False when no slot holds the record.
    bool Remove(tvSocket* record);
    void Clear();
    // Tests the handles for readability without waiting; false when the test failed. The handles
    // found readable are then answered by IsReadable, in handle order.
    bool TestReadable();
    bool IsReadable(int handle) const;

    // The record slots, some of them empty (null).
    std::array<tvSocket*, kCapacity>& Slots() { return slots_; }
    size_t HandleCount() const { return handles_.size(); }

private:
    std::array<tvSocket*, kCapacity> slots_{};
    std::vector<pollfd> handles_;
    std::vector<int> readable_;
};
