#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct DebugClient;
struct DebugLoginWords;
struct RValue;

// The remote debugger link: a debugger tool on this machine (or where the set-up allows) connects
// over TCP, logs in and then pauses, steps, resumes, restarts and quits the game, sets breakpoints
// and watches, and reads the game's state. The link exists only when set up; all its state lives on
// the main thread, except that a service thread keeps it answering while a modal dialog blocks.

// How the link is set up: where it listens, the login words, the ping, the start-up wait and the
// console relay.
struct DebugLinkSettings {
    std::string address = "127.0.0.1";
    uint16_t port = 0;
    uint32_t login[2] = {};
    uint32_t confirmation[2] = {};
    std::string pingHost;  // empty: no ping
    uint16_t pingPort = 0;
    bool waitForDebugger = false;
    bool relay = false;
};

// Reads the link's settings from the environment: RUNNER_DEBUGGER_TOKEN (32 hexadecimal digits:
// the two login words, then the two confirmation words), RUNNER_DEBUGGER_BIND, RUNNER_DEBUGGER_PING
// (host:port), RUNNER_DEBUGGER_WAIT=1, RUNNER_DEBUGGER_RELAY=1; the port is the game data's. False
// when no link is wanted or the settings are unusable (said on the release console).
bool Debug_ReadSettings(uint16_t port, DebugLinkSettings* settings);
// Starts listening; false (said on the release console) when the address cannot be bound.
bool Debug_Start(const DebugLinkSettings& settings);
// The start-up step: the settings from the environment, then the link when they ask for one.
void Debug_SetUp(uint32_t port);
// Ends the link and every connection at shutdown.
void Debug_Shutdown();
// Where the link listens, for tests; false without a link.
bool Debug_ListenAddress(std::string* address, uint16_t* port);

// The per-frame service: polls the server, pings, picks, samples the frame rate and ends the
// server after a quit command once the debugger has gone.
void Debug_Update();
bool Debug_HasServer();
bool Debug_IsConnected();
bool Debug_IsPaused();
// With the start-up wait asked for: holds start-up (before the global scripts) paused until a
// debugger has connected, resumed and sent its breakpoints, or the link has ended.
void Debug_StartupWait();
// The pause loop: 1 when a step request ended it.
int Debug_WaitWhilePaused();
// A run-time error while a debugger is connected: its text waits for the frame information in
// the pause loop, in place of the error dialog.
void Debug_HoldOnError(const char* text);

void Debug_SetConnected(bool connected);
void DebuggerDestroyIPSocket();
void Debug_ClearBreakpoints();
void Debug_SetPaused(bool paused);
// After a room change: puts back the breakpoints that a restart lifted.
void Debug_ReinsertBreakpoints();

// Queues a short message for the debugger (category 1 dialogs, errors and debug events; 2 rooms,
// restart, save and load; 4 surfaces and textures).
void Debug_AddMessage(uint16_t category, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Copies console text for the debugger while the relay is on.
void Debug_RelayLogText(const char* text);

// Around every modal dialog shown while a debugger is connected.
void Debug_StartServiceThread();
void Debug_StopServiceThread();
bool Debug_ServiceThreadRunning();
// Starts the service thread for a scope when a debugger is connected, with the "Show modal dialog"
// note, and stops it on every way out.
class DebugModalScope {
public:
    DebugModalScope();
    ~DebugModalScope();
    DebugModalScope(const DebugModalScope&) = delete;
    DebugModalScope& operator=(const DebugModalScope&) = delete;

private:
    bool started_;
};

// Handles one whole packet of a logged-in debugger; false when the request was refused and the
// connection is to be closed.
bool ProcessDebugPacket(DebugClient* client, const uint8_t* packet, size_t length);
