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

void ReadFlags(IBuffer* buffer, int32_t length) {
    Variable_Global_Free();
    if (length == 0) return;
    GlobalVarFlags.flags = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(length), __FILE__, __LINE__, true));
    GlobalVarFlags.length = length;
    for (int32_t i = 0; i < length; ++i) {
        buffer->Read(buffer_s32, &buffer->scratch);
        GlobalVarFlags.flags[i] = Value_GetArgBool(&buffer->scratch, 0);
    }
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

bool Variable_Global_LoadState(IBuffer* buffer) {
    const int32_t count = ReadS32(buffer);
    if (count != Variable_GlobalCount()) {
        Error_Report("Save game format has changed");
        return false;
    }
    TVObjectBase* global = g_GlobalObject;
    for (int32_t id = 0; id < count; ++id) {
        bool read = false;
        if (global) {
            GCOwnerScope owner(global);
            read = Value_Deserialise(global->GetOrAddMember(id), buffer);
        } else {
            RValue discarded;
            Value_InitUnset(&discarded);
            read = Value_Deserialise(&discarded, buffer);
            Value_Destroy(&discarded);
        }
        if (!read) {
            Error_Report("Save game format has changed");
            return false;
        }
    }
    const int32_t length = ReadS32(buffer);
    if (!HoldsNumbers(buffer, length)) {
        Error_Report("Save game format has changed");
        return false;
    }
    ReadFlags(buffer, length);
    return true;
}
