#pragma once

#include "debug/link/DebugServer.h"
#include "platform/net/Socket.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct Thread;

// The link's state, owned by DebugLink.cpp; the command and dump files reach it through
// Debug_State().

struct DebugMessage {
    uint16_t category;
    std::string text;
};

// Frame-rate samples kept between two status requests, queued messages at most, relayed text at
// most (with its zero).
inline constexpr size_t kDebugRateSamples = 128;
inline constexpr size_t kDebugMessageLimit = 4096;
inline constexpr size_t kDebugRelayCapacity = 32768;

struct DebugLinkState {
    std::unique_ptr<DebugServer> server;
    bool connected = false;
    bool paused = false;
    bool waitForDebugger = false;
    bool killServer = false;
    bool ping = false;
    std::string pingHost;
    uint16_t pingPort = 0;
    platform::NetSocket pingSocket;
    int64_t lastPingTime = 0;
    int64_t lastPollTime = 0;
    uint32_t pickedInstance = 0xFFFFFFFFu;
    bool lastLeftButton = false;
    bool breakpointsReceived = false;
    std::vector<float> rateSamples;
    float rateSum = 0;
    int32_t rateCount = 0;
    // Messages and relayed text may come from any thread that logs: both under Debug_TextLock.
    std::vector<DebugMessage> messages;
    bool messagesDropped = false;
    bool relayOn = false;
    std::string relay;
    bool relayMade = false;
    std::string pendingError;
    bool hasPendingError = false;
    int32_t variableTableEnd = 0;
    // What this connection was sent: object and array addresses with the collector slot each
    // held then, which later requests may name while the object still holds it, and the bytecode
    // buffers (address to size), where breakpoints may go.
    std::unordered_map<uint64_t, int32_t> sentObjects;
    std::unordered_map<uint64_t, uint32_t> sentCode;
    Thread* serviceThread = nullptr;
};

DebugLinkState& Debug_State();
std::mutex& Debug_TextLock();
// Records an object or array sent to the debugger, and finds one that a request names: null
// unless this connection was sent it and the collector still holds it at the same slot.
struct TVObjectBase;
void Debug_RememberSent(TVObjectBase* object);
TVObjectBase* Debug_FindSent(uint64_t address);
// The newer protocol: game data of version 2 or later.
bool Debug_NewerProtocol();

// Runs a breakpoint condition (an expression as a watch carries it, without the watch id): false
// when it cannot be read or fails to run, else its value as a number.
bool Debug_EvaluateCondition(const std::vector<uint8_t>& condition, double* result);
