/*
 * Makes the prototypes shared by plain objects, instances and native classes on first use, and
 * links objects to them. Each prototype made here comes from SharedPrototype_Create, which hands
 * it to the global container; the pointers in g_SharedPrototypes and in the classes' holders do
 * not keep it alive themselves. SharedPrototypes_Forget therefore has to clear them when that
 * container goes, so that the next use builds afresh.
 */
#include "runtime/objects/SharedPrototypes.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

#include <vector>

SharedPrototypes g_SharedPrototypes;

namespace {

// The holders of the native classes' prototypes that have made one: a restart empties them all,
// since the objects they point at go with the global container.
std::vector<TVObjectBase**>& FilledHolders() {
    // Constructed at the first call, so it is ready whenever the first holder is filled.
    static std::vector<TVObjectBase**> holders;
    return holders;
}

void SetPrototype(TVObjectBase* object, TVObjectBase* prototype) {
    object->prototype = prototype;
    // The barrier goes with the store, so that the collector learns of the new reference.
    GC_WriteBarrier(object, prototype);
}

}  // namespace

void Object_SetStandardHooks(TVObjectBase* object) {
    object->getOwnProperty = g_ObjectServices.getOwnProperty;
    object->deleteProperty = g_ObjectServices.deleteProperty;
    object->defineOwnProperty = g_ObjectServices.defineOwnProperty;
}

TVObjectBase* SharedPrototype_Create(const char* name) {
    // No slots and no slot array: a shared prototype carries named members only.
    TVObjectBase* prototype = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    prototype->className = name;
    GC_AddToGlobalContainer(prototype);
    return prototype;
}

void Struct_InitPlainObject(RValue* value) {
    TVObjectBase* object = value->object;
    object->flags |= OBJECT_FLAG_EXTENSIBLE;
    object->className = "Object";
    Object_SetStandardHooks(object);
    if (!g_SharedPrototypes.object) {
        TVObjectBase* prototype = SharedPrototype_Create("[[Object]]");
        prototype->getOwnProperty = g_ObjectServices.getOwnProperty;
        if (g_ObjectServices.createObjectToString) {
            // Not enumerable, but configurable and writable.
            prototype->AddObject("toString", g_ObjectServices.createObjectToString(), 6);
        }
        g_SharedPrototypes.object = prototype;
    }
    SetPrototype(object, g_SharedPrototypes.object);
}

void SharedPrototypes_Forget() {
    g_SharedPrototypes = SharedPrototypes{};
    // The holders belong to the classes, so each is emptied through its address. The list is
    // cleared after that because InitWithPrototype adds a holder again when it next fills it.
    for (TVObjectBase** holder : FilledHolders()) *holder = nullptr;
    FilledHolders().clear();
}

TVObjectBase* Instance_SharedPrototype() {
    if (!g_SharedPrototypes.instance) g_SharedPrototypes.instance = SharedPrototype_Create("[[Instance]]");
    return g_SharedPrototypes.instance;
}

void TVObjectBase::InitWithPrototype(TVObjectBase** holder, const char* name, const char* prototypeName,
                                     const PropertyTableEntry* table, int32_t count) {
    flags |= OBJECT_FLAG_EXTENSIBLE;
    className = name;
    Object_SetStandardHooks(this);
    // Without a holder the object gets its name and hooks, and its prototype stays as it was.
    if (!holder) return;
    // The prototype name, table and count matter only while the holder is empty; later objects of
    // the class just link to what the first one built.
    if (!*holder) {
        TVObjectBase* prototype = SharedPrototype_Create(prototypeName);
        prototype->getOwnProperty = g_ObjectServices.getOwnProperty;
        if (g_ObjectServices.createProperty) {
            for (int32_t i = 0; i < count; ++i) {
                // The null owner leaves each accessor unbound, so a single one serves all objects
                // of the class and runs on the self given at each access.
                prototype->AddObject(table[i].name,
                                     g_ObjectServices.createProperty(nullptr, table[i].getter, table[i].setter), 0);
            }
        }
        *holder = prototype;
        FilledHolders().push_back(holder);
    }
    SetPrototype(this, *holder);
}
