/*
 * Builds error structs for script code and raises them as C++ exceptions. JS_ThrowReferenceError
 * wraps its message in a value, has Error_CreateObject build the struct around it, and throws the
 * result.
 */
#include "runtime/objects/JSErrors.h"

#include "runtime/diagnostics/Error.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Value.h"

void Error_CreateObject(const char* name, TVObjectBase* prototype, RValue* out, int argc, const RValue* args) {
    ScopedValue message;
    // Converted before out is released, so the argument may be out itself. The local value holds
    // the text until the members are added; without an argument the text is empty.
    if (argc > 0) JS_ToString(message.get(), &args[0]);
    const char* text = Value_Kind(message.get()) == VALUE_STRING && message->str && message->str->text
                           ? message->str->text
                           : "";

    Value_Free(out);
    // One slot, for the constructor link.
    TVObjectBase* error = TVObjectBase::Allocate(1, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    Value_InitObject(out, error);
    Struct_InitPlainObject(out);
    // Set after Struct_InitPlainObject, so the prototype and class given here are the ones that
    // remain.
    error->prototype = prototype;
    if (prototype) GC_WriteBarrier(error, prototype);
    error->className = "Error";
    error->AddString("message", text, PROPERTY_METHOD_FLAGS);
    error->AddString("name", name, PROPERTY_METHOD_FLAGS);
    error->AddString("callstack", "", PROPERTY_METHOD_FLAGS);

    ScopedValue link;
    Struct_Create(link.get());
    link->object->AddObject("constructor", error, PROPERTY_METHOD_FLAGS);
    // This is a plain copy of the link, so the collector is told of the new edge by the write
    // barrier below.
    error->slots[0] = *link.get();
    error->slots[0].flags = PROPERTY_METHOD_FLAGS;
    GC_WriteBarrier(error, link->object);
}

void JS_ThrowReferenceError(const char* message) {
    // On this path the function returns normally, so callers must not count on it to leave.
    if (!Error_ScriptRuntimeUp) {
        Error_ReportText(message);
        return;
    }
    ScopedValue text;
    Value_SetString(text.get(), message);
    ScopedValue error;
    Error_CreateObject("ReferenceError", nullptr, error.get(), 1, text.get());
    throw TVOVLException(*error.get());
}
