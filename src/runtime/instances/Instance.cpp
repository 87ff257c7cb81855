/*
 * Covers an instance's life as a collected object: construction, cache-line allocation, marking,
 * release and its place in the with list. Release has two routes: PreFree detaches the instance on
 * the main thread so the collector thread can delete it, or the destructor detaches it itself when
 * it runs on the main thread.
 */
#include "runtime/instances/Instance.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/MainThread.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

#include <cassert>
#include <new>

int64_t Instance_CreateCounter = 0;

InstanceLinkList g_WithList{&CInstance::withLink};

CInstance::CInstance(float startX, float startY, int32_t instanceId, int32_t index, bool joinLists)
    : TVObjectBase(uint32_t(Variable_InstanceCount()), VALUE_UNSET),
      x(startX),
      y(startY),
      xPrevious(startX),
      yPrevious(startY),
      xStart(startX),
      yStart(startY),
      id(instanceId) {
    // -1 is also what GetAlarm reads for an index out of range.
    for (int32_t& counter : alarm) counter = -1;
    SetObjectIndex(index, joinLists);
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_INSTANCE;
    prototype = Instance_SharedPrototype();
    GC_WriteBarrier(this, prototype);
}

namespace {

constexpr size_t kCacheLine = 64;

}  // namespace

void* CInstance::operator new(size_t size) {
    // May return null, but a throwing operator new must not, hence the exception.
    void* block = MemoryManager_AllocAligned(size, kCacheLine, __FILE__, __LINE__, true);
    if (!block) throw std::bad_alloc();
    return block;
}

void CInstance::operator delete(void* block) { MemoryManager_Free(block); }

CInstance::~CInstance() {
    // With threaded freeing this runs on the collector thread, after PreFree has already unlinked
    // the instance on the main thread: the runner's lists must not be touched from here.
    const bool onMainThread = Thread_IsMainThread();
    if (onMainThread) {
        Instance_RemoveFromDeferredLists(this);
        ReleasePhysicsLink();
        Unlink();
        LeaveObject();
        ReleaseSkeleton();
    }
    // On the collector thread this checks that PreFree really ran, as nothing above has detached
    // the instance there.
    assert(!object && !physicsObject && !skeleton_ && !withLink.list && movingSlot_ < 0);
    delete pathState_;
    pathState_ = nullptr;
    // Only the link is dropped: unlike the path state, the sequence instance is a collected object
    // of its own.
    sequenceInstance = nullptr;
    GC_ReleaseSlot(this);
    if (onMainThread) Unlink();
}

// A false answer from the base ends the marking here, so the sequence instance is queued only
// after the base has answered true.
bool CInstance::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    if (sequenceInstance) QueueMark(sequenceInstance, false);
    return true;
}

void CInstance::Free(bool keepSmallMap) { FreeAndDelete(keepSmallMap, nullptr); }

void CInstance::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

void CInstance::PreFree() {
    Instance_RemoveFromDeferredLists(this);
    ReleasePhysicsLink();
    Unlink();
    LeaveObject();
    ReleaseSkeleton();
    TVObjectBase::PreFree();
}

void CInstance::AppendToWithList() { g_WithList.Append(this); }

bool CInstance::MoveToWithListEnd() {
    // Read before the append, which puts the instance in the list and would make the answer true
    // every time.
    const bool wasListed = withLink.list == &g_WithList;
    g_WithList.Append(this);
    return wasListed;
}
