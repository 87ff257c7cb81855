/*
 * Ties a camera, which the collector does not manage, to a collected object that marks the
 * camera's scripts. Camera_EnsureProxy makes at most one proxy per camera and roots it;
 * Camera_ReleaseProxy cuts the link and leaves the proxy to the collector.
 */
#include "graphics/cameras/CameraProxy.h"

#include "graphics/cameras/Camera.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"

Camera_GCProxy::Camera_GCProxy(CCamera* owner) : TVObjectBase(0, VALUE_UNSET), camera(owner) {
    GC_RegisterObject(this);
    // An engine proxy: the collector frees it through its own free, which deletes it.
    objectKind = OBJECT_KIND_CONTAINER;
    className = "CameraProxy";
}

bool Camera_GCProxy::Mark(uint32_t* bitmap, int32_t bits) {
    // When the base returns false, the scripts are not queued.
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    if (camera) {
        for (const RValue* script : {&camera->beginScript, &camera->endScript, &camera->updateScript}) {
            Value_QueueMark(script);
        }
    }
    return true;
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
    // The proxy can outlive its camera until it is collected, so Mark must find null here rather
    // than a deleted camera.
    camera->proxy->camera = nullptr;
    GC_RemoveFromGlobalContainer(camera->proxy);
    camera->proxy = nullptr;
}
