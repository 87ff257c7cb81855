/*
 * Exposes sockets to scripts as builtin functions that read an argument array and write their
 * answer into result. A typical call sets a failure value, takes the socket lock, turns the id
 * into a tvSocket through the shared table, checks the buffer range and hands over to the socket,
 * so an early return already carries its answer. The lock has to span both lookup and use, because
 * the socket pointers are borrowed from the table. Connect mode and timeout are globals that
 * network_set_config changes. The table at the end pairs script names with functions, and
 * Network_RegisterBuiltins hands it to the runtime.
 */
#include "network/NetworkBuiltins.h"

#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "network/Network.h"
#include "network/server/TvServer.h"
#include "network/sockets/NetworkSettings.h"
#include "network/sockets/SocketLock.h"
#include "network/sockets/SocketResolve.h"
#include "network/sockets/SocketTable.h"
#include "network/sockets/TvSocket.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/threads/Mutex.h"
#include "runtime/values/Value.h"

#include <string>

namespace {

// 64 KiB, more than one UDP datagram can carry, as its length field has 16 bits.
constexpr size_t kSocketReceiveBuffer = 65536;
// Bit flags for the options argument of network_send_raw; both together make 3, which is reported
// as an error.
constexpr int32_t kSendBinary = 1;
constexpr int32_t kSendText = 2;

// Called first by the socket creates, the connects and network_resolve, so a script needs no
// set-up call of its own; once the flag is set it does nothing.
void StartWinsock() {
    if (!g_winsock_started) Winsock_Init();
}


// The socket of an entry that holds one; otherwise "Illegal socket index" and null.
tvSocket* SocketOf(int32_t id) {
    // The caller holds the socket lock for as long as it uses the pointer. An entry in use without
    // a socket of its own is refused like a free one.
    const SocketTableEntry* entry = Socket_Entry(id);
    if (entry && entry->inUse && entry->socket) return entry->socket;
    Error_Report("Illegal socket index");
    return nullptr;
}

// The first size bytes of a buffer; null for an unknown buffer, and for a size outside the buffer
// (with a console line), so that no send reads past it.
const uint8_t* SendBytes(const char* builtin, int32_t bufferId, int32_t size) {
    const IBuffer* buffer = Buffer_Get(bufferId);
    if (!buffer) return nullptr;
    // Sizes count from the buffer's first byte, whatever its current position: a 100-byte buffer
    // accepts 0 to 100 and refuses 101. The pointer returned is the buffer's own storage, not a
    // copy, so it must be used before the buffer can change or go.
    if (size < 0 || size > buffer->size) {
        g_DebugConsole->Output("%s: size %d is outside the buffer (%d bytes)\n", builtin, size, buffer->size);
        return nullptr;
    }
    return buffer->data;
}

// The kinds a socket can be made of: TCP, UDP and the two WebSocket kinds.
bool AcceptedKind(int32_t kind) {
    // Tested ahead of the general list so that this kind gets its own message.
    if (kind == eSocketType_bluetooth) {
        Error_Report("Error: Bluetooth not yet implemented");
        return false;
    }
    if (kind == eSocketType_tcp || kind == eSocketType_udp || kind == eSocketType_ws || kind == eSocketType_wss)
        return true;
    Error_Report("Error: socket type %d is not supported", kind);
    return false;
}

// A new entry holding a socket of that kind with its receive buffer; -1 when none is free.
int32_t NewSocket(int32_t kind) {
    // Both callers hold the socket lock, which keeps the slot theirs between allocation and
    // filling. From here the table entry holds the socket, so a caller that fails later must give
    // the id to FreeSocket.
    const int32_t id = Socket_AllocateSlot();
    if (id < 0) {
        Error_Report("Cannot allocate any more sockets");
        return -1;
    }
    auto* socket = new tvSocket(kind);
    Socket_Entry(id)->socket = socket;
    socket->id = id;
    socket->AllocReceiveBuffer(kSocketReceiveBuffer);
    return id;
}

void network_create_socket(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    StartWinsock();
    MutexLock lock(Socket_Mutex());
    Value_SetReal(&result, -1);
    const int32_t kind = Value_GetArgInt32(args, 0);
    if (!AcceptedKind(kind)) return;
    const int32_t id = NewSocket(kind);
    if (id < 0) return;
    // UDP can send without a connect, so its handle is made at once; for the other kinds none is
    // made here.
    if (kind == eSocketType_udp) Socket_Entry(id)->socket->CreateHandle();
    Value_SetReal(&result, id);
}

void network_create_socket_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    StartWinsock();
    Value_SetReal(&result, -1);
    const int32_t kind = Value_GetArgInt32(args, 0);
    const int32_t port = Value_GetArgInt32(args, 1);
    uint32_t ip = 0;
    // The kind and the bind address are settled before a slot is taken, so failing here leaves
    // nothing to undo.
    if (!AcceptedKind(kind) || !Network_ServerBindAddress(&ip)) return;
    MutexLock lock(Socket_Mutex());
    const int32_t id = NewSocket(kind);
    if (id < 0) return;
    tvSocket* socket = Socket_Entry(id)->socket;
    socket->CreateHandle();
    // A negative handle means creation failed, and Bind answers 0 on success. In both failures the
    // entry is freed again, so repeated attempts on a busy port do not use up the table; the
    // result is still the -1 set at the top.
    if (socket->handle < 0 || socket->Bind({ip, uint16_t(port)}) != 0) {
        FreeSocket(id);
        return;
    }
    Value_SetReal(&result, id);
}

// Raw is fixed at compile time, so one body serves both script names. The id or -1 comes straight
// from Network_CreateServer.
template <bool Raw>
void network_create_server(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Network_CreateServer(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1),
                                                Value_GetArgInt32(args, 2), Raw));
}

// The four connects: framed (with the login handshake) or raw, blocking or reporting through a
// type-4 event.
template <bool Raw, bool Async>
void network_connect(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    StartWinsock();
    // The failure values differ by form: a wrong argument count leaves -1 for the async connects
    // and 0 for the blocking ones, whereas a bad socket id gives -1 in both.
    Value_SetReal(&result, Async ? -1 : 0);
    if (argc != 3) {
        Error_Report("Illegal argument count");
        return;
    }
    MutexLock lock(Socket_Mutex());
    const int32_t id = Value_GetArgInt32(args, 0);
    tvSocket* socket = SocketOf(id);
    if (!socket) {
        Value_SetReal(&result, -1);
        return;
    }
    const std::string address = Value_GetArgString(args, 1);
    const int32_t port = Value_GetArgInt32(args, 2);
    // Set before connecting and kept whatever the outcome; the send functions compare it with the
    // API in use to warn about mixing.
    socket->raw = Raw;
    // The async forms borrow the global that option 1 of network_set_config sets, and put the old
    // value back after the call. The other forms do not clear it, so with that option on they
    // connect with it on too.
    const bool wasAsync = g_network_async_connect;
    if (Async) g_network_async_connect = true;
    int outcome = 0;
    // Only a raw, blocking connect on a non-WebSocket socket takes ConnectWrap. A WebSocket goes
    // through Connect even when raw, with the last argument false.
    if (Raw && !Async && !socket->IsWebSocket())
        outcome = socket->ConnectWrap(address.c_str(), port);
    else
        outcome = socket->Connect(address.c_str(), port, !Raw);
    g_network_async_connect = wasAsync;
    // An async caller gets the socket id back to match with the later event: for socket 3, an
    // outcome of 0 gives 3 and an outcome of -1 gives -1. A blocking caller gets the outcome
    // itself.
    Value_SetReal(&result, Async ? (outcome >= 0 ? id : -1) : outcome);
}

void network_send_packet(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    MutexLock lock(Socket_Mutex());
    Value_SetReal(&result, -1);
    tvSocket* socket = SocketOf(Value_GetArgInt32(args, 0));
    if (!socket) return;
    if (socket->IsStream() && socket->raw)
        g_DebugConsole->Output("WARNING: network_send_packet() called on RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    const int32_t size = Value_GetArgInt32(args, 2);
    const uint8_t* data = SendBytes("network_send_packet", Value_GetArgInt32(args, 1), size);
    // The result is still -1 here, so an unknown buffer or a bad size reads as a failed send.
    if (!data) return;
    Value_SetReal(&result, double(socket->IsWebSocket() ? socket->SendWebSocket(data, size_t(size), true, false)
                                                        : socket->SendPacket(data, size_t(size))));
}

void network_send_raw(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    MutexLock lock(Socket_Mutex());
    Value_SetReal(&result, -1);
    // The fourth argument is optional and counts as 0, no flags, when left out.
    const int32_t options = argc > 3 ? Value_GetArgInt32(args, 3) : 0;
    if (options == (kSendBinary | kSendText))
        Error_Report("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
    else if (options > (kSendBinary | kSendText))
        Error_Report("network_send_raw() - Invalid 'options' parameter");
    tvSocket* socket = SocketOf(Value_GetArgInt32(args, 0));
    if (!socket) return;
    if (socket->IsStream() && !socket->raw)
        g_DebugConsole->Output("WARNING: network_send_raw() called on NON-RAW socket - you appear to be mixing raw/non-raw APIs.\n");
    const int32_t size = Value_GetArgInt32(args, 2);
    const uint8_t* data = SendBytes("network_send_raw", Value_GetArgInt32(args, 1), size);
    if (!data) return;
    // WebSockets are handled first because only they may use the flags. The last argument is true
    // when the text bit is set, so options 0 and 1 both pass false.
    if (socket->IsWebSocket()) {
        Value_SetReal(&result, double(socket->SendWebSocket(data, size_t(size), false, (options & kSendText) != 0)));
        return;
    }
    if (options & kSendBinary)
        Error_Report("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
    else if (options & kSendText)
        Error_Report("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
    Value_SetReal(&result, double(socket->Send(data, size_t(size))));
}

void network_send_broadcast(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc < 4) {
        Error_Report("Illegal argument count");
        return;
    }
    MutexLock lock(Socket_Mutex());
    const int32_t bufferId = Value_GetArgInt32(args, 2);
    // Checked here as well because SendBytes returns null for an unknown buffer without reporting
    // it.
    if (!Buffer_Get(bufferId)) {
        Error_Report("Illegal Buffer ID");
        return;
    }
    // Unlike the packet and raw sends, this also accepts a server's id and then uses its listening
    // socket.
    tvSocket* socket = Network_SocketOrListener(Value_GetArgInt32(args, 0));
    const int32_t size = Value_GetArgInt32(args, 3);
    const uint8_t* data = SendBytes("network_send_broadcast", bufferId, size);
    if (!socket || !data) return;
    const int sent = socket->Broadcast(Value_GetArgInt32(args, 1), data, size_t(size));
    // Success answers the size the script asked for, not the count from Broadcast; a negative
    // failure passes through unchanged.
    Value_SetReal(&result, sent < 0 ? sent : size);
}

// Framed selects both the engine header and the name shown in the console line for a bad size.
// Script arguments run id, address, port, buffer, size.
template <bool Framed>
void network_send_udp(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    MutexLock lock(Socket_Mutex());
    Value_SetReal(&result, -1);
    const int32_t size = Value_GetArgInt32(args, 4);
    const uint8_t* data = SendBytes(Framed ? "network_send_udp" : "network_send_udp_raw", Value_GetArgInt32(args, 3), size);
    if (!data) return;
    // Kept in a local so that the characters behind c_str() outlive the send.
    const std::string address = Value_GetArgString(args, 1);
    Value_SetReal(&result, double(Network_SendUDP(Value_GetArgInt32(args, 0), address.c_str(), Value_GetArgInt32(args, 2),
                                                  data, size, Framed)));
}

// Works on text alone and names no table entry; the socket lock is not taken here.
void network_resolve(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    StartWinsock();
    Value_SetString(&result, Socket_ResolveToText(Value_GetArgString(args, 0)).c_str());
}

void network_destroy(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) { FreeSocket(Value_GetArgInt32(args, 0)); }

// Answers 0 when the id names no socket or listener, otherwise whatever SetTimeouts returns.
void network_set_timeout(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    MutexLock lock(Socket_Mutex());
    Value_SetReal(&result, 0);
    if (tvSocket* socket = Network_SocketOrListener(Value_GetArgInt32(args, 0)))
        Value_SetReal(&result, socket->SetTimeouts(Value_GetArgUInt32(args, 1), Value_GetArgUInt32(args, 2)));
}

// Options 2, 3 and 5 name a socket; a server's id is refused with the option's message. Ids outside
// the table and free entries are passed over.
tvSocket* ConfigSocket(int32_t id, const char* serverMessage) {
    const SocketTableEntry* entry = Socket_Entry(id);
    if (!entry || !entry->inUse) return nullptr;
    // The report does not choose the return value: the entry's socket pointer is returned either
    // way, so callers test it for null.
    if (entry->server) Error_Report("%s", serverMessage);
    return entry->socket;
}

void network_set_config(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc < 1) {
        Error_Report("Illegal argument count");
        return;
    }
    const int32_t option = Value_GetArgInt32(args, 0);
    // The range check comes before the count check because the count needed depends on the option:
    // option 5 takes option, id and protocol text, the others option and one value.
    if (option < 0 || option > 5) {
        Error_Report("network_set_config : unknown parameter");
        return;
    }
    if (argc < (option == 5 ? 3 : 2)) {
        Error_Report("Illegal argument count");
        return;
    }
    // From here the call counts as accepted and answers 0, even if the id turns out to name no
    // socket; only option 4 replaces it, with the answer of SetLinger.
    Value_SetReal(&result, 0);
    MutexLock lock(Socket_Mutex());
    // Options 0 and 1 carry a plain setting in this argument and read it again below; for the rest
    // it is a socket id.
    const int32_t id = Value_GetArgInt32(args, 1);
    switch (option) {
        case 0: g_network_connect_timeout = Value_GetArgInt32(args, 1); break;
        case 1: g_network_async_connect = Value_GetArgBool(args, 1); break;
        case 2:
            if (tvSocket* socket = ConfigSocket(id, "unable to enable reliable UDP on a server it must be a socket"))
                socket->reliable = true;
            break;
        case 3:
            if (tvSocket* socket = ConfigSocket(id, "unable to disable reliable UDP on a server it must be a socket"))
                socket->reliable = false;
            break;
        case 4:
            if (tvSocket* socket = Network_SocketOrListener(id)) Value_SetReal(&result, socket->SetLinger());
            break;
        // Only option 5 can arrive here, as the range check has turned away everything outside 0
        // to 5.
        default:
            if (tvSocket* socket = ConfigSocket(id, "unable to set WS Protocol on a server it must be a socket"))
                socket->subProtocol = Value_GetArgString(args, 2);
            break;
    }
}

// Mind the template flags: true means raw for the servers and for the first flag of the connects,
// but framed for the UDP sends. The second connect flag selects the async form.
const BuiltinFunctionRecord kNetworkBuiltins[] = {
    {"network_create_socket", network_create_socket, 1},
    {"network_create_socket_ext", network_create_socket_ext, 2},
    {"network_create_server", network_create_server<false>, 3},
    {"network_create_server_raw", network_create_server<true>, 3},
    {"network_connect", network_connect<false, false>, 3},
    {"network_connect_raw", network_connect<true, false>, 3},
    {"network_connect_async", network_connect<false, true>, 3},
    {"network_connect_raw_async", network_connect<true, true>, 3},
    {"network_send_packet", network_send_packet, 3},
    {"network_send_raw", network_send_raw, 3},
    {"network_send_broadcast", network_send_broadcast, 3},
    {"network_send_udp", network_send_udp<true>, 5},
    {"network_send_udp_raw", network_send_udp<false>, 5},
    {"network_resolve", network_resolve, 1},
    {"network_destroy", network_destroy, 1},
    {"network_set_timeout", network_set_timeout, 3},
    {"network_set_config", network_set_config, -1},
};

}  // namespace

// A view, not a copy; the array behind it has static storage and so stays valid for the whole run.
const std::span<const BuiltinFunctionRecord> Network_Builtins{kNetworkBuiltins};

void Network_RegisterBuiltins() { Code_Function_AddAll(Network_Builtins); }
