#pragma once

#include "runtime/containers/SLinkedList.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceList.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// How a walk steps along each kind of instance list: its first link, the link after one, and the
// instance a link holds. The room's lists link the instances themselves; an object's list links
// nodes of its own.
inline CInstance* InstanceOrder_Head(const InstanceLinkList& list) { return list.head; }
inline CInstance* InstanceOrder_Next(const InstanceLinkList& list, CInstance* link) { return (link->*list.link).next; }
inline CInstance* InstanceOrder_At(CInstance* link) { return link; }

using InstanceNode = SLinkedList<CInstance*>::Node;
inline InstanceNode* InstanceOrder_Head(const SLinkedList<CInstance*>& list) { return list.head; }
inline InstanceNode* InstanceOrder_Next(const SLinkedList<CInstance*>&, InstanceNode* link) { return link->next; }
inline CInstance* InstanceOrder_At(InstanceNode* link) { return link->value; }

// A list's order copied into an array, taken again on the first walk after the list changed (its
// version moved). Following the links makes every instance wait for the previous one's cache miss;
// with the addresses in an array a walk fetches those ahead of it, and their misses overlap. The
// links of a list whose links are not its instances sit apart: a walk reads them only after a
// change, and the array it reads at every step stays half the size.
template <typename Link>
class InstanceOrder {
public:
    static constexpr bool kLinksAreInstances = std::is_same_v<Link, CInstance*>;

    // Whether the array holds the list's order as it is now.
    template <typename List>
    bool Current(const List& list) const {
        return version_ == list.version;
    }

    template <typename List>
    void Refresh(const List& list) {
        if (Current(list)) return;
        instances_.clear();
        links_.clear();
        for (Link link = InstanceOrder_Head(list); link; link = InstanceOrder_Next(list, link)) {
            instances_.push_back(InstanceOrder_At(link));
            if constexpr (!kLinksAreInstances) links_.push_back(link);
        }
        count_ = instances_.size();
        if (CInstance* last = count_ > 0 ? instances_.back() : nullptr) instances_.resize(count_ + kAhead, last);
        version_ = list.version;
    }

    // How far ahead a walk fetches: enough misses in flight to cover one, few enough to stay in
    // cache. The array holds that many copies of its last instance beyond its end, so that a walk
    // fetches ahead without testing for the end.
    static constexpr size_t kAhead = 16;

    size_t Count() const { return count_; }
    // The array as it stands, with kAhead entries beyond Count(); it stays where it is while any
    // walk reads it.
    CInstance* const* Instances() const { return instances_.data(); }
    Link LinkAt(size_t i) const {
        if constexpr (kLinksAreInstances) {
            return instances_[i];
        } else {
            return links_[i];
        }
    }

    // Walks reading the array now; while there are any it is not retaken.
    int32_t readers = 0;

private:
    std::vector<CInstance*> instances_;
    size_t count_ = 0;
    std::vector<Link> links_;  // empty when the links are the instances
    uint64_t version_ = UINT64_MAX;
};

// Visits from the link on by following the links, each successor read before the visit.
template <typename List, typename Link, typename Visit>
void InstanceOrder_FollowLinks(const List& list, Link link, Visit& visit) {
    while (link) {
        Link after = InstanceOrder_Next(list, link);
        visit(InstanceOrder_At(link));
        link = after;
    }
}

// Visits every instance of the list in its order, exactly as following the links from the head
// does: each successor is read before the visit, and a visit may change the list. While no visit
// has changed it the successor comes from the array; after a change the walk goes on from the
// successor it read, by the links. The array is not retaken while a walk reads it: a walk nested
// in a visit that finds it stale follows the links instead. Lines says how many of the
// instance's step lines the visit reads.
template <int Lines, typename List, typename Link, typename Visit>
void InstanceOrder_Walk(const List& list, InstanceOrder<Link>& order, Visit&& visit) {
    if (order.readers > 0 && !order.Current(list)) {
        InstanceOrder_FollowLinks(list, InstanceOrder_Head(list), visit);
        return;
    }
    order.Refresh(list);
    struct Reading {
        int32_t& readers;
        explicit Reading(int32_t& count) : readers(count) { ++readers; }
        ~Reading() { --readers; }
    } reading(order.readers);
    const uint64_t version = list.version;
    const size_t count = order.Count();
    CInstance* const* instances = order.Instances();
    for (size_t i = 0; i < count; ++i) {
        instances[i + InstanceOrder<Link>::kAhead]->template PrefetchStepFields<Lines>();
        visit(instances[i]);
        if (list.version == version) continue;
        // The array is as it was before this visit: its next entry is the successor the links gave.
        InstanceOrder_FollowLinks(list, i + 1 < count ? order.LinkAt(i + 1) : nullptr, visit);
        return;
    }
}
