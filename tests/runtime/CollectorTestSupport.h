#pragma once

#include "runtime/gc/GCCollect.h"
#include "runtime/gc/GCGeneration.h"
#include "runtime/gc/GCSlotTable.h"
#include "runtime/gc/GCThread.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ObjectContainer.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"
#include "runtime/objects/WeakRef.h"

#include "runtime/GameRestart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <vector>

// A heap laid out as loading a game leaves it: the global object, in the oldest generation and
// remembered there, holds the global container. Objects live as long as they hang off it. At the
// end everything is collected, as a game restart would, so that later tests start clean.
class CollectorTest : public ::testing::Test {
protected:
    // Marking never runs out of time unless a test says so.
    static constexpr int64_t kUnlimited = int64_t{1} << 40;

    void SetUp() override {
        g_GC.allocationGeneration = GC_LOAD_GENERATION;
        TVObjectBase* global = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        global->AddObject("ObjectContainer", GC_GetGlobalContainer(), 0);
        GC_Generations()[GC_LOAD_GENERATION].Remember(global);
        g_GlobalObject = global;
        g_GC.allocationGeneration = 0;
        // Whatever earlier tests left unreachable goes first, so that each test counts its own.
        GC_CollectAll();
        GC_CollectAll();
        g_GC.settings.targetFrameTime = kUnlimited;
    }

    void TearDown() override { RestartGame(); }

    static void UseThread(bool threaded) {
        g_GC.settings.threadedFreeing = threaded;
        g_GC.freeOnThread = threaded;
        if (threaded) GC_StartThread();
    }

    // Every step reads the clock past its deadline, with no marking budget learned from earlier
    // allocations: it does only its minimum share of marking and freeing.
    static void StepWithoutTime() {
        g_GC.settings.targetFrameTime = 0;
        g_GC.markBudget = 0;
        g_GC.previousLiveCount = -1;
    }

    // One step, settled: whatever it gave the collector thread has been freed and handed back.
    static void Collect(int32_t generation = -1) {
        GC_Collect(generation);
        GC_WaitForThread();
    }

    static TVObjectBase* NewStruct() { return TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }

    static RefDynamicArrayOfRValue* NewArray(int32_t length) {
        RefDynamicArrayOfRValue* array = new RefDynamicArrayOfRValue();
        // Zero bytes read as the number 0.
        array->items = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue) * size_t(length), __FILE__, __LINE__, true));
        array->length = length;
        return array;
    }

    static RValue ArrayValue(RefDynamicArrayOfRValue* array) {
        RValue value;
        value.array = array;
        value.flags = 0;
        value.kind = VALUE_ARRAY;
        return value;
    }

    static RValue ObjectValue(TVObjectBase* object) {
        RValue value;
        value.object = object;
        value.flags = 0;
        value.kind = VALUE_OBJECT;
        return value;
    }

    // The member takes its own reference to the array.
    static void SetArrayMember(TVObjectBase* owner, const char* name, RefDynamicArrayOfRValue* array) {
        const RValue value = ArrayValue(array);
        owner->AddValue(name, &value, 0);
    }

    // A store as compiled code makes it: the array is the owner the write barrier sees.
    static void SetItem(RefDynamicArrayOfRValue* array, int32_t index, const RValue& value) {
        GC_PushOwner(array);
        Value_Assign(array->ItemAt(index), &value);
        GC_PopOwners(1);
    }

    static CWeakRef* NewWeakRef(TVObjectBase* target) {
        CWeakRef* weak = new CWeakRef();
        weak->SetTarget(target);
        target->AddWeakReferrer(weak);
        return weak;
    }

    static CScriptRef* NewNativeMethod(BuiltinFunction function) {
        CScriptRef* method = new CScriptRef(0, VALUE_UNSET);
        method->nativeFunction = function;
        return method;
    }

    // Looked up in the slot table, so that no freed object is ever read.
    static bool IsLive(const TVObjectBase* object) {
        TVObjectBase** end = g_GCSlotTable.entries + g_GCSlotTable.capacity;
        return std::find(g_GCSlotTable.entries, end, object) != end;
    }

    static std::unordered_set<const TVObjectBase*> LiveObjects() {
        std::unordered_set<const TVObjectBase*> live;
        for (int32_t slot = 0; slot < g_GCSlotTable.capacity; ++slot) {
            if (g_GCSlotTable.entries[slot]) live.insert(g_GCSlotTable.entries[slot]);
        }
        return live;
    }

    // Objects whose references live in native fields rather than in values (sequence objects)
    // name them here, so that the walk below follows them too.
    using NativeReferences = void (*)(TVObjectBase* object, std::vector<TVObjectBase*>& out);
    static inline NativeReferences s_nativeReferences = nullptr;

    // Every object that the roots (the oldest generation's remembered set) reach, found by a walk
    // of its own rather than by the collector's marking, plus the weak references of reached
    // objects, which live as long as their targets.
    static std::unordered_set<const TVObjectBase*> Reachable() {
        std::unordered_set<const TVObjectBase*> reached;
        std::vector<TVObjectBase*> pending;
        auto reach = [&](TVObjectBase* object) {
            if (object && reached.insert(object).second) pending.push_back(object);
        };
        auto reachValue = [&](const RValue* value) {
            const uint32_t kind = Value_Kind(value);
            if (kind == VALUE_ARRAY) reach(value->array);
            if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) reach(value->object);
        };
        GC_Generations()[GC_LOAD_GENERATION].rememberedSet->ForEach([&](auto& element) { reach(element.key); });
        while (!pending.empty()) {
            TVObjectBase* object = pending.back();
            pending.pop_back();
            reach(object->prototype);
            if (object->members) object->members->ForEach([&](auto& element) { reachValue(element.value); });
            for (uint32_t i = 0; object->slots && i < object->slotCount; ++i) reachValue(&object->slots[i]);
            for (uint32_t i = 0; i < object->weakReferrerCount; ++i) reach(object->weakReferrers[i]);
            switch (object->objectKind) {
            case OBJECT_KIND_ARRAY: {
                auto* array = static_cast<RefDynamicArrayOfRValue*>(object);
                for (int32_t i = 0; i < array->length; ++i) reachValue(array->ItemAt(i));
                break;
            }
            case OBJECT_KIND_METHOD: {
                auto* method = static_cast<CScriptRef*>(object);
                reachValue(&method->companion);
                reachValue(&method->boundSelf);
                reach(method->constructionPrototype);
                break;
            }
            case OBJECT_KIND_CONTAINER:
                // The kind is shared by the proxies that hold what native structures keep.
                if (auto* container = dynamic_cast<GCObjectContainer*>(object)) {
                    container->held.ForEach([&](auto& element) { reach(element.key); });
                }
                break;
            default:
                break;
            }
            if (s_nativeReferences) {
                std::vector<TVObjectBase*> held;
                s_nativeReferences(object, held);
                for (TVObjectBase* target : held) reach(target);
            }
        }
        return reached;
    }

    // A step that must not free anything the roots reach when it begins.
    static void CollectVerified(int32_t generation = -1) {
        const std::unordered_set<const TVObjectBase*> reachable = Reachable();
        Collect(generation);
        const std::unordered_set<const TVObjectBase*> live = LiveObjects();
        int32_t lost = 0;
        for (const TVObjectBase* object : reachable) lost += live.count(object) == 0;
        ASSERT_EQ(lost, 0) << "reachable objects were freed";
    }
};
