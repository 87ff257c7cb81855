#pragma once

#include <cstdint>

class CInstance;

// A growable list of instances that holds each instance once, in the order they were added.
struct InstanceRefList {
    CInstance** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    InstanceRefList() = default;
    ~InstanceRefList();
    InstanceRefList(const InstanceRefList&) = delete;
    InstanceRefList& operator=(const InstanceRefList&) = delete;

    // Appends the instance unless it is listed already.
    void Add(CInstance* instance);
    // Takes the instance out, closing the gap so that the others keep their order.
    void Remove(CInstance* instance);
    // Empties the list, keeping its storage.
    void Clear() { count = 0; }
};

// Changes deferred to the end of the current pass of the step: instances whose object is being
// changed, instances being activated or deactivated, and instances whose depth changed. Until
// then they still sit in their old lists, so code that looks for instances of an object also
// looks here.
extern InstanceRefList ObjectChangeList;
extern InstanceRefList ActivationChangeList;
extern InstanceRefList DepthChangeList;
