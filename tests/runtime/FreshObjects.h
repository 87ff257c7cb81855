#pragma once

#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

// A test whose collectable objects, made by the code under test as much as by the test itself, are
// all deleted when it ends: every object that entered the collector's slot table meanwhile.
class FreshObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The global container outlives every test; what a test puts in it is taken out again.
        GC_GetGlobalContainer();
        for (int32_t i = 0; i < g_GCSlotTable.capacity; ++i) {
            if (g_GCSlotTable.entries[i]) before_.insert(g_GCSlotTable.entries[i]);
        }
    }

    void TearDown() override {
        GC_PopOwners(g_GCOwnerStack.count);
        std::vector<TVObjectBase*> arrays, others;
        for (int32_t i = 0; i < g_GCSlotTable.capacity; ++i) {
            TVObjectBase* object = g_GCSlotTable.entries[i];
            if (!object || before_.count(object)) continue;
            (object->objectKind == OBJECT_KIND_ARRAY ? arrays : others).push_back(object);
        }
        // Objects release the arrays they hold, so they go while every array still lives; arrays
        // held by arrays are let go without a release.
        // A shared prototype first made during the test goes with it, and must be made again.
        for (TVObjectBase** shared : {&g_SharedPrototypes.object, &g_SharedPrototypes.instance, &g_SharedPrototypes.method}) {
            if (*shared && !before_.count(*shared)) *shared = nullptr;
        }
        // So may the scripts' cached function objects and methods, whose scripts were the test's own.
        Method_ResetCaches();
        for (TVObjectBase* object : others) Delete(object);
        for (TVObjectBase* object : arrays) {
            auto* array = static_cast<RefDynamicArrayOfRValue*>(object);
            for (int32_t i = 0; i < array->length; ++i) {
                if (Value_Kind(&array->items[i]) == VALUE_ARRAY) array->items[i].kind = VALUE_UNDEFINED;
            }
        }
        for (TVObjectBase* object : arrays) Delete(object);
    }

private:
    static void Delete(TVObjectBase* object) {
        GC_RemoveFromGlobalContainer(object);
        GC_ForgetObject(object);
        delete object;
    }

    std::unordered_set<TVObjectBase*> before_;
};
