/*
 * Holds one text as zero-terminated code points in a single buffer that the lines point into, so
 * line pointers last only until the next Decode or Clear.
 */
#include "graphics/text/StringList.h"

#include "runtime/values/UTF8.h"

int32_t TStringList::Decode(const char* text) {
    Clear();
    if (text) {
        for (const char* cursor = text; *cursor;) buffer.push_back(UTF8_DecodeChar(cursor));
    }
    buffer.push_back(0);
    return int32_t(buffer.size()) - 1;
}

void TStringList::Clear() {
    buffer.clear();
    lines.clear();
}

TStringLine& TStringList::Append(int32_t* text) {
    lines.push_back(TStringLine{text});
    return lines.back();
}
