/*
 * Fills the g_ObjectServices table with the property and struct-text functions, so that code such
 * as method creation can reach them through pointers.
 */
#include "runtime/ObjectServices.h"

#include "runtime/JSProperties.h"
#include "runtime/PropertyObject.h"
#include "runtime/StructText.h"

ObjectServices g_ObjectServices = {
    .getOwnProperty = JS_GetOwnProperty,
    .deleteProperty = JS_Delete,
    .defineOwnProperty = JS_DefineOwnProperty,
    .createProperty = Property_Create,
    .readProperty = Property_Read,
    .createObjectToString = Struct_NewToStringMethod,
};
