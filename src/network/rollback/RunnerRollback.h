#pragma once

#include <cstdint>
#include <unordered_map>

class CInstance;

// The runner's side of a rollback game: the flags and frame numbers that the instance, collision
// and frame code read, set by the rollback module through the functions below. Main thread only.

// While depth is above 0, creating or destroying a managed instance is reported with the message
// (the draw phase, and the frames before the game starts).
struct ManagedObjectGuard {
    int32_t depth = 0;
    const char* message = "";
};

struct RunnerRollbackState {
    // A rollback game is active: managed instances are kept apart from collisions and variables.
    bool active = false;
    // Destroying a managed instance only marks it pending destroy with the current frame.
    bool managed = false;
    int64_t frame = 0;
    // Pending-destroy instances marked before this frame are destroyed for real in the draw phase.
    int32_t confirmedFrame = 0;
    ManagedObjectGuard guard;
    // Instance ids marked pending destroy whose Destroy event is not to run when they go.
    std::unordered_map<int32_t, bool> pendingRunsDestroyEvent;
};

// Owned here.
extern RunnerRollbackState Run_Rollback;

void Run_SetRollbackActive(bool active);
// Turning it off forgets the pending marks' event choices; the marked instances keep their marks.
void Run_SetRollbackManaged(bool managed);
void Run_SetRollbackFrame(int64_t frame);
int64_t Run_GetRollbackFrame();
void Run_SetConfirmedFrame(int32_t frame);

// Whether the guard is up and the instance is managed, which creating or destroying it reports.
bool Run_ManagedGuardHolds(const CInstance* instance);

// Raises the guard with the message for its lifetime.
class ManagedObjectGuardScope {
public:
    explicit ManagedObjectGuardScope(const char* message);
    ~ManagedObjectGuardScope();
    ManagedObjectGuardScope(const ManagedObjectGuardScope&) = delete;
    ManagedObjectGuardScope& operator=(const ManagedObjectGuardScope&) = delete;

private:
    const char* previous_;
};

// With rollback handling on, a managed instance that is not yet marked: marks it pending destroy at
// the current frame and remembers whether its Destroy event runs; true when it did.
bool Run_MarkPendingDestroy(CInstance* instance, bool runDestroyEvent);
// Destroys for real every pending-destroy instance of the room marked before the confirmed frame.
void Run_DestroyConfirmedInstances();
