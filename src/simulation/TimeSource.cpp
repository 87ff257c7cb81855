#include "simulation/TimeSource.h"

#include <algorithm>

namespace {

CTimeSource s_realRoot(TIME_SOURCE_STATELESS_ROOT, TIME_SOURCE_ROOT_REAL);
CTimeSource s_gameRoot(TIME_SOURCE_STATEFUL_ROOT, TIME_SOURCE_ROOT_GAME);
CTimeSource s_callLaterRoot(TIME_SOURCE_STATELESS_ROOT, TIME_SOURCE_ROOT_CALL_LATER);

// Roots in the order the step processes them.
CTimeSource* const kProcessOrder[] = {&s_realRoot, &s_callLaterRoot, &s_gameRoot};

int32_t CountBelow(const CTimeSource& source) {
    int32_t count = 0;
    for (const auto& child : source.children) count += 1 + CountBelow(*child);
    return count;
}

}  // namespace

int32_t TimeSource_Count() {
    int32_t count = 0;
    for (const CTimeSource* root : kProcessOrder) count += CountBelow(*root);
    return count;
}

void CTimeSource::Distribute() {
    for (size_t i = 0; i < children.size(); ++i) children[i]->Advance(pending);
    pending = 0;
}

void CTimeSource::ProcessTick() {
    // A turn may add or remove children: walk a snapshot and skip those that left.
    std::vector<CTimeSource*> snapshot;
    snapshot.reserve(children.size());
    for (const auto& child : children) snapshot.push_back(child.get());
    for (CTimeSource* child : snapshot) {
        const bool present = std::any_of(children.begin(), children.end(),
                                         [child](const auto& owned) { return owned.get() == child; });
        if (present) child->ProcessTick();
    }
}

void TimeSource_AdvanceRealTime(int64_t microseconds) {
    s_realRoot.Advance(microseconds);
    s_callLaterRoot.Advance(microseconds);
}

void TimeSource_Update(int64_t deltaTime) {
    s_realRoot.Distribute();
    s_callLaterRoot.Distribute();
    s_gameRoot.Advance(deltaTime);
    s_gameRoot.Distribute();
    for (CTimeSource* root : kProcessOrder) root->ProcessTick();
}
