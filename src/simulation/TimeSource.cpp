/*
 * Keeps the trees of time sources and fires their callbacks. Three fixed roots stand for real
 * time, call_later and game time, and parents own their children. TimeSource_Update passes the
 * pending time of the roots down the trees and then walks them to fire what is due. Callbacks run
 * script code that can create, change or destroy sources in the middle of that walk, so the walk
 * finds children by index, and a source that is firing is marked destroyed instead of being
 * deleted. Indices come from one counter that never goes back.
 */
#include "simulation/TimeSource.h"

#include "runtime/code/CodeFrame.h"
#include "runtime/code/VMCall.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Array.h"
#include "simulation/TimeSourceCallback.h"

#include <cmath>

namespace {

CTimeSource s_realRoot(TIME_SOURCE_STATELESS_ROOT, TIME_SOURCE_ROOT_REAL);
CStatefulTimeSource s_gameRoot(TIME_SOURCE_STATEFUL_ROOT, TIME_SOURCE_ROOT_GAME, TIME_SOURCE_ACTIVE);
CTimeSource s_callLaterRoot(TIME_SOURCE_STATELESS_ROOT, TIME_SOURCE_ROOT_CALL_LATER);

// Roots in the order the step processes them.
CTimeSource* const kProcessOrder[] = {&s_realRoot, &s_callLaterRoot, &s_gameRoot};

// Scripts' sources follow the roots; an index is never given twice in the process.
int32_t s_nextIndex = TIME_SOURCE_ROOT_CALL_LATER + 1;

constexpr double kMinimumSeconds = 0.000001;
constexpr double kMicrosecondsPerSecond = 1000000.0;
// The largest double below 2^63 and the int64 it converts to.
constexpr double kLargestPeriod = 9.223372036854775e18;
constexpr int64_t kLargestPeriodValue = 9223372036854774784;

int32_t CountBelow(const CTimeSource& source) {
    int32_t count = 0;
    for (const auto& child : source.children) count += 1 + CountBelow(*child);
    return count;
}

CConfigurableTimeSource* ChildWithIndex(const CTimeSource& parent, int32_t index) {
    for (const auto& child : parent.children)
        if (child->index == index) return child.get();
    return nullptr;
}

// In microseconds or frames: at least the unit's minimum (which a period that is no number also
// becomes), truncated, and clamped below 2^63.
int64_t PeriodValue(double period, int32_t units) {
    const bool seconds = units == TIME_SOURCE_SECONDS;
    const double minimum = seconds ? kMinimumSeconds : 1.0;
    // NaN fails the comparison and takes the minimum too. 0.5 seconds becomes 500,000 and 2.7
    // frames become 2.
    double value = period >= minimum ? period : minimum;
    if (seconds) value *= kMicrosecondsPerSecond;
    // Checked before the conversion, because converting a double outside the int64 range is
    // undefined.
    if (value > kLargestPeriod) return kLargestPeriodValue;
    const auto truncated = static_cast<int64_t>(value);
    return truncated < 1 ? 1 : truncated;
}

// Console warnings for a period that will be changed; an unknown unit is also reported.
void CheckPeriod(double period, int32_t units) {
    if (units == TIME_SOURCE_SECONDS) {
        if (!(period >= kMinimumSeconds))
            g_DebugConsole->Output("Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
    } else if (units == TIME_SOURCE_FRAMES) {
        if (!(period >= 1.0))
            g_DebugConsole->Output("Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
        else if (period != std::trunc(period))
            g_DebugConsole->Output("Warning: Non-integral period for a frame-based time source will be converted to an integer.\n");
    } else {
        g_DebugConsole->Output("Error: Time source units were invalid and so the period could not be validated.\n");
        Error_Report("Illegal time source unit type: %d", units);
    }
}

bool ArgumentsAreArray(const RValue* arguments) {
    if (Value_Kind(arguments) != VALUE_ARRAY || !arguments->array) return false;
    // An empty array needs no items; a longer one must have them, because Configure takes pointers
    // into them.
    return arguments->array->length <= 0 || arguments->array->items;
}

// Whether the active source fires this tick: its period has passed, or (seconds, nearest expiry)
// the time left is less than the overshoot that waiting one more tick of this length would give.
bool IsDue(const CConfigurableTimeSource& source) {
    if (source.elapsed >= source.period) return true;
    if (source.units != TIME_SOURCE_SECONDS || source.expiry != TIME_SOURCE_EXPIRY_NEAREST) return false;
    // With a period of 100,000 and ticks of 16,666, an elapsed 90,000 waits: 10,000 are left and
    // the next tick would overshoot by 6,666. An elapsed 95,000 fires now, 5,000 early, because
    // waiting would overshoot by 11,666.
    int64_t left = 0;
    int64_t reached = 0;
    int64_t overshoot = 0;
    // Elapsed can be negative after an early firing, so the differences can overflow too; the
    // source then waits. A sum that overflows lies beyond the period, so the source is due.
    if (__builtin_sub_overflow(source.period, source.elapsed, &left)) return false;
    if (__builtin_add_overflow(source.elapsed, source.pending, &reached)) return true;
    if (__builtin_sub_overflow(reached, source.period, &overshoot)) return false;
    return left < overshoot;
}

}  // namespace

CTimeSource::~CTimeSource() = default;

// Passing this object itself empties the whole list, which is how a root is cleared. A removed
// child takes its subtree along, and pointers to it are dead afterwards.
void CTimeSource::RemoveChild(CTimeSource* child) {
    // The doomed sources are taken out of the list before they are deleted.
    if (child == this) {
        auto doomed = std::move(children);
        children.clear();
        return;
    }
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() != child) continue;
        std::unique_ptr<CConfigurableTimeSource> doomed = std::move(*it);
        children.erase(it);
        return;
    }
}

CConfigurableTimeSource* CTimeSource::FindRunning() {
    for (const auto& child : children)
        if (CConfigurableTimeSource* running = child->FindRunning()) return running;
    return nullptr;
}

void CTimeSource::MarkDestroyed(bool recursive) {
    if (!recursive) return;
    for (const auto& child : children) child->MarkDestroyed(true);
}

void CTimeSource::Distribute() {
    // Children are advanced even when pending is 0, because a frame-based source counts the call
    // and not the time.
    for (size_t i = 0; i < children.size(); ++i) children[i]->Advance(pending);
    pending = 0;
}

void CTimeSource::ProcessTick() {
    // A callback may add or remove children, so the walk goes by index over a snapshot and looks
    // each child up again after anything that ran a callback; indices are never reused.
    std::vector<int32_t> snapshot;
    // Children that a callback adds to this source are not in the snapshot and wait for the next
    // tick.
    snapshot.reserve(children.size());
    for (const auto& child : children) snapshot.push_back(child->index);
    for (const int32_t id : snapshot) {
        CConfigurableTimeSource* child = ChildWithIndex(*this, id);
        if (!child) continue;
        if (child->destroyed) {
            RemoveChild(child);
            continue;
        }
        if (child->state == TIME_SOURCE_ACTIVE && IsDue(*child)) {
            // A child fires at most once in this walk, however many periods have passed.
            child->Fire();
            child = ChildWithIndex(*this, id);
            if (!child) continue;
        }
        // The subtree is walked whatever the child's own state is, so sources can fire under a
        // stopped parent.
        child->ProcessTick();
        child = ChildWithIndex(*this, id);
        if (child && child->destroyed) RemoveChild(child);
    }
}

CTimeSource* CTimeSource::FindById(int32_t wanted) {
    if (index == wanted) return this;
    for (const auto& child : children)
        if (CTimeSource* found = child->FindById(wanted)) return found;
    return nullptr;
}

void CStatefulTimeSource::Start() {
    state = TIME_SOURCE_ACTIVE;
    ForEachDescendant([](CConfigurableTimeSource& source) { source.state = TIME_SOURCE_ACTIVE; });
}

void CStatefulTimeSource::ChangeState(int32_t from, int32_t to) {
    if (state == from) state = to;
    ForEachDescendant([from, to](CConfigurableTimeSource& source) {
        if (source.state == from) source.state = to;
    });
}

CConfigurableTimeSource::CConfigurableTimeSource(CTimeSource* parent, int32_t index)
    : CStatefulTimeSource(TIME_SOURCE_CONFIGURABLE, index, TIME_SOURCE_INITIAL), parent(parent) {
    // The first Configure frees the callback before it stores the new one, so it must already be a
    // valid value.
    Value_InitUnset(&callback);
}

CConfigurableTimeSource::~CConfigurableTimeSource() {
    // ReleaseCallback may move objects to retired_, so that list is released after it.
    ReleaseCallback();
    for (TVObjectBase* object : retired_) GC_RemoveFromGlobalContainer(object);
}

void CConfigurableTimeSource::Advance(int64_t microseconds) {
    pending = microseconds;
    // An inactive source stands still but passes the time on to its children.
    if (state == TIME_SOURCE_ACTIVE) elapsed += units == TIME_SOURCE_SECONDS ? microseconds : 1;
    for (const auto& child : children) child->Advance(microseconds);
}

CConfigurableTimeSource* CConfigurableTimeSource::FindRunning() {
    return firing ? this : CTimeSource::FindRunning();
}

void CConfigurableTimeSource::MarkDestroyed(bool recursive) {
    destroyed = true;
    CTimeSource::MarkDestroyed(recursive);
}

void CConfigurableTimeSource::Start() {
    // Zero means that the last run used up its repetitions, so a new run begins. A paused source
    // keeps its elapsed time, and repetitionsCompleted goes on counting across runs until a reset.
    if (repetitionsRemaining == 0) {
        repetitionsRemaining = repetitions;
        elapsed = 0;
    }
    CStatefulTimeSource::Start();
}

void CConfigurableTimeSource::Stop() {
    const auto stop = [](CConfigurableTimeSource& source) {
        // A source in its initial state or one that has finished is left alone, so a finished one
        // keeps its full period as elapsed.
        if (source.state == TIME_SOURCE_INITIAL || source.repetitionsRemaining == 0) return;
        source.state = TIME_SOURCE_STOPPED;
        source.elapsed = 0;
    };
    stop(*this);
    ForEachDescendant(stop);
}

void CConfigurableTimeSource::Reset() {
    elapsed = 0;
    repetitionsRemaining = repetitions;
    repetitionsCompleted = 0;
    state = TIME_SOURCE_INITIAL;
    // Descendants go back to the initial state but keep their elapsed time and repetition counts.
    ForEachDescendant([](CConfigurableTimeSource& source) { source.state = TIME_SOURCE_INITIAL; });
}

void CConfigurableTimeSource::Configure(double newPeriod, int32_t newUnits, const RValue& newCallback,
                                        const RValue* newArguments, int64_t newRepetitions, int32_t newExpiry) {
    // Every check comes before anything is stored: once scripts run, a report raises an exception.
    if (newUnits != TIME_SOURCE_SECONDS && newUnits != TIME_SOURCE_FRAMES)
        Error_Report("Illegal time source unit type: %d", newUnits);
    CheckPeriod(newPeriod, newUnits);
    if (!Value_IsMethodOrFunction(&newCallback)) Error_Report("Time source callback must be a method or function");
    if (newArguments && !ArgumentsAreArray(newArguments)) Error_Report("Time source callback arguments must be an array");
    if (newRepetitions == 0 || newRepetitions < -1)
        Error_Report("Illegal time source repetition value: %lld", static_cast<long long>(newRepetitions));
    if (newExpiry != TIME_SOURCE_EXPIRY_NEAREST && newExpiry != TIME_SOURCE_EXPIRY_AFTER)
        Error_Report("Illegal time source expiry type: %d", newExpiry);

    period = PeriodValue(newPeriod, newUnits);
    units = newUnits;
    repetitions = newRepetitions;
    expiry = newExpiry;

    ReleaseCallback();
    if (Value_Kind(&newCallback) == VALUE_OBJECT) callbackProxy = new TSCallback_GCProxy(newCallback);
    Value_InitCopy(&callback, &newCallback);
    if (newArguments && ArgumentsAreArray(newArguments)) {
        // The source works on this array and not on the script's, and keeps it in the global
        // container until ReleaseCallback or the end of a firing takes it out. argumentPointers
        // lead into its items, so they must be dropped together with it.
        arguments = Array_CopyRange(newArguments->array, Code_CurrentSelf, 0, ARRAY_TO_END);
        GC_AddToGlobalContainer(arguments);
        argumentCount = arguments->length;
        argumentPointers.reserve(size_t(argumentCount));
        for (int32_t i = 0; i < argumentCount; ++i) argumentPointers.push_back(&arguments->items[i]);
    }

    Reset();
}

void CConfigurableTimeSource::ReleaseCallback() {
    // While the callback runs it still uses its method and arguments: they go once it returns.
    for (TVObjectBase* object : {static_cast<TVObjectBase*>(callbackProxy), static_cast<TVObjectBase*>(arguments)}) {
        if (!object) continue;
        if (firing)
            retired_.push_back(object);
        else
            GC_RemoveFromGlobalContainer(object);
    }
    callbackProxy = nullptr;
    arguments = nullptr;
    argumentPointers.clear();
    argumentCount = 0;
    Value_Free(&callback);
    Value_InitUnset(&callback);
}

void CConfigurableTimeSource::Finish() {
    state = TIME_SOURCE_STOPPED;
    elapsed = period;
}

void CSelfDestructingTimeSource::Finish() {
    // Removal is left to ProcessTick, since Fire still needs the source while the callback runs.
    destroyed = true;
    elapsed = period;
}

void CConfigurableTimeSource::Fire() {
    // The counting is done before the callback runs, so a reset or new configuration made by the
    // callback is not overwritten afterwards. A source that repeats for ever stays at -1 and never
    // reaches 0.
    ++repetitionsCompleted;
    if (repetitionsRemaining > 0) --repetitionsRemaining;
    // With a period of 100,000, firing at 95,000 leaves elapsed at -5,000, so the next full period
    // takes 105,000. Firing late at 250,000 leaves 50,000: the two periods that passed give one
    // call.
    if (repetitionsRemaining == 0)
        Finish();
    else if (elapsed < period)
        elapsed -= period;  // fired early: the early part is paid back in the next period
    else
        elapsed %= period;

    // The callback may reconfigure this source: the call works on its own copies.
    RValue target;
    Value_InitCopy(&target, &callback);
    // The copied pointers survive a reconfiguration because ReleaseCallback keeps the old
    // arguments in retired_ while firing is set.
    std::vector<RValue*> args = argumentPointers;
    struct FiringScope {
        CConfigurableTimeSource& source;
        RValue& target;
        RValue result;
        explicit FiringScope(CConfigurableTimeSource& source, RValue& target) : source(source), target(target) {
            Value_InitUnset(&result);
            source.firing = true;
        }
        // Runs also when the callback raises an exception, so the source does not stay marked as
        // firing. It still uses the source after the call, which is why a firing source must not
        // be deleted.
        ~FiringScope() {
            source.firing = false;
            for (TVObjectBase* object : source.retired_) GC_RemoveFromGlobalContainer(object);
            source.retired_.clear();
            Value_Destroy(&result);
            Value_Destroy(&target);
        }
    } scope(*this, target);
    VM_CallValue(g_GlobalObject, g_GlobalObject, scope.result, static_cast<int>(args.size()), target, args.data());
}

namespace {

// A source marked destroyed counts as gone although it is still in the tree. Roots have no such
// mark, hence the kind test before the cast.
CTimeSource* FindLive(CTimeSource& root, int32_t index) {
    CTimeSource* found = root.FindById(index);
    if (found && found->kind >= TIME_SOURCE_CONFIGURABLE && static_cast<CConfigurableTimeSource*>(found)->destroyed)
        return nullptr;
    return found;
}

// Indices are handed out only to sources that were configured and added.
template <typename Source>
CConfigurableTimeSource* AddConfigured(CTimeSource& parent, double period, int32_t units, const RValue& callback,
                                       const RValue* arguments, int64_t repetitions, int32_t expiry) {
    // If Configure raises an exception, the unique_ptr deletes the new source; the tree is
    // unchanged and the index is still free.
    auto source = std::make_unique<Source>(&parent, s_nextIndex);
    source->Configure(period, units, callback, arguments, repetitions, expiry);
    ++s_nextIndex;
    parent.children.push_back(std::move(source));
    return parent.children.back().get();
}

}  // namespace

CTimeSource* TimeSource_Find(int32_t index) {
    if (CTimeSource* found = FindLive(s_realRoot, index)) return found;
    return FindLive(s_gameRoot, index);
}

CTimeSource* TimeSource_FindCallLater(int32_t index) { return FindLive(s_callLaterRoot, index); }

CConfigurableTimeSource* TimeSource_Create(CTimeSource* parent, double period, int32_t units, const RValue& callback,
                                           const RValue* arguments, int64_t repetitions, int32_t expiry) {
    return AddConfigured<CConfigurableTimeSource>(*parent, period, units, callback, arguments, repetitions, expiry);
}

CConfigurableTimeSource* TimeSource_CallLater(double period, int32_t units, const RValue& callback, bool loop) {
    CConfigurableTimeSource* source = AddConfigured<CSelfDestructingTimeSource>(
        s_callLaterRoot, period, units, callback, nullptr, loop ? -1 : 1, TIME_SOURCE_EXPIRY_AFTER);
    source->kind = TIME_SOURCE_SELF_DESTRUCTING;
    // Set after Configure, whose reset leaves the initial state; the call then counts without
    // being started by the script.
    source->state = TIME_SOURCE_ACTIVE;
    return source;
}

void TimeSource_Destroy(CTimeSource* source, bool tree) {
    // A running source in this subtree still has its Fire on the call stack, and deleting it now
    // would leave that call with a dead object. The mark lets ProcessTick remove it later.
    if (source->FindRunning())
        source->MarkDestroyed(tree);
    else
        source->GetParent()->RemoveChild(source);
}

int32_t TimeSource_Count() {
    int32_t count = 0;
    for (const CTimeSource* root : kProcessOrder) count += CountBelow(*root);
    return count;
}

void TimeSource_AdvanceRealTime(int64_t microseconds) {
    s_realRoot.Advance(microseconds);
    s_callLaterRoot.Advance(microseconds);
}

void TimeSource_Update(int64_t deltaTime) {
    // Time is handed out in all three trees before a callback runs, so a source that a callback
    // creates or starts gets no time from this step.
    s_realRoot.Distribute();
    s_callLaterRoot.Distribute();
    s_gameRoot.Advance(deltaTime);
    s_gameRoot.Distribute();
    for (CTimeSource* root : kProcessOrder) root->ProcessTick();
}

void TimeSource_DeleteAll() {
    for (CTimeSource* root : kProcessOrder) {
        // s_nextIndex is not set back, so an index a script still holds does not come to name a
        // newer source.
        root->RemoveChild(root);
        root->pending = 0;
    }
    // Scripts can pause the game root, and it outlives the sources deleted here.
    s_gameRoot.state = TIME_SOURCE_ACTIVE;
}
