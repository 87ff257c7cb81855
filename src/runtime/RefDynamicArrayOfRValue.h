#pragma once

#include "runtime/CodeFrame.h"

#include <cstdint>

struct RValue;

// A script array. Values count their references to it, but only the collector frees it; the owner
// token names the self that may write into it without copying it first.
struct RefDynamicArrayOfRValue {
    int32_t refCount = 0;
    int32_t flags = 0;  // bit 0: immutable
    RValue* items = nullptr;
    TVObjectBase* owner = nullptr;
    int32_t length = 0;

    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }
    void ClaimOwner() {
        if (!owner) owner = Code_CurrentSelf;
    }
};
