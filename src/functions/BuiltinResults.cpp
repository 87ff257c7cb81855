#include "functions/BuiltinResults.h"

#include "runtime/values/Array.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

void Result_InitText(RValue* value, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    auto* record = new CountedString(static_cast<int32_t>(text.size()));
    // Without room (reported by the memory manager) the result is a string without text.
    if (record->text) {
        text.copy(record->text, text.size());
        record->text[text.size()] = '\0';
    }
    value->str = record;
    value->flags = 0;
    value->kind = VALUE_STRING;
}

void Result_SetText(RValue& result, std::string_view text) {
    // The copy comes first: the text may belong to the string being released.
    RValue made;
    Result_InitText(&made, text);
    Value_Free(&result);
    result = made;
}

RValue* Result_NewArray(RValue& result, int32_t length) {
    RefDynamicArrayOfRValue* array = Array_Create();
    if (length > 0) {
        array->items = static_cast<RValue*>(
            MemoryManager_Alloc(sizeof(RValue) * static_cast<size_t>(length), __FILE__, __LINE__, true));
        array->length = length;
    }
    array->owner = Code_CurrentSelf;
    Value_SetArray(&result, array);
    GC_WriteBarrier(GC_GetTopContainer(), array);
    return array->items;
}
