/*
 * Holds a server's records in fixed slots and one poll entry per handle beside them. TestReadable
 * polls those entries without waiting and leaves a sorted list of ready handles, which IsReadable
 * then searches. Remove does not touch that list, so its answers stand until the next test or
 * Clear.
 */
#include "network/server/ClientSet.h"

#include "network/sockets/TvSocket.h"

#include <algorithm>
#include <cerrno>

void ClientSet::Add(tvSocket* record) {
    for (tvSocket*& slot : slots_) {
        if (slot) continue;
        slot = record;
        break;
    }
    const bool present = std::any_of(handles_.begin(), handles_.end(), [&](const pollfd& entry) { return entry.fd == record->handle; });
    if (!present && handles_.size() < kCapacity) handles_.push_back({record->handle, POLLIN, 0});
}

bool ClientSet::Remove(tvSocket* record) {
    const auto slot = std::find(slots_.begin(), slots_.end(), record);
    if (slot == slots_.end()) return false;
    *slot = nullptr;
    // The poll entry is found by the record's handle, so a record must be removed while it still
    // has the handle it was added with.
    const auto handle = std::find_if(handles_.begin(), handles_.end(), [&](const pollfd& entry) { return entry.fd == record->handle; });
    if (handle != handles_.end()) handles_.erase(handle);
    return true;
}

void ClientSet::Clear() {
    slots_.fill(nullptr);
    handles_.clear();
    readable_.clear();
}

bool ClientSet::TestReadable() {
    readable_.clear();
    if (handles_.empty()) return true;
    int ready;
    do {
        ready = ::poll(handles_.data(), nfds_t(handles_.size()), 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return false;
    // A hang-up or an error counts as readable too, so that the owner reads the socket and finds
    // out.
    for (const pollfd& entry : handles_)
        if (entry.revents & (POLLIN | POLLHUP | POLLERR)) readable_.push_back(entry.fd);
    // IsReadable does a binary search, which needs this order.
    std::sort(readable_.begin(), readable_.end());
    return true;
}

bool ClientSet::IsReadable(int handle) const { return std::binary_search(readable_.begin(), readable_.end(), handle); }
