/*
 * Turns a script value into a run of tagged records in a buffer and rebuilds it from them. Each
 * record is the value's kind followed by a payload that depends on the kind; an array's payload is
 * its length and then one record per element, so nested arrays recurse in both directions. Writing
 * and reading must therefore use the same field types in the same order. Numbers pass through the
 * buffer's single scratch value, so each one is taken out before the next is read.
 */
#include "data/ValueSerialise.h"

#include "data/IBuffer.h"
#include "runtime/ArgumentReaders.h"
#include "runtime/Array.h"
#include "runtime/GarbageCollector.h"
#include "runtime/MemoryManager.h"
#include "runtime/RefDynamicArrayOfRValue.h"
#include "runtime/VMString.h"
#include "runtime/Value.h"

namespace {

// Writes go through the buffer's scratch value, as every typed write of the buffer does.
void WriteInt64(IBuffer* buffer, int type, int64_t number) {
    Value_Free(&buffer->scratch);
    Value_InitInt64(&buffer->scratch, number);
    buffer->Write(type, &buffer->scratch);
}

void WriteReal(IBuffer* buffer, double number) {
    Value_SetReal(&buffer->scratch, number);
    buffer->Write(buffer_f64, &buffer->scratch);
}

// The scratch value is handed to the argument reader as an argument list of one, hence index 0.
int32_t ReadS32(IBuffer* buffer) {
    buffer->Read(buffer_s32, &buffer->scratch);
    return Value_GetArgInt32(&buffer->scratch, 0);
}

void Deserialise(RValue* value, IBuffer* buffer, TVObjectBase* container);

// A new array of the saved length, held by one value; its elements are read in turn, each into an
// undefined value.
RefDynamicArrayOfRValue* DeserialiseArray(IBuffer* buffer) {
    // A length of zero or less gives an array without items.
    const int32_t length = ReadS32(buffer);
    RefDynamicArrayOfRValue* array = Array_Create();
    if (length > 0) {
        array->items = static_cast<RValue*>(
            MemoryManager_Alloc(sizeof(RValue) * static_cast<size_t>(length), __FILE__, __LINE__, true));
        // Deserialise frees its target before filling it, so every element needs a valid kind
        // before the first one is read.
        for (int32_t i = 0; i < length; ++i) array->items[i].kind = VALUE_UNDEFINED;
        array->length = length;
        for (int32_t i = 0; i < length; ++i) Deserialise(&array->items[i], buffer, array);
    }
    return array;
}

void Deserialise(RValue* value, IBuffer* buffer, TVObjectBase* container) {
    // Written as u32 but read as s32: the same four bytes, and the cast restores the unsigned
    // number.
    const auto kind = static_cast<uint32_t>(ReadS32(buffer));
    Value_Free(value);
    // Kinds that reach the default branch have no saved payload and keep this zero.
    value->v64 = 0;
    // A saved pointer is an address only: the value never owns what it points to.
    value->flags = 0;
    value->kind = kind;
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        buffer->Read(buffer_f64, &buffer->scratch);
        value->real = Value_GetArgReal(&buffer->scratch, 0);
        break;
    case VALUE_STRING: {
        char* text = buffer->ReadString();
        value->str = new CountedString(text);
        VM_Free(text);
        break;
    }
    case VALUE_ARRAY: {
        // The elements are complete before the array is attached; the write barrier then tells the
        // collector that the container refers to it.
        RefDynamicArrayOfRValue* array = DeserialiseArray(buffer);
        value->array = array;
        array->ClaimOwner();
        GC_WriteBarrier(container, array);
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        buffer->Read(buffer_u64, &buffer->scratch);
        value->v64 = Value_GetArgInt64(&buffer->scratch, 0);
        break;
    case VALUE_INT32: value->v32 = ReadS32(buffer); break;
    default: break;
    }
}

}  // namespace

// An array reached by two paths is written out twice and comes back as two separate arrays.
void Value_Serialise(const RValue* value, IBuffer* buffer) {
    WriteInt64(buffer, buffer_u32, value->kind);
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: WriteReal(buffer, value->real); break;
    // An empty string without a text is written as the empty text.
    case VALUE_STRING: buffer->WriteString(value->str && value->str->text ? value->str->text : ""); break;
    case VALUE_ARRAY: {
        const RefDynamicArrayOfRValue* array = value->array;
        // A null array is written with length 0 and comes back as an empty array object.
        const int32_t length = array ? array->length : 0;
        WriteInt64(buffer, buffer_s32, length);
        for (int32_t i = 0; i < length; ++i) Value_Serialise(&array->items[i], buffer);
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: WriteInt64(buffer, buffer_u64, value->v64); break;
    case VALUE_INT32: WriteInt64(buffer, buffer_s32, value->v32); break;
    default: break;
    }
}

void Value_Deserialise(RValue* value, IBuffer* buffer) { Deserialise(value, buffer, GC_GetTopContainer()); }
