/*
 * Binds the service table to the functions of the property and text modules at its definition, so
 * no registration call is needed.
 */
#include "runtime/objects/ObjectServices.h"

#include "runtime/objects/JSProperties.h"
#include "runtime/objects/PropertyObject.h"
#include "runtime/objects/StructText.h"

ObjectServices g_ObjectServices = {
    .getOwnProperty = JS_GetOwnProperty,
    .deleteProperty = JS_Delete,
    .defineOwnProperty = JS_DefineOwnProperty,
    .createProperty = Property_Create,
    .readProperty = Property_Read,
    .createObjectToString = Struct_NewToStringMethod,
};
