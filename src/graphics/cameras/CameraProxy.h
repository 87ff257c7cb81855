#pragma once

#include "runtime/objects/ObjectBase.h"

struct CCamera;

// Keeps the methods a camera holds as scripts alive: the collector reaches the proxy through the
// global container and marks the camera's three script values along with it. Made when a method is first
// stored as a script; let go (its camera forgotten) when the camera is destroyed.
struct Camera_GCProxy : TVObjectBase {
    CCamera* camera = nullptr;

    explicit Camera_GCProxy(CCamera* owner);
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;
};

void Camera_EnsureProxy(CCamera* camera);
void Camera_ReleaseProxy(CCamera* camera);
