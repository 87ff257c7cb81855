/*
 * Builds the object that shows a call's arguments to the running code, and supplies its read and
 * write functions. Elements live in a separate store object held in slot 1. Both functions look
 * that store up, serve index names inside it directly, and hand other names to the ordinary member
 * routines.
 */
#include "runtime/code/Arguments.h"

#include "runtime/values/Conversions.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/JSElements.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"

namespace {

// Slot 1 holds the element store; slot 0 is not used.
constexpr uint32_t kSlots = 2;

void StoreElement(TVObjectBase* store, uint32_t index, const RValue* value) {
    JS_StoreValue(store, &store->slots[index], value, PROPERTY_DATA_FLAGS);
}

// An unset, undefined or negative length counts as 0, so it never turns into a huge unsigned size.
uint32_t CalleeLength(CScriptRef* callee) {
    RValue length;
    JS_GetProperty(callee, &length, "length");
    if (Value_Kind(&length) == VALUE_UNSET || Value_Kind(&length) == VALUE_UNDEFINED) return 0;
    const int32_t count = Value_ToInt32(&length);
    return count > 0 ? uint32_t(count) : 0;
}

}  // namespace

void Arguments_Create(RValue* out, CScriptRef* callee, int argc, const RValue* args, bool noCallee) {
    Value_Free(out);
    TVObjectBase* arguments = TVObjectBase::Allocate(kSlots, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    Value_InitObject(out, arguments);
    Struct_InitPlainObject(out);
    arguments->className = "Arguments";
    arguments->getOwnProperty = Arguments_GetOwnProperty;
    arguments->AddInt("length", argc, PROPERTY_METHOD_FLAGS);

    const uint32_t count = argc > 0 ? uint32_t(argc) : 0;
    const uint32_t calleeLength = CalleeLength(callee);
    // With 2 arguments and a callee length of 4 the store gets 4 slots, so index 3 can be written
    // later although only slots 0 and 1 are filled here.
    TVObjectBase* store = JS_NewElementStore(count > calleeLength ? count : calleeLength);
    arguments->slots[1].object = store;
    arguments->slots[1].kind = VALUE_OBJECT;
    // The slot was assigned directly, so the collector has to be told of the new reference here.
    GC_WriteBarrier(arguments, store);
    for (uint32_t i = 0; i < count; ++i) StoreElement(store, i, &args[i]);

    if (!noCallee) {
        RValue method;
        method.object = callee;
        method.flags = PROPERTY_METHOD_FLAGS;
        method.kind = VALUE_OBJECT;
        JS_DefineThroughChain(arguments, "callee", &method, false);
    }
}

void Arguments_GetOwnProperty(TVObjectBase* object, RValue* out, const char* name) {
    uint32_t index;
    const TVObjectBase* store = JS_ElementStore(object);
    // With 4 slots, "3" reads an element and "4" is looked up as a member.
    if (store && JS_ParseIndexName(name, &index) && index < store->slotCount) {
        *out = store->slots[index];
        return;
    }
    JS_GetOwnProperty(object, out, name);
}

void Arguments_Put(TVObjectBase* object, const RValue* value, const char* name) {
    uint32_t index;
    TVObjectBase* store = JS_ElementStore(object);
    if (store && JS_ParseIndexName(name, &index) && index < store->slotCount) {
        StoreElement(store, index, value);
        return;
    }
    RValue own;
    JS_GetOwnProperty(object, &own, name);
    // The value is const, so a copy carries the flags: an existing member keeps its own, a new one
    // gets the data flags.
    RValue member = *value;
    member.flags = Value_Kind(&own) == VALUE_UNSET ? PROPERTY_DATA_FLAGS : own.flags;
    JS_DefineThroughChain(object, name, &member, false);
}
