/*
 * Makes plain structs in two forms: one placed in a value and set up by Struct_InitPlainObject,
 * and a bare one set up by hand.
 */
#include "runtime/objects/Struct.h"

#include "runtime/objects/JSProperties.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/objects/StructText.h"
#include "runtime/values/Value.h"

void Struct_Create(RValue* out) {
    Value_Free(out);
    Value_InitObject(out, TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
    Struct_InitPlainObject(out);
}

TVObjectBase* Struct_CreateBase() {
    TVObjectBase* object = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    object->flags |= OBJECT_FLAG_EXTENSIBLE;
    object->className = "Object";
    Object_SetStandardHooks(object);
    // With no prototype to inherit it from, the object must hold the method itself.
    object->AddObject("toString", Struct_NewToStringMethod(), PROPERTY_METHOD_FLAGS);
    return object;
}
