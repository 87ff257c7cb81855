/*
 * Builds the packet that describes the running game to the debugger, and the one that carries its
 * debug image. The game-data packet is a short header followed by tagged sections for code names,
 * objects, scripts, function and variable names, rooms and timelines. Every section but the first
 * two is written by its own helper. Writing a code address also records that buffer in the
 * connection's state, so building the packet has a lasting effect beyond its bytes. Counts that
 * depend on skipped entries are reserved first and patched once the entries are written.
 */
#include "debug/link/DebugDumps.h"

#include "core/datafile/GameData.h"
#include "core/objects/Event.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/timelines/TimeLine.h"
#include "core/timelines/TimeLineTable.h"
#include "debug/link/DebugState.h"
#include "network/SocketHandshake.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/code/Script.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/interpreter/VMBuffer.h"

namespace {

// The section tags, read as four letters from the most significant byte down.
constexpr uint32_t kTagVersion = 0x5645525F;    // VER_
constexpr uint32_t kTagCode = 0x434F4445;       // CODE
constexpr uint32_t kTagObjects = 0x4F424A5F;    // OBJ_
constexpr uint32_t kTagScripts = 0x53435254;    // SCRT
constexpr uint32_t kTagFunctions = 0x46554E43;  // FUNC
constexpr uint32_t kTagRooms = 0x43434F44;      // CCOD
constexpr uint32_t kTagTimelines = 0x544D4C4E;  // TMLN
constexpr uint32_t kProtocolVersion = 17;
constexpr int32_t kEventTypeCount = 15;

// The bytecode address of code: compiled code has none and sends 0. A sent buffer is one where
// breakpoints may be set on this connection.
uint64_t CodeAddress(const CCode* code) {
    // A zero address adds nothing to sentCode. Code whose bytes are sent from several sections
    // keeps a single entry, as the map is keyed by address.
    if (!code || !code->bytecode || !code->bytecode->bytes) return 0;
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(code->bytecode->bytes));
    Debug_State().sentCode[address] = uint32_t(code->bytecode->size);
    return address;
}

// Missing code gives -1, which goes out as 0xFFFFFFFF.
int32_t CodeIndex(const CCode* code) { return code ? code->index : -1; }

// Unused object indexes are skipped, so the count is patched in afterwards and each object carries
// its own index. With indexes 0 and 2 in use, the count is 2, not 3.
void WriteObjects(DebugWriter& out) {
    const size_t count = out.Placeholder();
    uint32_t written = 0;
    for (int32_t i = 0; i < ObjectCount; ++i) {
        const CObjectClass* object = Object_FindByIndex(i);
        if (!object) continue;
        ++written;
        out.U32(uint32_t(object->index));
        out.U32(object->flags);
        out.U32(uint32_t(object->sprite));
        out.U32(uint32_t(object->mask));
        out.U32(uint32_t(object->depth));
        out.U32(uint32_t(object->parentIndex));
        out.String(object->name);
        for (int32_t type = 0; type < kEventTypeCount; ++type) {
            const size_t events = out.Placeholder();
            uint32_t n = 0;
            // The whole map is walked once per event type, which groups the events by type. Events
            // whose objectIndex names another object are left out, so only the object's own are
            // sent.
            const_cast<CObjectClass*>(object)->events.ForEach([&](CObjectClass::EventMap::Element& element) {
                if (EventKey_Type(element.key) != type || element.value->objectIndex != object->index) return;
                const CCode* code = element.value->code;
                out.U32(uint32_t(EventKey_Subtype(element.key)));
                out.U32(uint32_t(CodeIndex(code)));
                out.U64(CodeAddress(code));
                out.String(code ? code->name : nullptr);
                ++n;
            });
            out.Patch(events, n);
        }
    }
    out.Patch(count, written);
}

void WriteScripts(DebugWriter& out) {
    out.U32(uint32_t(Script_Main_number));
    for (int32_t i = 0; i < Script_Main_number; ++i) {
        const CScript* script = Script_Main_items[i];
        const CCode* code = script ? script->code : nullptr;
        // A script without code sends one marker word and no addresses, then its name. The mask
        // below clears the top bit, so a real index can never look like the marker.
        if (!script || script->codeIndex == -1) {
            out.U32(0xFFFFFFFFu);
        } else {
            const uint64_t address = CodeAddress(code);
            out.U32(uint32_t(script->codeIndex) & 0x7FFFFFFFu);
            out.U64(address);
            // A nonzero address proves that code is not null, which makes reading startOffset
            // valid here. An address of 0x1000 with a start offset of 0x40 gives 0x1040.
            out.U64(address ? address + uint64_t(code->startOffset) : 0);
        }
        out.String(script ? script->name : nullptr);
    }
}

// Built-in functions go by position, so their names must be sent in table order without gaps.
// Variable names carry explicit ids instead.
void WriteFunctionNames(DebugWriter& out) {
    out.U32(uint32_t(Builtin_Count()));
    for (int32_t i = 0; i < Builtin_Count(); ++i) out.String(Builtin_Table.records[i].name);
    const size_t count = out.Placeholder();
    uint32_t written = 0;
    Variable_ForEachInstanceName([&](int32_t id, const char* name) {
        out.S32(id);
        out.String(name);
        ++written;
    });
    out.Patch(count, written);
    // Keeps the end of the instance-name table as it stood when these names were sent.
    Debug_State().variableTableEnd = Variable_InstanceNameEnd();
}

// Rooms go by position, so an empty slot still sends a null name, the marker word and an instance
// count of 0. The marker is not followed by an address.
void WriteRooms(DebugWriter& out) {
    out.U32(uint32_t(Room_Count()));
    for (int32_t i = 0; i < Room_Count(); ++i) {
        const CRoom* room = Room_Get(i);
        out.String(room ? room->name : nullptr);
        if (room && room->creationCode) {
            out.U32(uint32_t(room->creationCode->index));
            out.U64(CodeAddress(room->creationCode));
        } else {
            out.U32(0xFFFFFFFFu);
        }
        const size_t count = out.Placeholder();
        uint32_t written = 0;
        if (room) {
            for (const RoomInstanceRecord& record : room->instanceRecords) {
                const CCode* code = Code_GetByIndex(record.creationCode);
                // Only instances with a valid id and creation code that can be found are sent,
                // hence the patched count.
                if (record.id < 0 || record.creationCode < 0 || !code) continue;
                out.U32(uint32_t(code->index));
                out.U64(CodeAddress(code));
                // The debug-symbol file's instance names are not read: each goes as the null text.
                out.String(nullptr);
                out.U32(uint32_t(record.id));
                ++written;
            }
        }
        out.Patch(count, written);
    }
}

// No moment is skipped, so the count can be written up front. A moment without code still sends
// its time, index -1 and address 0, unlike a room without creation code, which leaves the address
// out.
void WriteTimelines(DebugWriter& out) {
    out.U32(uint32_t(TimeLine_Count()));
    for (int32_t i = 0; i < TimeLine_Count(); ++i) {
        const CTimeLine* timeline = TimeLine_Get(i);
        out.String(TimeLine_GetName(i));
        const int32_t moments = timeline ? timeline->MomentCount() : 0;
        out.U32(uint32_t(moments));
        for (int32_t m = 0; m < moments; ++m) {
            const TimeLineEntry entry = timeline->GetMomentEntry(m);
            const CCode* code = entry.Handler() ? entry.Handler()->code : nullptr;
            out.U32(uint32_t(timeline->GetMomentTime(m)));
            out.U32(uint32_t(CodeIndex(code)));
            out.U64(CodeAddress(code));
        }
    }
}

}  // namespace

// Each tag must directly precede its section's data. The code section holds only indexes and
// names; addresses follow in the sections that use the code.
void Debug_SendGameData(DebugWriter& out) {
    out.U32(kDebugPacketMagic);
    out.U32(0);
    out.U32(2);
    out.U32(kTagVersion);
    out.U32(kProtocolVersion);
    out.U32(0);
    out.U32(kTagCode);
    out.U32(uint32_t(Code_List.count));
    // Serves only the console line; the packet's count was taken from Code_List.count, which has
    // to match the length of the list.
    int32_t written = 0;
    for (const CCode* code = Code_List.head; code; code = code->next) {
        out.U32(uint32_t(code->index));
        out.String(code->name);
        ++written;
    }
    g_DebugConsole->Output("%d code buffers added (%d)\n", written, int(out.Size()));
    out.U32(kTagObjects);
    WriteObjects(out);
    out.U32(kTagScripts);
    WriteScripts(out);
    out.U32(kTagFunctions);
    WriteFunctionNames(out);
    out.U32(kTagRooms);
    WriteRooms(out);
    out.U32(kTagTimelines);
    WriteTimelines(out);
}

// The debug image is copied unchanged after two header words. Without an image a single zero word
// takes its place, so there is still a packet to send.
void Debug_SendTVDebug(DebugWriter& out) {
    out.U32(kDebugPacketMagic);
    out.U32(0);
    if (g_GameData.debugImage && g_GameData.debugSize > 0) {
        out.Raw(g_GameData.debugImage, g_GameData.debugSize);
    } else {
        out.U32(0);
    }
    g_DebugConsole->Output("Debug_SendTVDebug: packet size %d\n", int(out.Size()));
}
