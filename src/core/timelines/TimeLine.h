#pragma once

#include <cstdint>
#include <vector>

class CEvent;
class GameDataView;

// What a moment runs: nothing, a function (a script's 100000 + index, or a plain script index), or
// an event handler that the timeline owns. Packed into one word: 0 is empty, an odd word is a
// function index x 2 + 1, an even one the handler's address; 64 bits wide, so that every int32
// index fits.
class TimeLineEntry {
public:
    TimeLineEntry() = default;
    static TimeLineEntry OfFunction(int32_t index) { return TimeLineEntry(int64_t(index) * 2 + 1); }
    static TimeLineEntry OfHandler(CEvent* event) { return TimeLineEntry(int64_t(reinterpret_cast<intptr_t>(event))); }

    bool IsEmpty() const { return raw_ == 0; }
    bool IsFunction() const { return (raw_ & 1) != 0; }
    int32_t FunctionIndex() const { return int32_t(raw_ >> 1); }
    CEvent* Handler() const { return IsFunction() ? nullptr : reinterpret_cast<CEvent*>(intptr_t(raw_)); }

private:
    explicit TimeLineEntry(int64_t raw) : raw_(raw) {}
    int64_t raw_ = 0;
};

// A list of moments, each a step number and what runs at it, kept in ascending step order. The
// handlers of its moments are its own; a handler dropped while a moment runs lives on until that
// moment has returned (TimeLine_HoldRetired).
class CTimeLine {
public:
    CTimeLine() = default;
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // The moments of a record of the "TMLN" chunk: a moment count, then {step, action list} pairs
    // in ascending step order. A moment runs with an instance as self, as an object's handler does,
    // and is loaded as one. False (with the view failed) for a record outside the file, a negative
    // count, steps out of order or an action list naming code that is no object's handler.
    bool Load(GameDataView& file, uint32_t record);

    // Drops every moment.
    void Clear();
    // A moment running the function at that step, after the moments of smaller steps; nothing
    // when a moment has exactly that step.
    void AddScriptMoment(int32_t step, int32_t function);
    // The moment at exactly that step runs the function from now on; nothing when there is none.
    void SetScriptMoment(int32_t step, int32_t function);
    // Drops what the moment at exactly that step runs: later moments move down one place and the
    // last place keeps its step with nothing to run, so the moment count stays.
    void ClearMoment(int32_t step);

    int32_t MomentCount() const { return int32_t(steps_.size()); }
    // The moment at exactly that step; -1 when none.
    int32_t FindMoment(int32_t step) const;
    // The first moment whose step is at or after the position: 0 without moments, the moment
    // count when the position is beyond the last step.
    int32_t FirstMomentFrom(double position) const;
    // The last moment whose step is at or before the position: -1 without moments or before the
    // first step.
    int32_t LastMomentUpTo(double position) const;
    // Empty, and step 0, outside the moments.
    TimeLineEntry GetMomentEntry(int32_t index) const;
    int32_t GetMomentTime(int32_t index) const;

private:
    void Release(TimeLineEntry entry);

    std::vector<TimeLineEntry> entries_;
    std::vector<int32_t> steps_;
};

// While a moment runs it may delete, clear or edit its own timeline: the handlers that leave a
// timeline meanwhile are kept until the last hold ends.
void TimeLine_HoldRetired();
void TimeLine_ReleaseRetired();
class TimeLineRetiredHold {
public:
    TimeLineRetiredHold() { TimeLine_HoldRetired(); }
    ~TimeLineRetiredHold() { TimeLine_ReleaseRetired(); }
    TimeLineRetiredHold(const TimeLineRetiredHold&) = delete;
    TimeLineRetiredHold& operator=(const TimeLineRetiredHold&) = delete;
};
