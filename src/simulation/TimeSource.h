#pragma once

#include "runtime/values/Value.h"

#include <cstdint>
#include <memory>
#include <vector>

struct RefDynamicArrayOfRValue;
struct TVObjectBase;
class CConfigurableTimeSource;
class TSCallback_GCProxy;

// Time sources form a tree under three built-in roots: the frame loop hands each root its time
// and the roots pass it on to the sources below them, which count it and fire their callbacks.
// Main thread only.

enum TimeSourceKind : int32_t {
    TIME_SOURCE_STATELESS_ROOT = 0,
    TIME_SOURCE_STATEFUL_ROOT = 1,
    TIME_SOURCE_CONFIGURABLE = 2,
    TIME_SOURCE_SELF_DESTRUCTING = 3,  // a call_later source
};

enum TimeSourceRoot : int32_t {
    TIME_SOURCE_ROOT_REAL = 0,        // real time between frame starts
    TIME_SOURCE_ROOT_GAME = 1,        // the game's delta_time at each step
    TIME_SOURCE_ROOT_CALL_LATER = 2,  // real time; parent of the call-later sources
};

enum TimeSourceState : int32_t {
    TIME_SOURCE_INITIAL = 0,
    TIME_SOURCE_ACTIVE = 1,
    TIME_SOURCE_PAUSED = 2,
    TIME_SOURCE_STOPPED = 3,
};

enum TimeSourceUnits : int32_t {
    TIME_SOURCE_SECONDS = 0,
    TIME_SOURCE_FRAMES = 1,
};

enum TimeSourceExpiry : int32_t {
    TIME_SOURCE_EXPIRY_NEAREST = 0,  // may fire early, when the due time is nearer this tick than the next
    TIME_SOURCE_EXPIRY_AFTER = 1,    // fires once the period has passed
};

class CTimeSource {
public:
    CTimeSource(int32_t kind, int32_t index) : kind(kind), index(index) {}
    virtual ~CTimeSource();
    CTimeSource(const CTimeSource&) = delete;
    CTimeSource& operator=(const CTimeSource&) = delete;

    // Deletes the child, keeping the others' order; a root given itself deletes all its children.
    virtual void RemoveChild(CTimeSource* child);
    // A root is its own parent.
    virtual CTimeSource* GetParent() { return this; }
    // A root collects the time until Distribute passes it on.
    virtual void Advance(int64_t microseconds) { pending += microseconds; }
    // The first source of the subtree whose callback is running, or null.
    virtual CConfigurableTimeSource* FindRunning();
    // Marks the subtree for removal when recursive; a root itself is never marked.
    virtual void MarkDestroyed(bool recursive);

    // Hands the collected time to every child in order.
    void Distribute();
    // Lets each child of the subtree take its turn: destroyed children go, active ones that are due
    // fire. A child removed by another's turn is skipped.
    void ProcessTick();
    // Depth-first: this source, then each child's subtree in order.
    CTimeSource* FindById(int32_t wanted);
    // Applies the change to every source below this one.
    template <typename Change>
    void ForEachDescendant(Change change);

    int64_t pending = 0;  // microseconds collected and not yet passed on; a source's time of this tick
    std::vector<std::unique_ptr<CConfigurableTimeSource>> children;  // in creation order
    int32_t kind;
    int32_t index;
};

class CStatefulTimeSource : public CTimeSource {
public:
    CStatefulTimeSource(int32_t kind, int32_t index, int32_t state) : CTimeSource(kind, index), state(state) {}

    // Makes this source and every source below it active.
    virtual void Start();
    // This source and every source below it that are in state from go to state to (pause, resume).
    void ChangeState(int32_t from, int32_t to);

    int32_t state;
};

class CConfigurableTimeSource : public CStatefulTimeSource {
public:
    CConfigurableTimeSource(CTimeSource* parent, int32_t index);
    ~CConfigurableTimeSource() override;

    CTimeSource* GetParent() override { return parent; }
    void Advance(int64_t microseconds) override;
    CConfigurableTimeSource* FindRunning() override;
    void MarkDestroyed(bool recursive) override;
    void Start() override;
    // Counts a repetition and calls the callback with the global object as self and other.
    void Fire();

    // Sources that were started and have repetitions left stop and count from 0 again; so does the subtree.
    void Stop();
    // Back to initial with every repetition left; the subtree goes to initial.
    void Reset();
    // Checks every value first (bad ones are reported; once scripts run a report does not return,
    // and then nothing is changed), then stores them and puts the subtree back to initial.
    // arguments may be null: no arguments.
    void Configure(double period, int32_t units, const RValue& callback, const RValue* arguments, int64_t repetitions,
                   int32_t expiry);

    int64_t elapsed = 0;  // microseconds or frames of the current period; negative after an early firing
    int64_t period = 1;
    bool destroyed = false;
    CTimeSource* parent;
    TSCallback_GCProxy* callbackProxy = nullptr;
    RValue callback;
    RefDynamicArrayOfRValue* arguments = nullptr;
    std::vector<RValue*> argumentPointers;
    int32_t argumentCount = 0;
    int32_t units = TIME_SOURCE_SECONDS;
    int64_t repetitions = 1;
    int64_t repetitionsRemaining = 1;
    int64_t repetitionsCompleted = 0;
    int32_t expiry = TIME_SOURCE_EXPIRY_AFTER;
    bool firing = false;

protected:
    // Lets the callback and argument copy go; while the callback runs they are kept until it returns.
    void ReleaseCallback();
    // The repetition count after a firing reached 0.
    virtual void Finish();

private:
    std::vector<TVObjectBase*> retired_;  // let go while firing, released once the callback returns
};

// A call_later source: its last firing removes it instead of stopping it.
class CSelfDestructingTimeSource final : public CConfigurableTimeSource {
public:
    using CConfigurableTimeSource::CConfigurableTimeSource;

protected:
    void Finish() override;
};

template <typename Change>
void CTimeSource::ForEachDescendant(Change change) {
    for (const auto& child : children) {
        change(*child);
        child->ForEachDescendant(change);
    }
}

// A source for scripts: roots 0 and 1 and the sources below them, not those marked destroyed.
CTimeSource* TimeSource_Find(int32_t index);
// A call_later source or root 2, not those marked destroyed.
CTimeSource* TimeSource_FindCallLater(int32_t index);
// Makes a configured source at the end of the parent's children; nothing is added when the
// configuration's report does not return.
CConfigurableTimeSource* TimeSource_Create(CTimeSource* parent, double period, int32_t units, const RValue& callback,
                                           const RValue* arguments, int64_t repetitions, int32_t expiry);
// Makes an active call_later source under root 2.
CConfigurableTimeSource* TimeSource_CallLater(double period, int32_t units, const RValue& callback, bool loop);
// Removes the source and its subtree now, or marks them when a callback among them is running; a
// root given here loses all its children. Without the tree only a source without children comes.
void TimeSource_Destroy(CTimeSource* source, bool tree);

// The time sources below the three roots, at every depth.
int32_t TimeSource_Count();
// At each frame start: the real time since the previous frame start, for the two real-time roots.
void TimeSource_AdvanceRealTime(int64_t microseconds);
// The step's time-source turn: the real-time roots pass on their time, the game root takes the
// frame's delta_time and passes it on, then every tree is processed.
void TimeSource_Update(int64_t deltaTime);
// Before a game's globals go: deletes every source below the roots (their callbacks and argument
// copies live in the global container) and forgets the roots' pending time.
void TimeSource_DeleteAll();
