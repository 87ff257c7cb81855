/*
 * Makes plain structs, either in place over the shared prototype or as a bare object that needs
 * its own toString because it inherits none.
 */
#include "runtime/Struct.h"

#include "runtime/JSProperties.h"
#include "runtime/ObjectBase.h"
#include "runtime/SharedPrototypes.h"
#include "runtime/StructText.h"
#include "runtime/Value.h"

void Struct_Create(RValue* out) {
    // The old content must be released first, since the next line overwrites it.
    Value_Free(out);
    Value_InitObject(out, TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
    Struct_InitPlainObject(out);
}

TVObjectBase* Struct_CreateBase() {
    TVObjectBase* object = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    object->flags |= OBJECT_FLAG_EXTENSIBLE;
    object->className = "Object";
    Object_SetStandardHooks(object);
    object->AddObject("toString", Struct_NewToStringMethod(), PROPERTY_METHOD_FLAGS);
    return object;
}
