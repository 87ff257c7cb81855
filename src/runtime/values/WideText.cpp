/*
 * Measures zero-terminated wide texts and copies them down to bytes, scanning for the zero unit
 * first.
 */
#include "runtime/values/WideText.h"

#include <cstddef>

#include "runtime/memory/MemoryManager.h"

uint64_t String_LengthUTF32(const uint32_t* text) {
    const uint32_t* p = text;
    while (*p != 0) ++p;
    return static_cast<uint64_t>(p - text);
}

char* String_NarrowFromWide(const uint16_t* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    auto* narrow = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
    if (narrow == nullptr) return nullptr;
    // Units above 0xFF lose their high byte: 0x0141 becomes 0x41.
    for (size_t i = 0; i < length; ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
    narrow[length] = 0;
    return narrow;
}
