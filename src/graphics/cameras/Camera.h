#pragma once

#include "runtime/values/Value.h"

#include <cstdint>

struct Camera_GCProxy;

// A camera: a rectangle of the room (position, size, angle) and the view and projection matrices
// drawn through it, the instance it follows and the scripts it runs around each view. Matrices are
// row-major for row vectors; element [i] is row i / 4, column i % 4.
struct CCamera {
    Camera_GCProxy* proxy = nullptr;
    float projection[16];
    float view[16];
    float viewProjection[16];
    float inverseProjection[16];
    float inverseView[16];
    float inverseViewProjection[16];
    float x = 0, y = 0, width = 0, height = 0;
    float speedX = 0, speedY = 0;  // most it moves per update while following; negative: unlimited
    float borderX = 0, borderY = 0;
    float angle = 0;  // degrees
    int32_t target = -1;  // object index (below 100000) or instance id; -1 none
    int32_t id = -1;
    RValue beginScript, endScript, updateScript;  // -1, a script index or a method
    bool is2D = true;
    bool dirty = false;
    bool roomCamera = false;

    CCamera();
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    void Apply();
    // Orthographic when projection [11] is 0, else perspective, about the rectangle's centre.
    void Rebuild();
    void RebuildOrtho(float centreX, float centreY);
    void RebuildPerspective(float centreX, float centreY);
    void SetViewMat(const float* m);
    void SetProjMat(const float* m);
    void GetViewMat(float* out) const;
    void GetProjMat(float* out) const;
    void GetViewProjMat(float* out) const;
    void GetInvViewProjMat(float* out) const;
    int32_t GetID() const { return id; }
    bool IsDirty() const { return dirty; }
    // Once a frame: the update script, else following the target, then a rebuild when dirty.
    void Update();
    bool BeginScript();
    bool EndScript();
    bool RunScript(const RValue& script);
    void SetBeginScript(const RValue& value, const char* builtin);
    void SetEndScript(const RValue& value, const char* builtin);
    void SetUpdateScript(const RValue& value, const char* builtin);
    // Matrices, rectangle and angle.
    void CopyView(const CCamera& source);
    // Every field a cache entry keeps (no scripts, no proxy).
    void CopyState(const CCamera& source);
    // The projection as the device receives it: y flipped.
    void GetDeviceProjMat(float* out) const;

private:
    void Update2DFlag();
    void UpdateProducts();
    void SetScript(RValue& slot, const RValue& value, const char* builtin);
};

// Reports "<name> :: invalid script reference" unless the value is a number, int32, int64, bool or
// a method whose object is live.
void Camera_CheckScriptRef(const RValue& value, const char* name);
