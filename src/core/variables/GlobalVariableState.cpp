#include "core/variables/GlobalVariableState.h"

#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "data/encodings/ValueSerialise.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/code/GlobalVariables.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

#include <cstdint>

namespace {
// Every number of the section goes through the buffer's typed write, as an s32.
void WriteS32(IBuffer* buffer, int32_t number) {
    Value_SetReal(&buffer->scratch, number);
    buffer->Write(buffer_s32, &buffer->scratch);
}

int32_t ReadS32(IBuffer* buffer) {
    buffer->Read(buffer_s32, &buffer->scratch);
    return Value_GetArgInt32(&buffer->scratch, 0);
}

// The member as it stands, never made; null when nobody set it.
const RValue* SavedMember(TVObjectBase* global, int32_t id) {
    if (!global) return nullptr;
    if (global->slots && uint32_t(id) < global->slotCount) return &global->slots[id];
    return global->FindMember(id);
}

// Whether the buffer still holds `count` s32 numbers; a corrupt state must not make the flag
// array larger than the state itself.
bool HoldsNumbers(const IBuffer* buffer, int32_t count) {
    return count >= 0 && int64_t(count) * 4 <= int64_t(buffer->size) - buffer->position;
}

}  // namespace

void Variable_Global_SaveState(IBuffer* buffer) {
    const int32_t count = Variable_GlobalCount();
    WriteS32(buffer, count);
    RValue unset;
    Value_InitUnset(&unset);
    for (int32_t id = 0; id < count; ++id) {
        const RValue* member = SavedMember(g_GlobalObject, id);
        Value_Serialise(member ? member : &unset, buffer);
    }
    WriteS32(buffer, GlobalVarFlags.length);
    for (int32_t i = 0; i < GlobalVarFlags.length; ++i) WriteS32(buffer, GlobalVarFlags.flags[i]);
}

SavedGlobals::~SavedGlobals() {
    for (RValue& value : values) Value_Destroy(&value);
}

bool Variable_Global_ReadState(IBuffer* buffer, SavedGlobals* out) {
    const int32_t count = ReadS32(buffer);
    if (count != Variable_GlobalCount()) {
        Error_Report("Save game format has changed");
        return false;
    }
    // Arrays read here belong to the global object once they are in place.
    GCOwnerScope owner(g_GlobalObject);
    out->values.reserve(size_t(count));
    for (int32_t id = 0; id < count; ++id) {
        RValue& value = out->values.emplace_back();
        Value_InitUnset(&value);
        if (!Value_Deserialise(&value, buffer)) {
            Error_Report("Save game format has changed");
            return false;
        }
    }
    const int32_t length = ReadS32(buffer);
    // A corrupt state must not make the flag array larger than the state itself.
    if (!HoldsNumbers(buffer, length)) {
        Error_Report("Save game format has changed");
        return false;
    }
    out->flags.resize(size_t(length));
    for (uint8_t& flag : out->flags) {
        buffer->Read(buffer_s32, &buffer->scratch);
        flag = Value_GetArgBool(&buffer->scratch, 0);
    }
    return true;
}

void Variable_Global_InstallState(SavedGlobals* saved) {
    TVObjectBase* global = g_GlobalObject;
    for (size_t id = 0; id < saved->values.size(); ++id) {
        RValue& value = saved->values[id];
        if (global) {
            // The value was read with the global object as its owner: it moves in as it is.
            RValue* member = global->GetOrAddMember(int32_t(id));
            Value_Destroy(member);
            *member = value;
        } else {
            Value_Destroy(&value);
        }
        Value_InitUnset(&value);
    }
    Variable_Global_Free();
    const int32_t length = int32_t(saved->flags.size());
    if (length == 0) return;
    GlobalVarFlags.flags = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(length), __FILE__, __LINE__, true));
    GlobalVarFlags.length = length;
    for (int32_t i = 0; i < length; ++i) GlobalVarFlags.flags[i] = saved->flags[size_t(i)];
}

bool Variable_Global_LoadState(IBuffer* buffer) {
    SavedGlobals saved;
    if (!Variable_Global_ReadState(buffer, &saved)) return false;
    Variable_Global_InstallState(&saved);
    return true;
}
