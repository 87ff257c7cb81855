/*
 * Creates plain structs and converts one value to and from a fixed-size preference record, with
 * the serializer and deserializer of the game state. Writing goes through a temporary buffer, so a
 * value that does not fit never reaches the record.
 */
#include "network/rollback/RollbackPrefs.h"

#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "network/RollbackState.h"
#include "network/rollback/RollbackDeserializer.h"
#include "network/rollback/RollbackSerializer.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Value.h"

#include <cstring>

TVObjectBase* Rollback_NewStruct() {
    RValue value;
    Value_InitUnset(&value);
    Struct_Create(&value);
    return value.object;
}

bool RollbackPrefs_Serialize(RollbackPrefsRecord& record, const RValue* value) {
    IBuffer buffer(64, buffer_grow, 1);
    // Given no instances, the writer keeps an instance reference as its raw id instead of an
    // ordinal.
    RollbackSerializer writer({});
    if (!writer.WriteValue(&buffer, nullptr, value) || uint32_t(buffer.usedSize) > kRollbackPrefsMaxBytes)
        return false;
    // Clearing first leaves zeros behind a shorter value, not bytes of an earlier one.
    std::memset(record.data, 0, sizeof record.data);
    std::memcpy(record.data, buffer.data, size_t(buffer.usedSize));
    record.size = uint32_t(buffer.usedSize);
    record.present = true;
    return true;
}

void RollbackPrefs_Deserialize(const RollbackPrefsRecord& record, RValue* out) {
    Value_InitUnset(out);
    out->kind = VALUE_UNDEFINED;
    if (!record.present) return;
    const int64_t size = record.size < kRollbackPrefsMaxBytes ? record.size : kRollbackPrefsMaxBytes;
    RollbackStateCursor checkCursor(record.data, size);
    RollbackDeserializer checker({}, true);
    RValue ignored;
    // The first pass reads into a throwaway value, so bytes that fail leave out undefined.
    if (!checker.ReadValue(checkCursor, nullptr, nullptr, &ignored)) return;
    RollbackStateCursor cursor(record.data, size);
    RollbackDeserializer reader({}, false);
    reader.ReadValue(cursor, nullptr, nullptr, out);
    reader.ResolveFixups();
}
