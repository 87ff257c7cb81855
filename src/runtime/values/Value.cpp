#include "runtime/values/Value.h"

#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/OwnedObject.h"

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// Names by kind; every kind from 16 up, unset included, is "unknown".
constexpr const char* kKindNames[] = {
    "number", "string", "array", "ptr",  "vec3", "undefined", "struct", "int32",
    "vec4",   "vec44",  "int64", "accessor", "null", "bool",  "iterator", "ref",
};

}  // namespace

CountedString::CountedString(const char* source) : text(nullptr), refs(1), length(0) {
    if (!source) return;
    const size_t size = std::strlen(source);
    text = static_cast<char*>(MemoryManager_Alloc(size + 1, __FILE__, __LINE__, false));
    // A failed allocation was reported by the memory manager; the string stays without text.
    if (!text) return;
    std::memcpy(text, source, size + 1);
    length = static_cast<int32_t>(size);
}

CountedString::CountedString(int32_t room)
    : text(static_cast<char*>(MemoryManager_Alloc(static_cast<size_t>(room) + 1, __FILE__, __LINE__, false))),
      refs(1),
      length(text ? room : 0) {}

void CountedString_Free(CountedString* record) {
    if (record->text && !(static_cast<uint32_t>(record->length) & CountedString::LITERAL))
        MemoryManager_Free(record->text);
    record->text = nullptr;
    record->length = 0;
    delete record;
}

void Value_FreePayload(RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_ARRAY:
        if (RefDynamicArrayOfRValue* array = value->array) {
            array->DecRef();
            array->ClaimOwner();
        }
        break;
    case VALUE_PTR:
        // Cleared as well, so that a second release cannot delete the object again.
        if ((value->flags & VALUE_FLAG_OWNED) && value->ptr) {
            delete static_cast<OwnedObject*>(value->ptr);
            value->ptr = nullptr;
        }
        break;
    default:
        break;
    }
}

void Value_CopyPayload(RValue* dest, const RValue* source) { Value_CopyPayloadInline(dest, source); }

void Value_SetConstString(RValue* value, const char* literal) {
    CountedString* record = new CountedString(nullptr);
    if (literal) {
        // Never written through: the literal bit keeps every release away from it.
        record->text = const_cast<char*>(literal);
        record->length = static_cast<int32_t>(std::strlen(literal) | CountedString::LITERAL);
    }
    value->str = record;
    value->kind = VALUE_STRING;
}

void Value_InitString(RValue* value, const char* text) {
    value->str = new CountedString(text);
    value->kind = VALUE_STRING;
}

void Value_SetString(RValue* value, const char* text) {
    // The copy comes first: the text may belong to the string this value is about to release.
    CountedString* record = new CountedString(text);
    Value_Free(value);
    value->str = record;
    value->flags = 0;
    value->kind = VALUE_STRING;
}

void Value_SetStringFromRecord(RValue* value, CountedString* record) {
    // The value shares the record with a reference of its own, taken before the release in case
    // the value already holds this record.
    if (record) ++record->refs;
    Value_Free(value);
    value->str = record;
    value->flags = 0;
    value->kind = VALUE_STRING;
}

const char* Value_KindName(const RValue* value) {
    const uint32_t kind = Value_Kind(value);
    if (kind == VALUE_OBJECT && value->object && value->object->objectKind == OBJECT_KIND_METHOD) return "method";
    return kind < std::size(kKindNames) ? kKindNames[kind] : "unknown";
}

void Value_SetDirectory(RValue* value, const char* path) {
    const std::string_view text = path ? path : "";
    if (!text.empty() && (text.back() == '/' || text.back() == '\\')) {
        Value_SetString(value, path);
        return;
    }
    Value_SetString(value, (std::string(text) + '/').c_str());
}
