/*
 * Registers each skin with the garbage collector on construction, and turns a count of holders
 * into a single entry in the global container.
 */
#include "sprites/SkeletonSkin.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/values/Value.h"

CSkeletonSkin::CSkeletonSkin(std::unique_ptr<skeleton::Skin> ownedSkin)
    : TVObjectBase(0, VALUE_UNSET), skin(std::move(ownedSkin)) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_SKELETON_SKIN;
}

void CSkeletonSkin::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

void CSkeletonSkin::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

void CSkeletonSkin::PreFree() {
    TVObjectBase::PreFree();
    if (owned) skin.reset();
}

void CSkeletonSkin::Hold() {
    if (holders++ == 0) GC_AddToGlobalContainer(this);
}

// With two holders, only the second call removes the entry; a call at zero does nothing, so the
// count cannot go negative.
void CSkeletonSkin::Release() {
    if (holders > 0 && --holders == 0) GC_RemoveFromGlobalContainer(this);
}
