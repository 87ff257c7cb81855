/*
 * Keeps moving instances in one array, sorted on request by when they last joined a room list.
 * Each instance stores its slot, so removal needs no search and leaves a null hole for a later
 * sort to squeeze out.
 */
#include "runtime/instances/MovingInstances.h"

#include <algorithm>

MovingInstances Instance_Moving;

namespace {

// The room order the next instance to join a room list takes.
uint64_t s_nextRoomOrder = 1;

}  // namespace

void MovingInstances::Add(CInstance* instance) {
    // A hole at the end hides the last order number, so it counts as unsorted, as does a lower
    // number after a higher one, such as 5 after 9.
    if (!entries_.empty() && (!entries_.back() || entries_.back()->roomOrder_ > instance->roomOrder_)) sorted_ = false;
    instance->movingSlot_ = int32_t(entries_.size());
    entries_.push_back(instance);
}

void MovingInstances::Remove(CInstance* instance) {
    // Nothing shifts, so the other slots stay valid. sorted_ is left as it was, so Sort may return
    // with holes still present and readers have to pass over null.
    entries_[size_t(instance->movingSlot_)] = nullptr;
    instance->movingSlot_ = -1;
}

void MovingInstances::Reordered(CInstance*) { sorted_ = false; }

void MovingInstances::Sort() {
    if (sorted_) return;
    std::erase(entries_, nullptr);
    std::sort(entries_.begin(), entries_.end(),
              [](const CInstance* a, const CInstance* b) { return a->roomOrder_ < b->roomOrder_; });
    for (size_t i = 0; i < entries_.size(); ++i) entries_[i]->movingSlot_ = int32_t(i);
    sorted_ = true;
}

void CInstance::JoinMovingSet() { Instance_Moving.Add(this); }

void CInstance::JoinedRoomList() {
    // Joining again takes a fresh, higher number, so an instance already in the array may now be
    // out of place.
    roomOrder_ = s_nextRoomOrder++;
    if (movingSlot_ >= 0) {
        Instance_Moving.Reordered(this);
    } else {
        NoteMotion();
    }
}
