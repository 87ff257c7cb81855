#pragma once

#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// A test that makes collectable objects: each is deleted at the end (out of the remembered sets
// first), and the collection state the test sets up is put back.
class ObjectTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (int32_t i = 0; i < g_GC.workList.count; ++i) {
            if (g_GC.workList.entries[i].kind == GCMarkEntry::OBJECT) {
                g_GC.workList.entries[i].object->flags &= ~OBJECT_FLAG_QUEUED;
            }
        }
        g_GC.workList.count = 0;
        g_GC.workList.processed = 0;
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            GC_ForgetObject(*it);
            delete *it;
        }
        g_GC.inProgress = false;
        g_GC.rangeStart = g_GC.rangeEnd = 0;
        g_GC.collectedGeneration = GC_NO_GENERATION;
        g_GC.forced = false;
        g_GC.allocationGeneration = 0;
        GC_PopOwners(g_GCOwnerStack.count);
    }

    TVObjectBase* NewStruct(int32_t defaultKind = VALUE_UNSET) {
        return Keep(TVObjectBase::Allocate(0, defaultKind, OBJECT_KIND_STRUCT, false));
    }

    template <typename T, typename... Args>
    T* Make(Args&&... args) {
        return Keep(new T(std::forward<Args>(args)...));
    }

    template <typename T>
    T* Keep(T* object) {
        made_.push_back(object);
        return object;
    }

    // The test takes over deleting the object itself.
    void Forget(TVObjectBase* object) { std::erase(made_, object); }

    // Starts marking a collection of the generation over the given slot range.
    static void BeginCollection(int32_t generation, int32_t rangeStart, int32_t rangeEnd) {
        ++g_GC.stamp;
        g_GC.inProgress = true;
        g_GC.collectedGeneration = generation;
        g_GC.rangeStart = rangeStart;
        g_GC.rangeEnd = rangeEnd;
    }

    static bool IsQueued(const TVObjectBase* object) {
        for (int32_t i = 0; i < g_GC.workList.count; ++i) {
            if (g_GC.workList.entries[i].object == object) return true;
        }
        return false;
    }

private:
    std::vector<TVObjectBase*> made_;
};
