/*
 * Times the code between paired markers and sums it in a call tree kept as a flat vector whose
 * entries link to each other by index. A marker opens under currentEntry, makes its own entry
 * current, and hands the place back to the enclosing marker when it closes. Time spent looking
 * entries up collects in overhead and is taken off marker, step and frame times. BeginFrame
 * decides whether a frame is profiled, and EndFrame adds its totals and may record history or
 * write a dump. All of it shares s_profiler, which Start sets up.
 */
#include "debug/profiling/Profiler.h"

#include "debug/profiling/ProfilerDump.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/threads/Timing.h"

#include <algorithm>
#include <cstring>
#include <string>

bool ProfilerActive = false;

namespace {

constexpr int64_t kSecond = 1000000;
constexpr size_t kFirstMarkers = 10;
constexpr size_t kFirstEntries = 128;
constexpr size_t kHistoryWords = 32768;
constexpr int32_t kNoEntry = -1;

struct ProfilerMarker {
    uint32_t kind;
    uint32_t id;
    int32_t entry;
    int64_t start;  // the clock less the overhead when the marker opened
};

// The one profiler of the run.
struct ProfilerState {
    int64_t overhead = 0;
    std::vector<ProfilerMarker> markers;
    std::vector<ProfilerEntry> entries;
    bool started = false;
    bool enabled = false;
    bool paused = false;
    bool inFrame = false;
    bool historyMode = false;
    bool dumpMode = false;
    std::string dumpPath;
    std::string gameFilePath;
    int64_t lastDumpTime = 0;
    int32_t dumpInterval = 0;
    int32_t frameCount = 0;
    int32_t builtinCount = 0;
    int32_t codeCount = 0;
    int64_t frameStart = 0;  // 0 when the last frame was not profiled
    int64_t frameTimeTotal = 0;
    int64_t frameGapTotal = 0;
    int64_t stepStart = 0;
    int64_t stepTotal = 0;
    int64_t lastStepTime = 0;
    int32_t currentEntry = 0;
    std::vector<int32_t> history;
};

ProfilerState s_profiler;

// Kind 6 with id 21 gives 0x60000015. Id bits above the low 28 are dropped so that they cannot
// alter the kind.
constexpr uint32_t KeyOf(uint32_t kind, uint32_t id) { return kind << 28 | (id & 0x0FFFFFFF); }

// The entry table doubles before it fills, so that appending never moves it in the middle of a walk.
void AppendEntry(uint32_t key) {
    std::vector<ProfilerEntry>& entries = s_profiler.entries;
    if (entries.size() + 1 >= entries.capacity()) entries.reserve(entries.capacity() * 2);
    entries.push_back({key, 0, 0, kNoEntry, kNoEntry, 0});
}

// Entry 0 is the root. No marker closes into it, so its calls and ticks stay 0. Its key equals
// that of builtin 0, but a lookup compares children only and so never matches it.
void ResetEntries() {
    s_profiler.entries.clear();
    AppendEntry(0);
    s_profiler.currentEntry = 0;
}

int32_t FindOrAddEntry(uint32_t kind, uint32_t id) {
    std::vector<ProfilerEntry>& entries = s_profiler.entries;
    const uint32_t key = KeyOf(kind, id);
    const int32_t parent = s_profiler.currentEntry;
    int32_t last = kNoEntry;
    for (int32_t child = entries[size_t(parent)].firstChild; child != kNoEntry; child = entries[size_t(child)].nextSibling) {
        if (entries[size_t(child)].key == key) return child;
        last = child;
    }
    // Links are set by index after the append, because the append may move the entries and leave
    // an earlier pointer dangling. A new child goes to the end of the sibling chain, which keeps
    // order of first appearance.
    const int32_t added = int32_t(entries.size());
    AppendEntry(key);
    if (last == kNoEntry) {
        entries[size_t(parent)].firstChild = added;
    } else {
        entries[size_t(last)].nextSibling = added;
    }
    return added;
}

void PushMarker(const ProfilerMarker& marker) {
    std::vector<ProfilerMarker>& markers = s_profiler.markers;
    if (markers.size() == markers.capacity()) markers.reserve(markers.capacity() + kFirstMarkers);
    markers.push_back(marker);
}

// Room for the words, the capacity doubling until they fit.
void ReserveHistory(size_t words) {
    std::vector<int32_t>& history = s_profiler.history;
    // At least 1, because doubling 0 would never end.
    size_t capacity = std::max<size_t>(history.capacity(), 1);
    while (history.size() + words > capacity) capacity *= 2;
    history.reserve(capacity);
}

void RecordHistory(int64_t frameTime) {
    std::vector<ProfilerEntry>& entries = s_profiler.entries;
    std::vector<int32_t>& history = s_profiler.history;
    ReserveHistory(3 + 3 * entries.size());
    history.push_back(int32_t(frameTime));
    history.push_back(int32_t(s_profiler.lastStepTime));
    history.push_back(int32_t(entries.size()));
    // With just the root in the tree no entry words follow, so a reader must take a count of 1 as
    // the three header words alone.
    if (entries.size() <= 1) return;
    for (ProfilerEntry& entry : entries) {
        history.push_back(int32_t((entry.key & 0x0FFFFFFF) + (entry.key >> 28) * 100000));
        history.push_back(entry.ticksThisFrame);
        entry.ticksThisFrame = 0;
        // Sibling in the high half, child in the low: sibling 5 and no child give 0x0005FFFF, as
        // kNoEntry is cut to 0xFFFF.
        history.push_back(int32_t(uint32_t(entry.nextSibling) << 16 | (uint32_t(entry.firstChild) & 0xFFFF)));
    }
}

template <typename T>
void Append(std::vector<uint8_t>& out, T value) {
    uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// The result refers to the profiler's own strings and entries, so it must be used before they
// change.
ProfileDumpInput DumpInput() {
    const ProfilerState& p = s_profiler;
    return {p.dumpPath, p.gameFilePath, p.entries, p.frameCount, p.frameTimeTotal, p.stepTotal, p.builtinCount, p.codeCount};
}

}  // namespace

void Profiler_BeginMarker(uint32_t kind, uint32_t id) {
    const int64_t t0 = Timing_Now();
    const int32_t entry = FindOrAddEntry(kind, id);
    s_profiler.currentEntry = entry;
    const int64_t t1 = Timing_Now();
    // The start is stored less the overhead so far. Opened at 100 with overhead 10, it stores 90.
    // If its own lookup takes 2 and nested ones 3, overhead reaches 15, and an end at 200 gives
    // 200 - 15 - 90 = 95: the 100 that passed less those 5.
    PushMarker({kind, id, entry, t0 - s_profiler.overhead});
    s_profiler.overhead += t1 - t0;
}

void Profiler_EndMarker() {
    const int64_t t = Timing_Now();
    std::vector<ProfilerMarker>& markers = s_profiler.markers;
    // An end without its begin (profiling switched on inside the pair) has nothing to close.
    if (markers.empty()) return;
    const ProfilerMarker marker = markers.back();
    markers.pop_back();
    ProfilerEntry& entry = s_profiler.entries[size_t(marker.entry)];
    ++entry.calls;
    const int32_t elapsed = int32_t(t - s_profiler.overhead - marker.start);
    entry.ticks += uint64_t(int64_t(elapsed));
    entry.ticksThisFrame += elapsed;
    s_profiler.currentEntry = markers.empty() ? 0 : markers.back().entry;
}

namespace Profiler {

void Start(const char* dumpPath, int32_t intervalSeconds, const char* gameFilePath, bool gameDataVersion2) {
    ProfilerState& p = s_profiler;
    p = ProfilerState{};
    p.started = true;
    p.dumpMode = dumpPath != nullptr;
    p.historyMode = !p.dumpMode && !gameDataVersion2;
    p.dumpInterval = intervalSeconds;
    p.gameFilePath = gameFilePath ? gameFilePath : "";
    p.markers.reserve(kFirstMarkers);
    p.builtinCount = Builtin_Count();
    p.codeCount = Code_Count;
    p.entries.reserve(kFirstEntries);
    ProfilerActive = false;
    ResetEntries();
    if (p.historyMode) p.history.reserve(kHistoryWords);
    if (p.dumpMode) {
        p.enabled = true;
        p.dumpPath = ProfileDump_ResolvePath(dumpPath);
    }
}

void BeginFrame() {
    ProfilerState& p = s_profiler;
    // Enabling and unpausing wait for this point, while switching off works at once, so no frame
    // is counted from its middle.
    if (!p.enabled || p.paused) {
        ProfilerActive = false;
        p.frameStart = 0;
        return;
    }
    ProfilerActive = true;
    p.inFrame = true;
    p.overhead = 0;
    // Markers left open by the last frame are dropped, since their starts belong to an overhead
    // that has just restarted at 0.
    p.markers.clear();
    p.currentEntry = 0;
    const int64_t now = Timing_Now();
    // Measured from start to start: frames begun at 1,000 and 17,000 add 16,000. After a frame
    // that began unprofiled, frameStart is 0 and no gap is added.
    if (p.frameStart != 0) p.frameGapTotal += now - p.frameStart;
    p.frameStart = now;
}

void BeginStep() {
    s_profiler.stepStart = Timing_Now() - s_profiler.overhead;
    s_profiler.lastStepTime = 0;
    Profiler_BeginMarker(PROFILER_INTERNAL, PROFILE_DO_A_STEP);
}

void EndStep() {
    Profiler_EndMarker();
    const int64_t step = Timing_Now() - (s_profiler.overhead + s_profiler.stepStart);
    s_profiler.stepTotal += step;
    s_profiler.lastStepTime = step;
}

void EndFrame() {
    ProfilerState& p = s_profiler;
    p.inFrame = false;
    // A frame switched off midway is left out of the totals, though the markers it closed have
    // already added to their entries.
    if (!ProfilerActive) return;
    ++p.frameCount;
    const int64_t now = Timing_Now();
    const int64_t frameTime = now - p.overhead - p.frameStart;
    p.frameTimeTotal += frameTime;
    if (p.historyMode) RecordHistory(frameTime);
    if (p.dumpMode && p.dumpInterval > 0) {
        // The first profiled frame only starts the interval. With 10 seconds, a dump then needs
        // more than 10,000,000 microseconds to pass. Nothing is reset afterwards, so each dump
        // covers the run so far.
        if (p.lastDumpTime == 0) p.lastDumpTime = now;
        if (now - p.lastDumpTime > int64_t(p.dumpInterval) * kSecond) {
            ProfileDump_Write(DumpInput());
            p.lastDumpTime = now;
        }
    }
}

void SetEnabled(bool enabled) {
    if (!s_profiler.started) return;
    s_profiler.enabled = enabled;
    if (!enabled) ProfilerActive = false;
}

void SetPaused(bool paused) {
    if (!s_profiler.started) return;
    s_profiler.paused = paused;
    if (paused) ProfilerActive = false;
}

void SendToDebugger(std::vector<uint8_t>& out) {
    ProfilerState& p = s_profiler;
    // An open frame's markers hold entry indices that the reset at the end would invalidate.
    if (!p.started || p.inFrame || p.frameCount <= 0) {
        Append<int32_t>(out, 0);
        return;
    }
    Append<int32_t>(out, p.frameCount);
    Append<float>(out, float(double(p.frameTimeTotal) / 1000.0));
    Append<float>(out, float(double(p.stepTotal) / 1000.0));
    Append<float>(out, float(double(p.frameGapTotal) / 1000.0));
    Append<int32_t>(out, int32_t(p.entries.size()));
    if (p.entries.size() > 1) {
        // The root is sent too, so that child and sibling indices match positions in the report.
        for (const ProfilerEntry& entry : p.entries) {
            Append<uint32_t>(out, (entry.key & 0x0FFFFFFF) + (entry.key >> 28) * 100000);
            Append<uint32_t>(out, uint32_t(entry.calls));
            Append<uint32_t>(out, uint32_t(entry.ticks));
            Append<int32_t>(out, entry.firstChild);
            Append<int32_t>(out, entry.nextSibling);
        }
    }
    if (p.historyMode) {
        Append<uint32_t>(out, 1);
        // The words carry no total length. There is one record for each frame in the count sent
        // first, and each record holds its own entry count.
        const auto* words = reinterpret_cast<const uint8_t*>(p.history.data());
        out.insert(out.end(), words, words + p.history.size() * sizeof(int32_t));
        p.history.clear();
    } else {
        Append<uint32_t>(out, 0);
    }
    p.frameCount = 0;
    p.frameTimeTotal = p.stepTotal = p.frameGapTotal = 0;
    p.markers.clear();
    ResetEntries();
}

void DumpIfActive() {
    if (s_profiler.started && s_profiler.dumpMode && !s_profiler.dumpPath.empty()) ProfileDump_Write(DumpInput());
}

// DumpIfActive has to run before this, which discards the entries and the dump path.
void Shutdown() {
    if (!s_profiler.started) return;
    s_profiler = ProfilerState{};
    ProfilerActive = false;
}

int64_t Overhead() { return s_profiler.overhead; }
const std::vector<ProfilerEntry>& Entries() { return s_profiler.entries; }
const std::vector<int32_t>& History() { return s_profiler.history; }
int32_t FrameCount() { return s_profiler.frameCount; }

}  // namespace Profiler
