#include "graphics/cameras/CameraProxy.h"

#include "graphics/cameras/Camera.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"

Camera_GCProxy::Camera_GCProxy(CCamera* owner) : TVObjectBase(0, VALUE_UNSET), camera(owner) {
    GC_RegisterObject(this);
    className = "CameraProxy";
}

void Camera_GCProxy::MarkChildren(uint32_t* bitmap, int32_t bits) {
    TVObjectBase::MarkChildren(bitmap, bits);
    if (!camera) return;
    for (const RValue* script : {&camera->beginScript, &camera->endScript, &camera->updateScript}) {
        if (Value_Kind(script) == VALUE_OBJECT && script->object) script->object->MarkThis(bitmap, bits);
    }
}

void Camera_GCProxy::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

void Camera_GCProxy::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

void Camera_EnsureProxy(CCamera* camera) {
    if (camera->proxy) return;
    camera->proxy = new Camera_GCProxy(camera);
    GC_AddToGlobalContainer(camera->proxy);
}

void Camera_ReleaseProxy(CCamera* camera) {
    if (!camera->proxy) return;
    camera->proxy->camera = nullptr;
    GC_RemoveFromGlobalContainer(camera->proxy);
    camera->proxy = nullptr;
}
