#pragma once

#include "runtime/instances/Instance.h"

#include <cstddef>
#include <vector>

// The instances the motion pass visits: every instance that is not at rest is in the set, in the
// order of its room list once sorted, beside some that came to rest since the pass last saw them.
// The setters of the motion state add an instance; the pass drops those it finds at rest; leaving
// the runner's lists takes an instance out. Most instances of a room never move, and the pass
// reads none of them.
class MovingInstances {
public:
    // What a visit asks of the walk.
    enum class Step { Keep, Drop, KeepAndStop };

    void Add(CInstance* instance);
    void Remove(CInstance* instance);
    // The instance's place in its room's order changed.
    void Reordered(CInstance* instance);

    // Visits the set in room order. A visit that answers Drop leaves the instance out of the set;
    // one that answers KeepAndStop ends the walk after it. A visit may add instances to the set or
    // take them out (freeing them); the ones it adds are visited by no walk before the next.
    template <typename Visit>
    void Walk(Visit&& visit) {
        Sort();
        constexpr size_t kAhead = 8;  // the walk reads each instance's first step line
        size_t kept = 0, i = 0;
        for (; i < entries_.size(); ++i) {
            if (i + kAhead < entries_.size() && entries_[i + kAhead])
                entries_[i + kAhead]->template PrefetchStepFields<1>();
            CInstance* instance = entries_[i];
            if (!instance) continue;
            const Step step = visit(instance);
            // The visit may have freed the instance, which cleared its entry.
            if (!entries_[i]) {
                if (step == Step::KeepAndStop) break;
                continue;
            }
            if (step == Step::Drop) {
                instance->movingSlot_ = -1;
                continue;
            }
            Place(instance, kept++);
            if (step == Step::KeepAndStop) break;
        }
        // Entries after a stop, and any a visit added, keep their order.
        for (++i; i < entries_.size(); ++i)
            if (CInstance* instance = entries_[i]) Place(instance, kept++);
        entries_.resize(kept);
    }

private:
    void Place(CInstance* instance, size_t slot) {
        entries_[slot] = instance;
        instance->movingSlot_ = int32_t(slot);
    }
    // Brings the entries into room order and drops the cleared ones, when an addition or a
    // reorder broke it.
    void Sort();

    std::vector<CInstance*> entries_;  // null where an instance left
    bool sorted_ = true;
};

// The one moving set of the runner: room order is global, so the instances of every room share it
// and the pass picks those of the running room.
extern MovingInstances Instance_Moving;
