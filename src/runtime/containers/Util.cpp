/*
 * Reads a record's leading pointer by copying its bytes, whatever the record's type or alignment.
 */
#include "runtime/containers/Util.h"

#include <cstring>

void* Util_GetFirstField(const void* record) {
    void* field;
    std::memcpy(&field, record, sizeof field);
    return field;
}
