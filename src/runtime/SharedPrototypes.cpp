/*
 * Gives structs, instances and native classes their class name, property hooks and a prototype
 * shared by all objects of the kind. Each prototype is built the first time it is needed, kept in
 * a holder and reused from then on. Prototypes themselves get at most the lookup hook, not the
 * delete and define hooks.
 */
#include "runtime/SharedPrototypes.h"

#include "runtime/GarbageCollector.h"
#include "runtime/GlobalRoots.h"
#include "runtime/ObjectBase.h"
#include "runtime/Value.h"

SharedPrototypes g_SharedPrototypes;

namespace {

// A struct of its own class without a prototype, alive for the rest of the game.
TVObjectBase* NewSharedPrototype(const char* name) {
    TVObjectBase* prototype = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    prototype->className = name;
    GC_AddToGlobalContainer(prototype);
    return prototype;
}

void SetStandardHooks(TVObjectBase* object) {
    object->getOwnProperty = g_ObjectServices.getOwnProperty;
    object->deleteProperty = g_ObjectServices.deleteProperty;
    object->defineOwnProperty = g_ObjectServices.defineOwnProperty;
}

// Store and write barrier belong together: the barrier tells the collector about the new reference
// from object to prototype.
void SetPrototype(TVObjectBase* object, TVObjectBase* prototype) {
    object->prototype = prototype;
    GC_WriteBarrier(object, prototype);
}

}  // namespace

// The value must already hold an object, which is used without a null test.
void Struct_InitPlainObject(RValue* value) {
    TVObjectBase* object = value->object;
    object->flags |= OBJECT_FLAG_EXTENSIBLE;
    object->className = "Object";
    SetStandardHooks(object);
    if (!g_SharedPrototypes.object) {
        TVObjectBase* prototype = NewSharedPrototype("[[Object]]");
        prototype->getOwnProperty = g_ObjectServices.getOwnProperty;
        // Looked up only while the prototype is being built; a service set after that no longer
        // adds toString to it.
        if (g_ObjectServices.createObjectToString) {
            // Not enumerable, but configurable and writable.
            prototype->AddObject("toString", g_ObjectServices.createObjectToString(), 6);
        }
        g_SharedPrototypes.object = prototype;
    }
    SetPrototype(object, g_SharedPrototypes.object);
}

TVObjectBase* Instance_SharedPrototype() {
    if (!g_SharedPrototypes.instance) g_SharedPrototypes.instance = NewSharedPrototype("[[Instance]]");
    return g_SharedPrototypes.instance;
}

void TVObjectBase::InitWithPrototype(TVObjectBase** holder, const char* name, const char* prototypeName,
                                     const PropertyTableEntry* table, int32_t count) {
    flags |= OBJECT_FLAG_EXTENSIBLE;
    className = name;
    SetStandardHooks(this);
    // Without a holder the object keeps whatever prototype it had. With one, prototypeName, table
    // and count matter only on the first call; later calls reuse what the holder points to.
    if (!holder) return;
    if (!*holder) {
        TVObjectBase* prototype = NewSharedPrototype(prototypeName);
        prototype->getOwnProperty = g_ObjectServices.getOwnProperty;
        if (g_ObjectServices.createProperty) {
            for (int32_t i = 0; i < count; ++i) {
                // Flags 0 leave the property neither enumerable, configurable nor writable, in
                // contrast to the 6 used for toString above.
                prototype->AddObject(table[i].name,
                                     g_ObjectServices.createProperty(nullptr, table[i].getter, table[i].setter), 0);
            }
        }
        *holder = prototype;
    }
    SetPrototype(this, *holder);
}
