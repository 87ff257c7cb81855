/*
 * Runs the game's end of the debugger link on one shared state record, which Debug_State hands
 * out. Debug_Start opens the server and fills the VM's hooks; after that Debug_Update polls the
 * server in normal running, Debug_WaitWhilePaused while the game is held, and the service thread
 * while a modal dialog blocks. Requests handled inside Process change the paused flag and VM_Step,
 * which the waiting loops read afterwards to decide whether to go on. Queued messages and relayed
 * console text have a lock of their own, Debug_TextLock.
 */
#include "debug/link/DebugLink.h"

#include "core/datafile/GameData.h"
#include "core/frame/FrameLoop.h"
#include "core/frame/Window.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/startup/Runner.h"
#include "debug/link/DebugState.h"
#include "debug/profiling/DebugTiming.h"
#include "debug/profiling/Profiler.h"
#include "network/sockets/SocketLock.h"
#include "functions/DebugOutput.h"
#include "graphics/state/GpuStateBuiltins.h"
#include "input/InputState.h"
#include "input/ViewPorts.h"
#include "platform/TerminationSignals.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "runtime/interpreter/Breakpoints.h"
#include "runtime/interpreter/VMDebug.h"
#include "runtime/threads/Mutex.h"
#include "runtime/threads/Thread.h"
#include "runtime/threads/Timing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The ping goes out at most this often while no debugger is connected.
constexpr int64_t kPingMicroseconds = 500000;
// The service thread's poll interval while a modal dialog blocks the main thread.
constexpr uint32_t kServiceMilliseconds = 16;
constexpr char kPingText[] = "OVS:Ping";

}  // namespace

void Debug_HoldOnError(const char* text) {
    DebugLinkState& link = Debug_State();
    link.pendingError = text ? text : "";
    link.hasPendingError = true;
    // A step kind of zero or more ends the pause loop at once, so a step left from before the
    // error is cleared first.
    VM_Step.kind = -1;
    Debug_WaitWhilePaused();
    link.pendingError.clear();
    link.hasPendingError = false;
}

namespace {

int64_t LastPollTime() { return Debug_State().lastPollTime; }
// Long code polls the link while it listens.
bool PollRequested() { return Debug_State().server != nullptr; }

void Ping(DebugLinkState& link, int64_t now) {
    MutexLock lock(Socket_Mutex());
    // The time is noted before the send, so a failed send or an unopened socket also waits out the
    // interval.
    link.lastPingTime = now;
    g_ReleaseConsole->Output("PingIP %s Port:%d\n", link.pingHost.c_str(), int(link.pingPort));
    if (!link.pingSocket.Valid()) return;
    // The networking layer's datagram frame: magic, its own size, the payload's length.
    uint8_t datagram[12 + sizeof kPingText - 1];
    // The text is 8 bytes without its terminating zero, so the last word is 8 and the datagram is
    // 12 + 8 = 20 bytes.
    const uint32_t frame[3] = {0xDEADC0DEu, 12, uint32_t(sizeof kPingText - 1)};
    std::memcpy(datagram, frame, sizeof frame);
    std::memcpy(datagram + sizeof frame, kPingText, sizeof kPingText - 1);
    const int64_t sent = platform::Net_SendDatagram(link.pingSocket, link.pingHost.c_str(), link.pingPort, datagram,
                                                    sizeof datagram);
    g_DebugConsole->Output("---sent= %d\n", int(sent));
}

void PickInstance(DebugLinkState& link) {
    const bool held = IO_ButtonDown(1, 0) != 0;
    // Acts only when the button changes, so holding it down picks once and not on each poll.
    if (held == link.lastLeftButton) return;
    link.lastLeftButton = held;
    if (!held || !Run_Room) return;
    // A click that hits nothing leaves this value in place of the earlier pick.
    link.pickedInstance = 0xFFFFFFFFu;
    int32_t x = 0, y = 0;
    IO_WindowToRoom(IO_GetWindowMouseX(0), IO_GetWindowMouseY(0), &x, &y);
    bool found = false;
    Run_Room->ForEachActive<1>([&](CInstance* instance) {
        // Returning ends only this one call, not the walk, so the flag keeps the first hit from
        // being replaced by later ones.
        if (found || (instance->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED))) return;
        if (instance->CollidePoint(float(x), float(y), true)) {
            link.pickedInstance = uint32_t(instance->id);
            found = true;
        }
    });
}

// The newer protocol keeps single samples and ignores those past kDebugRateSamples. The older one
// keeps a sum and a count, enough for a mean: rates of 60 and 30 leave 90 over 2.
void SampleFrameRate(DebugLinkState& link) {
    const float rate = DebugOverlay_FrameRate();
    if (Debug_NewerProtocol()) {
        if (link.rateSamples.capacity() < kDebugRateSamples) link.rateSamples.reserve(kDebugRateSamples);
        if (link.rateSamples.size() < kDebugRateSamples) link.rateSamples.push_back(rate);
    } else {
        link.rateSum += rate;
        ++link.rateCount;
    }
}

// A stop set just after the check is seen one round later, so the join in Debug_StopServiceThread
// can last a 16 ms sleep plus one Process.
void ServiceThreadMain(Thread* thread) {
    for (;;) {
        if (DebugServer* server = Debug_State().server.get()) server->Process();
        Mutex_Lock(thread->termMutex);
        const bool stop = thread->stopRequest.load() != 0;
        Mutex_Unlock(thread->termMutex);
        if (stop) return;
        Thread_Sleep(kServiceMilliseconds);
    }
}

}  // namespace

DebugLinkState& Debug_State() {
    static DebugLinkState state;
    return state;
}

// Kept outside DebugLinkState because Debug_Shutdown assigns that record whole while holding this
// lock, and a std::mutex cannot be assigned.
std::mutex& Debug_TextLock() {
    static std::mutex lock;
    return lock;
}

bool Debug_NewerProtocol() { return g_GameData.version2; }

bool Debug_Start(const DebugLinkSettings& settings) {
    DebugLinkState& link = Debug_State();
    const DebugLoginWords words = {{settings.login[0], settings.login[1]},
                                   {settings.confirmation[0], settings.confirmation[1]}};
    link.server = DebugServer::Listen(settings.address.c_str(), settings.port, words);
    if (!link.server) {
        g_ReleaseConsole->Output("Debugger link: cannot listen on %s:%d, the link stays off\n", settings.address.c_str(),
                                 int(settings.port));
        return false;
    }
    link.waitForDebugger = settings.waitForDebugger;
    link.relayOn = settings.relay;
    if (!settings.pingHost.empty()) {
        link.ping = true;
        link.pingHost = settings.pingHost;
        link.pingPort = settings.pingPort;
        link.pingSocket = platform::Net_OpenDatagram();
    }
    if (link.relayOn) Console_SetDebuggerRelay(Debug_RelayLogText);
    // The hooks are filled before VM_DebugActive goes up, and Debug_Shutdown lowers the flag
    // before it empties them, so the flag does not stand over empty hooks.
    VM_DebugHooks = {.update = Debug_Update,
                     .lastPollTime = LastPollTime,
                     .pollRequested = PollRequested,
                     .waitWhilePaused = Debug_WaitWhilePaused,
                     .evaluateCondition = Debug_EvaluateCondition,
                     .newerProtocol = Debug_NewerProtocol};
    VM_DebugActive = true;
    // Trace lines, debug events, saves and loads, and texture flushes reach the debugger's queue
    // only from a game of the newer data that allows debugging.
    if (g_GameData.version2 && !g_GameData.debugDisabled) {
        // The text goes in as an argument of %s, since a percent sign in it would otherwise be
        // read as a format.
        Debug_DebuggerEcho = [](const char* text) { Debug_AddMessage(1, "%s", text); };
        g_GpuDebugMessages = [](const char* text, int32_t category) { Debug_AddMessage(uint16_t(category), "%s", text); };
    }
    return true;
}

void Debug_Shutdown() {
    DebugLinkState& link = Debug_State();
    // The thread calls Process on the server, so it must have ended before the server is freed.
    Debug_StopServiceThread();
    if (link.server) {
        MutexLock lock(Socket_Mutex());
        link.server.reset();
    }
    Console_SetDebuggerRelay(nullptr);
    Debug_DebuggerEcho = nullptr;
    g_GpuDebugMessages = nullptr;
    {
        // Other threads may be adding messages or relay text, and the assignment replaces both
        // buffers.
        std::lock_guard<std::mutex> lock(Debug_TextLock());
        link = DebugLinkState{};
    }
    VM_DebugActive = false;
    VM_DebugHooks = {};
    // The code runs on without the debug loop: clearing gives it its own words again.
    VM_ClearBreakpoints();
    VM_BreakpointsSuspended = false;
    VM_Step = {};
    WaitingForDebugger = 0;
}

bool Debug_ListenAddress(std::string* address, uint16_t* port) {
    const DebugLinkState& link = Debug_State();
    return link.server && link.server->LocalAddress(address, port);
}

bool Debug_HasServer() { return Debug_State().server != nullptr; }
bool Debug_IsConnected() { return Debug_State().connected; }
bool Debug_IsPaused() { return Debug_State().paused; }

void Debug_StartupWait() {
    DebugLinkState& link = Debug_State();
    if (!link.server || !link.waitForDebugger) return;
    // Must be set before the first Debug_Update, which takes an unpaused link as the end of the
    // wait and clears waitForDebugger.
    link.paused = true;
    WaitingForDebugger = 1;
    g_ReleaseConsole->Output("Waiting for debugger to connect...\n");
    // A termination signal ends the wait as well: the runner then ends in order before its first
    // frame.
    while (link.server && (link.waitForDebugger || !link.breakpointsReceived) &&
           !platform::TerminationSignals_Requested()) {
        // Once Process has unpaused the link, this call clears waitForDebugger; the loop then
        // still runs until the breakpoints have arrived.
        Debug_Update();
        Run_PumpMessages();
        Thread_Sleep(kServiceMilliseconds);
    }
}

void Debug_Update() {
    DebugLinkState& link = Debug_State();
    if (!link.server) return;
    const int64_t now = Timing_Now();
    link.lastPollTime = now;
    // Breakpoints are lifted while requests are handled and put back afterwards, so a request
    // works on the code's own words and its changes to the breakpoints take effect at once.
    VM_RestoreBreakpoints();
    link.server->Process();
    VM_InsertBreakpoints();
    if (link.waitForDebugger && !link.paused) link.waitForDebugger = false;
    if (link.ping && now - link.lastPingTime > kPingMicroseconds) Ping(link, now);
    if (link.paused) PickInstance(link);
    if (!link.paused) SampleFrameRate(link);
    // A request handler runs inside the server's own Process, so it can only ask for the end
    // through killServer; the server is freed here, after Process has returned.
    if (!link.connected && link.killServer) {
        g_ReleaseConsole->Output("Killing debug server\n");
        link.killServer = false;
        MutexLock lock(Socket_Mutex());
        link.server.reset();
    }
}

// Returns 0 when the game was resumed, the runner stopped or the server is gone. VM_Step.kind must
// be negative on entry, or the first pass already counts as a step.
int Debug_WaitWhilePaused() {
    DebugLinkState& link = Debug_State();
    VM_BreakRequest = false;
    link.paused = true;
    WaitingForDebugger = 1;
    ++VM_DebugBusy;
    int result = 0;
    for (;;) {
        PickInstance(link);
        // Debug_Update does not run during the pause, so the loop keeps the time that the
        // lastPollTime hook reports up to date.
        link.lastPollTime = Timing_Now();
        Run_PumpMessages();
        // Without a server no request could end the pause. The loop is left by break, not return,
        // so that VM_DebugBusy is counted down again.
        if (!link.server) break;
        link.server->Process();
        if (VM_Step.kind >= 0) {
            result = 1;
            break;
        }
        if (!link.paused || g_Runner.running == 0) break;
        // Nothing to do until the debugger speaks: the loop sleeps between polls.
        Thread_Sleep(kServiceMilliseconds);
    }
    --VM_DebugBusy;
    return result;
}

void Debug_SetConnected(bool connected) {
    DebugLinkState& link = Debug_State();
    link.connected = connected;
    if (connected) {
        g_ReleaseConsole->Output("Debugger connected\n");
        return;
    }
    g_ReleaseConsole->Output("Debugger disconnected\n");
    // Frame waiting and the profiler go back to their normal running state, and the record of what
    // was sent is emptied so that it does not carry over to the next debugger.
    Run_FrameClock.waitEnabled = true;
    Profiler::SetEnabled(false);
    link.sentObjects.clear();
    link.sentCode.clear();
}

void DebuggerDestroyIPSocket() {
    DebugLinkState& link = Debug_State();
    if (link.pingSocket.Valid()) {
        g_ReleaseConsole->Output("DebuggerDestroyIPSocket %d\n", link.pingSocket.Descriptor());
        link.pingSocket.Close();
    }
    // A login calls this, and a later disconnect does not turn the ping on again: only Debug_Start
    // does.
    link.ping = false;
}

void Debug_ClearBreakpoints() { VM_ClearBreakpoints(); }

// Only sets the state that the loops read; it does not wait itself. VM_Step.kind is left alone, so
// a step request still ends the pause loop.
void Debug_SetPaused(bool paused) {
    DebugLinkState& link = Debug_State();
    Profiler::SetPaused(paused);
    link.paused = paused;
    WaitingForDebugger = paused ? 1 : 0;
    if (!paused) VM_BreakRequest = false;
    VM_Step.line = -1;
    VM_Step.function = 0;
    if (!paused && !Window_GetFullscreen()) Window_BringToFront();
}

void Debug_ReinsertBreakpoints() {
    DebugLinkState& link = Debug_State();
    if (!link.server || !VM_BreakpointsSuspended) return;
    VM_BreakpointsSuspended = false;
    VM_InsertBreakpoints();
}

void Debug_AddMessage(uint16_t category, const char* format, ...) {
    DebugLinkState& link = Debug_State();
    std::lock_guard<std::mutex> lock(Debug_TextLock());
    // A full queue keeps its older messages and drops the new one, with the flag as the only
    // trace.
    if (link.messages.size() >= kDebugMessageLimit) {
        link.messagesDropped = true;
        return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    // Text past 511 characters is cut, as the last byte of the buffer holds the terminating zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    link.messages.push_back({category, text});
}

void Debug_RelayLogText(const char* text) {
    if (!text) return;
    DebugLinkState& link = Debug_State();
    // Nothing may write to the console under this lock: the relay would come back here and lock
    // the same non-recursive mutex again.
    std::lock_guard<std::mutex> lock(Debug_TextLock());
    if (!link.relayMade) {
        link.relay.reserve(kDebugRelayCapacity);
        link.relayMade = true;
    }
    const size_t length = std::strlen(text);
    // Text is taken whole or not at all. A total of exactly the capacity less 2 still fits; after
    // a refusal a shorter text may still go in.
    if (link.relay.size() + length > kDebugRelayCapacity - 2) return;
    link.relay.append(text, length);
}

void Debug_StartServiceThread() {
    DebugLinkState& link = Debug_State();
    Profiler::SetPaused(true);
    if (link.serviceThread) return;
    VM_BreakRequest = false;
    auto* thread = new Thread();
    // Made before the thread starts, because ServiceThreadMain locks it in its first round.
    thread->termMutex = new Mutex();
    Mutex_Create(thread->termMutex, "TermMutex");
    // On failure serviceThread stays null and the profiler stays paused until
    // Debug_StopServiceThread, which resumes it even without a thread.
    if (!thread->Start(ServiceThreadMain, nullptr, "Debugger Thread", Thread::Normal)) {
        Mutex_Destroy(thread->termMutex);
        delete thread->termMutex;
        delete thread;
        return;
    }
    link.serviceThread = thread;
}

void Debug_StopServiceThread() {
    DebugLinkState& link = Debug_State();
    Profiler::SetPaused(false);
    Thread* thread = link.serviceThread;
    if (!thread) return;
    Mutex_Lock(thread->termMutex);
    thread->stopRequest.store(1);
    Mutex_Unlock(thread->termMutex);
    // The thread still locks termMutex until it returns, so the mutex is destroyed only after the
    // join.
    thread->Join();
    Mutex_Destroy(thread->termMutex);
    delete thread->termMutex;
    delete thread;
    link.serviceThread = nullptr;
}

bool Debug_ServiceThreadRunning() { return Debug_State().serviceThread != nullptr; }

// The answer is kept for the destructor, so a debugger that disconnects during the dialog does not
// leave the thread running.
DebugModalScope::DebugModalScope() : started_(Debug_IsConnected()) {
    if (!started_) return;
    Debug_AddMessage(1, "Show modal dialog");
    Debug_StartServiceThread();
}

DebugModalScope::~DebugModalScope() {
    if (started_) Debug_StopServiceThread();
}
