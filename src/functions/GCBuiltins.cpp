/*
 * Lets scripts steer the garbage collector and read its figures. The setters write straight into
 * g_GC.settings and the matching getters read the same fields back, so a change shows at once.
 * gc_get_stats instead copies one snapshot into a new struct, which does not follow later
 * collections.
 */
#include "functions/GCBuiltins.h"

#include "runtime/values/Array.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GCCollect.h"
#include "runtime/gc/GCStats.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"

#include <cstdint>

namespace {

void gc_collect(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { GC_RequestCollection(); }

void gc_enable(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    g_GC.settings.automaticCollection = Value_GetArgBool(args, 0);
}

void gc_is_enabled(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, g_GC.settings.automaticCollection ? 1 : 0);
}

void gc_target_frame_time(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int64_t microseconds = Value_GetArgInt64(args, 0);
    // Negative times are stored as 0, so -5 reads back as 0.
    g_GC.settings.targetFrameTime = microseconds < 0 ? 0 : microseconds;
}

void gc_get_target_frame_time(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // The old value is released before the slot is initialised anew.
    Value_Free(&result);
    Value_InitInt64(&result, g_GC.settings.targetFrameTime);
}

void gc_get_stats(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // Taken before the answer's own struct is allocated, so that building the answer does not come
    // between the figures.
    const GCStats stats = GC_GetStats();
    TVObjectBase* object = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Value_Free(&result);
    Value_InitObject(&result, object);
    Struct_InitPlainObject(&result);
    object->AddInt("objects_touched", stats.objectsTouched, 0);
    object->AddInt("objects_collected", stats.objectsCollected, 0);
    object->AddReal("traversal_time", double(stats.traversalTime), 0);
    object->AddReal("collection_time", double(stats.collectionTime), 0);
    object->AddInt("gc_frame", stats.gcFrame, 0);
    object->AddInt("generation_collected", stats.generationCollected, 0);
    object->AddInt("num_generations", GC_GENERATION_COUNT, 0);
    RValue* counts = object->GetOrAddMemberByName("num_objects_in_generation");
    // The struct is the owner while its array is filled. This one push is matched by
    // GC_PopOwners(1), so a return added in between would leave the owner stack unbalanced.
    GC_PushOwner(object);
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
        RValue count;
        Value_InitInt(&count, stats.objectsInGeneration[g]);
        // Generation g lands at index g, so scripts can index the array by generation number.
        Array_SetValue(counts, &count, object, g);
    }
    GC_PopOwners(1);
}

const BuiltinFunctionRecord kBuiltins[] = {
    {"gc_collect", gc_collect, 0},
    {"gc_enable", gc_enable, 1},
    {"gc_is_enabled", gc_is_enabled, 0},
    {"gc_target_frame_time", gc_target_frame_time, 1},
    // Registered with one argument, though it reads none.
    {"gc_get_target_frame_time", gc_get_target_frame_time, 1},
    {"gc_get_stats", gc_get_stats, 0},
};

}  // namespace

void Function_GC_Init() {
    Code_Function_AddAll(kBuiltins);
}
