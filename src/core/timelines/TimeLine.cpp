/*
 * Stores a time line as two parallel vectors: ascending steps and, at the same index, the entry
 * for that step. Binary searches over the steps serve both the lookups and the edits. An entry can
 * hold an event, which the time line owns, or a script function. Release disposes of events; while
 * a hold is counted it parks them in a list shared by the time lines, so that an event still in
 * use outlives its removal.
 */
#include "core/timelines/TimeLine.h"

#include "core/objects/Event.h"
#include "runtime/containers/GameDataView.h"

#include <algorithm>
#include <memory>

namespace {

int32_t s_holds = 0;
std::vector<CEvent*> s_retired;

// A moment's handler belongs to no object.
constexpr int32_t kNoObject = -1;

}  // namespace

void TimeLine_HoldRetired() { ++s_holds; }

// Holds nest, and the release that brings the count to 0 does the deleting. Calls must pair with
// TimeLine_HoldRetired: one too many leaves -1, and the next hold would then defer nothing.
void TimeLine_ReleaseRetired() {
    if (--s_holds > 0) return;
    std::vector<CEvent*> retired;
    retired.swap(s_retired);
    for (CEvent* event : retired) delete event;
}

CTimeLine::~CTimeLine() { Clear(); }

void CTimeLine::Release(TimeLineEntry entry) {
    CEvent* event = entry.Handler();
    if (!event) return;
    if (s_holds > 0) {
        s_retired.push_back(event);
    } else {
        delete event;
    }
}

bool CTimeLine::Load(GameDataView& file, uint32_t record) {
    const int32_t count = file.I32(uint64_t(record) + 4);
    // A moment takes 8 bytes, its step and the offset of its event, so a count of 3 needs 24 bytes
    // from record + 8.
    if (file.Failed() || count < 0 || !file.Require(uint64_t(record) + 8, uint64_t(count) * 8)) {
        file.Fail();
        return false;
    }
    steps_.reserve(size_t(count));
    entries_.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t pair = uint64_t(record) + 8 + uint64_t(i) * 8;
        const int32_t step = file.I32(pair);
        // The moment searches rely on ascending steps.
        if (!steps_.empty() && step < steps_.back()) {
            file.Fail();
            return false;
        }
        auto event = std::make_unique<CEvent>(kNoObject);
        if (!event->Load(file, file.U32(pair + 4))) {
            file.Fail();
            return false;
        }
        steps_.push_back(step);
        entries_.push_back(TimeLineEntry::OfHandler(event.release()));
    }
    return true;
}

void CTimeLine::Clear() {
    for (TimeLineEntry entry : entries_) Release(entry);
    entries_.clear();
    steps_.clear();
}

void CTimeLine::AddScriptMoment(int32_t step, int32_t function) {
    const int32_t k = LastMomentUpTo(step);
    if (k >= 0 && steps_[size_t(k)] == step) return;
    // With steps 10 and 30, adding 20 finds k = 0 and inserts at 1. When no step comes before, k
    // is -1 and the moment goes to the front.
    steps_.insert(steps_.begin() + (k + 1), step);
    entries_.insert(entries_.begin() + (k + 1), TimeLineEntry::OfFunction(function));
}

void CTimeLine::SetScriptMoment(int32_t step, int32_t function) {
    const int32_t k = LastMomentUpTo(step);
    if (k < 0 || steps_[size_t(k)] != step) return;
    Release(entries_[size_t(k)]);
    entries_[size_t(k)] = TimeLineEntry::OfFunction(function);
}

void CTimeLine::ClearMoment(int32_t step) {
    if (steps_.empty()) return;
    // A step after the last moment is clamped to that moment, which keeps the index valid, and the
    // comparison then rejects it: 25 against steps 10 and 20 gives index 1, where 20 differs.
    const int32_t k = std::min(FirstMomentFrom(step), MomentCount() - 1);
    if (steps_[size_t(k)] != step) return;
    Release(entries_[size_t(k)]);
    for (size_t i = size_t(k); i + 1 < entries_.size(); ++i) {
        entries_[i] = entries_[i + 1];
        steps_[i] = steps_[i + 1];
    }
    entries_.back() = TimeLineEntry();
}

int32_t CTimeLine::FindMoment(int32_t step) const {
    const auto at = std::lower_bound(steps_.begin(), steps_.end(), step);
    return at != steps_.end() && *at == step ? int32_t(at - steps_.begin()) : -1;
}

// For steps 10, 20, 30 and position 20.5 this gives 2, while LastMomentUpTo gives 1. Past the last
// step it gives 3, one beyond the valid indices.
int32_t CTimeLine::FirstMomentFrom(double position) const {
    const auto at = std::lower_bound(steps_.begin(), steps_.end(), position,
                                     [](int32_t step, double p) { return double(step) < p; });
    return int32_t(at - steps_.begin());
}

int32_t CTimeLine::LastMomentUpTo(double position) const {
    const auto at = std::upper_bound(steps_.begin(), steps_.end(), position,
                                     [](double p, int32_t step) { return p < double(step); });
    return int32_t(at - steps_.begin()) - 1;
}

TimeLineEntry CTimeLine::GetMomentEntry(int32_t index) const {
    return index >= 0 && index < MomentCount() ? entries_[size_t(index)] : TimeLineEntry();
}

int32_t CTimeLine::GetMomentTime(int32_t index) const {
    // The fallback 0 can also be a real step, so it does not tell a caller that the index was out
    // of range.
    return index >= 0 && index < MomentCount() ? steps_[size_t(index)] : 0;
}
