/*
 * Handles one debugger packet: reads its command, then either builds a reply in client->reply or
 * changes the state of the link and the interpreter. Data requests go through a table of payload
 * writers, alone or grouped in a batch, and Send fills in the reply's length before passing it on.
 * Control requests such as pause, step and breakpoints send no reply here. A malformed request
 * gives false, while an unknown command is only logged and gives true.
 */
#include "debug/link/DebugLink.h"

#include "core/frame/FrameLoop.h"
#include "core/rooms/RoomCommands.h"
#include "debug/link/DebugDumps.h"
#include "debug/link/DebugState.h"
#include "network/SocketHandshake.h"
#include "debug/profiling/Profiler.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/interpreter/Breakpoints.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VMDebug.h"

namespace {

enum DebugCommand : uint32_t {
    CMD_STATUS = 1,
    CMD_GAME_DATA = 2,
    CMD_PAUSE = 3,
    CMD_RESUME = 4,
    CMD_STEP = 6,
    CMD_BREAKPOINTS = 9,
    CMD_RESTART = 14,
    CMD_BATCH = 19,
    CMD_QUIT = 20,
    CMD_DEBUG_SYMBOLS = 21,
};

using ReadPayload = void (*)(DebugReader& in, DebugWriter& out);

void SendPicked(DebugReader&, DebugWriter& out) { out.U32(Debug_State().pickedInstance); }

struct ReadCommand {
    uint32_t command;
    ReadPayload payload;
};
// Commands listed here may stand alone or inside a batch, and they never reach the switch in
// ProcessDebugPacket. The batch command itself is absent, so a batch inside a batch is reported as
// unknown instead of recursing.
constexpr ReadCommand kReadCommands[] = {
    {1, Debug_SendStatus},     {7, Debug_SendInstances}, {8, Debug_SendStructs},  {10, Debug_EvaluateWatches},
    {11, Debug_SendFrameInfo}, {12, Debug_SendArrays},   {13, Debug_SendDsContents}, {15, SendPicked},
    {16, Debug_SendBuffers},   {17, Debug_SetDsValue},   {18, Debug_SendSurfaces},
};

ReadPayload FindReadCommand(uint32_t command) {
    for (const ReadCommand& entry : kReadCommands)
        if (entry.command == command) return entry.payload;
    return nullptr;
}

void Debug_ReadCommand(uint32_t command, DebugReader& in, DebugWriter& out) {
    if (ReadPayload payload = FindReadCommand(command)) {
        payload(in, out);
        return;
    }
    g_DebugConsole->Output("Debug_ReadCommand: unknown command %d\n", int(command));
}

// The zero at byte 4 holds the place of the length, which Send patches once the payload is
// complete.
void WriteHeader(DebugWriter& out, uint32_t command) {
    out.U32(kDebugPacketMagic);
    out.U32(0);
    out.U32(command);
}

// The length counts the whole reply, its header included: a header of three words and one payload
// word gives 16. Whatever is sent through here must keep bytes 4 to 7 for it.
bool Send(DebugClient* client) {
    DebugWriter out(&client->reply);
    out.Patch(4, uint32_t(client->reply.size()));
    return DebugClient_SendReply(client);
}

// A request that ran past its packet: nothing is answered and the connection goes.
bool Refuse(uint32_t command) {
    g_DebugConsole->Output("Debugger request %u refused: a count or field runs past its packet\n", command);
    return false;
}

bool HandleReadCommand(DebugClient* client, uint32_t command, DebugReader& in) {
    DebugWriter out(&client->reply);
    WriteHeader(out, command);
    if (command == CMD_BATCH) {
        // A sub-request takes at least its own 4-byte command word, the item size given to Count.
        const uint32_t count = in.Count(4);
        out.U32(count);
        // Sub-requests carry no length, so each payload must read exactly its own fields for the
        // next one to start in the right place. After a failed read the position means nothing and
        // the loop stops.
        for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
            const uint32_t sub = in.U32();
            out.U32(sub);
            Debug_ReadCommand(sub, in, out);
        }
    } else {
        Debug_ReadCommand(command, in, out);
    }
    // Tested before sending, so a reply built from a request that ran short never goes out, even
    // if part of it is already written.
    if (in.Failed()) return Refuse(command);
    return Send(client);
}

// Whether the address lies in a bytecode buffer that this connection was sent (the breakpoint
// table takes only instruction starts of it).
bool IsSentCode(uint64_t address) {
    for (const auto& [base, size] : Debug_State().sentCode) {
        // Subtracting the base avoids an overflow that base + size could have. With base 1000 and
        // size 16, address 1015 is inside and 1016 is not.
        if (address >= base && address - base < size) return true;
    }
    return false;
}

bool SetBreakpoints(DebugReader& in) {
    DebugLinkState& link = Debug_State();
    const bool withConditions = Debug_NewerProtocol();
    // Smallest entry: an 8-byte address and a 4-byte flag make 12, and the newer protocol adds the
    // 4-byte size of a condition, whose bytes follow.
    const uint32_t count = in.Count(withConditions ? 16 : 12);
    link.breakpointsReceived = true;
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        const uint64_t address = in.U64();
        const uint32_t set = in.U32();
        uint32_t size = 0;
        const uint8_t* condition = nullptr;
        if (withConditions) {
            size = in.U32();
            condition = in.Bytes(size);
        }
        // An entry cut short is dropped before it takes effect; the entries before it stay applied
        // although the packet is then refused.
        if (in.Failed()) break;
        if (set == 0) {
            // Removal needs no match in the sent code. An added address outside that code is
            // passed over silently and does not fail the packet.
            VM_RemoveBreakpoint(address);
        } else if (IsSentCode(address)) {
            VM_AddBreakpoint(address, size, condition);
        }
    }
    return !in.Failed();
}

// Records the line, function and call depth the step starts from, then lifts the pause. With no
// code running, line -1, function 0 and depth 0 mean that there is no starting place.
void Step(int32_t kind) {
    if (const VMExecFrame* frame = VM_CurrentFrame) {
        VM_Step.line = VM_FrameLine(frame);
        VM_Step.function = VM_FrameFunction(frame);
        VM_Step.depth = VM_CallDepth();
    } else {
        VM_Step.line = -1;
        VM_Step.function = 0;
        VM_Step.depth = 0;
    }
    Debug_State().paused = false;
    WaitingForDebugger = 0;
    VM_BreakRequest = false;
    VM_Step.kind = kind;
}

// The link's own code runs while a packet is handled: no breakpoint or step stops it.
class BusyScope {
public:
    // A counter rather than a flag, so scopes may nest; the destructor covers each return path. A
    // copy would decrement once more than was incremented, hence the deleted copies.
    BusyScope() { ++VM_DebugBusy; }
    ~BusyScope() { --VM_DebugBusy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace

bool ProcessDebugPacket(DebugClient* client, const uint8_t* packet, size_t length) {
    BusyScope busy;
    DebugLinkState& link = Debug_State();
    // Reading starts at byte 12; the bytes before it are not looked at here.
    DebugReader in(packet, length, 12);
    const uint32_t command = in.U32();
    if (FindReadCommand(command) || command == CMD_BATCH) return HandleReadCommand(client, command, in);
    switch (command) {
    case CMD_GAME_DATA: {
        DebugWriter out(&client->reply);
        Debug_SendGameData(out);
        return Send(client);
    }
    case CMD_DEBUG_SYMBOLS: {
        DebugWriter out(&client->reply);
        Debug_SendTVDebug(out);
        return Send(client);
    }
    case CMD_PAUSE:
        Profiler::SetPaused(true);
        link.paused = true;
        WaitingForDebugger = 1;
        // Code that is running (this packet came through its poll) stops where it stands.
        VM_BreakRequest = VM_CurrentFrame != nullptr;
        VM_Step.line = -1;
        VM_Step.function = 0;
        return true;
    case CMD_RESUME:
        Debug_SetPaused(false);
        return true;
    case CMD_STEP: {
        const int32_t kind = in.S32();
        if (in.Failed()) return Refuse(command);
        Step(kind);
        return true;
    }
    case CMD_BREAKPOINTS:
        return SetBreakpoints(in) || Refuse(command);
    case CMD_RESTART:
        VM_BreakpointsSuspended = true;
        VM_RestoreBreakpoints();
        Command_GameRestart();
        // Resumes only a game that is paused, after the restart was requested.
        if (link.paused) Debug_SetPaused(false);
        return true;
    case CMD_QUIT:
        // Only raises a flag; nothing is closed while the packet is being handled.
        link.killServer = true;
        g_ReleaseConsole->Output("Got Debugger quit command\n");
        return true;
    default:
        g_ReleaseConsole->Output("ProcessDebugPacket called with unknown command %d\n", int(command));
        return true;
    }
}
