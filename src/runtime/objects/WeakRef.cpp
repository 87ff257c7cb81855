/*
 * Builds a script object around a weakly held target. The constructor registers it with the
 * collector, applies the plain struct set-up and adds "ref", whose getter reads the target on each
 * access. PreFree and the destructor both let go through SetTarget.
 */
#include "runtime/objects/WeakRef.h"

#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"

namespace {

// The getter of "ref": the target while it lives, undefined afterwards.
void WeakRef_GetRef(TVObjectBase* self, RValue* value, int32_t index) {
    // Undefined is written first, so the error return and a cleared target both leave a valid
    // result.
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
    if (index != PROPERTY_NO_INDEX) {
        Error_Report("trying to index a property which is not an array");
        return;
    }
    if (TVObjectBase* target = static_cast<CWeakRef*>(self)->target) {
        value->object = target;
        value->kind = VALUE_OBJECT;
    }
}

}  // namespace

CWeakRef::CWeakRef() : TVObjectBase(0, VALUE_UNSET) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_WEAKREF;
    RValue self;
    self.object = this;
    self.kind = VALUE_OBJECT;
    Struct_InitPlainObject(&self);
    // Follows the plain set-up so that this name is the one that stays.
    className = "WeakRef";
    if (IsExtensible() && g_ObjectServices.createProperty) {
        AddObject("ref", g_ObjectServices.createProperty(this, WeakRef_GetRef, nullptr), 0);
    }
}

// After PreFree the target is already null and this does nothing.
CWeakRef::~CWeakRef() { SetTarget(nullptr); }

void CWeakRef::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

void CWeakRef::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

void CWeakRef::PreFree() {
    SetTarget(nullptr);
    TVObjectBase::PreFree();
}

void CWeakRef::SetTarget(TVObjectBase* newTarget) {
    // The old target is called here, so it must still be alive.
    if (target && target != newTarget) target->RemoveWeakReferrer(this);
    target = newTarget;
}
