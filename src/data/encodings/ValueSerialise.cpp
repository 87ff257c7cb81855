#include "data/encodings/ValueSerialise.h"

#include "data/structures/DSValueStream.h"
#include "data/buffers/IBuffer.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/Array.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/VMString.h"
#include "runtime/values/Value.h"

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

// Reads one number of that type into the buffer's scratch value; false when the buffer ran out.
bool ReadScratch(IBuffer* buffer, int type) { return buffer->Read(type, &buffer->scratch) == 0; }

bool ReadS32(IBuffer* buffer, int32_t* number) {
    if (!ReadScratch(buffer, buffer_s32)) return false;
    *number = Value_GetArgInt32(&buffer->scratch, 0);
    return true;
}

// What a saved kind word reads back as. Only reals and bools keep the marks that data structures
// set in the high bits. Kinds whose payload is a pointer the save form does not carry (structs,
// vectors, accessors, iterators) come back undefined rather than as a null of their kind; a word
// that names no kind at all is damage.
bool RestoredKind(uint32_t word, uint32_t* kind) {
    const uint32_t base = word & VALUE_KIND_MASK;
    switch (base) {
    case VALUE_REAL:
    case VALUE_BOOL: *kind = word; return true;
    case VALUE_STRING:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_REF:
    case VALUE_UNSET: *kind = base; return true;
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
    case VALUE_ITERATOR: *kind = VALUE_UNDEFINED; return true;
    default: return false;
    }
}

bool Deserialise(RValue* value, IBuffer* buffer, TVObjectBase* container, int depth);

// A new array of the saved length, held by value; its elements are read in turn, each into an
// undefined value. Every element takes at least its kind word, so a length the rest of the buffer
// cannot hold is damage, refused before anything is allocated; so is nesting past the limit.
bool DeserialiseArray(RValue* value, IBuffer* buffer, TVObjectBase* container, int depth) {
    int32_t length = 0;
    if (!ReadS32(buffer, &length) || depth >= DS_MAX_ARRAY_DEPTH) return false;
    if (length > 0 && int64_t(length) * 4 > int64_t(buffer->size) - buffer->position) return false;
    RefDynamicArrayOfRValue* array = Array_Create();
    value->array = array;
    array->ClaimOwner();
    GC_WriteBarrier(container, array);
    if (length <= 0) return true;
    array->items = static_cast<RValue*>(
        MemoryManager_Alloc(sizeof(RValue) * static_cast<size_t>(length), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < length; ++i) array->items[i].kind = VALUE_UNDEFINED;
    array->length = length;
    for (int32_t i = 0; i < length; ++i) {
        if (!Deserialise(&array->items[i], buffer, array, depth + 1)) return false;
    }
    return true;
}

bool Deserialise(RValue* value, IBuffer* buffer, TVObjectBase* container, int depth) {
    Value_SetUndefined(value);
    int32_t word = 0;
    uint32_t kind = VALUE_UNDEFINED;
    if (!ReadS32(buffer, &word) || !RestoredKind(static_cast<uint32_t>(word), &kind)) return false;
    // A saved pointer is an address only: the value never owns what it points to.
    value->kind = kind;
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (!ReadScratch(buffer, buffer_f64)) return false;
        value->real = Value_GetArgReal(&buffer->scratch, 0);
        return true;
    case VALUE_STRING: {
        char* text = buffer->ReadString();
        if (!text) return false;
        value->str = new CountedString(text);
        VM_Free(text);
        return true;
    }
    case VALUE_ARRAY: return DeserialiseArray(value, buffer, container, depth);
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        if (!ReadScratch(buffer, buffer_u64)) return false;
        value->v64 = Value_GetArgInt64(&buffer->scratch, 0);
        return true;
    case VALUE_INT32: return ReadS32(buffer, &value->v32);
    default: return true;
    }
}

}  // namespace

void Value_Serialise(const RValue* value, IBuffer* buffer) {
    WriteInt64(buffer, buffer_u32, value->kind);
    switch (Value_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: WriteReal(buffer, value->real); break;
    // An empty string without a text is written as the empty text.
    case VALUE_STRING: buffer->WriteString(value->str && value->str->text ? value->str->text : ""); break;
    case VALUE_ARRAY: {
        const RefDynamicArrayOfRValue* array = value->array;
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

bool Value_Deserialise(RValue* value, IBuffer* buffer) {
    if (Deserialise(value, buffer, GC_GetTopContainer(), 0)) return true;
    Value_SetUndefined(value);
    return false;
}
