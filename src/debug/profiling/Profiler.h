#pragma once

#include <cstdint>
#include <vector>

// Where frame time goes: the frame loop, the call paths of scripts and builtins and the passes of
// the step open and close markers; each marker adds its calls and microseconds to an entry of a
// tree keyed by (kind, id) under the entry of the marker around it. The profile is rewritten into
// a text file every few seconds, or handed to the remote debugger on request. Main thread only.

// Marker kinds.
enum ProfilerKind : uint32_t {
    PROFILER_BUILTIN = 0,   // id: the builtin's id
    PROFILER_CODE = 1,      // id: the code index of a script or event
    PROFILER_INTERNAL = 6,  // id: one of ProfilerCategory
};

// The internal categories, with the names the dump gives them.
enum ProfilerCategory : uint32_t {
    PROFILE_HANDLE_COLLISION = 0,
    PROFILE_HANDLE_STEP = 4,
    PROFILE_INSTANCE_MOVEMENT = 5,
    PROFILE_UPDATE_ACTIVE_LISTS = 7,
    PROFILE_HANDLE_ALARM = 8,
    PROFILE_HANDLE_OTHER = 10,
    PROFILE_PARTICLES = 11,
    PROFILE_DRAW_ROOM = 12,
    PROFILE_DRAW_THE_ROOM = 13,
    PROFILE_ROOM_SPEED_SYNC = 20,
    PROFILE_DO_A_STEP = 21,
    PROFILE_CATEGORY_COUNT = 27,
};

// Markers are recorded only while this is set; callers test it before calling the marker
// functions, so that a game without profiling pays one load and branch per marker.
extern bool ProfilerActive;

void Profiler_BeginMarker(uint32_t kind, uint32_t id);
void Profiler_EndMarker();

// A marker held for a scope when profiling was on at its start: the end is recorded on every way
// out, script exceptions included.
class ProfilerScope {
public:
    ProfilerScope(uint32_t kind, uint32_t id) : open_(ProfilerActive) {
        if (open_) Profiler_BeginMarker(kind, id);
    }
    ~ProfilerScope() {
        if (open_) Profiler_EndMarker();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    bool open_;
};

struct ProfilerEntry {
    uint32_t key;  // kind in the top 4 bits, id in the low 28
    uint64_t calls;
    uint64_t ticks;  // microseconds
    int32_t firstChild;
    int32_t nextSibling;
    int32_t ticksThisFrame;
};

namespace Profiler {

// Once, when the main loop starts. A dump path turns profiling on and writes the profile every
// interval seconds (a bare file name goes into the save area); without one, the debugger enables
// it, and older game data (not version 2) keeps per-frame records for it. The game file's path
// heads the dump.
void Start(const char* dumpPath, int32_t intervalSeconds, const char* gameFilePath, bool gameDataVersion2);
void BeginFrame();
void EndFrame();
// Around the frame's step, while ProfilerActive.
void BeginStep();
void EndStep();
// From the debugger link; both do nothing before Start.
void SetEnabled(bool enabled);
void SetPaused(bool paused);
// Appends the profile since the last report and starts counting afresh; a single s32 0 while a
// frame is open, before any profiled frame and before Start.
void SendToDebugger(std::vector<uint8_t>& out);
// At shutdown: the last dump, then the tables go.
void DumpIfActive();
void Shutdown();

// Microseconds the profiler spent on itself since the frame began; the frame loop takes it off its
// own frame-time figure.
int64_t Overhead();

// For tests and the debugger's readers.
const std::vector<ProfilerEntry>& Entries();
const std::vector<int32_t>& History();
int32_t FrameCount();

}  // namespace Profiler
